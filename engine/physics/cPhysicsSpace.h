#pragma once
// engine/physics: rigid bodies, their contact tests, the spatial hash and the
// physics space of one battle world.
// - cBoundedObject adds bounds to a scene body; cPhysicsEntity adds the rigid body,
//   collision switches, a group filter and a shape; cpSphere, cpPoint, cpPlane and
//   cpLine are the shapes and their narrow-phase tests (cContact records).
// - cHashSpace is the broad phase: a hierarchical grid whose neighbour lists name
//   the pairs worth testing. cPhysicsSpace (below) owns one and, once per fixed
//   step, re-bins moved entities, detects contacts and answers each with an
//   impulse and a push. Each entity then integrates itself in its own Update.
// Lists hold entities by identity in creation order, so renaming never disturbs
// them and pair order is reproducible. An entity leaves in constant time: it leaves a hole
// that the next step (or read of the list) closes in one pass, the order kept, and only
// the entities that keep contacts (of sensors, those that hold some) hear of it. Arithmetic is float storage with double
// intermediates; this folder is built without floating-point contraction.
// Main thread only; the job thread may build entities of a world not being stepped.
// No locks. Nothing throws; hostile sizes and positions are contained and logged.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/cContact.h"
#include "engine/physics/cHashSpace.h"
#include "engine/physics/cPhysicsEntity.h"
#include "source/base/cArray.h"
#include "source/base/cOrderedSet.h"

class cPhysicsSpace
{
public:
    QORRIN_TRACKED_NEW

    static constexpr float kBaseCellSize = 100.0f;

    cPhysicsSpace();
    // Clear: the entities stay alive, outside any space.
    ~cPhysicsSpace();
    cPhysicsSpace(const cPhysicsSpace&) = delete;
    cPhysicsSpace& operator=(const cPhysicsSpace&) = delete;

    // Into the list (creation order), ComputeBox, and unless static into the hash.
    // An entity already in a space is refused with a warning.
    void AddEntity(cPhysicsEntity* entity);
    // Out of the list and the hash; every entity that keeps contacts forgets it. Costs what
    // the entity's cells and the contact keepers hold, whatever the number of entities.
    void RemoveEntity(cPhysicsEntity* entity);
    // The same as RemoveEntity for each entity in order (the same list, hash, contacts and
    // ForgetEntity calls), but one pass over the sensors and the contacts for the whole batch:
    // removing thousands of editor markers costs what they hold, not their square.
    void RemoveEntities(std::span<cPhysicsEntity* const> gone);
    // Takes every entity out, then deletes the hash's sections.
    void Clear();

    // Re-bins moved entities, then detects and resolves contacts.
    void Step();
    void DetectContacts();
    void ResolveContacts();

    int GetEntityCount() const { return Listed().GetCount(); }
    cPhysicsEntity* GetEntity(int index) const { return Listed()[index]; }
    bool Contains(const cPhysicsEntity* entity) const { return entity->space == this; }
    cHashSpace& GetHashSpace() { return hash; }
    const cArray<cContact>& GetContacts() const { return contacts; }
    // Contacts the last detection queued for resolution.
    int GetLastContactCount() const { return lastContactCount; }
    // An entity of this space began to keep contacts (cPhysicsEntity::SetKeepsContacts).
    void NoteKeeper(cPhysicsEntity* entity);

    // What decides the order of the given entities' contacts beyond their own order (cHeldOrder.h),
    // for a saved game; the entities are given in the order they were made.
    std::vector<cHeldPlace> DescribeOrder(std::span<cPhysicsEntity* const> listed);
    std::vector<cSectionKey> DescribeFinerSections() const { return hash.DescribeFinerSections(); }
    // Once every entity of a world read back from a saved game is in: the entities the saved
    // world described, in the order they were described, take new serials, so that they follow
    // every other entity as they did in the saved world (where the world's own bodies came
    // first), and the hash holds them again as described. Nulls, entities of another space and
    // repeats are left out; the places pair with the list by index.
    void TakeOrder(std::span<cPhysicsEntity* const> listed, std::span<const cHeldPlace> places,
                   std::span<const cSectionKey> finer);

private:
    // The list with its holes closed.
    const cArray<cPhysicsEntity*>& Listed() const;
    void CloseHoles();
    // Files a contact with a keeper, noting a sensor's first.
    void Keep(cPhysicsEntity* keeper, const cContact& contact);
    // Each entity a removal must tell, keepers first.
    template <typename tTell>
    void ForEachListener(tTell tell) const;
    int FindIndex(const cPhysicsEntity* entity) const;
    // The detection once contact lists are empty and the hash's boxes are fresh.
    void DetectPrepared();
    void DetectStatic(cPhysicsEntity* p);
    void DetectOversized(cPhysicsEntity* p);
    // Queues the earlier near neighbours whose records' boxes meet p's, in the list's order.
    void CollectNear(cPhysicsEntity* p);
    // The pair tests of the queued neighbours, in the order they were queued; empties the queue.
    void TestCandidates();
    void TestMoving(cPhysicsEntity* p, cPhysicsEntity* r);
    void Resolve(const cContact& contact);

    cArray<cPhysicsEntity*> entities;  // ascending creation serial; null in a hole
    int holes = 0;
    int firstHole = 0;                 // no hole before it
    // Those that keep contacts and forget more than contacts: a removal tells each.
    cOrderedSet<cPhysicsEntity> keepers;
    // Those that only forget contacts and hold some from the last detection: a removal tells
    // these, not every marker of the editor.
    cOrderedSet<cPhysicsEntity> sensing;
    cHashSpace hash;
    cArray<cContact> contacts;
    int lastContactCount = 0;
    // A pair whose boxes met in the packed records, waiting for its test: the box tests of a
    // run of entities go first and the neighbours' own fields are read afterwards, asked of
    // the cache a few pairs ahead, instead of waiting on memory pair by pair. Kept between
    // steps, so the queue stops growing once it has seen a step's largest run; the storage's
    // own count is only its size, the queue's is queuedCount.
    struct cCandidate
    {
        cPhysicsEntity* p;
        cBoundedObject* other;
    };
    cArray<cCandidate> candidates;
    int queuedCount = 0;
};
