#include "engine/physics/cHashSpace.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/cConsole.h"
#include "engine/physics/PhysicsMath.h"

namespace
{
// The cells of a range in the order an insertion takes them: x, then y, then z.
template <typename Visit>
void ForEachCell(const cHashRange& range, Visit&& visit)
{
    for (int64_t x = range.x0; x <= range.x1; ++x)
    {
        for (int64_t y = range.y0; y <= range.y1; ++y)
        {
            for (int64_t z = range.z0; z <= range.z1; ++z)
            {
                visit(x, y, z);
            }
        }
    }
}

template <typename Visit>
void ForEachObjectInTree(const cHashSection* section, Visit& visit)
{
    for (cBoundedObject* other : section->GetObjects())
    {
        visit(other);
    }
    for (const cHashSection* child : section->GetChildren())
    {
        ForEachObjectInTree(child, visit);
    }
}

// The objects an arrival in a cell meets, in the order its links are made: those of the cells
// above it, the nearest first, then those of the cell and of every cell below it, parent first.
template <typename Visit>
void ForEachObjectMet(const cHashSection* section, Visit&& visit)
{
    for (const cHashSection* above = section->GetParent(); above != nullptr; above = above->GetParent())
    {
        for (cBoundedObject* other : above->GetObjects())
        {
            visit(other);
        }
    }
    ForEachObjectInTree(section, visit);
}
// Marks are unique across every hash, so an object that moves from one hash to another never
// carries a mark the new one is using; worlds are loaded on the job thread, hence atomic.
std::atomic<uint64_t> nextLinkMark{1};

bool IsFiniteBox(const cBox& box)
{
    return IsFiniteVector(box.min) && IsFiniteVector(box.max);
}

// floor(value / cell) with the quotient rounded to float first, held within the coordinate
// limit; a quotient that is not a number (0 / 0 on a vanished cell) counts as 0.
int64_t CellOf(float value, float cell)
{
    // A float quotient is the exact quotient rounded once, as the double one rounded to float.
    float quotient = value / cell;
    if (std::isnan(quotient))
    {
        return 0;
    }
    // +-2^30 is exact in float, and so is the floor of a float.
    constexpr float limit = float(cHashSpace::kCoordinateLimit);
    return int64_t(std::clamp(std::floor(quotient), -limit, limit));
}

// Room for as many again when full: a list grows by a fixed step otherwise, and an object
// inserted into a crowd gains hundreds of neighbours at once, each step a copy of the list.
template <typename T>
void MakeRoomForOne(cArray<T>& array)
{
    const int count = array.GetCount();
    if (int64_t(count + 1) * int64_t(sizeof(T)) > int64_t(array.GetCapacity()))
    {
        array.SetCount(count * 2);
        array.SetCount(count);
    }
}

// How far a box may stray from its reference before its entries are marked again, as a share
// of the cell side at its level: wider marks more entries near, narrower re-marks more often.
constexpr double kAllowanceShare = 1.0 / 16.0;
// A box much smaller than its cells strays no further than its own largest side: a small ball
// at a coarse level would otherwise count as near a crowd of neighbours several of its sizes
// away, and the detection reads every near entry each step. A point keeps a quarter of the
// share, or it would be marked again at every move.
constexpr double kNarrowestShare = kAllowanceShare / 4.0;
double AllowanceOf(const cBox& box, double cellSide)
{
    const double side = std::max({double(box.max.x) - double(box.min.x), double(box.max.y) - double(box.min.y),
                                  double(box.max.z) - double(box.min.z)});
    const double narrowest = cellSide * kNarrowestShare;
    const double widest = cellSide * kAllowanceShare;
    if (side < narrowest)
    {
        return narrowest;
    }
    // A side that is not a number leaves the share of the cell.
    return side < widest ? side : widest;
}

// Farther apart on this axis than the allowance: the comparisons are false for a side that is
// not a number, which leaves the pair near.
// A neighbour entry's slot as the detection reads it: complemented (negative) when apart.
int32_t MarkedSlot(int32_t slot, bool near)
{
    return near ? slot : ~slot;
}

bool ApartOnAxis(double minA, double maxA, double minB, double maxB, double allowance)
{
    return minA - maxB > allowance || minB - maxA > allowance;
}

int64_t SaturatingProduct(int64_t a, int64_t b)
{
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
    {
        return INT64_MAX;
    }
    return product;
}
}

cHashSpace::cHashSpace(float baseCellSize) : baseCellSize(baseCellSize), table(kBucketCount)
{
    RefreshCellSizes();
}

