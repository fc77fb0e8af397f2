#pragma once
// A segment from the entity's position to its end point, unmovable. Its boxes are
// the span of both ends in world coordinates and change only in ComputeBox, that
// is in the first Update after SetEnd. Tests spheres.
#include "engine/physics/cPhysicsEntity.h"

class cpLine : public cPhysicsEntity
{
public:
    cpLine();

    const cVector& GetEnd() const { return end; }
    // Marks the bounds dirty.
    void SetEnd(const cVector& point);

    // The boxes follow the ends, not the position alone.
    void UpdateWorldBox() override;
    void ComputeBox() override;
    void ComputeBoundingSphere() override;
    void ComputeInertia() override;
    bool TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap) override;

private:
    cVector end;
};
