/*
 * Keeps a segment's bounds in step with its two ends and tests it against spheres. SetEnd only
 * marks the bounds dirty, so the boxes and radius stay old until they are computed again. The
 * sphere test finds the point of the segment nearest to the centre and leaves the depth and normal
 * to cpSphere::TestBall.
 */
#include "engine/physics/cpLine.h"

#include <algorithm>

#include "engine/physics/PhysicsMath.h"
#include "engine/physics/cpSphere.h"

cpLine::cpLine()
{
    SetShape(ePhysicsShape::Line);
    movable = false;
    rotating = false;
}

void cpLine::SetEnd(const cVector& point)
{
    end = point;
    boundsDirty = true;
}

// Empty because ComputeBox already writes the box in world coordinates; shifting it by the
// position here would count the start twice.
void cpLine::UpdateWorldBox()
{
}

void cpLine::ComputeBox()
{
    cVector start = GetPosition();
    cBox box;
    box.min = cVector{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)};
    box.max = cVector{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)};
    localBox = box;
    worldBox = box;
}

// The radius is the full length, not half, because it is measured from the position, which is the
// start and not the middle. From (0, 0, 0) to (3, 4, 0) it is 5.
void cpLine::ComputeBoundingSphere()
{
    boundingRadius = float(LengthD(ToDouble(end) - ToDouble(GetPosition())));
}

void cpLine::ComputeInertia()
{
    inertia.SetIdentity();
}

bool cpLine::TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap)
{
    switch (other->GetShape())
    {
    case ePhysicsShape::Sphere:
    {
        contact = ContactBetween(this, other);
        cVector start = GetPosition();
        cVector centre = other->GetPosition();
        float r = static_cast<cpSphere*>(other)->GetRadius();
        cVectorD p = ToDouble(start);
        cVectorD e = ToDouble(end);
        cVectorD u = ToDouble(ToFloat(NormalizedD(e - p)));
        // The distance along the segment at which the centre projects. For a line from the origin
        // to (10, 0, 0) and a centre at (4, 1, 0), s is 4 and the nearest point (4, 0, 0); a
        // radius of 2 then gives a depth of 1.
        double s = double(float(DotD(u, ToDouble(centre) - p)));
        double length = double(float(LengthD(e - p)));
        cVector nearest;
        if (s < 0.0)
        {
            nearest = start;  // the centre lies before the start
        }
        else if (s > length)
        {
            nearest = end;
        }
        else
        {
            nearest = ToFloat(p + u * s);
        }
        // Measured from the nearest point with the sphere's radius; the same rule as a ball
        // against a point, normal from the segment toward the centre.
        return cpSphere::TestBall(contact, nearest, r, centre, 0.0f);
    }
    case ePhysicsShape::Line:
    case ePhysicsShape::Point:
        // These pairs end here with no hit and do not reach the base test, though contact is still
        // overwritten.
        contact = ContactBetween(this, other);
        return false;
    default:
        return cPhysicsEntity::TestContact(contact, other, allowSwap);
    }
}
