// Battles through the world's frame with the bug grid cross-checked: every target and lane
// search any bug runs in a pass is answered through the grid and by the plain scan of "Bugs",
// while bugs walk, fight, die, are replaced, fly and are carried off as captives.
#include <gtest/gtest.h>

#include "engine/core/cGroup.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/ceBug.h"
#include "source/base/cRandom.h"
#include "tests/game/world/WorldTestSupport.h"

namespace
{

constexpr int kLanes = 3;
constexpr float kLaneSpacing = 60.0f;
constexpr float kLaneLength = 400.0f;
constexpr int kPerSide = 30;

class cWorldBugGridTest : public cWorldTest, public ::testing::WithParamInterface<uint32_t>
{
protected:
    cWorldBugGridTest()
    {
        WriteData("Scripts/Bugs/gridmelee.qsc", {"sp Speed 20", "sp Radius 4", "sp InitialHealth 30",
                                                 "sp MeleeDamage 8", "sp MeleeDistance 10", "sp AttackSpeed 1"});
        WriteData("Scripts/Bugs/gridflyer.qsc", {"sp Speed 25", "sp Radius 2", "sp CanFly 1", "sp InitialHealth 20",
                                                 "sp MeleeDamage 5", "sp MeleeDistance 6", "sp AirDistance 40"});
        random.state = GetParam();
    }

    // Gates of side 0 at one end and of side 1 at the other, each lane joined through three
    // waypoints.
    void BuildMap()
    {
        for (int lane = 0; lane < kLanes; lane++)
        {
            cBody* previous = nullptr;
            for (int point = 0; point < 5; point++)
            {
                const bool gate = point == 0 || point == 4;
                const cString name = cString::Format("lane%d_%d", lane, point);
                cBody* body = world->SpawnEntity(name, gate ? "START" : "WAYPOINT");
                if (gate)
                {
                    body->SetProperty("SideID", point == 0 ? 0.0f : 1.0f);
                    body->SetProperty("Index", float(lane));
                }
                const float y = -kLaneLength / 2.0f + kLaneLength / 4.0f * float(point);
                body->SetPosition(cVector{kLaneSpacing * float(lane - 1), y, 0.0f});
                if (previous != nullptr)
                {
                    previous->Connect(body, true);
                }
                previous = body;
            }
        }
    }

    // Each side back to its count, some flyers and captives among them, set down along a lane.
    void Refill()
    {
        for (int side = 0; side < 2; side++)
        {
            for (int live = world->GetBugCount(side); live < kPerSide; live++)
            {
                const bool flyer = random.Range(0.0f, 1.0f) < 0.25f;
                const bool captive = random.Range(0.0f, 1.0f) < 0.05f;
                const int lane = int(random.Range(0.0f, float(kLanes))) % kLanes;
                if (ceBug* bug = world->LaunchBug(flyer ? "gridflyer" : "gridmelee", side, lane, captive, true))
                {
                    bug->SetPosition(cVector{kLaneSpacing * float(lane - 1) + random.Range(-20.0f, 20.0f),
                                             random.Range(-kLaneLength / 2.0f, kLaneLength / 2.0f), 0.0f});
                }
            }
        }
    }

    cRandom random;
};

TEST_P(cWorldBugGridTest, EverySearchInABattleMatchesThePlainScan)
{
    BuildMap();
    world->Begin();
    cBugGrid& grid = world->GetBugGrid();
    grid.SetCrossCheck(true);
    for (int frame = 0; frame < 90; frame++)
    {
        Refill();
        world->Update(1.0f / 60.0f, 1.0f / 60.0f);
    }
    EXPECT_EQ(grid.GetMismatchCount(), 0);
    // Not an idle agreement: about 60 bugs searched through some 150 steps.
    EXPECT_GT(grid.GetComparedCount(), 5000);
    EXPECT_FALSE(grid.IsLive());
}

// Every world has waypoints of its own: a cleared world's grid lets go of their lists, or a run
// of worlds (a fuzzer's inputs, a campaign) kept every world's lists until a rebuild found too
// many. The next world's searches still agree with the plain scan.
TEST_P(cWorldBugGridTest, AClearedWorldLeavesNoWaypointListsAndTheNextOneSearchesAsBefore)
{
    cBugGrid& grid = world->GetBugGrid();
    grid.SetCrossCheck(true);
    for (int round = 0; round < 3; round++)
    {
        SCOPED_TRACE(round);
        BuildMap();
        world->Begin();
        for (int frame = 0; frame < 20; frame++)
        {
            Refill();
            world->Update(1.0f / 60.0f, 1.0f / 60.0f);
        }
        EXPECT_GT(grid.GetWaypointListCount(), 0);
        world->Clear();
        EXPECT_EQ(grid.GetWaypointListCount(), 0);
    }
    EXPECT_EQ(grid.GetMismatchCount(), 0);
    EXPECT_GT(grid.GetComparedCount(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, cWorldBugGridTest, ::testing::Range(1u, 9u));

}  // namespace
