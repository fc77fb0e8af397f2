#include "engine/physics/cPhysicsSpace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>


#include "engine/core/cConsole.h"
#include "engine/physics/PhysicsMath.h"

namespace
{
struct cSide
{
    cVectorD velocity;  // at the contact point; 0 for an unmovable body
    cVectorD offset;    // contact point - position
    double inverseMass = 0.0;
    const cMatrix* response = nullptr;  // null: no angular response
};

cSide DescribeSide(const cPhysicsEntity* body, const cVector& point)
{
    cSide side;
    side.offset = ToDouble(point) - ToDouble(body->GetPhysicsPosition());
    if (body->IsMovable())
    {
        side.velocity = ToDouble(body->GetVelocity()) + CrossD(side.offset, ToDouble(body->GetAngularVelocity()));
        side.inverseMass = double(float(1.0 / double(body->GetMass())));
        if (body->IsRotating())
        {
            side.response = &body->GetAngularResponse();
        }
    }
    return side;
}

double AngularTerm(const cSide& side, const cVectorD& direction)
{
    if (side.response == nullptr)
    {
        return 0.0;
    }
    cVectorD w = TransformPointD(CrossD(side.offset, direction), *side.response);
    return DotD(CrossD(w, side.offset), direction);
}

double Response(const cSide& a, const cSide& b, const cVectorD& direction)
{
    return a.inverseMass + b.inverseMass + AngularTerm(a, direction) + AngularTerm(b, direction);
}

// -numerator / k, or no impulse at all where k leaves nothing sound to divide by
// (two unmovable bodies give 0 / 0, a massless movable one an infinite k).
double Impulse(double numerator, double k)
{
    if (k == 0.0 || !std::isfinite(k))
    {
        return 0.0;
    }
    return -numerator / k;
}

void Apply(cPhysicsEntity* body, const cVectorD& impulse, const cVectorD& offset)
{
    body->SetLinearMomentum(ToFloat(ToDouble(body->GetLinearMomentum()) + impulse));
    body->SetAngularMomentum(ToFloat(ToDouble(body->GetAngularMomentum()) + CrossD(impulse, offset)));
}

void Push(cPhysicsEntity* body, const cVectorD& offset)
{
    body->SetPosition(ToFloat(ToDouble(body->GetPhysicsPosition()) + offset));
}

// Each entity of a removal batch with the place of its first removal, sorted by address: a
// contact's entities are looked up, never dereferenced.
class cLeavingSet
{
public:
    explicit cLeavingSet(std::span<cPhysicsEntity* const> gone)
    {
        entries.reserve(gone.size());
        for (size_t i = 0; i < gone.size(); ++i)
        {
            entries.emplace_back(gone[i], i);
        }
        std::sort(entries.begin(), entries.end());
        auto sameEntity = [](const cEntry& a, const cEntry& b) { return a.first == b.first; };
        entries.erase(std::unique(entries.begin(), entries.end(), sameEntity), entries.end());
    }

    static constexpr size_t kStays = SIZE_MAX;

    // The batch place of the entity's first removal, or kStays.
    size_t FirstRemoval(const cPhysicsEntity* entity) const
    {
        auto found = std::lower_bound(entries.begin(), entries.end(), cEntry{entity, 0});
        return found != entries.end() && found->first == entity ? found->second : kStays;
    }

private:
    using cEntry = std::pair<const cPhysicsEntity*, size_t>;
    std::vector<cEntry> entries;
};

// A sensor of the list before the batch, and the batch place from which it hears no more
// removals: its own removal, or never.
struct cListener
{
    cPhysicsEntity* entity;
    size_t leavesAt;
};

// What RemoveEntity's forgetting pass does for each entity of the batch. A sensor whose
// forgetting only drops contacts drops those naming any entity removed while it was listed, in
// one pass; any other hears each of those removals, in the batch's order.
void ForgetLeaving(std::span<cPhysicsEntity* const> gone, const cLeavingSet& leaving,
                   const std::vector<cListener>& listeners)
{
    std::vector<cListener> told;
    for (const cListener& listener : listeners)
    {
        if (!listener.entity->ForgetsOnlyContacts())
        {
            told.push_back(listener);
            continue;
        }
        listener.entity->DropContacts(
            [&leaving, &listener](const cContact& contact)
            {
                return leaving.FirstRemoval(contact.a) < listener.leavesAt ||
                       leaving.FirstRemoval(contact.b) < listener.leavesAt;
            });
    }
    for (size_t i = 0; i < gone.size(); ++i)
    {
        for (const cListener& listener : told)
        {
            if (listener.leavesAt > i)
            {
                listener.entity->ForgetEntity(gone[i]);
            }
        }
    }
}

// How far ahead the step's loops ask the cache for entities and records; prefetches change
// nothing but timing.
constexpr int kPrefetchAhead = 8;
// How many queued pairs the detection tests at once: few enough that the entities that queued
// them are still in the cache.
constexpr int kCandidateRun = 256;
constexpr int kNearEntriesPerLine = 64 / int(sizeof(cBoundedObject::cNearEntry));
}  // namespace

