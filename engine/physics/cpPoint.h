#pragma once
// A point: no size, identity inertia. It handles no pair itself; spheres test it.
#include "engine/physics/cPhysicsEntity.h"

class cpPoint : public cPhysicsEntity
{
public:
    cpPoint();

    void ComputeBoundingSphere() override;
    void ComputeInertia() override;
};
