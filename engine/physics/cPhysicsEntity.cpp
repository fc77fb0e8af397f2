/*
 * Integrates a rigid body one step at a time from its momenta, and answers which pairs may collide
 * and what contacts are remembered. Between steps, callers add impulses straight to the momenta
 * and gather forces and torques in accumulators. Update first moves the body by the velocity
 * already held, then folds damping and the accumulators into the momenta and derives the velocity
 * for the next step. Momentum is therefore the lasting state, and velocity follows from it through
 * the mass. Sums are done in double and stored in float.
 */
#include "engine/physics/cPhysicsEntity.h"

#include <algorithm>
#include <cmath>

#include "engine/core/cConsole.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cProperty.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/physics/cPhysicsSpace.h"

namespace
{
// Indexed by the numeric value of ePhysicsShape in SetShape, so the order here must match the
// enum's.
constexpr cString::cLiteral kShapeNames[] = {"None", "Sphere", "Point", "Plane", "Line"};

// A component whose exponent bits are all ones (infinite or not a number) zeroes the vector.
void ZeroIfNotFinite(cVector& v)
{
    if (!IsFiniteVector(v))
    {
        v = cVector{};
    }
}

// The factor is 1 - damping * step, held at zero so that strong damping stops a body instead of
// reversing it: damping 2 at step 0.1 keeps 0.8 of the momentum, while damping 20 would give -1
// and keeps none.
cVector Damped(const cVector& momentum, float damping, float step)
{
    if (damping == 0.0f)
    {
        return momentum;
    }
    double factor = std::max(0.0, 1.0 - double(damping) * double(step));
    return ToFloat(ToDouble(momentum) * factor);
}
}

cPhysicsEntity::cPhysicsEntity()
{
    entity = this;
    shapeName = cString::Literal("None");
    RegisterProperty("Mass", kMass, 0.0f, 0);
    RegisterProperty("LinearMomentum", kLinearMomentum, 0.0f, 0);
    RegisterProperty("AngularMomentum", kAngularMomentum, 0.0f, 0);
}

cPhysicsEntity::~cPhysicsEntity()
{
    // An owner that forgot to take the entity out of its space would leave a dangling entry.
    if (space != nullptr)
    {
        space->RemoveEntity(this);
    }
    RemoveFromGroup(cString::Literal("PhysicsEntities"));  // a literal: a clear of thousands makes no text
    collisionFilter.Free();
    contacts.Free();
}

void cPhysicsEntity::SetShape(ePhysicsShape newShape)
{
    shape = newShape;
    shapeName = cString::Literal(kShapeNames[int(newShape)]);
}

void cPhysicsEntity::ExecuteCommand(const cCommand& command)
{
    cBody::ExecuteCommand(command);
}

void cPhysicsEntity::UpdateProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kMass:
        property.SetValue(0, mass);
        return;
    case kLinearMomentum:
        property.SetVector(linearMomentum);
        return;
    case kAngularMomentum:
        property.SetVector(angularMomentum);
        return;
    default:
        cBody::UpdateProperty(property);
    }
}

void cPhysicsEntity::CommitProperty(cProperty& property)
{
    switch (property.GetId())
    {
    // Mended: the velocity the next update moves by is the momentum's over the mass, as the last
    // update left it; without it a body read from a file stood still for its first step.
    case kMass:
        SetMass(property.GetValue(0));
        // Mass and momentum may be committed in either order, since each recomputes the velocity
        // from both. With the momentum 6 read first and the mass still 0 the velocity is 0; the
        // mass 2 then makes it 3.
        velocity = VelocityOf(linearMomentum);
        return;
    case kLinearMomentum:
        linearMomentum = property.GetVector();
        velocity = VelocityOf(linearMomentum);
        return;
    case kAngularMomentum:
        // No velocity to refresh here: Update derives the angular velocity from this momentum
        // before it turns the body.
        angularMomentum = property.GetVector();
        return;
    default:
        cBody::CommitProperty(property);
    }
}

void cPhysicsEntity::Init()
{
    AddToGroup("PhysicsEntities");
}

// Both copies change together. Update integrates from position and writes it over the matrix's
// translation, so a move made in the matrix alone would be lost at the next step.
void cPhysicsEntity::SetPosition(const cVector& newPosition)
{
    position = newPosition;
    localMatrix.SetTranslation(newPosition);
}

void cPhysicsEntity::SetPositionXYZ(float x, float y, float z)
{
    SetPosition(cVector{x, y, z});
}