void cHashSpace::RefreshCellSizes()
{
    for (int32_t level = 0; level < kTabledLevels; ++level)
    {
        cellSizes[level] = float(std::ldexp(double(baseCellSize), -level));
    }
}

float cHashSpace::CellSize(int32_t level) const
{
    if (level >= 0 && level < kTabledLevels)
    {
        return cellSizes[level];
    }
    // base * 0.5^level, exact in double.
    return float(std::ldexp(double(baseCellSize), -level));
}

cHashSpace::~cHashSpace()
{
    ForgetObjects();
    oversized.Free();
    oldLinks.Free();
    oldSections.Free();
    records.Free();
    references.Free();
    freeSlots.Free();
}

cHashRange cHashSpace::ComputeRange(int32_t level, const cBox& box) const
{
    float cell = CellSize(level);
    cHashRange range;
    range.x0 = CellOf(box.min.x, cell);
    range.x1 = CellOf(box.max.x, cell);
    range.y0 = CellOf(box.min.y, cell);
    range.y1 = CellOf(box.max.y, cell);
    range.z0 = CellOf(box.min.z, cell);
    range.z1 = CellOf(box.max.z, cell);
    int64_t spanX = std::max<int64_t>(0, range.x1 - range.x0 + 1);
    int64_t spanY = std::max<int64_t>(0, range.y1 - range.y0 + 1);
    int64_t spanZ = std::max<int64_t>(0, range.z1 - range.z0 + 1);
    range.cellCount = SaturatingProduct(SaturatingProduct(spanX, spanY), spanZ);
    range.level = level;
    return range;
}

bool cHashSpace::KeepsCells(const cHashRange& range, const cBox& box) const
{
    // CellOf's quotient, read without its floor: below 2^24 every cell number and the next are
    // floats, so floor(q) == k exactly when k <= q < k + 1. False for a side not a number, an
    // infinite one and the far cells, which ComputeRange answers.
    const float cell = CellSize(range.level);
    auto keeps = [cell](float value, int64_t k)
    {
        constexpr int64_t exact = int64_t(1) << 24;
        const float quotient = value / cell;
        return k > -exact && k < exact && float(k) <= quotient && quotient < float(k + 1);
    };
    return keeps(box.min.x, range.x0) && keeps(box.max.x, range.x1) && keeps(box.min.y, range.y0) &&
           keeps(box.max.y, range.y1) && keeps(box.min.z, range.z0) && keeps(box.max.z, range.z1);
}

cHashSection* cHashSpace::GetSection(int32_t level, int32_t x, int32_t y, int32_t z, bool create)
{
    cHashSection* section = table.Find(level, x, y, z);
    if (section != nullptr || !create)
    {
        return section;
    }
    cHashSection* parent = nullptr;
    if (level > 0)
    {
        // An arithmetic shift halves toward minus infinity, so the parent always contains the cell.
        parent = GetSection(level - 1, x >> 1, y >> 1, z >> 1, true);
    }
    section = QNEW cHashSection(level, x, y, z, parent);
    if (parent != nullptr)
    {
        parent->children.Add(section);
    }
    table.Insert(section);
    return section;
}

int64_t cHashSpace::CountObjects(const cHashRange& range) const
{
    int64_t total = 0;
    ForEachCell(range, [&](int64_t x, int64_t y, int64_t z) {
        const cHashSection* section = table.Find(range.level, int32_t(x), int32_t(y), int32_t(z));
        if (section != nullptr)
        {
            total += section->GetObjectCount();
        }
    });
    return total;
}

void cHashSpace::AddObject(cBoundedObject* object)
{
    if (Holds(object))
    {
        ::Log("Object already added to HashSpace.", 2, "HashSpace", "");
        return;
    }
    cBroadRecord record;
    record.box = object->worldBox;
    record.object = object;
    if (freeSlots.GetCount() > 0)
    {
        object->hashSlot = freeSlots[freeSlots.GetCount() - 1];
        freeSlots.RemoveAt(-1);
        records[object->hashSlot] = record;
    }
    else
    {
        object->hashSlot = records.Add(record);
        references.Add(cReference{});
    }
    object->hashOwner = this;
    Insert(object);
}

bool cHashSpace::cReference::Covers(const cBox& now) const
{
    const double a = double(allowance);
    // Written so that a side that is not a number fails.
    return std::fabs(double(now.min.x) - double(box.min.x)) <= a &&
           std::fabs(double(now.max.x) - double(box.max.x)) <= a &&
           std::fabs(double(now.min.y) - double(box.min.y)) <= a &&
           std::fabs(double(now.max.y) - double(box.max.y)) <= a &&
           std::fabs(double(now.min.z) - double(box.min.z)) <= a && std::fabs(double(now.max.z) - double(box.max.z)) <= a;
}

