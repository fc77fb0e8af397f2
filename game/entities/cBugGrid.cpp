#include "game/entities/cBugGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/cGroup.h"
#include "game/entities/ceBug.h"

namespace
{
// Beyond this many cells from the origin a bug goes to the list every search takes.
constexpr double kFarCell = 1073741824.0;
// A map that grew past this many cells per bug is rebuilt from empty, so a battle that
// wandered keeps no cells it left.
constexpr size_t kCellsPerBug = 4;

bool IsBugMember(const cModule* member)
{
    return member != nullptr && member->GetTag().Equals("BUG");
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
    slotOf.clear();
}

void cBugGrid::Refresh(const cModule* member)
{
    if (!live || IsStale())
    {
        return;  // a stale grid is rebuilt at the next question anyway
    }
    const int slot = FindSlot(member);
    if (slot < 0)
    {
        return;
    }
    Unplace(slot);
    Place(slot);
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
        return {bugs->GetMembers().begin(), bugs->GetMembers().end()};
    }
    const double low[2] = {std::floor((double(point.x) - span - margin) / cellSize),
                           std::floor((double(point.y) - span - margin) / cellSize)};
    const double high[2] = {std::floor((double(point.x) + span + margin) / cellSize),
                            std::floor((double(point.y) + span + margin) / cellSize)};
    const double area = (high[0] - low[0] + 1.0) * (high[1] - low[1] + 1.0);
    if (area > double(slots.size()) || std::fabs(low[0]) >= kFarCell || std::fabs(low[1]) >= kFarCell ||
        std::fabs(high[0]) >= kFarCell || std::fabs(high[1]) >= kFarCell)
    {
        // A reach over more cells than there are bugs: the plain list is cheaper.
        return {bugs->GetMembers().begin(), bugs->GetMembers().end()};
    }
    picked.assign(unplaced.begin(), unplaced.end());
    for (auto x = int64_t(low[0]); x <= int64_t(high[0]); x++)
    {
        for (auto y = int64_t(low[1]); y <= int64_t(high[1]); y++)
        {
            const auto cell = cells.find(Key(x, y));
            if (cell != cells.end())
            {
                picked.insert(picked.end(), cell->second.begin(), cell->second.end());
            }
        }
    }
    return Answer();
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
    picked.clear();
    const auto found = onWaypoint.find(waypoint);
    if (waypoint != nullptr && found != onWaypoint.end())
    {
        picked.assign(found->second.begin(), found->second.end());
    }
    return Answer();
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

void cBugGrid::Rebuild()
{
    slots.clear();
    slotOf.clear();
    unplaced.clear();
    maxRadius = 0.0f;
    if (cells.size() > kCellsPerBug * size_t(group->GetMemberCount()) + 64)
    {
        cells.clear();
    }
    for (auto& cell : cells)
    {
        cell.second.clear();
    }
    // The waypoints' lists are kept, emptied, so a step allocates none; a network that changed
    // a lot is dropped as the cells are.
    if (onWaypoint.size() > kCellsPerBug * size_t(group->GetMemberCount()) + 64)
    {
        onWaypoint.clear();
    }
    for (auto& waypoint : onWaypoint)
    {
        waypoint.second.clear();
    }
    builtCount = group->GetMemberCount();
    slotsLast = builtCount > 0 ? group->GetMember(builtCount - 1) : nullptr;
    // A group lists a member once.
    for (cModule* member : group->GetMembers())
    {
        if (IsBugMember(member))
        {
            slotOf.emplace_back(member, int(slots.size()));
            slots.push_back(sSlot{static_cast<ceBug*>(member)});
            Place(int(slots.size()) - 1);
        }
    }
    std::sort(slotOf.begin(), slotOf.end(),
              [](const std::pair<const cModule*, int>& a, const std::pair<const cModule*, int>& b)
              { return std::less<const cModule*>()(a.first, b.first); });
}

void cBugGrid::Place(int slot)
{
    sSlot& s = slots[size_t(slot)];
    int64_t x = 0;
    int64_t y = 0;
    s.placed = CellOf(s.bug->GetPosition(), x, y);
    if (s.placed)
    {
        s.cell = Key(x, y);
        cells[s.cell].push_back(slot);
    }
    else
    {
        unplaced.push_back(slot);
    }
    s.waypoint = s.bug->GetCurrentWaypoint();
    if (s.waypoint != nullptr)
    {
        onWaypoint[s.waypoint].push_back(slot);
    }
    const float radius = std::fabs(s.bug->GetRadius());
    // A radius that is not finite leaves no ground square that surely holds the bug.
    maxRadius = std::isfinite(radius) ? std::max(maxRadius, radius) : std::numeric_limits<float>::infinity();
}

void cBugGrid::Unplace(int slot)
{
    sSlot& s = slots[size_t(slot)];
    if (s.placed)
    {
        Drop(cells[s.cell], slot);
    }
    else
    {
        Drop(unplaced, slot);
    }
    if (s.waypoint != nullptr)
    {
        Drop(onWaypoint[s.waypoint], slot);
    }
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
    return (uint64_t(uint32_t(int32_t(x))) << 32) | uint64_t(uint32_t(int32_t(y)));
}

void cBugGrid::Drop(std::vector<int>& list, int slot)
{
    const auto found = std::find(list.begin(), list.end(), slot);
    if (found != list.end())
    {
        *found = list.back();
        list.pop_back();
    }
}

std::span<cModule* const> cBugGrid::Answer()
{
    // Slots are numbered in group order, so sorted slots give the scan's order and its ties.
    std::sort(picked.begin(), picked.end());
    answer.clear();
    for (int slot : picked)
    {
        answer.push_back(slots[size_t(slot)].bug);
    }
    return {answer.data(), answer.size()};
}
