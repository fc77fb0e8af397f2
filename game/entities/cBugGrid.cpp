#include "game/entities/cBugGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/cGroup.h"
#include "game/entities/ceBug.h"

namespace
{
// Beyond this many cells from the origin a bug goes to the list every search takes.
constexpr double kFarCell = 1073741824.0;
// A search over at most this many cells asks for their table lines before it walks them.
constexpr double kPrefetchedCells = 16.0;
// Waypoint lists kept past this many per bug are dropped at the next rebuild, so a network
// that changed a lot keeps no lists of waypoints long gone.
constexpr size_t kWaypointListsPerBug = 4;
// The direct index holds at most this many cells per bug (and at least kDenseCellsAlways): a
// battle's lanes keep it a few hundred kilobytes, a bug far out hands the crowd to the table.
constexpr int64_t kDenseCellsPerBug = 64;
constexpr int64_t kDenseCellsAlways = 4096;
// Cells around the crowd's rectangle, room for the steps of the pass.
constexpr int64_t kDenseMargin = 2;

int64_t KeyX(uint64_t key)
{
    return int64_t(int32_t(uint32_t(key >> 32)));
}

int64_t KeyY(uint64_t key)
{
    return int64_t(int32_t(uint32_t(key)));
}

// The rebuild reads four lines of every bug, a crowd too large for the core's cache each step:
// a member's tag line is asked for kTagAhead turns before its use, and once that has come in
// (the bug test below reads it), a bug's other lines kFieldsAhead turns before.
constexpr int kTagAhead = 16;
constexpr int kFieldsAhead = 8;

void PrefetchRebuildAhead(const cArray<cModule*>& members, int at)
{
    if (at + kTagAhead < members.GetCount())
    {
        __builtin_prefetch(members[at + kTagAhead]);
    }
    if (at + kFieldsAhead < members.GetCount() && ceBug::IsBug(members[at + kFieldsAhead]))
    {
        static_cast<const ceBug*>(members[at + kFieldsAhead])->PrefetchGridFields();
    }
}

uint64_t PointerKey(const void* pointer)
{
    return uint64_t(reinterpret_cast<uintptr_t>(pointer));
}

// Into a list sorted by slot.
void InsertSorted(std::vector<int>& list, int slot)
{
    list.insert(std::lower_bound(list.begin(), list.end(), slot), slot);
}

void EraseSorted(std::vector<int>& list, int slot)
{
    const auto found = std::lower_bound(list.begin(), list.end(), slot);
    if (found != list.end() && *found == slot)
    {
        list.erase(found);
    }
}
}  // namespace

cBugGrid::cBugGrid(float cellSize) : cellSize(cellSize > 0.0f && std::isfinite(cellSize) ? cellSize : kCellSize)
{
}

cBugGrid::~cBugGrid() = default;

void cBugGrid::BeginPass(cGroup* bugs)
{
    if (depth++ > 0)
    {
        return;
    }
    group = bugs;
    live = bugs != nullptr;
    if (live)
    {
        Rebuild();
    }
}

void cBugGrid::EndPass()
{
    if (depth == 0 || --depth > 0)
    {
        return;
    }
    // Nothing is kept between passes: the world may delete bugs before the next one.
    live = false;
    group = nullptr;
    slots.clear();
    KeepSortedSlots();
}

void cBugGrid::ForgetWaypoints()
{
    if (depth > 0)
    {
        return;  // a pass still answers from them
    }
    waypointIndex = cKeyTable();
    std::vector<sWaypointList>().swap(waypointLists);
}

void cBugGrid::Refresh(const cModule* member)
{
    // A grid without bugs has no slot to find: nothing to ask the group.
    if (!live || slotOf.empty() || IsStale())
    {
        return;  // a stale grid is rebuilt at the next question anyway
    }
    const int slot = FindSlot(member);
    if (slot < 0)
    {
        return;
    }
    sSlot& s = slots[size_t(slot)];
    const uint64_t oldCell = s.cell;
    const ceWayPoint* oldWaypoint = s.waypoint;
    Measure(s);
    // Most steps a bug stays in its cell and on its waypoint: nothing to move.
    if (s.cell != oldCell)
    {
        UnlinkCell(slot);
        LinkCell(slot);
    }
    if (s.waypoint != oldWaypoint)
    {
        RemoveFromWaypoint(slot, oldWaypoint);
        AddToWaypoint(slot);
    }
}

