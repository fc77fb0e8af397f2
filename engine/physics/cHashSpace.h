#pragma once
// The broad phase: a hierarchical spatial hash. Space is cut into cubic cells;
// level 0 has the base cell size and every further level halves it. An object
// lives at one level, in every cell its world box touches, and its neighbours
// are the objects that share one of those cells or live in a cell above or below
// one of them. Neighbour lists are built on insertion and taken apart on removal,
// so an object that stays in its cells costs one range computation per step. One that
// changes cells is re-binned in place: every list ends as taking it out and inserting it
// again would leave it (the order decides which contact is resolved first), each link touched once.
// Everything is held by identity. Hostile boxes are contained: a box that is not
// finite stays out of the cells (logged once per object) until it is finite
// again, cell coordinates are held within +-2^30, and an object that would need
// more than kMaxCells cells at level 0 goes to the oversized list, which the
// physics space tests against every entity as it does statics.
// Each held object also keeps a reference box (its box when it last arrived or was
// re-referenced) and an allowance; a neighbour entry is marked apart when the two reference
// boxes lie further apart on some axis than both allowances together. Refreshing a box that
// strayed beyond its allowance re-references it and re-marks its entries, so an entry marked
// apart always names two boxes that are disjoint now: the detection skips it unread. An
// entry marked apart holds its neighbour's slot complemented; each object also lists its
// near entries by place, so the detection reads only those. A long index is not shifted at
// every change of its list but marked stale and made again from the list when next read, once
// however many links changed (a crowd leaving a pile takes hundreds from every list in a step).
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics/cBoundedObject.h"
#include "engine/physics/cBroadRecord.h"
#include "engine/physics/cHashRange.h"
#include "engine/physics/cHeldOrder.h"
#include "engine/physics/cSectionTable.h"
#include "source/base/cArray.h"
#include "source/base/cBox.h"

class cHashSpace
{
public:
    QORRIN_TRACKED_NEW

    static constexpr int kBucketCount = 1024;
    static constexpr int kObjectThreshold = 128;
    static constexpr int64_t kMaxCells = 4096;
    static constexpr int64_t kCoordinateLimit = int64_t(1) << 30;

    explicit cHashSpace(float baseCellSize);
    ~cHashSpace();
    cHashSpace(const cHashSpace&) = delete;
    cHashSpace& operator=(const cHashSpace&) = delete;

    // Chooses a level and inserts; an object already held logs a warning and stays as it is.
    void AddObject(cBoundedObject* object);
    // Out of every section, neighbour list and the oversized list; unknown objects, and those
    // another hash holds, are left as they are.
    void RemoveObject(cBoundedObject* object);
    // RemoveObject for each object in order, every list of those that stay ending as those
    // removals leave it; a link between two objects of the batch is not taken apart in either
    // list, as both lists go, so a batch of neighbours (a clear of the editor's markers) pays for
    // its links to the objects that stay, not for those among themselves. Where no more objects
    // stay than leave, those links are found from the lists of the objects that stay, and the
    // lists of the batch are never read.
    void RemoveObjects(std::span<cBoundedObject* const> objects);
    // Re-bins an object the hash holds when its range at its level changed.
    void UpdateObject(cBoundedObject* object);
    // Deletes every section (the table keeps its buckets); objects still held are let go first.
    void Reset();

    cHashRange ComputeRange(int32_t level, const cBox& box) const;
    // True when ComputeRange(range.level, box) has the range's cells; a quicker test that may
    // answer false for cells it would keep (far out), never true for cells it would change.
    bool KeepsCells(const cHashRange& range, const cBox& box) const;
    cHashSection* GetSection(int32_t level, int32_t x, int32_t y, int32_t z, bool create);
    int64_t CountObjects(const cHashRange& range) const;