cPhysicsSpace::cPhysicsSpace() : hash(kBaseCellSize)
{
}

cPhysicsSpace::~cPhysicsSpace()
{
    Clear();
    entities.Free();
    contacts.Free();
    candidates.Free();
}

const cArray<cPhysicsEntity*>& cPhysicsSpace::Listed() const
{
    if (holes > 0)
    {
        const_cast<cPhysicsSpace*>(this)->CloseHoles();
    }
    return entities;
}

void cPhysicsSpace::CloseHoles()
{
    if (holes == 0)
    {
        firstHole = entities.GetCount();
        return;
    }
    // Every entity behind the first hole moves down, its slot with it: the order stays.
    int kept = firstHole;
    for (int i = firstHole; i < entities.GetCount(); ++i)
    {
        if (cPhysicsEntity* entity = entities[i])
        {
            entity->spaceSlot = kept;
            entities[kept++] = entity;
        }
    }
    entities.SetCount(kept);
    holes = 0;
    firstHole = kept;
}

int cPhysicsSpace::FindIndex(const cPhysicsEntity* entity) const
{
    uint64_t serial = entity->GetSerial();
    int low = 0;
    int high = entities.GetCount();
    while (low < high)
    {
        int middle = low + (high - low) / 2;
        if (entities[middle]->GetSerial() < serial)
        {
            low = middle + 1;
        }
        else
        {
            high = middle;
        }
    }
    return low;
}

void cPhysicsSpace::AddEntity(cPhysicsEntity* entity)
{
    if (entity->space != nullptr)
    {
        ::Log("Cannot add entity '" + entity->GetName() + "'. Entity already in a PhysicsSpace.", 2,
              "PhysicsSpace", "");
        return;
    }
    CloseHoles();
    // Entities mostly arrive in creation order, so this is nearly always an append.
    int index = entities.GetCount();
    if (index > 0 && entities[index - 1]->GetSerial() > entity->GetSerial())
    {
        index = FindIndex(entity);
    }
    entities.InsertAt(index, entity);
    for (int i = index; i < entities.GetCount(); ++i)
    {
        entities[i]->spaceSlot = i;
    }
    firstHole = entities.GetCount();
    entity->space = this;
    NoteKeeper(entity);
    entity->ComputeBox();
    if (!entity->IsStatic())
    {
        hash.AddObject(entity);
    }
}

std::vector<cHeldPlace> cPhysicsSpace::DescribeOrder(std::span<cPhysicsEntity* const> listed)
{
    std::vector<cBoundedObject*> objects(listed.begin(), listed.end());
    return hash.DescribeOrder(objects);
}

void cPhysicsSpace::TakeOrder(std::span<cPhysicsEntity* const> listed, std::span<const cHeldPlace> places,
                              std::span<const cSectionKey> finer)
{
    std::vector<cBoundedObject*> objects(listed.size(), nullptr);
    std::unordered_set<const cPhysicsEntity*> seen;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        // A repeat keeps its first place only.
        cPhysicsEntity* entity = listed[i];
        if (entity != nullptr && entity->space == this && seen.insert(entity).second)
        {
            objects[i] = entity;
        }
    }
    for (cBoundedObject* object : objects)
    {
        if (object == nullptr)
        {
            continue;
        }
        // The box its next step reads, as its last update left it in the saved world: a body read
        // back still has the box it was made with.
        auto* entity = static_cast<cPhysicsEntity*>(object);
        if (entity->boundsDirty)
        {
            entity->ComputeBoundingSphere();
            entity->ComputeBox();
        }
        else
        {
            entity->UpdateWorldBox();
        }
        hash.RemoveObject(object);
        object->TakeNextSerial();
    }
    CloseHoles();
    std::stable_sort(entities.begin(), entities.end(),
                     [](const cPhysicsEntity* a, const cPhysicsEntity* b) { return a->GetSerial() < b->GetSerial(); });
    keepers.Clear();
    for (int i = 0; i < entities.GetCount(); ++i)
    {
        entities[i]->spaceSlot = i;
        NoteKeeper(entities[i]);
    }
    for (cBoundedObject*& object : objects)
    {
        if (object != nullptr && static_cast<cPhysicsEntity*>(object)->IsStatic())
        {
            object = nullptr;
        }
    }
    hash.AddInOrder(objects, places, finer);
}