bool cHashSpace::Near(const cReference& ra, const cReference& rb)
{
    // Two boxes each within its allowance of its reference overlap only where the references
    // lie within both allowances of each other on every axis.
    const double allowance = double(ra.allowance) + double(rb.allowance);
    return !(ApartOnAxis(ra.box.min.x, ra.box.max.x, rb.box.min.x, rb.box.max.x, allowance) ||
             ApartOnAxis(ra.box.min.y, ra.box.max.y, rb.box.min.y, rb.box.max.y, allowance) ||
             ApartOnAxis(ra.box.min.z, ra.box.max.z, rb.box.min.z, rb.box.max.z, allowance));
}

void cHashSpace::SetReference(const cBoundedObject* object)
{
    cReference& reference = references[object->hashSlot];
    reference.box = object->worldBox;
    reference.allowance = float(AllowanceOf(object->worldBox, double(CellSize(object->hashRange.level))));
}

void cHashSpace::Rereference(cBoundedObject* object)
{
    SetReference(object);
    const cReference& own = references[object->hashSlot];
    // The object's own index is rebuilt in order. Both entries of a link always say the same,
    // so the neighbour is visited only where the mark changes: the rest is read from this
    // object's own list and the packed references.
    object->nearEntries.SetCount(0);
    const int32_t count = object->links.GetCount();
    for (int32_t k = 0; k < count; ++k)
    {
        cBoundedObject::cNeighbourEntry& link = object->links[k];
        const int32_t marked = link.slot;
        const int32_t slot = marked < 0 ? ~marked : marked;
        const bool near = Near(own, references[slot]);
        if (near)
        {
            MakeRoomForOne(object->nearEntries);
            object->nearEntries.Add({k, slot});
        }
        if ((marked >= 0) == near)
        {
            continue;
        }
        link.slot = MarkedSlot(slot, near);
        cBoundedObject* neighbour = link.object;
        const int32_t back = link.back;
        neighbour->links[back].slot = MarkedSlot(object->hashSlot, near);
        if (near)
        {
            NoteNear(neighbour, back, object->hashSlot);
        }
        else
        {
            ForgetNear(neighbour, back);
        }
    }
    object->nearStale = false;
}

void cHashSpace::Insert(cBoundedObject* object)
{
    const cBox& box = object->worldBox;
    object->hashRange = cHashRange{};
    if (!IsFiniteBox(box))
    {
        object->hashState = kParked;
        if (!object->nonFiniteLogged)
        {
            object->nonFiniteLogged = true;
            ::Log("Cannot place object '" + object->GetName() + "' in HashSpace. Its box is not finite.", 3,
                  "HashSpace", "");
        }
        return;
    }
    if (baseCellSize == 0.0f)
    {
        float extent = std::max({box.SizeX(), box.SizeY(), box.SizeZ()});
        // A point-sized (or unmeasurable) first object would leave no cell size at all.
        SetBaseCellSize((extent > 0.0f && std::isfinite(extent)) ? extent : 1.0f);
    }

    cHashRange range = ComputeRange(0, box);
    if (range.cellCount > kMaxCells)
    {
        object->hashState = kOversized;
        object->hashRange = range;
        oversized.Add(object);
        return;
    }
    // Chosen before the object counts as in cells: it is in none yet.
    const cHashRange chosen = ChooseRange(object, box);
    object->hashState = kInCells;
    InsertAt(object, chosen);
}

cHashRange cHashSpace::ChooseRange(const cBoundedObject* object, const cBox& box) const
{
    cHashRange range = ComputeRange(0, box);
    int32_t level = 0;
    for (;;)
    {
        cHashRange finer = ComputeRange(level + 1, box);
        bool tooManyCells = finer.cellCount > object->cellLimit && finer.cellCount > range.cellCount;
        if (tooManyCells || finer.cellCount > kMaxCells)
        {
            break;
        }
        if (CountOthers(range, object) <= objectThreshold)
        {
            break;
        }
        level++;
        range = finer;
    }
    return range;
}