    bool Holds(const cBoundedObject* object) const { return object->hashState != kOut; }
    bool IsOversized(const cBoundedObject* object) const { return object->hashState == kOversized; }
    // In its cells or in the oversized list (held, with a finite box).
    bool IsBinned(const cBoundedObject* object) const
    {
        return object->hashState == kInCells || object->hashState == kOversized;
    }
    const cArray<cBoundedObject*>& GetOversized() const { return oversized; }
    float GetBaseCellSize() const { return baseCellSize; }
    void SetBaseCellSize(float size)
    {
        baseCellSize = size;
        RefreshCellSizes();
    }
    int GetSectionCount() const { return table.GetCount(); }
    int64_t GetBucketCount() const { return table.GetBucketCount(); }
    // Each held object's record, at its slot; neighbour slots index this.
    const cArray<cBroadRecord>& GetRecords() const { return records; }
    // Copies the object's world box into its record (the detection reads the record), and
    // re-references the object if the box strayed beyond its allowance.
    void RefreshBox(cBoundedObject* object)
    {
        if (object->hashSlot >= 0)
        {
            records[object->hashSlot].box = object->worldBox;
            if (object->hashState == kInCells && !references[object->hashSlot].Covers(object->worldBox))
            {
                Rereference(object);
            }
        }
    }
    int32_t GetObjectThreshold() const { return objectThreshold; }
    // 128 in every world; tests lower it to reach finer levels with few objects.
    void SetObjectThreshold(int32_t threshold) { objectThreshold = threshold; }
    // What decides the order of the given objects' contacts (cHeldOrder.h); an object this hash
    // does not hold in cells is described as out of them, neighbours not given are left out.
    std::vector<cHeldPlace> DescribeOrder(std::span<cBoundedObject* const> objects) const;
    // The finer cells in an order that, made in it, gives every cell its finer cells in their order.
    std::vector<cSectionKey> DescribeFinerSections() const;
    // Adds objects it does not hold (in the order given, which is their creation order) as a
    // description has them: the finer cells made in order, each object in its described cells,
    // then each object's cell lists and neighbour list in the described order (in a cell, the
    // objects it did not place fill the places the placed ones leave). An object
    // described out of the cells, or with cells no insertion could give, is added as AddObject
    // adds it. Null objects and places beyond the objects are skipped.
    void AddInOrder(std::span<cBoundedObject* const> objects, std::span<const cHeldPlace> places,
                    std::span<const cSectionKey> finer);
    // On in every world: a moved object is re-binned in place. Tests turn it off to compare
    // against taking the object out and inserting it again, which must give the same lists.
    void SetRebinInPlace(bool on) { rebinInPlace = on; }
    // On in every world: when the cells have grown by half the buckets (or doubled since the
    // last sweep), the coarsest cells with no object and no finer cell in them are deleted. Such
    // a cell holds no place in any other cell's list, so made again when next entered it is as it
    // was; a finer one holds its place in its parent's list, which decides the order of the links
    // an arrival above makes, and stays. Without it a moving long box (the picking ray, whose
    // camera eases at every step) left a trail of thousands of empty cells until the world was
    // cleared; swept only now and then, a cell it leaves and enters again is not made anew.
    // Tests turn it off to compare.
    void SetDropEmptyCells(bool on) { dropEmptyCells = on; }

private:
    enum : uint8_t
    {
        kOut = 0,        // not held
        kInCells = 1,    // in its sections
        kOversized = 2,  // in the oversized list
        kParked = 3,     // held, but its box is not finite: in no cell until it is
    };

    // Where an object's box was when its entries were last marked, and how far it may stray.
    struct cReference
    {
        cBox box;
        float allowance = 0.0f;
        // True while every side of the box lies within the allowance of the reference's (false
        // for a box or reference that is not a number, which re-references and marks near).
        bool Covers(const cBox& now) const;
    };