void cPhysicsSpace::NoteKeeper(cPhysicsEntity* entity)
{
    if (entity->space == this && entity->KeepsContacts() && !entity->ForgetsOnlyContacts() &&
        !keepers.Contains(entity))
    {
        keepers.Add(entity);
    }
}

void cPhysicsSpace::Keep(cPhysicsEntity* keeper, const cContact& contact)
{
    // A sensor that only forgets contacts is worth telling of removals only while it holds some.
    if (keeper->GetContacts().GetCount() == 0 && !keepers.Contains(keeper))
    {
        sensing.Add(keeper);
    }
    keeper->AddContact(contact);
}

template <typename tTell>
void cPhysicsSpace::ForEachListener(tTell tell) const
{
    for (const cOrderedSet<cPhysicsEntity>* list : {&keepers, &sensing})
    {
        for (int i = 0; i < list->GetSlotCount(); ++i)
        {
            cPhysicsEntity* listener = list->GetSlot(i);
            if (listener != nullptr && listener->KeepsContacts())
            {
                tell(listener);
            }
        }
    }
}

void cPhysicsSpace::RemoveEntity(cPhysicsEntity* entity)
{
    if (entity->space == this)
    {
        const int slot = entity->spaceSlot;
        if (slot >= 0 && slot < entities.GetCount() && entities[slot] == entity)
        {
            entities[slot] = nullptr;
            holes++;
            firstHole = slot < firstHole ? slot : firstHole;
        }
        entity->space = nullptr;
        entity->spaceSlot = -1;
        keepers.Remove(entity);
        sensing.Remove(entity);
    }
    // Statics are never in the hash; asking costs nothing and covers a flag changed since.
    hash.RemoveObject(entity);
    ForEachListener([entity](cPhysicsEntity* listener) { listener->ForgetEntity(entity); });
    for (int i = contacts.GetCount() - 1; i >= 0; --i)
    {
        if (contacts[i].a == entity || contacts[i].b == entity)
        {
            contacts.RemoveAt(i);
        }
    }
}

void cPhysicsSpace::RemoveEntities(std::span<cPhysicsEntity* const> gone)
{
    if (gone.empty())
    {
        return;
    }
    const cLeavingSet leaving(gone);
    // The keepers before the batch; those of the batch hear removals until their own.
    std::vector<cListener> listeners;
    ForEachListener(
        [this, &leaving, &listeners](cPhysicsEntity* listener)
        {
            const size_t leavesAt = listener->space == this ? leaving.FirstRemoval(listener) : cLeavingSet::kStays;
            listeners.push_back({listener, leavesAt});
        });
    for (cPhysicsEntity* entity : gone)
    {
        if (entity->space == this)
        {
            const int slot = entity->spaceSlot;
            if (slot >= 0 && slot < entities.GetCount() && entities[slot] == entity)
            {
                entities[slot] = nullptr;
                holes++;
                firstHole = slot < firstHole ? slot : firstHole;
            }
            entity->space = nullptr;
            entity->spaceSlot = -1;
            keepers.Remove(entity);
            sensing.Remove(entity);
        }
    }
    // In the batch's order: the hash's lists end as the one-by-one removals leave them.
    hash.RemoveObjects(std::vector<cBoundedObject*>(gone.begin(), gone.end()));
    ForgetLeaving(gone, leaving, listeners);
    auto named = [&leaving](const cContact& contact)
    {
        return leaving.FirstRemoval(contact.a) != cLeavingSet::kStays ||
               leaving.FirstRemoval(contact.b) != cLeavingSet::kStays;
    };
    contacts.SetCount(int(std::remove_if(contacts.begin(), contacts.end(), named) - contacts.begin()));
}

void cPhysicsSpace::Clear()
{
    for (cPhysicsEntity* entity : entities)
    {
        if (entity != nullptr)
        {
            hash.RemoveObject(entity);
            entity->space = nullptr;
            entity->spaceSlot = -1;
        }
    }
    entities.SetCount(0);
    holes = 0;
    firstHole = 0;
    keepers.Clear();
    sensing.Clear();
    hash.Reset();
}