int64_t cHashSpace::CountOthers(const cHashRange& range, const cBoundedObject* object) const
{
    int64_t total = CountObjects(range);
    const cHashRange& own = object->hashRange;
    if (object->hashState != kInCells || own.level != range.level)
    {
        return total;
    }
    // The object is in every cell of its own range once.
    auto overlap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1)
    { return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0) + 1); };
    return total - overlap(own.x0, own.x1, range.x0, range.x1) * overlap(own.y0, own.y1, range.y0, range.y1) *
                       overlap(own.z0, own.z1, range.z0, range.z1);
}

void cHashSpace::InsertAt(cBoundedObject* object, const cHashRange& range)
{
    // The object arrives with no neighbours; the mark lets each other object be linked once
    // however many of its cells it shares, without searching the growing list.
    const uint64_t mark = nextLinkMark.fetch_add(1, std::memory_order_relaxed);
    object->linkMark = mark;
    // Its entries are marked against where it is now.
    object->hashRange = range;
    SetReference(object);
    ForEachCell(range, [&](int64_t x, int64_t y, int64_t z) {
        cHashSection* section = GetSection(range.level, int32_t(x), int32_t(y), int32_t(z), true);
        section->objects.Add(object);
        object->sections.Add(section);
        ForEachObjectMet(section, [&](cBoundedObject* other) { LinkOnce(object, other); });
    });
    object->hashRange = range;
}

void cHashSpace::LinkOnce(cBoundedObject* object, cBoundedObject* other)
{
    if (other->linkMark == object->linkMark)
    {
        return;
    }
    other->linkMark = object->linkMark;
    // The relation is kept symmetric, so one list answers for both.
    const bool near = Near(references[object->hashSlot], references[other->hashSlot]);
    int32_t atObject = AddEntry(object, other, near);
    int32_t atOther = AddEntry(other, object, near);
    object->links[atObject].back = atOther;
    other->links[atOther].back = atObject;
}

int32_t cHashSpace::AddEntry(cBoundedObject* owner, cBoundedObject* neighbour, bool near)
{
    MakeRoomForOne(owner->links);
    int32_t at = owner->links.Add({neighbour, MarkedSlot(neighbour->hashSlot, near), -1});
    if (neighbour->serial < owner->serial)
    {
        // Earlier neighbours lead the list: the first later one steps to the end to make room.
        int32_t first = owner->earlierCount++;
        MoveEntry(owner, first, at);
        at = first;
        owner->links[at] = {neighbour, MarkedSlot(neighbour->hashSlot, near), -1};
    }
    if (near)
    {
        NoteNear(owner, at, neighbour->hashSlot);
    }
    return at;
}

cBoundedObject::cNeighbourEntry cHashSpace::ShiftEntry(cBoundedObject* owner, int32_t from, int32_t to)
{
    const cBoundedObject::cNeighbourEntry moved = owner->links[from];
    owner->links[to] = moved;
    if (moved.slot >= 0)
    {
        RenumberNear(owner, from, to);
    }
    return moved;
}

void cHashSpace::MoveEntry(cBoundedObject* owner, int32_t from, int32_t to)
{
    if (from == to)
    {
        return;
    }
    const cBoundedObject::cNeighbourEntry moved = ShiftEntry(owner, from, to);
    if (moved.back >= 0)
    {
        moved.object->links[moved.back].back = to;
    }
}

namespace
{
// The first entry of a near index at or after the place (the index is sorted by place).
int32_t FirstAtOrAfter(const cArray<cBoundedObject::cNearEntry>& entries, int32_t at)
{
    const cBoundedObject::cNearEntry* found = std::lower_bound(
        entries.begin(), entries.end(), at, [](const cBoundedObject::cNearEntry& entry, int32_t place)
        { return entry.at < place; });
    return int32_t(found - entries.begin());
}
}

bool cHashSpace::LeaveNearStale(cBoundedObject* owner)
{
    if (owner->nearStale || owner->nearEntries.GetCount() > kShiftedNearLimit)
    {
        owner->nearStale = true;
        return true;
    }
    return false;
}

void cHashSpace::NoteNear(cBoundedObject* owner, int32_t at, int32_t slot)
{
    if (LeaveNearStale(owner))
    {
        return;
    }
    cArray<cBoundedObject::cNearEntry>& entries = owner->nearEntries;
    MakeRoomForOne(entries);
    entries.InsertAt(FirstAtOrAfter(entries, at), {at, slot});
}

void cHashSpace::ForgetNear(cBoundedObject* owner, int32_t at)
{
    if (LeaveNearStale(owner))
    {
        return;
    }
    cArray<cBoundedObject::cNearEntry>& entries = owner->nearEntries;
    const int32_t i = FirstAtOrAfter(entries, at);
    if (i < entries.GetCount() && entries[i].at == at)
    {
        entries.RemoveAt(i);
    }
}

