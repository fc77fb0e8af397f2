#pragma once
// The outcome of one contact test between two physics entities: a value record,
// copied whole into the physics space's list and into sensors' own lists. Only
// hit is meaningful when it is false.
#include <type_traits>

#include "source/base/cVector.h"

class cPhysicsEntity;

struct cContact
{
    bool hit = false;
    cPhysicsEntity* a = nullptr;  // the entity whose test produced the record
    cPhysicsEntity* b = nullptr;  // the other one
    cVector point;                // world space
    cVector normal;               // unit, from a toward b; zero when the centres coincide
    float depth = 0.0f;           // penetration, 0 or more on a hit
};

static_assert(std::is_trivially_copyable_v<cContact>);