void cPhysicsSpace::Step()
{
    CloseHoles();
    // One pass: re-binning refreshes the boxes the detection reads.
    const int count = entities.GetCount();
    for (int i = 0; i < count; ++i)
    {
        if (i + kPrefetchAhead < count)
        {
            entities[i + kPrefetchAhead]->Prefetch();
        }
        cPhysicsEntity* entity = entities[i];
        entity->ClearContacts();
        if (!entity->IsStatic())
        {
            hash.UpdateObject(entity);
        }
    }
    sensing.Clear();
    DetectPrepared();
    ResolveContacts();
}

void cPhysicsSpace::DetectContacts()
{
    CloseHoles();
    for (cPhysicsEntity* entity : entities)
    {
        entity->ClearContacts();
        hash.RefreshBox(entity);
    }
    sensing.Clear();
    DetectPrepared();
}

void cPhysicsSpace::DetectPrepared()
{
    const int count = entities.GetCount();
    queuedCount = 0;
    for (int i = 0; i < count; ++i)
    {
        // Two steps ahead: an entity's fields, then (once they are in) the slot list they name.
        if (i + kPrefetchAhead < count)
        {
            entities[i + kPrefetchAhead]->Prefetch();
        }
        if (i + kPrefetchAhead / 2 < count)
        {
            // A crowded entity's earlier near entries fill more than the first line.
            const cPhysicsEntity* ahead = entities[i + kPrefetchAhead / 2];
            // Read first: a stale index is made again here, and the lines asked for are its own.
            const std::span<const cBoundedObject::cNearEntry> near = ahead->GetNearEntries();
            ahead->PrefetchEarlierSlots();
            if (near.size() > size_t(kNearEntriesPerLine))
            {
                __builtin_prefetch(near.data() + kNearEntriesPerLine);
            }
        }
        cPhysicsEntity* p = entities[i];
        if (!p->IsCollidable())
        {
            continue;
        }
        if (p->IsStatic() || hash.IsOversized(p))
        {
            // The pairs queued so far come first, as the list's order has them.
            TestCandidates();
            if (p->IsStatic())
            {
                DetectStatic(p);
            }
            else
            {
                DetectOversized(p);
            }
        }
        else
        {
            CollectNear(p);
            if (queuedCount >= kCandidateRun)
            {
                TestCandidates();
            }
        }
    }
    TestCandidates();
    lastContactCount = contacts.GetCount();
}

void cPhysicsSpace::DetectStatic(cPhysicsEntity* p)
{
    // Every entity, no box test; a static pair once (the later one tests), never p with itself.
    for (cPhysicsEntity* r : entities)
    {
        if (r == p || !r->IsCollidable())
        {
            continue;
        }
        if (r->IsStatic() && r->GetSerial() > p->GetSerial())
        {
            continue;
        }
        if (!cPhysicsEntity::CanCollide(p, r))
        {
            continue;
        }
        cContact contact;
        if (p->TestContact(contact, r, true))
        {
            if (p->KeepsContacts())
            {
                Keep(p, contact);
            }
            if (r->KeepsContacts())
            {
                Keep(r, contact);
            }
            contacts.Add(contact);
        }
    }
}

void cPhysicsSpace::DetectOversized(cPhysicsEntity* p)
{
    // Too large for the cells: tested against every moving entity as statics are, with the
    // box test and the storing rule of neighbours, so the contacts are those the cells would give.
    for (cPhysicsEntity* r : entities)
    {
        if (r == p || r->IsStatic() || !hash.IsBinned(r))
        {
            continue;
        }
        if (hash.IsOversized(r) && r->GetSerial() > p->GetSerial())
        {
            continue;
        }
        TestMoving(p, r);
    }
}

void cPhysicsSpace::CollectNear(cPhysicsEntity* p)
{
    const cBox box = p->GetWorldBox();
    const cBroadRecord* records = hash.GetRecords().GetData();
    // Each pair once: the later entity tests the earlier one, in the order of its neighbour
    // list. An entry the hash marks apart names a disjoint box, so only the near ones (the
    // leading entries of the near index) are read; the packed records answer their box test
    // without touching the neighbours themselves.
    const std::span<const cBoundedObject::cNearEntry> near = p->GetNearEntries();
    const int32_t earlier = p->GetEarlierCount();
    // Room for every near entry first, so the loop queues each pair and keeps it only when the
    // boxes meet, without a branch on the test. The queue's storage only grows.
    int queued = queuedCount;
    const int room = queued + int(near.size());
    if (int64_t(room) * int64_t(sizeof(cCandidate)) > int64_t(candidates.GetCapacity()))
    {
        candidates.SetCount(room * 2);
    }
    cCandidate* queue = candidates.GetData();
    for (const cBoundedObject::cNearEntry& entry : near)
    {
        if (entry.at >= earlier)
        {
            break;
        }
        const cBroadRecord& record = records[entry.slot];
        queue[queued] = {p, record.object};
        queued += cBox::IsDisjoint(box, record.box) ? 0 : 1;
    }
    queuedCount = queued;
}