void cHashSpace::RenumberNear(cBoundedObject* owner, int32_t from, int32_t to)
{
    if (LeaveNearStale(owner))
    {
        return;
    }
    cArray<cBoundedObject::cNearEntry>& entries = owner->nearEntries;
    const int32_t i = FirstAtOrAfter(entries, from);
    if (i == entries.GetCount() || entries[i].at != from)
    {
        return;
    }
    const cBoundedObject::cNearEntry moved{to, entries[i].slot};
    // The place `to` is free: the entries between the two places shift by one toward `from`.
    cBoundedObject::cNearEntry* data = entries.GetData();
    if (to < from)
    {
        const int32_t into = FirstAtOrAfter(entries, to);
        std::memmove(static_cast<void*>(data + into + 1), data + into, sizeof(*data) * size_t(i - into));
        data[into] = moved;
    }
    else
    {
        const int32_t into = FirstAtOrAfter(entries, to) - 1;
        std::memmove(static_cast<void*>(data + i), data + i + 1, sizeof(*data) * size_t(into - i));
        data[into] = moved;
    }
}

void cHashSpace::RemoveEntry(cBoundedObject* owner, int32_t at)
{
    if (owner->links[at].slot >= 0)
    {
        ForgetNear(owner, at);
    }
    // Swap-removal that keeps the earlier neighbours leading: the last earlier one fills the
    // hole, the last of all fills the earlier one's place.
    int32_t last = owner->links.GetCount() - 1;
    if (at < owner->earlierCount)
    {
        int32_t lastEarlier = --owner->earlierCount;
        MoveEntry(owner, lastEarlier, at);
        at = lastEarlier;
    }
    MoveEntry(owner, last, at);
    owner->links.RemoveAt(-1);
}

void cHashSpace::RemoveObject(cBoundedObject* object)
{
    // Mended: an object another hash holds was taken apart with this hash's records.
    if (!Holds(object) || object->hashOwner != this)
    {
        return;
    }
    TakeOut(object);
    records[object->hashSlot] = cBroadRecord{};
    freeSlots.Add(object->hashSlot);
    object->hashSlot = -1;
    object->hashOwner = nullptr;
}

namespace
{
// The record slot an entry names, whether marked apart or not.
int32_t EntrySlot(const cBoundedObject::cNeighbourEntry& link)
{
    return link.slot >= 0 ? link.slot : ~link.slot;
}
}

void cHashSpace::RemoveObjects(std::span<cBoundedObject* const> objects)
{
    std::vector<int32_t> batchAt(size_t(records.GetCount()), -1);
    int leavingCount = 0;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const cBoundedObject* object = objects[i];
        if (Holds(object) && object->hashOwner == this && batchAt[size_t(object->hashSlot)] < 0)
        {
            batchAt[size_t(object->hashSlot)] = int32_t(i);
            leavingCount++;
        }
    }
    if (leavingCount == 0)
    {
        return;
    }
    const int stayingCount = records.GetCount() - freeSlots.GetCount() - leavingCount;
    const bool fromStaying = stayingCount <= leavingCount;
    if (fromStaying)
    {
        std::vector<int32_t> where(batchAt.size(), -1);
        std::vector<std::pair<int32_t, int32_t>> doomed;
        for (int32_t slot = 0; slot < records.GetCount(); ++slot)
        {
            cBoundedObject* object = records[slot].object;
            if (object != nullptr && batchAt[size_t(slot)] < 0)
            {
                DropBatchLinks(object, batchAt, where, doomed);
            }
        }
    }
    for (cBoundedObject* object : objects)
    {
        if (!Holds(object) || object->hashOwner != this)
        {
            continue;
        }
        TakeOut(object, &batchAt, fromStaying);
        // The slot keeps its place: the lists of the batch's later objects still name this one.
        records[object->hashSlot] = cBroadRecord{};
        freeSlots.Add(object->hashSlot);
        object->hashSlot = -1;
        object->hashOwner = nullptr;
    }
}

