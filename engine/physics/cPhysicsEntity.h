#pragma once
// A bounded object with a rigid body: mass, momenta, velocities, orientation,
// inertia, force and torque accumulators, damping, friction and restitution;
// switches that say whether it collides, whether others collide with it and
// whether it keeps its contacts (a sensor); a collision filter of module groups;
// and a shape that selects its contact tests. The physics space finds and
// resolves contacts; the entity integrates its own motion in Update. Angular
// quantities share one sign convention: a point at offset r moves with
// v + r x w, an impulse J at r adds J to the linear and J x r to the angular
// momentum, and an orientation row r changes at the rate r x w.
#include <cstdint>

#include "engine/physics/cBoundedObject.h"
#include "engine/physics/cContact.h"
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"
#include "source/base/cString.h"

class cGroup;
class cPhysicsSpace;

// Cached from the shape name so that pair tests switch on a number.
enum class ePhysicsShape : uint8_t
{
    None,
    Sphere,
    Point,
    Plane,
    Line,
};

class cPhysicsEntity : public cBoundedObject
{
public:
    static constexpr int kMass = 23;
    static constexpr int kLinearMomentum = 24;
    static constexpr int kAngularMomentum = 25;

    // Shape "None"; registers "Mass", "LinearMomentum" and "AngularMomentum".
    cPhysicsEntity();
    // Leaves the space it is still in and the group "PhysicsEntities".
    ~cPhysicsEntity() override;

    void ExecuteCommand(const cCommand& command) override;
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // Joins "PhysicsEntities".
    void Init() override;
    // The physics position and the local translation; velocity and the hash stay.
    void SetPosition(const cVector& position) override;
    void SetPositionXYZ(float x, float y, float z) override;
    // Integrates one step of length step (see the .cpp for the order).
    void Update(float step, float frameTime) override;
    // Not collidable any more, then the body's kill.
    void Kill() override;
    // Drops the contacts naming gone.
    void ForgetEntity(const cBody* gone) override;
    // True where ForgetEntity does nothing but drop the contacts naming the entity (no pointers
    // of its own to clear, or only registered references, whose targets tell it themselves):
    // the space then forgets a whole removal batch in one pass over the contacts instead of one
    // call per removed entity. Off unless a class says so.
    virtual bool ForgetsOnlyContacts() const { return false; }

