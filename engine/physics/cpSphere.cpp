/*
 * Supplies the ball shape and the distance test that cpLine also uses for its spheres. TestContact
 * fills contact for the pair first, and TestBall then adds the geometry if the two meet.
 */
#include "engine/physics/cpSphere.h"

#include "engine/physics/PhysicsMath.h"

cpSphere::cpSphere()
{
    SetShape(ePhysicsShape::Sphere);
}

void cpSphere::SetRadius(float r)
{
    radius = r;
    boundsDirty = true;
}

void cpSphere::ComputeBoundingSphere()
{
    boundingRadius = radius;
}

void cpSphere::ComputeInertia()
{
    // A mass of 10 and a radius of 2 give 0.4 * 10 * 4 = 16. The result depends on mass as well,
    // so it goes stale when either changes.
    float diagonal = float(0.4 * double(mass) * double(radius) * double(radius));
    for (float& element : inertia.m)
    {
        element = 0.0f;
    }
    inertia.At(0, 0) = diagonal;
    inertia.At(1, 1) = diagonal;
    inertia.At(2, 2) = diagonal;
    inertia.At(3, 3) = 1.0f;
}

// On a miss contact is left untouched, so the caller must have prepared it. The normal points from
// p to q.
bool cpSphere::TestBall(cContact& contact, const cVector& p, float ownRadius, const cVector& q, float otherRadius)
{
    cVectorD d = ToDouble(q) - ToDouble(p);
    float depth = float(double(ownRadius) + double(otherRadius) - LengthD(d));
    // Touching (depth 0) is a hit; a NaN depth is not.
    if (!(depth >= 0.0f))
    {
        return false;
    }
    cVectorD normal = ToDouble(ToFloat(NormalizedD(d)));
    contact.normal = ToFloat(normal);
    // The middle of the overlap. With radii of 2 and centres at x = 0 and x = 3, the depth is 1
    // and the point lies at x = 2 - 0.5 = 1.5, halfway between the two surfaces at 1 and 2.
    contact.point = ToFloat(ToDouble(p) + normal * (double(ownRadius) - double(depth) / 2.0));
    contact.depth = depth;
    contact.hit = true;
    return true;
}

bool cpSphere::TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap)
{
    switch (other->GetShape())
    {
    case ePhysicsShape::Sphere:
    {
        contact = ContactBetween(this, other);
        float otherRadius = static_cast<cpSphere*>(other)->GetRadius();
        return TestBall(contact, GetPosition(), radius, other->GetPosition(), otherRadius);
    }
    case ePhysicsShape::Point:
        contact = ContactBetween(this, other);
        return TestBall(contact, GetPosition(), radius, other->GetPosition(), 0.0f);
    default:
        return cPhysicsEntity::TestContact(contact, other, allowSwap);
    }
}