void cHashSpace::DropBatchLinks(cBoundedObject* owner, const std::vector<int32_t>& batchAt,
                                std::vector<int32_t>& where, std::vector<std::pair<int32_t, int32_t>>& doomed)
{
    // (place in the batch, slot) of each entry naming the batch.
    doomed.clear();
    for (int32_t at = 0; at < owner->links.GetCount(); ++at)
    {
        const int32_t slot = EntrySlot(owner->links[at]);
        if (batchAt[size_t(slot)] >= 0)
        {
            doomed.emplace_back(batchAt[size_t(slot)], slot);
            where[size_t(slot)] = at;
        }
    }
    std::sort(doomed.begin(), doomed.end());
    for (const auto& [place, slot] : doomed)
    {
        // RemoveEntry, its moves followed.
        int32_t at = where[size_t(slot)];
        if (owner->links[at].slot >= 0)
        {
            ForgetNear(owner, at);
        }
        const int32_t last = owner->links.GetCount() - 1;
        if (at < owner->earlierCount)
        {
            const int32_t lastEarlier = --owner->earlierCount;
            MoveTrackedEntry(owner, lastEarlier, at, batchAt, where);
            at = lastEarlier;
        }
        MoveTrackedEntry(owner, last, at, batchAt, where);
        owner->links.RemoveAt(-1);
    }
}

void cHashSpace::MoveTrackedEntry(cBoundedObject* owner, int32_t from, int32_t to, const std::vector<int32_t>& batchAt,
                                  std::vector<int32_t>& where)
{
    // MoveEntry, but an entry naming the batch has its new place noted here: the batch's own
    // list, where MoveEntry would note it, is not kept.
    if (from == to)
    {
        return;
    }
    const cBoundedObject::cNeighbourEntry moved = ShiftEntry(owner, from, to);
    const int32_t slot = EntrySlot(moved);
    if (batchAt[size_t(slot)] >= 0)
    {
        where[size_t(slot)] = to;
    }
    else if (moved.back >= 0)
    {
        moved.object->links[moved.back].back = to;
    }
}

void cHashSpace::TakeOut(cBoundedObject* object, const std::vector<int32_t>* batchAt, bool staysUnlinked)
{
    if (object->hashState == kOversized)
    {
        int index = oversized.FindLast(object);
        if (index >= 0)
        {
            oversized.RemoveAt(index);
        }
    }
    for (cHashSection* section : object->sections)
    {
        // Order within a cell means nothing: the last object fills the hole.
        cArray<cBoundedObject*>& objects = section->objects;
        int index = objects.FindLast(object);
        if (index >= 0)
        {
            objects[index] = objects[objects.GetCount() - 1];
            objects.RemoveAt(-1);
        }
    }
    object->sections.SetCount(0);
    for (int32_t at = 0; !staysUnlinked && at < object->links.GetCount(); ++at)
    {
        // The entry's slot names the neighbour without reading it.
        const cBoundedObject::cNeighbourEntry& link = object->links[at];
        if (batchAt == nullptr || (*batchAt)[size_t(EntrySlot(link))] < 0)
        {
            RemoveEntry(link.object, link.back);
        }
    }
    ClearLinks(object);
    object->hashRange = cHashRange{};
    object->hashState = kOut;
}

void cHashSpace::ClearLinks(cBoundedObject* object)
{
    object->links.SetCount(0);
    object->nearEntries.SetCount(0);
    object->nearStale = false;
    object->earlierCount = 0;
}

void cHashSpace::UpdateObject(cBoundedObject* object)
{
    // Before this object's cells are touched: no list of sections but the objects' own (whose
    // cells hold them) is held now.
    if (dropEmptyCells && table.GetCount() >= sweepAt)
    {
        SweepBareCells();
    }
    if (object->hashSlot >= 0)
    {
        records[object->hashSlot].box = object->worldBox;
    }
    GiveBackRoom(object);
    switch (object->hashState)
    {
    case kOut:
        return;
    case kParked:
        if (IsFiniteBox(object->worldBox))
        {
            Insert(object);
        }
        return;
    default:
        break;
    }
    if (KeepsCells(object->hashRange, object->worldBox) ||
        (IsFiniteBox(object->worldBox) &&
         ComputeRange(object->hashRange.level, object->worldBox).SameCells(object->hashRange)))
    {
        // Re-binning would mark its entries afresh anyway.
        if (object->hashState == kInCells && !references[object->hashSlot].Covers(object->worldBox))
        {
            Rereference(object);
        }
        return;
    }
    if (rebinInPlace && object->hashState == kInCells && RebinInPlace(object))
    {
        return;
    }
    TakeOut(object);
    Insert(object);
}

