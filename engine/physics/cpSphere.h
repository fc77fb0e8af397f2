#pragma once
// A ball: the shape of most game entities. Tests spheres and points; a pair it
// does not handle goes to the other entity's test.
#include "engine/physics/cPhysicsEntity.h"

class cpSphere : public cPhysicsEntity
{
public:
    cpSphere();

    float GetRadius() const { return radius; }
    // For walks over many spheres that read the radius of one a few turns ahead.
    void PrefetchRadius() const { __builtin_prefetch(&radius); }
    // Marks the bounds dirty: the next Update recomputes radius and boxes.
    void SetRadius(float r);

    void ComputeBoundingSphere() override;
    // 0.4 m r^2 on the first three diagonal places, 1 in the fourth.
    void ComputeInertia() override;
    bool TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap) override;

    // The sphere-sphere (otherRadius > 0) and sphere-point (0) test from centre p to q.
    static bool TestBall(cContact& contact, const cVector& p, float ownRadius, const cVector& q, float otherRadius);

private:
    float radius = 1.0f;
};
