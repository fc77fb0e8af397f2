#pragma once
// Where the battle's bugs are, for the searches every bug runs every step (a target within
// reach, the neighbours on its lane). Without it each search walks the whole group "Bugs",
// which makes a step cost grow with the square of the bugs.
//
// The battle world owns one and keeps it live only during its bodies pass: it rebuilds it at
// the start (after the physics step has moved everyone) and refreshes each bug after the bug's
// own update, the only place a bug's position or waypoint changes during the pass. A search
// then takes only the members near a point (a uniform grid on the ground plane) or on a
// waypoint, in group order, and tests them exactly as the full scan would; the filters on
// side, state and readiness stay with the search, on current values. A change to the group
// (a bug spawned or gone) rebuilds it at the next question. Outside a pass, or for another
// group, a search gets the whole group, as before.
//
// Every list the grid keeps (a cell's, a waypoint's, the unplaced) stays in group order, so
// an answer needs no sort unless it joins several cells.
//
// The cells of a crowd that stands within a rectangle not much larger than it are indexed
// directly (a search asks for many cells, mostly empty, and a table lookup each cost more than
// the rest of the search); a bug that walks out of the rectangle during the pass joins the
// unplaced list, which every search takes. A crowd spread wider uses the key table.
//
// Installed while it lives (cInstalled): the newest grid is the one bugs ask.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "game/entities/cInstalled.h"
#include "game/entities/cKeyTable.h"

class cGroup;
class cModule;
class ceBug;
class ceWayPoint;
struct cVector;

class cBugGrid : public cInstalled<cBugGrid>
{
public:
    // Cells a little larger than a melee bug's reach keep a search to a few cells.
    static constexpr float kCellSize = 16.0f;

    explicit cBugGrid(float cellSize = kCellSize);
    ~cBugGrid() override;

    // Live for the group until EndPass; nested passes keep the outer one's grid.
    void BeginPass(cGroup* bugs);
    void EndPass();
    // After the member's update: its place and waypoint as they are now.
    void Refresh(const cModule* member);
    // The world that made the waypoints is cleared: their lists go with it (outside a pass),
    // instead of waiting for a rebuild that finds too many, so a new world starts holding none.
    void ForgetWaypoints();
    // Waypoints that have a list, emptied or not.
    int GetWaypointListCount() const { return int(waypointLists.size()); }

    // The group's members whose centre may lie within reach plus the largest bug radius of
    // the point, in group order: at most every "BUG" member when the grid is live for the
    // group, the whole group when it is not. The span is valid until the next question.
    std::span<cModule* const> Near(const cGroup* bugs, const cVector& point, float reach);
    // The group's members whose current waypoint may be the one, in group order (the whole
    // group when the grid is not live for it). The span is valid until the next question or
    // refresh.
    std::span<cModule* const> At(const cGroup* bugs, const ceWayPoint* waypoint);
    // Those of them on side 0 or 1, in group order: bugs file by the side they had when they
    // joined the waypoint's list, so once any bug's side has changed since the last rebuild
    // (ceBug::GetSideChanges) the answer is At's whole list. A search still tests the side.
    std::span<cModule* const> At(const cGroup* bugs, const ceWayPoint* waypoint, int32_t side);
    // Near asked of the installed grid; the whole group when none is installed.
    static std::span<cModule* const> NearOrAll(const cGroup* bugs, const cVector& point, float reach);

    // Tests: every search runs both ways and counts where the answers differ.
    void SetCrossCheck(bool on) { crossCheck = on; }
    bool IsCrossChecking() const { return crossCheck && live; }
    // While set, the questions get the whole group (the plain scan of a cross-check).
    void SetBypass(bool on) { bypass = on; }
    void CountAnswer(bool same);
    int GetComparedCount() const { return compared; }
    int GetMismatchCount() const { return mismatches; }
    bool IsLive() const { return live; }
    // The cells were indexed directly at the last rebuild (not through the key table).
    bool IsIndexedDirectly() const { return dense; }
    // Near and At answer for this group from the grid, which holds only "BUG" members: a
    // search may skip its own tag test.
    bool AnswersOnlyBugs(const cGroup* bugs) const { return live && !bypass && bugs == group; }
    // AnswersOnlyBugs asked of the installed grid; false when none is installed.
    static bool InstalledAnswersOnlyBugs(const cGroup* bugs)
    {
        const cBugGrid* grid = Get();
        return grid != nullptr && grid->AnswersOnlyBugs(bugs);
    }

private:
    struct sSlot
    {
        ceBug* bug = nullptr;
        uint64_t cell = 0;
        int cellIndex = -1;  // -1: a position no cell holds (not finite, far out)
        const ceWayPoint* waypoint = nullptr;
        int32_t filedSide = 0;  // the side list of its waypoint that holds it
    };
    // A waypoint's bugs by slot, and the same bugs as the members an answer lists.
    struct sWaypointList
    {
        std::vector<int> slots;
        std::vector<cModule*> members;
        // The same, of each side.
        std::vector<int> sideSlots[2];
        std::vector<cModule*> sideMembers[2];
    };