void cHashSpace::GiveBackRoom(cBoundedObject* object)
{
    // A crowd that stood piled (a round's launches all at one spawn point) leaves every list
    // with room for the whole pile; once the crowd has spread, that room is given back.
    const auto farBeyond = [](const auto& list, size_t entrySize)
    {
        const int64_t used = std::max<int64_t>(list.GetCount(), kRoomKept);
        return int64_t(list.GetCapacity()) > kRoomFactor * used * int64_t(entrySize);
    };
    if (farBeyond(object->links, sizeof(cBoundedObject::cNeighbourEntry)))
    {
        object->links.Shrink(2 * object->links.GetCount());
    }
    if (farBeyond(object->nearEntries, sizeof(cBoundedObject::cNearEntry)))
    {
        object->nearEntries.Shrink(2 * object->nearEntries.GetCount());
    }
}

bool cHashSpace::RebinInPlace(cBoundedObject* object)
{
    const cBox& box = object->worldBox;
    if (!IsFiniteBox(box) || baseCellSize == 0.0f || ComputeRange(0, box).cellCount > kMaxCells)
    {
        return false;
    }
    const cHashRange range = ChooseRange(object, box);
    const cHashRange old = object->hashRange;
    auto inRange = [](const cHashRange& r, int32_t level, int64_t x, int64_t y, int64_t z)
    { return level == r.level && x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1 && z >= r.z0 && z <= r.z1; };

    // Out of the cells it leaves first: the walk below reads the cells' lists without it.
    for (cHashSection* section : object->sections)
    {
        if (!inRange(range, section->level, section->x, section->y, section->z))
        {
            cArray<cBoundedObject*>& objects = section->objects;
            int index = objects.FindLast(object);
            if (index >= 0)
            {
                objects[index] = objects[objects.GetCount() - 1];
                objects.RemoveAt(-1);
            }
        }
    }
    // Its old cells aside, in the order the walk of its old range made them: a cell it keeps
    // is read from there by its place instead of looked up in the table (a picking ray keeps
    // hundreds of cells at every move).
    const int32_t oldCellCount = object->sections.GetCount();
    oldSections.SetCount(oldCellCount);
    if (oldCellCount > 0)
    {
        std::memcpy(static_cast<void*>(oldSections.GetData()), object->sections.GetData(),
                    sizeof(cHashSection*) * size_t(oldCellCount));
    }
    object->sections.SetCount(0);
    const int64_t oldSpanY = old.y1 - old.y0 + 1;
    const int64_t oldSpanZ = old.z1 - old.z0 + 1;
    auto keptSection = [&](int64_t x, int64_t y, int64_t z) -> cHashSection*
    {
        const int64_t at = ((x - old.x0) * oldSpanY + (y - old.y0)) * oldSpanZ + (z - old.z0);
        if (at < 0 || at >= oldCellCount)
        {
            return nullptr;
        }
        cHashSection* section = oldSections[int32_t(at)];
        const bool same = section->level == range.level && section->x == x && section->y == y && section->z == z;
        return same ? section : nullptr;
    };

    // The old lists aside; each old neighbour carries a mark and its place in them.
    const int32_t oldCount = object->links.GetCount();
    oldLinks.SetCount(oldCount);
    if (oldCount > 0)
    {
        std::memcpy(static_cast<void*>(oldLinks.GetData()), object->links.GetData(),
                    sizeof(cBoundedObject::cNeighbourEntry) * size_t(oldCount));
    }
    const uint64_t oldMark = nextLinkMark.fetch_add(1, std::memory_order_relaxed);
    for (int32_t k = 0; k < oldCount; ++k)
    {
        oldLinks[k].object->linkMark = oldMark;
        oldLinks[k].object->rebinAt = k;
    }
    ClearLinks(object);

    object->linkMark = nextLinkMark.fetch_add(1, std::memory_order_relaxed);
    object->hashRange = range;
    SetReference(object);
    // The cells in insertion order; in a cell it keeps, it steps to the end as a removal and
    // a fresh arrival would leave it. The list is built as the insertion's links would build it,
    // the place in the old list (or -1) standing in for the back reference until the end.
    ForEachCell(range, [&](int64_t x, int64_t y, int64_t z) {
        const bool kept = inRange(old, range.level, x, y, z);
        cHashSection* section = kept ? keptSection(x, y, z) : nullptr;
        if (section == nullptr)
        {
            section = GetSection(range.level, int32_t(x), int32_t(y), int32_t(z), true);
        }
        cArray<cBoundedObject*>& objects = section->objects;
        const int index = kept ? objects.FindLast(object) : -1;
        if (index >= 0)
        {
            objects[index] = objects[objects.GetCount() - 1];
            objects[objects.GetCount() - 1] = object;
        }
        else
        {
            objects.Add(object);
        }
        object->sections.Add(section);
        ForEachObjectMet(section, [&](cBoundedObject* other) { Meet(object, other, oldMark); });
    });

    // Every link once: marks, the entry at the neighbour's end, the near indexes.
    const cReference own = references[object->hashSlot];
    const int32_t count = object->links.GetCount();
    for (int32_t k = 0; k < count; ++k)
    {
        cBoundedObject::cNeighbourEntry& link = object->links[k];
        cBoundedObject* neighbour = link.object;
        const int32_t from = link.back;
        const bool near = Near(own, references[neighbour->hashSlot]);
        link.slot = MarkedSlot(neighbour->hashSlot, near);
        if (near)
        {
            MakeRoomForOne(object->nearEntries);
            object->nearEntries.Add({k, neighbour->hashSlot});
        }
        int32_t back = 0;
        if (from >= 0)
        {
            back = KeepEntry(neighbour, object, oldLinks[from].back, oldLinks[from].slot >= 0, near, k);
        }
        else
        {
            back = AddEntry(neighbour, object, near);
            neighbour->links[back].back = k;
        }
        link.back = back;
    }
    // The neighbours it left behind, as the taking out would leave them.
    for (int32_t k = 0; k < oldCount; ++k)
    {
        if (oldLinks[k].object->linkMark == oldMark)
        {
            RemoveEntry(oldLinks[k].object, oldLinks[k].back);
        }
    }
    // Its old cells are not read again; some may be swept before the next re-binning.
    oldSections.SetCount(0);
    return true;
}