int cBugGrid::FindSlot(const cModule* member) const
{
    const auto found = std::lower_bound(slotOf.begin(), slotOf.end(), member,
                                        [](const std::pair<const cModule*, int>& entry, const cModule* key)
                                        { return std::less<const cModule*>()(entry.first, key); });
    return found != slotOf.end() && found->first == member ? found->second : -1;
}

std::span<cModule* const> cBugGrid::Near(const cGroup* bugs, const cVector& point, float reach)
{
    if (!Serves(bugs))
    {
        return {bugs->GetMembers().begin(), bugs->GetMembers().end()};
    }
    // Distances compare in three dimensions, so the ground square around the point holds
    // every member within reach; the margin covers rounding of the squared distances.
    const double span = double(std::fabs(reach)) + double(maxRadius);
    const double margin = span * 1e-4 + 1e-3;
    int64_t cx = 0;
    int64_t cy = 0;
    if (!std::isfinite(span) || !CellOf(point, cx, cy))
    {
        return {slotBugs.data(), slotBugs.size()};
    }
    const double low[2] = {std::floor((double(point.x) - span - margin) / cellSize),
                           std::floor((double(point.y) - span - margin) / cellSize)};
    const double high[2] = {std::floor((double(point.x) + span + margin) / cellSize),
                            std::floor((double(point.y) + span + margin) / cellSize)};
    const double area = (high[0] - low[0] + 1.0) * (high[1] - low[1] + 1.0);
    if (area > double(slots.size()) || std::fabs(low[0]) >= kFarCell || std::fabs(low[1]) >= kFarCell ||
        std::fabs(high[0]) >= kFarCell || std::fabs(high[1]) >= kFarCell)
    {
        // A reach over more cells than there are bugs: the plain list of the bugs is cheaper.
        return {slotBugs.data(), slotBugs.size()};
    }
    picked.assign(unplaced.begin(), unplaced.end());
    if (area <= kPrefetchedCells && !dense)
    {
        // In a large battle the table no longer stays in the near caches: every cell's lookup is
        // asked for first, so the misses overlap instead of following one another.
        for (auto x = int64_t(low[0]); x <= int64_t(high[0]); x++)
        {
            for (auto y = int64_t(low[1]); y <= int64_t(high[1]); y++)
            {
                cellIndex.Prefetch(Key(x, y));
            }
        }
    }
    bool ordered = true;
    if (dense)
    {
        PickDense(int64_t(low[0]), int64_t(high[0]), int64_t(low[1]), int64_t(high[1]), ordered);
        return Answer(ordered);
    }
    for (auto x = int64_t(low[0]); x <= int64_t(high[0]); x++)
    {
        for (auto y = int64_t(low[1]); y <= int64_t(high[1]); y++)
        {
            PickCell(cellIndex.Find(Key(x, y)), ordered);
        }
    }
    return Answer(ordered);
}

void cBugGrid::PickCell(int cell, bool& ordered)
{
    for (int slot = cell >= 0 ? cellHeads[size_t(cell)] : -1; slot >= 0; slot = nextInCell[size_t(slot)])
    {
        ordered = ordered && (picked.empty() || picked.back() < slot);
        picked.push_back(slot);
    }
}

void cBugGrid::PickDense(int64_t x0, int64_t x1, int64_t y0, int64_t y1, bool& ordered)
{
    // The rectangle's part of the block, column by column; a column's cells lie side by side in
    // the occupancy bits, so its empty run costs a word or two, not a read of every cell.
    const int64_t top = std::max(y0, denseY0) - denseY0;
    const int64_t bottom = std::min(y1, denseY0 + denseHeight - 1) - denseY0;
    if (top > bottom)
    {
        return;
    }
    for (int64_t x = std::max(x0, denseX0); x <= std::min(x1, denseX0 + denseWidth - 1); x++)
    {
        const auto column = size_t((x - denseX0) * denseHeight);
        const size_t first = column + size_t(top);
        const size_t last = column + size_t(bottom);
        for (size_t word = first / 64; word <= last / 64; word++)
        {
            uint64_t bits = occupied[word];
            if (word == first / 64)
            {
                bits &= ~uint64_t(0) << (first % 64);
            }
            if (word == last / 64 && last % 64 != 63)
            {
                bits &= (uint64_t(1) << (last % 64 + 1)) - 1;
            }
            for (; bits != 0; bits &= bits - 1)
            {
                PickCell(int(word * 64 + size_t(std::countr_zero(bits))), ordered);
            }
        }
    }
}