    // The base logs that it is not implemented; shapes override it.
    virtual void ComputeInertia();
    // Fills contact (hit, a = this, b = other, ...) and returns the hit flag. A pair the
    // shape does not handle goes to other's test with the roles exchanged when allowSwap is
    // set, else it logs "TestContact not implemented" and misses.
    virtual bool TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap);

    // Filtering.
    void AddCollisionGroup(const cString& groupName);
    const cArray<cGroup*>& GetCollisionFilter() const { return collisionFilter; }
    // a collidable, b collidable by others, and a's filter empty or one of its groups b's.
    static bool CanCollideWith(const cPhysicsEntity* a, const cPhysicsEntity* b);
    static bool CanCollide(const cPhysicsEntity* a, const cPhysicsEntity* b);

    // Motion.
    void SetVelocity(const cVector& v);
    void SetAngularVelocity(const cVector& w);
    const cVector& GetVelocity() const { return velocity; }
    const cVector& GetAngularVelocity() const { return angularVelocity; }
    cVector GetPointVelocity(const cVector& worldPoint) const;
    cVector GetVelocityAtOffset(const cVector& offset) const;
    void AddForce(const cVector& f);
    void AddAcceleration(const cVector& a);
    void AddTorque(const cVector& t);
    void ApplyImpulse(const cVector& j, const cVector& worldPoint);
    void ApplyImpulseAtOffset(const cVector& j, const cVector& offset);
    void SetMass(float m);
    // What Update moves the body by for that momentum at this mass.
    cVector VelocityOf(const cVector& momentum) const;
    float GetMass() const { return mass; }
    float GetLinearDamping() const { return linearDamping; }
    void SetLinearDamping(float k) { linearDamping = k; }
    void SetAngularDamping(float k) { angularDamping = k; }
    const cVector& GetPhysicsPosition() const { return position; }
    const cVector& GetLinearMomentum() const { return linearMomentum; }
    const cVector& GetAngularMomentum() const { return angularMomentum; }
    void SetLinearMomentum(const cVector& p) { linearMomentum = p; }
    void SetAngularMomentum(const cVector& l) { angularMomentum = l; }
    const cMatrix& GetInertia() const { return inertia; }
    const cMatrix& GetInverseInertia() const { return inverseInertia; }
    const cMatrix& GetAngularResponse() const { return angularResponse; }
    // Rows 0-2 of the body axes, row-major.
    const float (&GetOrientation() const)[9] { return orientation; }

    // Switches and materials.
    bool IsMovable() const { return movable; }
    void SetMovable(bool on) { movable = on; }
    bool IsRotating() const { return rotating; }
    void SetRotating(bool on) { rotating = on; }
    bool IsCollidable() const { return collidable; }
    void SetCollidable(bool on) { collidable = on; }
    bool IsCollidableByOthers() const { return collidableByOthers; }
    void SetCollidableByOthers(bool on) { collidableByOthers = on; }
    bool KeepsContacts() const { return keepsContacts; }
    // A space holding the entity hears of it: removals tell only the entities that keep contacts.
    void SetKeepsContacts(bool on);
    float GetFriction() const { return friction; }
    void SetFriction(float f) { friction = f; }
    float GetRestitution() const { return restitution; }
    void SetRestitution(float e) { restitution = e; }
    void MarkBoundsDirty() { boundsDirty = true; }

    // The broad phase's fields and the switches and contact list a step reads, ahead of it.
    void Prefetch() const
    {
        PrefetchBroadPhase();
        // The range's level, which the cell check reads first, may lie a line past its start.
        __builtin_prefetch(&GetHashRange().level);
        __builtin_prefetch(&collidable);
        __builtin_prefetch(&contacts);
    }
    // The lines a pair's contact test reads of either entity, ahead of the test: the class,
    // the place, the box, the switches and the shape (a sphere's radius shares its line).
    void PrefetchPairTest() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&localMatrix.m[12]);
        __builtin_prefetch(&localPending);
        __builtin_prefetch(&worldBox);
        __builtin_prefetch(&collidable);
        __builtin_prefetch(&shape);
    }

    // Contacts of the last detection (only a sensor keeps any).
    const cArray<cContact>& GetContacts() const { return contacts; }
    void ClearContacts() { contacts.SetCount(0); }
    void AddContact(const cContact& contact) { contacts.Add(contact); }
    // Drops every contact for which named(contact) holds; the others keep their order.
    template <typename Named>
    void DropContacts(Named named)
    {
        int kept = 0;
        for (const cContact& contact : contacts)
        {
            if (!named(contact))
            {
                contacts[kept++] = contact;
            }
        }
        contacts.SetCount(kept);
    }

    const cString& GetShapeName() const { return shapeName; }
    ePhysicsShape GetShape() const { return shape; }

protected:
    // A fresh record of a test between a and b (no hit yet): where every test starts.
    static cContact ContactBetween(cPhysicsEntity* a, cPhysicsEntity* b)
    {
        cContact contact;
        contact.a = a;
        contact.b = b;
        return contact;
    }

    bool inertiaDirty = true;
    bool boundsDirty = true;
    bool movable = true;
    bool rotating = false;
    float friction = 0.0f;
    float restitution = 0.1f;
    bool collidable = true;
    bool keepsContacts = false;
    bool collidableByOthers = true;
    cArray<cContact> contacts;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    cVector position;
    float orientation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    cVector linearMomentum;
    cVector angularMomentum;
    cVector velocity;
    cVector angularVelocity;
    float mass = 0.0f;
    cMatrix inertia;
    cVector force;
    cVector torque;
    cMatrix inverseInertia;
    // Used by the resolver for rotating bodies in place of the inverse inertia; stays identity.
    cMatrix angularResponse;
    cArray<cGroup*> collisionFilter;  // identity; the interpreter keeps one group per name
    cString shapeName;
    ePhysicsShape shape = ePhysicsShape::None;

private:
    friend class cPhysicsSpace;
    // Only the shape classes set a shape, so the tests may rely on the class behind it.
    friend class cpSphere;
    friend class cpPoint;
    friend class cpPlane;
    friend class cpLine;
    void SetShape(ePhysicsShape newShape);

    cPhysicsSpace* space = nullptr;  // the space holding this entity, if any
    int32_t spaceSlot = -1;          // its place in that space's list
};
