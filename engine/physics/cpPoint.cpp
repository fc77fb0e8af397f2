/*
 * Tags the entity as a point, which makes sphere tests use a zero radius.
 */
#include "engine/physics/cpPoint.h"

cpPoint::cpPoint()
{
    SetShape(ePhysicsShape::Point);
}

void cpPoint::ComputeBoundingSphere()
{
    boundingRadius = 0.0f;
}

void cpPoint::ComputeInertia()
{
    inertia.SetIdentity();
}