std::span<cModule* const> cBugGrid::NearOrAll(const cGroup* bugs, const cVector& point, float reach)
{
    cBugGrid* grid = Get();
    if (grid == nullptr)
    {
        return {bugs->GetMembers().begin(), bugs->GetMembers().end()};
    }
    return grid->Near(bugs, point, reach);
}

std::span<cModule* const> cBugGrid::At(const cGroup* bugs, const ceWayPoint* waypoint)
{
    if (!Serves(bugs))
    {
        return {bugs->GetMembers().begin(), bugs->GetMembers().end()};
    }
    const int list = waypoint != nullptr ? waypointIndex.Find(PointerKey(waypoint)) : -1;
    if (list < 0)
    {
        return {};
    }
    const std::vector<cModule*>& members = waypointLists[size_t(list)].members;
    return {members.data(), members.size()};
}

std::span<cModule* const> cBugGrid::At(const cGroup* bugs, const ceWayPoint* waypoint, int32_t side)
{
    if (!Serves(bugs) || side < 0 || side > 1 || ceBug::GetSideChanges() != sideChangesAtBuild)
    {
        return At(bugs, waypoint);
    }
    const int list = waypoint != nullptr ? waypointIndex.Find(PointerKey(waypoint)) : -1;
    if (list < 0)
    {
        return {};
    }
    const std::vector<cModule*>& members = waypointLists[size_t(list)].sideMembers[side];
    return {members.data(), members.size()};
}

void cBugGrid::CountAnswer(bool same)
{
    compared++;
    if (!same)
    {
        mismatches++;
    }
}

bool cBugGrid::Serves(const cGroup* bugs)
{
    if (!live || bypass || bugs != group)
    {
        return false;
    }
    if (IsStale())
    {
        Rebuild();
    }
    return true;
}

bool cBugGrid::IsStale() const
{
    // Members only append and leave, so a join changes the last member and a leave the count.
    const int count = group->GetMemberCount();
    return count != builtCount || (count > 0 && group->GetMember(count - 1) != slotsLast);
}

void cBugGrid::KeepSortedSlots()
{
    if (!slotBugs.empty())
    {
        keptBugs.swap(slotBugs);
        keptSlotOf.swap(slotOf);
    }
    slotBugs.clear();
    slotOf.clear();
}

void cBugGrid::SortSlots()
{
    if (slotBugs == keptBugs)
    {
        // The same bugs in the same order as at the last sort: the same index.
        slotOf.swap(keptSlotOf);
        keptBugs.clear();
        return;
    }
    for (int slot = 0; slot < int(slotBugs.size()); slot++)
    {
        slotOf.emplace_back(slotBugs[size_t(slot)], slot);
    }
    std::sort(slotOf.begin(), slotOf.end(),
              [](const std::pair<const cModule*, int>& a, const std::pair<const cModule*, int>& b)
              { return std::less<const cModule*>()(a.first, b.first); });
}

