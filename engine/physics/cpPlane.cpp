/*
 * Intersects an infinite plane with lines, taking its normal and a point on it straight from the
 * world matrix. Other shapes go to the base class, except planes and points, which end in no hit.
 */
#include "engine/physics/cpPlane.h"

#include "engine/physics/PhysicsMath.h"
#include "engine/physics/cpLine.h"

cpPlane::cpPlane()
{
    SetShape(ePhysicsShape::Plane);
    movable = false;
    rotating = false;
    isStatic = true;
}

// The radius is 0 although the plane has no end, so rejecting pairs by bounding radius would lose
// real hits.
void cpPlane::ComputeBoundingSphere()
{
    boundingRadius = 0.0f;
}

void cpPlane::ComputeInertia()
{
    inertia.SetIdentity();
}

bool cpPlane::TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap)
{
    switch (other->GetShape())
    {
    case ePhysicsShape::Line:
    {
        contact = ContactBetween(this, other);
        cVectorD n = -ToDouble(worldMatrix.GetRow(2));
        cVectorD through = ToDouble(worldMatrix.GetRow(3));
        cVectorD start = ToDouble(other->GetPosition());
        cVectorD u = ToDouble(ToFloat(NormalizedD(ToDouble(static_cast<cpLine*>(other)->GetEnd()) - start)));
        double along = DotD(u, n);
        // Parallel, or a line of zero length.
        if (along == 0.0)
        {
            return false;
        }
        // The line counts as infinite: t is not limited to the segment.
        double t = double(float(DotD(through - start, n) / along));
        contact.point = ToFloat(start + u * t);
        contact.normal = ToFloat(n);
        contact.depth = 0.0f;
        contact.hit = true;
        return true;
    }
    case ePhysicsShape::Plane:
    case ePhysicsShape::Point:
        contact = ContactBetween(this, other);
        return false;
    default:
        return cPhysicsEntity::TestContact(contact, other, allowSwap);
    }
}
