#pragma once
// An infinite static plane through the translation of its world matrix, with the
// normal (0, 0, -1) turned by it (minus row 2). The world matrix is refreshed only
// by the frame's transform update, so a moved plane tests where it was last drawn.
// Static: never in the hash, tested against every entity. Tests lines.
#include "engine/physics/cPhysicsEntity.h"

class cpPlane : public cPhysicsEntity
{
public:
    cpPlane();

    void ComputeBoundingSphere() override;
    void ComputeInertia() override;
    bool TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap) override;
};