void cBugGrid::Rebuild()
{
    slots.clear();
    KeepSortedSlots();
    unplaced.clear();
    maxRadius = 0.0f;
    const int count = group->GetMemberCount();
    dense = false;
    cellHeads.clear();
    if (waypointLists.size() > kWaypointListsPerBug * size_t(count) + 64)
    {
        waypointIndex.Reset(0);
        waypointLists.clear();
    }
    for (sWaypointList& list : waypointLists)
    {
        list.slots.clear();
        list.members.clear();
        for (int side = 0; side < 2; side++)
        {
            list.sideSlots[side].clear();
            list.sideMembers[side].clear();
        }
    }
    builtCount = count;
    sideChangesAtBuild = ceBug::GetSideChanges();
    slotsLast = count > 0 ? group->GetMember(count - 1) : nullptr;
    // A group lists a member once; appending in group order keeps every list sorted.
    const cArray<cModule*>& members = group->GetMembers();
    for (int at = 0; at < members.GetCount(); at++)
    {
        PrefetchRebuildAhead(members, at);
        cModule* member = members[at];
        if (ceBug::IsBug(member))
        {
            const int slot = int(slots.size());
            slotBugs.push_back(member);
            slots.push_back(sSlot{static_cast<ceBug*>(member)});
            sSlot& s = slots.back();
            Measure(s);
            if (s.cell == cKeyTable::kEmpty)
            {
                unplaced.push_back(slot);
            }
            AddToWaypoint(slot);
        }
    }
    PlanCells(count);
    nextInCell.assign(slots.size(), -1);
    // Cells are linked from the last slot back, each at its list's head: ascending lists at no
    // cost of a walk.
    for (int slot = int(slots.size()) - 1; slot >= 0; slot--)
    {
        sSlot& s = slots[size_t(slot)];
        if (s.cell != cKeyTable::kEmpty)
        {
            s.cellIndex = CellList(s.cell);
            nextInCell[size_t(slot)] = cellHeads[size_t(s.cellIndex)];
            cellHeads[size_t(s.cellIndex)] = slot;
            MarkOccupied(s.cellIndex, true);
        }
    }
    SortSlots();
}