    // Not known apart: no axis on which the references lie further apart than both allowances.
    static bool Near(const cReference& a, const cReference& b);
    void SetReference(const cBoundedObject* object);
    void Rereference(cBoundedObject* object);
    void Insert(cBoundedObject* object);
    // The range an object arriving with this box takes: the finest level whose cells still
    // hold more than the threshold of other objects, within the cell limits.
    cHashRange ChooseRange(const cBoundedObject* object, const cBox& box) const;
    // The objects of the range's cells, the given one not counted.
    int64_t CountOthers(const cHashRange& range, const cBoundedObject* object) const;
    // An object's neighbour list and near index keep room for this many entries, and room
    // beyond kRoomFactor times that or their use goes back to the heap (order unchanged).
    static constexpr int64_t kRoomKept = 64;
    static constexpr int64_t kRoomFactor = 8;
    void GiveBackRoom(cBoundedObject* object);
    // Moves an object in cells to the cells its box now takes, leaving every list exactly as
    // taking it out and inserting it again would, but touching each link only once: a neighbour
    // it keeps sees its entry move to the end of its part of the list. False (and nothing done)
    // where the box no longer fits the cells.
    bool RebinInPlace(cBoundedObject* object);
    // Collects one object the re-binned one meets in its new cells, once.
    void Meet(cBoundedObject* object, cBoundedObject* other, uint64_t oldMark);
    // The kept link's entry in the neighbour's list, at its new end of the segment; returns that place.
    int32_t KeepEntry(cBoundedObject* owner, cBoundedObject* object, int32_t at, bool wasNear, bool near,
                      int32_t objectAt);
    // The cell side at a level: base * 0.5^level, from the table for the usual levels.
    float CellSize(int32_t level) const;
    void RefreshCellSizes();
    void InsertAt(cBoundedObject* object, const cHashRange& range);
    // Links the object being inserted with another, unless this insertion already did.
    void LinkOnce(cBoundedObject* object, cBoundedObject* other);
    // Neighbour lists keep the earlier neighbours first; entries know their partner's index.
    static int32_t AddEntry(cBoundedObject* owner, cBoundedObject* neighbour, bool near);
    static void MoveEntry(cBoundedObject* owner, int32_t from, int32_t to);
    // The entry copied to its new place in the owner's list and its near index renumbered; its
    // partner's back index is left to the caller.
    static cBoundedObject::cNeighbourEntry ShiftEntry(cBoundedObject* owner, int32_t from, int32_t to);
    // The owner's index of near entries, kept sorted by place: shifted in place while short,
    // else (and while stale) only marked stale, to be made again when next read.
    static constexpr int32_t kShiftedNearLimit = 32;
    static bool LeaveNearStale(cBoundedObject* owner);
    static void NoteNear(cBoundedObject* owner, int32_t at, int32_t slot);
    static void ForgetNear(cBoundedObject* owner, int32_t at);
    static void RenumberNear(cBoundedObject* owner, int32_t from, int32_t to);
    static void RemoveEntry(cBoundedObject* owner, int32_t at);
    static void ClearLinks(cBoundedObject* object);
    // Out of its cells and its neighbours' lists. In a removal batch (batchAt: each slot's place
    // in the batch, -1 for an object that stays), links to objects that leave too stay in their
    // lists, which go with them, and with staysUnlinked the links to those that stay were taken
    // apart already (DropBatchLinks): the list is not read.
    void TakeOut(cBoundedObject* object, const std::vector<int32_t>* batchAt = nullptr, bool staysUnlinked = false);
    // A batch's links in the list of an object that stays, taken apart in the batch's order as
    // the batch's own lists would take them (RemoveEntry), the places of the batch's entries in
    // this list followed in where (by slot) instead of in the batch's lists.
    static void DropBatchLinks(cBoundedObject* owner, const std::vector<int32_t>& batchAt, std::vector<int32_t>& where,
                               std::vector<std::pair<int32_t, int32_t>>& doomed);
    static void MoveTrackedEntry(cBoundedObject* owner, int32_t from, int32_t to, const std::vector<int32_t>& batchAt,
                                 std::vector<int32_t>& where);
    // Deletes the coarsest cells with nothing in them nor below them (SetDropEmptyCells).
    void SweepBareCells();
    // Every held object out, without touching sections (they are about to go).
    void ForgetObjects();
    // AddInOrder's parts: the finer cells' order, and the lists of the objects it placed.
    void OrderFinerSections(std::span<const cSectionKey> finer);
    bool IsInsertableRange(const cHashRange& range) const;
    void OrderCellLists(std::span<cBoundedObject* const> placed, std::span<const cHeldPlace* const> places);
    void OrderNeighbourLists(std::span<cBoundedObject* const> objects, std::span<cBoundedObject* const> placed,
                             std::span<const cHeldPlace* const> places);

    float baseCellSize;
    static constexpr int32_t kTabledLevels = 32;
    float cellSizes[kTabledLevels] = {};
    cSectionTable table;
    int32_t objectThreshold = kObjectThreshold;
    cArray<cBoundedObject*> oversized;
    cArray<cBroadRecord> records;
    // By slot, as the records.
    cArray<cReference> references;
    cArray<int32_t> freeSlots;
    bool rebinInPlace = true;
    bool dropEmptyCells = true;
    // The cell count at which UpdateObject sweeps.
    int64_t sweepAt = kBucketCount / 2;
    // The lists of the object being re-binned in place, as they were before the move.
    cArray<cBoundedObject::cNeighbourEntry> oldLinks;
    // Its cells before the move, in the order its old range's walk made them.
    cArray<cHashSection*> oldSections;
};