void cHashSpace::SweepBareCells()
{
    table.RemoveIf([](const cHashSection* section) {
        return section->parent == nullptr && section->objects.GetCount() == 0 && section->children.GetCount() == 0;
    });
    // Once the cells left have doubled, or a quarter of the buckets are taken: each sweep reads
    // every bucket, and is paid for by the arrivals in new cells since the last one.
    sweepAt = std::max<int64_t>(2 * table.GetCount(), table.GetBucketCount() / 4);
}

void cHashSpace::Meet(cBoundedObject* object, cBoundedObject* other, uint64_t oldMark)
{
    if (other->linkMark == object->linkMark)
    {
        return;
    }
    const int32_t from = other->linkMark == oldMark ? other->rebinAt : -1;
    other->linkMark = object->linkMark;
    // As AddEntry orders them: an earlier neighbour takes the first later one's place, which
    // steps to the end.
    MakeRoomForOne(object->links);
    const cBoundedObject::cNeighbourEntry entry{other, 0, from};
    int32_t at = object->links.Add(entry);
    if (other->serial < object->serial)
    {
        const int32_t first = object->earlierCount++;
        object->links[at] = object->links[first];
        object->links[first] = entry;
    }
}

int32_t cHashSpace::KeepEntry(cBoundedObject* owner, cBoundedObject* object, int32_t at, bool wasNear, bool near,
                              int32_t objectAt)
{
    // Taken out, the last entry of its segment fills its place (the later segment comes back as
    // it was); arriving again, it lands at the segment's end.
    const int32_t end = object->serial < owner->serial ? owner->earlierCount - 1 : owner->links.GetCount() - 1;
    if (wasNear)
    {
        ForgetNear(owner, at);
    }
    if (at != end)
    {
        const cBoundedObject::cNeighbourEntry moved = owner->links[end];
        owner->links[at] = moved;
        moved.object->links[moved.back].back = at;
        if (moved.slot >= 0)
        {
            RenumberNear(owner, end, at);
        }
    }
    owner->links[end] = {object, MarkedSlot(object->hashSlot, near), objectAt};
    if (near)
    {
        NoteNear(owner, end, object->hashSlot);
    }
    return end;
}

void cHashSpace::ForgetObjects()
{
    for (const cBroadRecord& record : records)
    {
        cBoundedObject* object = record.object;
        if (object == nullptr)
        {
            continue;
        }
        object->sections.SetCount(0);
        ClearLinks(object);
        object->hashRange = cHashRange{};
        object->hashState = kOut;
        object->hashSlot = -1;
        object->hashOwner = nullptr;
    }
}

void cHashSpace::Reset()
{
    // Objects should have been removed; any still held are let go rather than left pointing here.
    ForgetObjects();
    oversized.SetCount(0);
    records.SetCount(0);
    references.SetCount(0);
    freeSlots.SetCount(0);
    table.Empty(kBucketCount);
    sweepAt = std::max<int64_t>(kBucketCount / 2, table.GetBucketCount() / 4);
}
