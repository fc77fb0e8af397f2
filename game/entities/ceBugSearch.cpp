// The bug's searches through the battle's bug grid: the candidates come from the grid when it
// is live for the bug's group, else the whole group; a cross-check runs each search both ways.
#include "engine/core/cGroup.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/ceBug.h"

// The second search runs with the grid bypassed and only feeds the tally: the caller gets the
// first answer even when the two differ, so turning the cross-check on does not change which
// target a bug picks. Answers are compared as pointers, so two equally good but different bugs
// count as a mismatch.
ceBug* ceBug::FindTarget(float meleeReach, float rangedReach, float rangedCosine, float airReach)
{
    ceBug* found = SearchTarget(meleeReach, rangedReach, rangedCosine, airReach);
    cBugGrid* grid = cBugGrid::Get();
    if (grid != nullptr && grid->IsCrossChecking())
    {
        grid->SetBypass(true);
        grid->CountAnswer(SearchTarget(meleeReach, rangedReach, rangedCosine, airReach) == found);
        grid->SetBypass(false);
    }
    return found;
}

void ceBug::FindLaneNeighbours(ceBug*& ahead, ceBug*& oncoming)
{
    SearchLaneNeighbours(ahead, oncoming);
    cBugGrid* grid = cBugGrid::Get();
    if (grid != nullptr && grid->IsCrossChecking())
    {
        ceBug* scannedAhead = nullptr;
        ceBug* scannedOncoming = nullptr;
        grid->SetBypass(true);
        // The scan writes to its own two locals, because the search clears its outputs first and
        // would otherwise overwrite the answer the caller is to receive.
        SearchLaneNeighbours(scannedAhead, scannedOncoming);
        grid->SetBypass(false);
        grid->CountAnswer(scannedAhead == ahead && scannedOncoming == oncoming);
    }
}

std::span<cModule* const> ceBug::NearbyBugs(const cVector& point, float reach) const
{
    return cBugGrid::NearOrAll(bugList, point, reach);
}

std::span<cModule* const> ceBug::BugsOnWaypoint(const ceWayPoint* waypoint, int32_t onSide) const
{
    cBugGrid* grid = cBugGrid::Get();
    if (grid == nullptr)
    {
        // Without a grid this is the whole group, whatever the waypoint or side, so callers must
        // still test both for each member. The group must not be null here.
        return {bugList->GetMembers().begin(), bugList->GetMembers().end()};
    }
    return grid->At(bugList, waypoint, onSide);
}

std::span<cModule* const> ceBug::BugsOnWaypoint(const ceWayPoint* waypoint) const
{
    cBugGrid* grid = cBugGrid::Get();
    if (grid == nullptr)
    {
        return {bugList->GetMembers().begin(), bugList->GetMembers().end()};
    }
    return grid->At(bugList, waypoint);
}