void cPhysicsEntity::Update(float step, float frameTime)
{
    // Changed bounds renew the inertia as well, but a changed mass alone leaves the sphere and box
    // as they are.
    if (boundsDirty || inertiaDirty)
    {
        ComputeInertia();
        MatrixInverse(inertia, inverseInertia);
        inertiaDirty = false;
    }
    if (boundsDirty)
    {
        ComputeBoundingSphere();
        ComputeBox();
        boundsDirty = false;
    }
    // Unlike the linear velocity, this already includes the angular impulses received since the
    // last call.
    angularVelocity = ToFloat(TransformPointD(ToDouble(angularMomentum), inverseInertia));

    // The velocity of the previous call: this call's impulses and forces move the body next time.
    double dt = step;
    position = ToFloat(ToDouble(position) + ToDouble(velocity) * dt);
    if (rotating)
    {
        cVectorD w = ToDouble(angularVelocity);
        for (int row = 0; row < 3; ++row)
        {
            cVectorD r{orientation[row * 3], orientation[row * 3 + 1], orientation[row * 3 + 2]};
            cVector turned = ToFloat(r + CrossD(r, w) * dt);
            orientation[row * 3] = turned.x;
            orientation[row * 3 + 1] = turned.y;
            orientation[row * 3 + 2] = turned.z;
        }
        // Adding a small step along the tangent lengthens the rows and lets them drift from right
        // angles, so they are squared up every step.
        cMatrix::Orthonormalize(orientation);
        cMatrix local;
        for (int row = 0; row < 3; ++row)
        {
            local.SetRow(row, cVector{orientation[row * 3], orientation[row * 3 + 1], orientation[row * 3 + 2]});
            local.At(row, 3) = 0.0f;
        }
        local.SetTranslation(position);
        local.At(3, 3) = 1.0f;
        // For a rotating body the orientation rows decide the axes, and whatever the matrix held
        // before is replaced.
        localMatrix = local;
    }
    else
    {
        // Only the translation, so a turn made with SetDirection survives.
        localMatrix.SetTranslation(position);
    }
    UpdateWorldBox();

    // Damping comes before the forces, so this step's force enters undamped: momentum 10, damping
    // 1, step 0.1 and force 5 give 9 + 0.5 = 9.5.
    linearMomentum = Damped(linearMomentum, linearDamping, step);
    angularMomentum = Damped(angularMomentum, angularDamping, step);
    linearMomentum = ToFloat(ToDouble(linearMomentum) + ToDouble(force) * dt);
    angularMomentum = ToFloat(ToDouble(angularMomentum) + ToDouble(torque) * dt);
    // The accumulators last for one step; a steady force has to be added again before each Update.
    force = cVector{};
    torque = cVector{};
    if (rotating)
    {
        ZeroIfNotFinite(linearMomentum);
        ZeroIfNotFinite(angularMomentum);
    }
    else
    {
        // Off-centre impulses still add spin to a body that does not rotate; dropping it each step
        // keeps it from piling up until rotation is switched on.
        angularMomentum = cVector{};
    }

    velocity = VelocityOf(linearMomentum);
    cBody::Update(step, frameTime);
}

// Zero mass gives zero velocity whatever the momentum, which also avoids the division. The
// reciprocal is rounded to float before use, so dividing directly could change the last bits of
// the result.
cVector cPhysicsEntity::VelocityOf(const cVector& momentum) const
{
    if (mass == 0.0f)
    {
        return cVector{};
    }
    float reciprocal = float(1.0 / double(mass));
    return ToFloat(ToDouble(momentum) * double(reciprocal));
}

void cPhysicsEntity::Kill()
{
    collidable = false;
    cBody::Kill();
}

void cPhysicsEntity::SetKeepsContacts(bool on)
{
    keepsContacts = on;
    if (on && space != nullptr)
    {
        space->NoteKeeper(this);
    }
}

void cPhysicsEntity::ForgetEntity(const cBody* gone)
{
    // Backwards, so that a removal does not shift entries still to be visited.
    for (int i = contacts.GetCount() - 1; i >= 0; --i)
    {
        const cContact& contact = contacts[i];
        if (static_cast<const cBody*>(contact.a) == gone || static_cast<const cBody*>(contact.b) == gone)
        {
            contacts.RemoveAt(i);
        }
    }
}