    void Rebuild();
    // The slots' bugs and their sorted index set aside, emptied, for the next rebuild to reuse.
    void KeepSortedSlots();
    // slotOf for slotBugs: the one set aside when the bugs are those it was sorted for, in the
    // same order (most steps of a battle), else sorted anew.
    void SortSlots();
    bool IsStale() const;
    int FindSlot(const cModule* member) const;
    bool Serves(const cGroup* bugs);
    void Measure(sSlot& slot);
    void LinkCell(int slot);
    void UnlinkCell(int slot);
    void AddToWaypoint(int slot);
    void RemoveFromWaypoint(int slot, const ceWayPoint* waypoint);
    int CellList(uint64_t cell);
    // Appends the slots of one cell's list to picked, noting whether they still ascend.
    void PickCell(int cell, bool& ordered);
    // PickCell for every occupied cell of the block x0..x1, y0..y1 of the direct index.
    void PickDense(int64_t x0, int64_t x1, int64_t y0, int64_t y1, bool& ordered);
    // The direct index's bit of a cell: set while its list holds a slot.
    void MarkOccupied(int cell, bool on);
    // The direct index of a cell inside the rectangle, else -1 (no bug there at the rebuild).
    int DenseCell(int64_t x, int64_t y) const
    {
        const int64_t dx = x - denseX0;
        const int64_t dy = y - denseY0;
        return dx >= 0 && dx < denseWidth && dy >= 0 && dy < denseHeight ? int(dx * denseHeight + dy) : -1;
    }
    // Chooses the direct index when the placed slots' cells fit a small enough rectangle.
    void PlanCells(int count);
    int WaypointList(const ceWayPoint* waypoint);
    bool CellOf(const cVector& position, int64_t& x, int64_t& y) const;
    static uint64_t Key(int64_t x, int64_t y);
    std::span<cModule* const> Answer(bool ordered);

    float cellSize;
    cGroup* group = nullptr;
    bool live = false;
    int depth = 0;
    bool crossCheck = false;
    bool bypass = false;
    int compared = 0;
    int mismatches = 0;
    float maxRadius = 0.0f;
    int builtCount = 0;
    uint32_t sideChangesAtBuild = 0;
    const cModule* slotsLast = nullptr;
    std::vector<sSlot> slots;  // in group order at the last rebuild
    // By slot: the next slot in the same cell, a larger one, or -1. Apart from the slots, so
    // that a search walking a cell's list reads a small array that stays in the cache.
    std::vector<int> nextInCell;
    std::vector<cModule*> slotBugs;  // the slots' bugs, by slot: a reach that covers them all, and every answer's
    // Sorted by member: looked up by every child's refresh, rebuilt every step without allocating.
    std::vector<std::pair<const cModule*, int>> slotOf;
    // The slots' bugs and slotOf of the last rebuild, kept past the pass for the next one to
    // compare with: only the addresses are compared, never read through (the bugs may be gone).
    std::vector<cModule*> keptBugs;
    std::vector<std::pair<const cModule*, int>> keptSlotOf;
    cKeyTable cellIndex;  // cell key -> index into cellHeads, unless dense
    bool dense = false;   // cellHeads is the rectangle's cells, column by column
    int64_t denseX0 = 0;
    int64_t denseY0 = 0;
    int64_t denseWidth = 0;
    int64_t denseHeight = 0;
    std::vector<int> cellHeads;  // each cell's smallest slot, or -1
    // While dense: a bit a cell, set while the cell's list holds a slot; a search reads these
    // instead of every cell's head, as most cells of a battle are empty.
    std::vector<uint64_t> occupied;
    std::vector<int> unplaced;
    // Kept between rebuilds, emptied, so a step allocates none.
    cKeyTable waypointIndex;  // waypoint -> index into waypointLists
    std::vector<sWaypointList> waypointLists;
    std::vector<int> picked;
    std::vector<cModule*> answer;
};