void cBugGrid::PlanCells(int count)
{
    int64_t x0 = 0;
    int64_t x1 = -1;
    int64_t y0 = 0;
    int64_t y1 = -1;
    for (const sSlot& s : slots)
    {
        if (s.cell == cKeyTable::kEmpty)
        {
            continue;
        }
        const int64_t x = KeyX(s.cell);
        const int64_t y = KeyY(s.cell);
        if (x1 < x0)
        {
            x0 = x1 = x;
            y0 = y1 = y;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Cell coordinates lie within +-2^30, so the spans cannot overflow.
    const int64_t width = x1 - x0 + 1 + 2 * kDenseMargin;
    const int64_t height = y1 - y0 + 1 + 2 * kDenseMargin;
    const int64_t most = std::max(kDenseCellsAlways, kDenseCellsPerBug * int64_t(slots.size()));
    if (x1 >= x0 && width <= most && height <= most && width * height <= most)
    {
        dense = true;
        denseX0 = x0 - kDenseMargin;
        denseY0 = y0 - kDenseMargin;
        denseWidth = width;
        denseHeight = height;
        cellHeads.assign(size_t(width * height), -1);
        occupied.assign(size_t((width * height + 63) / 64), 0);
        return;
    }
    cellIndex.Reset(count);
}

// The bug's cell key (kEmpty for none), waypoint and radius as they are now.
void cBugGrid::Measure(sSlot& s)
{
    int64_t x = 0;
    int64_t y = 0;
    s.cell = CellOf(s.bug->GetPosition(), x, y) ? Key(x, y) : cKeyTable::kEmpty;
    s.waypoint = s.bug->GetCurrentWaypoint();
    const float radius = std::fabs(s.bug->GetRadius());
    // A radius that is not finite leaves no ground square that surely holds the bug.
    maxRadius = std::isfinite(radius) ? std::max(maxRadius, radius) : std::numeric_limits<float>::infinity();
}

// Into its cell's list (s.cell) at its place by slot, or the unplaced list.
void cBugGrid::LinkCell(int slot)
{
    sSlot& s = slots[size_t(slot)];
    s.cellIndex = s.cell != cKeyTable::kEmpty ? CellList(s.cell) : -1;
    if (s.cellIndex < 0)
    {
        // No cell, or one outside the direct index's rectangle: every search takes it.
        InsertSorted(unplaced, slot);
        return;
    }
    int* link = &cellHeads[size_t(s.cellIndex)];
    while (*link >= 0 && *link < slot)
    {
        link = &nextInCell[size_t(*link)];
    }
    nextInCell[size_t(slot)] = *link;
    *link = slot;
    MarkOccupied(s.cellIndex, true);
}

// Out of the list of the cell it was linked into (cellIndex), or the unplaced list.
void cBugGrid::UnlinkCell(int slot)
{
    sSlot& s = slots[size_t(slot)];
    if (s.cellIndex < 0)
    {
        EraseSorted(unplaced, slot);
        return;
    }
    int* link = &cellHeads[size_t(s.cellIndex)];
    while (*link >= 0 && *link != slot)
    {
        link = &nextInCell[size_t(*link)];
    }
    if (*link == slot)
    {
        *link = nextInCell[size_t(slot)];
    }
    MarkOccupied(s.cellIndex, cellHeads[size_t(s.cellIndex)] >= 0);
    nextInCell[size_t(slot)] = -1;
    s.cellIndex = -1;
}

void cBugGrid::MarkOccupied(int cell, bool on)
{
    if (!dense)
    {
        return;
    }
    const uint64_t bit = uint64_t(1) << (size_t(cell) % 64);
    uint64_t& word = occupied[size_t(cell) / 64];
    word = on ? word | bit : word & ~bit;
}

void cBugGrid::AddToWaypoint(int slot)
{
    const sSlot& s = slots[size_t(slot)];
    if (s.waypoint == nullptr)
    {
        return;
    }
    sWaypointList& list = waypointLists[size_t(WaypointList(s.waypoint))];
    const auto at = std::lower_bound(list.slots.begin(), list.slots.end(), slot);
    list.members.insert(list.members.begin() + (at - list.slots.begin()), s.bug);
    list.slots.insert(at, slot);
    const int32_t side = s.bug->GetSide() != 0 ? 1 : 0;
    slots[size_t(slot)].filedSide = side;
    std::vector<int>& sideSlots = list.sideSlots[side];
    const auto sideAt = std::lower_bound(sideSlots.begin(), sideSlots.end(), slot);
    list.sideMembers[side].insert(list.sideMembers[side].begin() + (sideAt - sideSlots.begin()), s.bug);
    sideSlots.insert(sideAt, slot);
}

void cBugGrid::RemoveFromWaypoint(int slot, const ceWayPoint* waypoint)
{
    const int index = waypoint != nullptr ? waypointIndex.Find(PointerKey(waypoint)) : -1;
    if (index < 0)
    {
        return;
    }
    sWaypointList& list = waypointLists[size_t(index)];
    const auto at = std::lower_bound(list.slots.begin(), list.slots.end(), slot);
    if (at != list.slots.end() && *at == slot)
    {
        list.members.erase(list.members.begin() + (at - list.slots.begin()));
        list.slots.erase(at);
    }
    const int32_t side = slots[size_t(slot)].filedSide;
    std::vector<int>& sideSlots = list.sideSlots[side];
    const auto sideAt = std::lower_bound(sideSlots.begin(), sideSlots.end(), slot);
    if (sideAt != sideSlots.end() && *sideAt == slot)
    {
        list.sideMembers[side].erase(list.sideMembers[side].begin() + (sideAt - sideSlots.begin()));
        sideSlots.erase(sideAt);
    }
}

int cBugGrid::CellList(uint64_t cell)
{
    if (dense)
    {
        return DenseCell(KeyX(cell), KeyY(cell));
    }
    return cellIndex.FindOrAdd(cell,
                               [this]
                               {
                                   cellHeads.push_back(-1);
                                   return int(cellHeads.size()) - 1;
                               });
}

int cBugGrid::WaypointList(const ceWayPoint* waypoint)
{
    return waypointIndex.FindOrAdd(PointerKey(waypoint),
                                   [this]
                                   {
                                       waypointLists.emplace_back();
                                       return int(waypointLists.size()) - 1;
                                   });
}

bool cBugGrid::CellOf(const cVector& position, int64_t& x, int64_t& y) const
{
    const double fx = std::floor(double(position.x) / cellSize);
    const double fy = std::floor(double(position.y) / cellSize);
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) >= kFarCell || std::fabs(fy) >= kFarCell ||
        !std::isfinite(position.z))
    {
        return false;
    }
    x = int64_t(fx);
    y = int64_t(fy);
    return true;
}

uint64_t cBugGrid::Key(int64_t x, int64_t y)
{
    // |x|, |y| < 2^30 here, so no cell has the table's empty key.
    return (uint64_t(uint32_t(int32_t(x))) << 32) | uint64_t(uint32_t(int32_t(y)));
}

std::span<cModule* const> cBugGrid::Answer(bool ordered)
{
    // Slots are numbered in group order, so sorted slots give the scan's order and its ties.
    if (!ordered)
    {
        std::sort(picked.begin(), picked.end());
    }
    answer.clear();
    for (int slot : picked)
    {
        answer.push_back(slotBugs[size_t(slot)]);
    }
    return {answer.data(), answer.size()};
}