void cPhysicsEntity::ComputeInertia()
{
    ::Log("ComputeInertia function is not implemented.", 3, "PhysicsEntity", "");
}

bool cPhysicsEntity::TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap)
{
    if (allowSwap)
    {
        // Passing false ends the exchange after one hand-over, so two shapes that both lack the
        // test cannot call each other forever.
        return other->TestContact(contact, this, false);
    }
    contact = ContactBetween(this, other);
    ::Log("TestContact not implemented", 3, "PhysicsEntity", "");
    return false;
}

void cPhysicsEntity::AddCollisionGroup(const cString& groupName)
{
    for (cGroup* group : collisionFilter)
    {
        if (group->GetName().Equals(groupName))
        {
            return;
        }
    }
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr)
    {
        Log("Cannot add collision group '" + groupName + "'. No interpreter.", 3);
        return;
    }
    collisionFilter.Add(interpreter->GetGroup(groupName));
}

bool cPhysicsEntity::CanCollideWith(const cPhysicsEntity* a, const cPhysicsEntity* b)
{
    if (!a->collidable || !b->collidableByOthers)
    {
        return false;
    }
    if (a->collisionFilter.GetCount() == 0)
    {
        return true;
    }
    // Groups are unique per name, so identity is the name comparison.
    const cSearchableList& memberships = b->GetGroups();
    for (cGroup* wanted : a->collisionFilter)
    {
        for (cSearchable* group : memberships)
        {
            if (group == wanted)
            {
                return true;
            }
        }
    }
    return false;
}

bool cPhysicsEntity::CanCollide(const cPhysicsEntity* a, const cPhysicsEntity* b)
{
    // One willing side is enough: if a's filter excludes b but b's filter is empty, the pair still
    // collides, provided b is collidable and a is collidable by others.
    return CanCollideWith(a, b) || CanCollideWith(b, a);
}

// Set the mass first. The momentum is taken at the present mass, and Update recomputes the
// velocity from it: 3 at mass 2 stores 6, which at a later mass of 3 becomes 2.
void cPhysicsEntity::SetVelocity(const cVector& v)
{
    velocity = v;
    linearMomentum = ToFloat(ToDouble(v) * double(mass));
}

void cPhysicsEntity::SetAngularVelocity(const cVector& w)
{
    angularVelocity = w;
    angularMomentum = ToFloat(TransformPointD(ToDouble(w), inertia));
}

cVector cPhysicsEntity::GetPointVelocity(const cVector& worldPoint) const
{
    return GetVelocityAtOffset(ToFloat(ToDouble(worldPoint) - ToDouble(position)));
}

cVector cPhysicsEntity::GetVelocityAtOffset(const cVector& offset) const
{
    // With the body at rest, offset (1, 0, 0) and angular velocity (0, 0, 1) give (0, -1, 0).
    return ToFloat(ToDouble(velocity) + CrossD(ToDouble(offset), ToDouble(angularVelocity)));
}

void cPhysicsEntity::AddForce(const cVector& f)
{
    force = ToFloat(ToDouble(force) + ToDouble(f));
}

void cPhysicsEntity::AddAcceleration(const cVector& a)
{
    // Weighted by the mass at the time of the call; a later SetMass does not rescale it.
    force = ToFloat(ToDouble(force) + ToDouble(a) * double(mass));
}

void cPhysicsEntity::AddTorque(const cVector& t)
{
    torque = ToFloat(ToDouble(torque) + ToDouble(t));
}

void cPhysicsEntity::ApplyImpulse(const cVector& j, const cVector& worldPoint)
{
    ApplyImpulseAtOffset(j, ToFloat(ToDouble(worldPoint) - ToDouble(position)));
}

// Only the momenta change, so the velocity getters show the effect after Update. Impulse (0, 2, 0)
// at offset (3, 0, 0) adds (0, 0, -6) to the angular momentum.
void cPhysicsEntity::ApplyImpulseAtOffset(const cVector& j, const cVector& offset)
{
    cVectorD impulse = ToDouble(j);
    linearMomentum = ToFloat(ToDouble(linearMomentum) + impulse);
    angularMomentum = ToFloat(ToDouble(angularMomentum) + CrossD(impulse, ToDouble(offset)));
}

void cPhysicsEntity::SetMass(float m)
{
    mass = m;
    // The inertia waits for the next Update, and the velocity too keeps its old value until then
    // unless the caller refreshes it, as CommitProperty does.
    inertiaDirty = true;
}