void cPhysicsSpace::TestCandidates()
{
    const int count = queuedCount;
    const cCandidate* queue = candidates.GetData();
    for (int k = 0; k < count; ++k)
    {
        // Two steps ahead again: the neighbour's box line (which names its entity), then the
        // lines both entities' pair test reads.
        if (k + kPrefetchAhead < count)
        {
            __builtin_prefetch(&queue[k + kPrefetchAhead].other->GetWorldBox());
        }
        if (k + kPrefetchAhead / 2 < count)
        {
            const cCandidate& ahead = queue[k + kPrefetchAhead / 2];
            ahead.p->PrefetchPairTest();
            if (const cPhysicsEntity* entity = ahead.other->GetEntity())
            {
                entity->PrefetchPairTest();
            }
        }
        if (cPhysicsEntity* r = queue[k].other->GetEntity())
        {
            TestMoving(queue[k].p, r);
        }
    }
    queuedCount = 0;
}

void cPhysicsSpace::TestMoving(cPhysicsEntity* p, cPhysicsEntity* r)
{
    if (!r->IsCollidable() || !cBox::Overlaps(p->GetWorldBox(), r->GetWorldBox()) ||
        !cPhysicsEntity::CanCollide(p, r))
    {
        return;
    }
    cContact contact;
    if (!p->TestContact(contact, r, true))
    {
        return;
    }
    bool sensed = false;
    if (p->KeepsContacts())
    {
        Keep(p, contact);
        sensed = true;
    }
    if (r->KeepsContacts())
    {
        Keep(r, contact);
        sensed = true;
    }
    // Sensors are not pushed by other moving entities.
    if (!sensed)
    {
        contacts.Add(contact);
    }
}

void cPhysicsSpace::ResolveContacts()
{
    for (const cContact& contact : contacts)
    {
        Resolve(contact);
    }
    contacts.SetCount(0);
}

void cPhysicsSpace::Resolve(const cContact& contact)
{
    cPhysicsEntity* a = contact.a;
    cPhysicsEntity* b = contact.b;
    double mu = double(float(double(a->GetFriction()) * double(b->GetFriction())));
    double e = double(float(1.0 - (1.0 - double(a->GetRestitution())) * (1.0 - double(b->GetRestitution()))));
    bool respA = cPhysicsEntity::CanCollideWith(a, b);
    bool respB = cPhysicsEntity::CanCollideWith(b, a);
    if (!respA && !respB)
    {
        return;
    }
    cSide sideA = DescribeSide(a, contact.point);
    cSide sideB = DescribeSide(b, contact.point);
    // A movable body without a usable velocity (a massless sphere's singular inertia) takes
    // no part: skipped here rather than through a comparison with NaN.
    if (!IsFiniteD(sideA.velocity) || !IsFiniteD(sideB.velocity))
    {
        return;
    }
    cVectorD n = ToDouble(contact.normal);
    cVectorD vrel = sideA.velocity - sideB.velocity;
    double vn = DotD(vrel, n);
    // vn >= 0: approaching or resting; a separating pair gets neither impulse nor push.
    if (!(vn >= 0.0))
    {
        return;
    }
    cVectorD vt = vrel - n * vn;
    double vtLength = LengthD(vt);
    cVectorD t = vtLength != 0.0 ? vt * (1.0 / vtLength) : cVectorD{};

    double jt = Impulse(vtLength, Response(sideA, sideB, t));
    double jn = Impulse((1.0 + e) * vn, Response(sideA, sideB, n));
    if (mu * jn > jt)
    {
        jt = mu * jn;  // both are 0 or negative: friction never exceeds mu times the normal impulse
    }

    cVectorD tangential = t * double(float(jt));
    cVectorD normal = n * double(float(jn));
    for (const cVectorD& impulse : {tangential, normal})
    {
        if (respA)
        {
            Apply(a, impulse, sideA.offset);
        }
        if (respB)
        {
            Apply(b, -impulse, sideB.offset);
        }
    }

    double depth = std::fabs(double(contact.depth));
    if (respA && respB)
    {
        Push(a, n * (-depth / 2.0));
        Push(b, n * (depth / 2.0));
    }
    else if (respA)
    {
        Push(a, n * -depth);
    }
    else
    {
        Push(b, n * depth);
    }
}
