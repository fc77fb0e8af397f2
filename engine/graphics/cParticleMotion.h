#pragma once
// How a dynamic system's particle moves and ages, kept in an array parallel to the pool (same
// slot numbers). A life of 0 or less never ends by age.
#include "source/base/cVector.h"

#include <type_traits>

struct cParticleMotion
{
    float spin = 0.0f;  // radians per second
    cVector velocity;   // units per second
    float age = 0.0f;   // seconds
    float life = 0.0f;  // seconds
};
static_assert(std::is_trivially_copyable_v<cParticleMotion>);
