// The bug's path following, driven through the battle fixture's frames: the travel direction,
// the choice at forks, the walks that must end on cycles and reconverging forks, the enemy gate
// and the home end, the advance without walking and the lane neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/cGroup.h"
#include "game/entities/ceNectar.h"
#include "source/base/cRandom.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{
// Checks how a bug travels a graph of linked waypoints by setting up small graphs and bugs,
// running battle frames and reading back the bug's waypoints, speed, direction and state. The
// fixtures build on each other: this base supplies walkers, parked bugs and waypoints, and the
// derived ones add a fork, a lane between two gates, and straight or looping lanes. Scores and
// lane neighbours are also asked for directly, without a frame. Bugs share one battle, so
// table-driven tests remove theirs after each case; one left behind would still count in the next
// case's scores and lanes.
class ceBugPathTest : public cBugBehaviourTest
{
protected:
    // A walker on the path standing at its current waypoint, about to choose.
    ceBug* MakeWalker(const std::string& bugClass, int32_t side, ceWayPoint* at,
                      std::initializer_list<std::string> lines = {})
    {
        // No next waypoint is set here, so the first frame after this call is the one that chooses
        // it. Tests that want the bug already walking set the next waypoint themselves.
        ceBug* bug = MakeBug(bugClass, side, lines);
        bug->SetBugState(ceBug::bs_move);
        bug->SetCurrentWaypoint(at);
        bug->SetPosition(at->GetPosition());
        return bug;
    }
    // A bug that stands idle at a waypoint (it only counts in scores and lanes).
    ceBug* Park(const std::string& bugClass, int32_t side, ceWayPoint* at, int32_t state = 0)
    {
        // The bug stands 500 units to the side but keeps the waypoint as its current one. Scores
        // and lanes find it through that waypoint, while its body stays clear of the walker under
        // test.
        ceBug* bug = MakeIdleBug(bugClass, side);
        bug->SetBugState(state);
        bug->SetCurrentWaypoint(at);
        bug->SetPosition(at->GetPosition() + cVector{500.0f, 0.0f, 0.0f});
        return bug;
    }
    ceWayPoint* Add(const std::string& name, float x, float y, bool water = false)
    {
        return battle.AddWaypoint(name, cVector{x, y, 0.0f}, water);
    }
};

// Each of the three flags flips the direction, so two of them together cancel out. For example
// side 1 returning on a normal level gives 1 ^ 1 ^ 0 = 0: the outgoing links are used and the bug
// goes to "ahead".
TEST_F(ceBugPathTest, TheTravelDirectionFlipsWithSideReturningAndAReversedLevel)
{
    ceWayPoint* behind = Add("behind", 0, 0);
    ceWayPoint* here = Add("here", 0, 100);
    ceWayPoint* ahead = Add("ahead", 0, 200);
    cBattleCore::Chain({behind, here, ahead});
    for (int32_t side : {0, 1})
    {
        for (bool returning : {false, true})
        {
            for (bool reversed : {false, true})
            {
                SCOPED_TRACE(std::to_string(side) + std::to_string(returning) + std::to_string(reversed));
                // Set before the bug is made and before the frame, so that the choice of the next
                // waypoint already sees this combination.
                battle.context.levelReversed = reversed;
                ceBug* bug = MakeWalker("ant", side, here);
                bug->SetReturning(returning);
                const bool incoming = (side != 0) ^ returning ^ reversed;
                EXPECT_EQ(bug->UseIncomingLinks(), incoming);
                battle.Frame(kStep);
                EXPECT_EQ(bug->GetNextWaypoint(), incoming ? behind : ahead);
                // The next combination stands its own bug on the same waypoint, so this one has to
                // leave first.
                battle.host.RemoveEntity(bug);
            }
        }
    }
    // Without a level the level's flag does not count.
    battle.context.levelReversed = true;
    // The reversed flag stays true on purpose. If it still counted, side 0 walking out would give
    // 0 ^ 0 ^ 1 = 1 and use the incoming links; the expected false shows that it is ignored.
    battle.context.level = nullptr;
    ceBug* bug = MakeWalker("ant", 0, here);
    EXPECT_FALSE(bug->UseIncomingLinks());
}

// A fork with two branches of three waypoints each: link 0 leads to a1-a2-a3, link 1 to b1-b2-b3.
class ceBugForkTest : public ceBugPathTest
{
protected:
    // The order of the two Chain calls matters: the a branch is linked first and so becomes link
    // 0, the one kept on a tie. Both branches have the same length and meet again at "end", so
    // only what a test places on them can make their scores differ.
    void SetUp() override
    {
        ceBugPathTest::SetUp();
        fork = Add("fork", 0, 0);
        a[0] = Add("a1", -100, 100);
        a[1] = Add("a2", -100, 200);
        a[2] = Add("a3", -100, 300);
        b[0] = Add("b1", 100, 100);
        b[1] = Add("b2", 100, 200);
        b[2] = Add("b3", 100, 300);
        end = Add("end", 0, 400);
        cBattleCore::Chain({fork, a[0], a[1], a[2], end});
        cBattleCore::Chain({fork, b[0], b[1], b[2], end});
    }
    // SetWaypoint ties the drop to its branch. The 300 units along z keep the drop itself away
    // from the bugs on the ground, so it is not simply picked up during the frame.
    ceNectar* DropAt(ceWayPoint* at)
    {
        auto* drop = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
        drop->SetPosition(at->GetPosition() + cVector{0.0f, 0.0f, 300.0f});
        drop->SetWaypoint(at);
        return drop;
    }
    ceWayPoint* fork = nullptr;
    ceWayPoint* a[3] = {};
    ceWayPoint* b[3] = {};
    ceWayPoint* end = nullptr;
};

// Things are placed at the second waypoint of a branch, where the falloff G is 1 + 0.2 * 2 = 1.4.
// A drop there is worth 0.5 / 1.4 = 0.36 to a fighter and 10 / 1.4 = 7.1 to a gatherer. The friend
// beside it costs more than the first and less than the second, which is why the same pair sends
// one bug to a and the other to b.
TEST_F(ceBugForkTest, TheBestScoredBranchIsTakenAndTiesKeepTheFirst)
{
    struct cCase
    {
        const char* what;
        const char* bugClass;
        bool gatherer;
        bool carrying;
        // What stands two steps into each branch.
        enum eThing
        {
            kNothing,
            kWater,
            kEnemy,
            kCaptive,
            kFriend,
            kDropAndFriend,
        } onA, onB;
        // When this is false, branch a may have won by score or by the tie rule, since an empty a
        // scores 0 and is link 0. Rows that expect b prove a strictly better score.
        bool takesB;
    };
    const cCase cases[] = {
        {"tie", "ant", false, false, cCase::kNothing, cCase::kNothing, false},
        {"water costs a walker", "ant", false, false, cCase::kWater, cCase::kNothing, true},
        {"water pleases a water beetle", "waterbeetle", false, false, cCase::kNothing, cCase::kWater, true},
        {"an enemy attracts", "ant", false, false, cCase::kNothing, cCase::kEnemy, true},
        {"an enemy repels a carrier", "ant", false, true, cCase::kNothing, cCase::kEnemy, false},
        {"a captive friend attracts", "ant", false, false, cCase::kNothing, cCase::kCaptive, true},
        {"a friend crowds", "ant", false, false, cCase::kFriend, cCase::kNothing, true},
        // A drop is worth 0.5 / G to a fighter, less than the friend's crowding; 10 / G to a gatherer.
        {"a drop barely counts for a fighter", "ant", false, false, cCase::kNothing, cCase::kDropAndFriend, false},
        {"a drop draws a gatherer", "bee", true, false, cCase::kNothing, cCase::kDropAndFriend, true},
        {"a loaded gatherer ignores drops", "bee", true, true, cCase::kNothing, cCase::kDropAndFriend, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<cBody*> extras;
        // Bugs and drops go into extras for removal after the case. Water is a property of the
        // waypoint itself, so it leaves nothing to remove and has to be set back by hand.
        auto place = [&](cCase::eThing thing, ceWayPoint* at)
        {
            switch (thing)
            {
            case cCase::kWater: at->SetProperty("Water", 1.0f); break;
            case cCase::kEnemy: extras.push_back(Park("ant", 1, at)); break;
            case cCase::kCaptive: extras.push_back(Park("ant", 0, at, ceBug::bs_captive)); break;
            case cCase::kFriend: extras.push_back(Park("ant", 0, at)); break;
            case cCase::kDropAndFriend:
                extras.push_back(Park("ant", 0, at));
                extras.push_back(DropAt(at));
                break;
            case cCase::kNothing: break;
            }
        };
        place(c.onA, a[1]);
        place(c.onB, b[1]);
        // CanGather is written in both cases, so the row decides whether the bug gathers and not
        // its class name.
        ceBug* bug = MakeWalker(c.bugClass, 0, fork, {c.gatherer ? "sp CanGather 1" : "sp CanGather 0"});
        ceNectar* load = nullptr;
        if (c.carrying)
        {
            // Picking up nectar turns the bug toward home and changes its waypoints. The three
            // calls after it put the loaded bug back at the fork, walking outward; a returning
            // side 0 bug would look at the fork's incoming links, and it has none.
            load = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
            bug->PickUpNectar(load);
            bug->SetReturning(false);
            bug->SetCurrentWaypoint(fork);
            bug->SetNextWaypoint(nullptr);
        }
        battle.Frame(kStep);
        EXPECT_EQ(bug->GetNextWaypoint(), c.takesB ? b[0] : a[0]);
        battle.host.RemoveEntity(bug);
        if (load != nullptr)
        {
            battle.host.RemoveEntity(load);
        }
        for (cBody* extra : extras)
        {
            battle.host.RemoveEntity(extra);
        }
        // Both are reset whatever the case placed. Water left on a branch would cost the next
        // walkers 500 and outweigh the other things placed there.
        a[1]->SetProperty("Water", 0.0f);
        b[1]->SetProperty("Water", 0.0f);
    }
}

// Water is a flat cost: two steps in it is still the full -500. An enemy's 2 is divided by the
// falloff, 1 + 0.2 for each step, so at the second waypoint it gives 2 / 1.4 = 1.43.
TEST_F(ceBugForkTest, WaterTwoStepsInCostsFiveHundredAndAnEnemyTwoOverTheFalloff)
{
    ceBug* ant = MakeWalker("ant", 0, fork);
    // An empty branch scores exactly 0, the base the two values below are measured from.
    EXPECT_EQ(ant->ScoreBranch(a[0]), 0.0f);
    a[1]->SetProperty("Water", 1.0f);
    EXPECT_FLOAT_EQ(ant->ScoreBranch(a[0]), -500.0f);
    Park("ant", 1, b[1]);
    EXPECT_NEAR(ant->ScoreBranch(b[0]), 2.0f / 1.4f, 1e-5f);
}

// A fighter's look ends at the next fork, while a gatherer whose branch holds nothing goes on into
// the branches behind it. The drop lies behind the second fork, at a2, so only the gatherer has a
// reason to go that way.
TEST_F(ceBugPathTest, AGathererLooksPastAForkWhenItsBranchScoresNothing)
{
    // fork: link 0 leads to a quiet a1 that forks again into c1, c2; link 1 to a quiet b1.
    ceWayPoint* fork = Add("fork", 0, 0);
    ceWayPoint* a1 = Add("a1", -100, 100);
    ceWayPoint* b1 = Add("b1", 100, 100);
    ceWayPoint* a2 = Add("a2", -100, 200);
    ceWayPoint* c1 = Add("c1", -200, 300);
    ceWayPoint* c2 = Add("c2", 0, 300);
    ceWayPoint* end = Add("end", 0, 400);
    // This chain comes first, so b1 is link 0 and a1 is link 1. The gatherer's choice of a1 is
    // therefore won by score and cannot come from the tie rule.
    cBattleCore::Chain({fork, b1, end});
    cBattleCore::Chain({fork, a1, a2, c1, end});
    cBattleCore::Chain({a2, c2, end});
    // The drop belongs to c2, the second branch out of a2, so finding it takes a look at both
    // branches there and not just the first.
    auto* drop = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
    drop->SetPosition(cVector{0.0f, 300.0f, 300.0f});
    drop->SetWaypoint(c2);
    // Before a2 (the fork) nothing is seen: b1's 0 ties and the fighter keeps link 0.
    Park("ant", 0, b1, ceBug::bs_captive);
    // The captive friend parked at b1 gives that branch a score above 0 for the fighter, and a1
    // shows it nothing. The gatherer finds the captive too, but its drop is worth more.
    ceBug* fighter = MakeWalker("ant", 0, fork);
    ceBug* gatherer = MakeWalker("bee", 0, fork, {"sp CanGather 1"});
    // The depth starts again at 1 behind the fork, which makes 10 / 1.2 = 8.33. Were it counted on
    // from the first fork, c2 would lie at depth 3 and the drop would be worth 10 / 1.6 = 6.25.
    EXPECT_GT(fighter->ScoreBranch(b1), fighter->ScoreBranch(a1));
    // The gatherer sums the branches beyond a2, each scored afresh: the drop at c2 at depth 1.
    EXPECT_NEAR(gatherer->ScoreBranch(a1), 10.0f / 1.2f, 1e-4f);
    battle.Frame(kStep);
    EXPECT_EQ(fighter->GetNextWaypoint(), b1);
    EXPECT_EQ(gatherer->GetNextWaypoint(), a1);
}

// Two shapes that an unbounded walk could not handle: a loop that never ends, and forks whose
// number of paths doubles each time. The test has to finish as well as give the right scores.
TEST_F(ceBugPathTest, ACycleAndAChainOfReconvergingForksEndTheirWalks)
{
    // A loop of three behind a fork.
    ceWayPoint* fork = Add("fork", 0, 0);
    ceWayPoint* l1 = Add("l1", 0, 100);
    ceWayPoint* l2 = Add("l2", 100, 100);
    ceWayPoint* l3 = Add("l3", 100, 0);
    ceWayPoint* exit = Add("exit", -100, 0);
    // The loop is linked first and is link 0, so a tie would send the ant into it. It takes the
    // exit only because the loop scores below 0.
    cBattleCore::Chain({fork, l1, l2, l3, l1});
    cBattleCore::Chain({fork, exit});
    // Twenty diamonds in a row: each fork reconverges, 2^20 paths for an unbounded look.
    ceWayPoint* previous = Add("d0", 0, -100);
    cBattleCore::Chain({exit, previous});
    // Each round adds one diamond: two ways out of the last join that meet again 200 units further
    // on. Some names, such as "l1", repeat those of the loop; the links are made from pointers, so
    // the two do not mix.
    for (int i = 1; i <= 20; i++)
    {
        const float y = -200.0f * float(i);
        ceWayPoint* left = Add("l" + std::to_string(i), -50, y + 100);
        ceWayPoint* right = Add("r" + std::to_string(i), 50, y + 100);
        ceWayPoint* join = Add("d" + std::to_string(i), 0, y);
        cBattleCore::Chain({previous, left, join});
        cBattleCore::Chain({previous, right, join});
        previous = join;
    }
    ceBug* ant = MakeWalker("ant", 0, fork);
    ceBug* bee = MakeWalker("bee", 0, fork, {"sp CanGather 1"});
    // This bug walks inside the loop with no other bug in it, so the lane search has to come round
    // to its own start, pass over the searching bug itself and still end with no neighbour.
    ceBug* lane = MakeWalker("ant", 0, l1);
    ceBug* ahead = nullptr;
    ceBug* oncoming = nullptr;
    lane->FindLaneNeighbours(ahead, oncoming);
    EXPECT_EQ(ahead, nullptr);
    // The loop walk ends: the lane bug at l1 crowds it on each of its passes, so exit wins.
    EXPECT_LT(ant->ScoreBranch(l1), 0.0f);
    // The gatherer is the bug that looks past forks, so its score is the one that meets the chain
    // of diamonds. Nothing stands on them, so the sum stays 0.
    EXPECT_EQ(bee->ScoreBranch(exit), 0.0f);
    battle.Frame(kStep);
    EXPECT_EQ(ant->GetNextWaypoint(), exit);
}

// Covers a walking frame, the arrival, and the arrival of a bug that can fly. The two waypoints
// beyond "to" keep the bug away from the end of the path, where other rules apply.
TEST_F(ceBugPathTest, AWalkerHeadsForItsNextWaypointAndArrivesWithinTwentyUnits)
{
    ceWayPoint* from = Add("from", 0, 0);
    ceWayPoint* to = Add("to", 0, 100);
    ceWayPoint* beyond = Add("beyond", 0, 200);
    ceWayPoint* far = Add("far", 0, 300);
    cBattleCore::Chain({from, to, beyond, far});
    ceBug* bug = MakeWalker("ant", 0, from, {"sp Speed 10"});
    bug->SetNextWaypoint(to);
    // The bug stands 10 units beside the segment and a quarter of the way along it. The percentage
    // measures only the way along, 25 / 100, while the heading points at the waypoint itself:
    // (-10, 75) divided by its length 75.7 gives an x of -0.13.
    bug->SetPosition(cVector{10.0f, 25.0f, 0.0f});
    bug->SetPoisonTimer(5.0f);
    battle.Frame(kStep);
    EXPECT_NEAR(bug->GetWaypointPercent(), 0.25f, 0.01f);
    // The poison halves the speed of 10 to 5.
    EXPECT_FLOAT_EQ(bug->GetTargetSpeed(), 5.0f);
    EXPECT_NEAR(bug->GetTargetDirection().x, -10.0f / std::sqrt(100.0f + 75.0f * 75.0f), 0.01f);
    // 19 units are left, just inside the arrival distance of 20. Arriving makes "to" the current
    // waypoint and clears the next one, so the following choice belongs to a later frame.
    bug->SetPosition(cVector{0.0f, 81.0f, 0.0f});
    battle.Frame(kStep);
    EXPECT_EQ(bug->GetCurrentWaypoint(), to);
    EXPECT_EQ(bug->GetNextWaypoint(), nullptr);
    EXPECT_EQ(bug->GetWaypointPercent(), 0.0f);

    // A flyer that walks does so at 0.8 x Speed and takes off on arriving.
    ceBug* flyer = MakeWalker("wasp", 0, from, {"sp Speed 10", "sp CanFly 1"});
    flyer->SetNextWaypoint(to);
    flyer->SetPosition(cVector{0.0f, 85.0f, 0.0f});
    battle.Frame(kStep);
    EXPECT_TRUE(flyer->IsFlying());
    EXPECT_FALSE(flyer->IsFollowPathOn());
    // Up is negative z, so a target at -flyHeight lies above the ground.
    EXPECT_EQ(flyer->GetTargetPosition().z, -battle.host.flyHeight);
}

// The frame that chooses the next waypoint leaves the walk to the next frame: no heading, no
// speed, no percentage and no arrival until then.
TEST_F(ceBugPathTest, TheFrameThatChoosesTheNextWaypointLeavesItsWalkToTheNextFrame)
{
    ceWayPoint* from = Add("from", 0, 0);
    ceWayPoint* to = Add("to", 0, 100);
    cBattleCore::Chain({from, to, Add("beyond", 0, 200), Add("far", 0, 300)});
    struct cCase
    {
        const char* what;
        float y;
        bool arrivesOnWalk;
    };
    // The second bug has only 15 units left when it chooses, which is within the arrival distance
    // of 20. It still has to wait for the next frame to arrive, so a frame never both chooses and
    // arrives.
    const cCase cases[] = {
        {"just out of the current waypoint", 5.0f, false},
        {"already within arrival of the chosen one", 85.0f, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceBug* bug = MakeWalker("ant", 0, from, {"sp Speed 10"});
        bug->SetPosition(cVector{0.0f, c.y, 0.0f});
        // A sideways direction that the walk along y would never give: if the choosing frame wrote
        // a heading, the comparison below would show it.
        bug->SetTargetDirection(cVector{1.0f, 0.0f, 0.0f});
        battle.Frame(kStep);
        EXPECT_EQ(bug->GetCurrentWaypoint(), from);
        EXPECT_EQ(bug->GetNextWaypoint(), to);
        EXPECT_EQ(bug->GetWaypointPercent(), 0.0f);
        EXPECT_EQ(bug->GetTargetSpeed(), 0.0f);
        EXPECT_EQ(bug->GetTargetDirection(), (cVector{1.0f, 0.0f, 0.0f}));
        battle.Frame(kStep);
        // This holds for the arriving bug as well: the frame sets heading and speed and then
        // notices the arrival.
        EXPECT_FLOAT_EQ(bug->GetTargetSpeed(), 10.0f);
        EXPECT_NEAR(bug->GetTargetDirection().y, 1.0f, 1e-5f);
        EXPECT_EQ(bug->GetCurrentWaypoint(), c.arrivesOnWalk ? to : from);
        // Arriving sets the percentage back to 0, so only the bug still on its way has one to
        // compare: 5 / 100 = 0.05.
        if (!c.arrivesOnWalk)
        {
            EXPECT_NEAR(bug->GetWaypointPercent(), c.y / 100.0f, 1e-3f);
        }
        battle.host.RemoveEntity(bug);
    }
}

// Both ends of the segment lie at the same point, so a percentage taken from its length would be 0
// / 0. The bug stands 30 units away, outside the arrival distance of 20, so it can only arrive
// because the segment counts as fully walked.
TEST_F(ceBugPathTest, AZeroLengthSegmentCountsAsWalkedWithoutANaN)
{
    ceWayPoint* from = Add("from", 0, 0);
    ceWayPoint* same = Add("same", 0, 0);
    ceWayPoint* on = Add("on", 0, 100);
    ceWayPoint* end = Add("end", 0, 200);
    cBattleCore::Chain({from, same, on, end});
    ceBug* bug = MakeWalker("ant", 0, from);
    bug->SetNextWaypoint(same);
    bug->SetPosition(cVector{0.0f, -30.0f, 0.0f});
    battle.Frame(kStep);
    EXPECT_EQ(bug->GetCurrentWaypoint(), same);
    EXPECT_FALSE(std::isnan(bug->GetWaypointPercent()));
}

// side 0 walks start -> w1 -> w2 -> goal, the side-1 gate.
class ceBugEndsTest : public ceBugPathTest
{
protected:
    // The links run from home to goal. Side 0 follows them and ends at goal; side 1 uses the
    // incoming links and ends at home, so one lane serves both sides.
    void SetUp() override
    {
        ceBugPathTest::SetUp();
        home = battle.AddStart("home", 0, 0, cVector{0.0f, 0.0f, 0.0f});
        w1 = Add("w1", 0, 100);
        w2 = Add("w2", 0, 200);
        goal = battle.AddStart("goal", 1, 0, cVector{0.0f, 300.0f, 0.0f});
        cBattleCore::Chain({home, w1, w2, goal});
    }
    // Puts a bug on the last waypoint in its own direction of travel: goal for side 0, home for
    // side 1. With nowhere further to go, the next frame handles its arrival at the gate.
    ceBug* Arrive(int32_t side = 0)
    {
        return MakeWalker("ant", side, side == 0 ? static_cast<ceWayPoint*>(goal) : home, {"sp HiveDamage 4"});
    }
    ceNectar* Drop() { return static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR")); }
    ceStart* home = nullptr;
    ceWayPoint* w1 = nullptr;
    ceWayPoint* w2 = nullptr;
    ceStart* goal = nullptr;
};

// Where the damage of 4 goes depends on the game. With one player it adds to enemyBaseDamage, with
// two it comes off the other player's hive, 25 - 4 = 21. Outside a running battle neither changes,
// yet the gate burns and the bug dies. During the credits the bug is removed at once and nothing
// burns.
TEST_F(ceBugEndsTest, AtTheEnemyGateABugDamagesTheHiveWhenTheBattleRunsAndDies)
{
    struct cCase
    {
        const char* what;
        const char* levelType;
        int32_t hud;
        bool secondPlayer;
        bool credits;
        float enemyBase;
        float hive1;
        bool burns;
        bool removed;
    };
    const cCase cases[] = {
        {"one player", "battle", cBattleHost::kHudBattle, false, false, 4.0f, 25.0f, true, false},
        {"two players", "battle", cBattleHost::kHudBattle, true, false, 0.0f, 21.0f, true, false},
        {"menu level", "menu", cBattleHost::kHudBattle, false, false, 0.0f, 25.0f, true, false},
        {"hud not in battle", "battle", 2, false, false, 0.0f, 25.0f, true, false},
        {"credits", "battle", cBattleHost::kHudBattle, false, true, 0.0f, 25.0f, false, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        battle.context.levelType = c.levelType;
        battle.host.hudState = c.hud;
        battle.host.players[1].exists = c.secondPlayer;
        // Damage adds up in the shared context and host, so each case starts again from full
        // health, no base damage and no burned gates.
        battle.host.players[1].hiveHealth = 25.0f;
        battle.context.creditsRunning = c.credits;
        battle.context.enemyBaseDamage = 0.0f;
        battle.host.burnedGates.clear();
        ceBug* bug = Arrive();
        battle.Frame(kStep);
        EXPECT_FLOAT_EQ(battle.context.enemyBaseDamage, c.enemyBase);
        EXPECT_FLOAT_EQ(battle.host.players[1].hiveHealth, c.hive1);
        EXPECT_EQ(battle.host.burnedGates.size(), c.burns ? 1u : 0u);
        EXPECT_EQ(bug->IsDead(), c.removed);
        // The two ends differ: a bug in bs_dead is still an entity that is playing out its death,
        // while IsDead marks one that is to be removed from the world.
        if (!c.removed)
        {
            EXPECT_EQ(bug->GetBugState(), ceBug::bs_dead);
        }
        battle.host.RemoveEntity(bug);
    }
}

// The gate keeps the count, not the bug, so three different bugs reach the third hit together. The
// medal comes with exactly that hit and not with the two before it.
TEST_F(ceBugEndsTest, TheThirdSideZeroHitOnAGateAwardsMedalNine)
{
    for (int i = 1; i <= 3; i++)
    {
        ceBug* bug = Arrive();
        battle.Frame(kStep);
        EXPECT_EQ(goal->GetHitCount(), i);
        // These bugs never fought, so their death at the hive counts toward medal 8 as well.
        const std::vector<int32_t>& awarded = battle.host.medalsAwarded;
        // Medal 9 is counted by its number because the list may hold other medals by then.
        EXPECT_EQ(std::count(awarded.begin(), awarded.end(), 9), i == 3 ? 1 : 0);
        battle.host.RemoveEntity(bug);
    }
    EXPECT_EQ(std::count(battle.host.medalsAwarded.begin(), battle.host.medalsAwarded.end(), 9), 1);
    // Side 1 at its end gate counts nothing.
    ceBug* enemy = Arrive(1);
    battle.Frame(kStep);
    EXPECT_EQ(home->GetHitCount(), 0);
    EXPECT_EQ(enemy->GetBugState(), ceBug::bs_dead);
}

// The new branch ends in an ordinary waypoint instead of a gate. The end of the path is enough to
// kill the bug; the burning needs a gate.
TEST_F(ceBugEndsTest, APlainDeadEndBurnsNothingButTheBugStillDies)
{
    ceWayPoint* deadEnd = Add("deadEnd", 300, 0);
    cBattleCore::Chain({w1, deadEnd});
    ceBug* bug = MakeWalker("ant", 0, deadEnd, {"sp HiveDamage 4"});
    battle.Frame(kStep);
    EXPECT_TRUE(battle.host.burnedGates.empty());
    EXPECT_EQ(bug->GetBugState(), ceBug::bs_dead);
}

// At w2 only the goal is left ahead. The gatherer turns round before it reaches the enemy gate and
// picks w1 in the same frame, while the fighter goes on and shows its text for 7 seconds.
TEST_F(ceBugEndsTest, AGathererNearTheEndTurnsHomeAndAFighterSaysItsHiveText)
{
    ceBug* gatherer = MakeWalker("bee", 0, w2, {"sp CanGather 1"});
    ceBug* fighter = MakeWalker("ant", 0, w2, {"sp BaseText GUI_WASP"});
    battle.Frame(kStep);
    EXPECT_TRUE(gatherer->IsReturning());
    EXPECT_EQ(gatherer->GetNextWaypoint(), w1);
    EXPECT_FALSE(fighter->IsReturning());
    EXPECT_EQ(fighter->GetNextWaypoint(), goal);
    EXPECT_FLOAT_EQ(fighter->GetTextDuration(), 7.0f);
}

// Both bugs stand two steps from the end of their own way: side 1 goes w2, w1, home and side 0
// goes w1, w2, goal. Only the enemy's approach may raise the warning and play its sound, and the
// sound plays once.
TEST_F(ceBugEndsTest, AnEnemyTwoStepsFromItsGoalRaisesTheDangerWarning)
{
    battle.context.twoPlayer = false;
    ceBug* enemy = MakeWalker("ant", 1, w2);
    ceBug* own = MakeWalker("ant", 0, w1);
    battle.Frame(kStep);
    EXPECT_GT(enemy->GetWarningTimer(), 9.0f);
    EXPECT_EQ(enemy->GetWarningColor(), 0x00FF0000u);
    EXPECT_EQ(own->GetWarningTimer(), 0.0f);
    EXPECT_EQ(battle.sounds.Count("sfx/danger_02"), 1);
}

// One frame does it all: the nectar is credited, the drop is marked for removal, the bug stops
// returning, and it has already chosen its way out again.
TEST_F(ceBugEndsTest, AGathererDeliversItsNectarHomeAndTurnsRoundInTheSameFrame)
{
    ceBug* bee = MakeWalker("bee", 0, home, {"sp CanGather 1"});
    auto* drop = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
    bee->PickUpNectar(drop);
    // Picking up nectar on foot changes the waypoints, so the bug is put back at its gate with
    // none chosen. A returning side 0 bug finds no incoming link there, and so it counts as having
    // come home.
    bee->SetCurrentWaypoint(home);
    bee->SetNextWaypoint(nullptr);
    ASSERT_TRUE(bee->IsReturning());
    // The bug faces away from the lane. The check after the frame wants it facing along +y
    // already, so it is turned at once and not bit by bit.
    bee->SetDirection(cVector{0.0f, -1.0f, 0.0f});
    const int32_t before = battle.host.GetPlayerCounter(0, cBattleHost::ePlayerCounter::kNectar);
    battle.Frame(kStep);
    EXPECT_EQ(battle.host.GetPlayerCounter(0, cBattleHost::ePlayerCounter::kNectar), before + 3);
    EXPECT_EQ(battle.host.players[0].collectedNectar, 3);
    EXPECT_TRUE(drop->IsDead());
    EXPECT_EQ(bee->GetCarriedNectar(), nullptr);
    EXPECT_FALSE(bee->IsReturning());
    EXPECT_EQ(bee->GetNextWaypoint(), w1);
    EXPECT_NEAR(bee->GetDirection().y, 1.0f, 1e-5f);
    // The drop was only marked dead in the frame that delivered it, so the pointer could still be
    // read above. This frame takes it out of the world, and the pointer must not be used after it.
    battle.Frame(kStep);
    EXPECT_EQ(battle.host.FindEntity("nectar"), nullptr);
    // A tick coming home just goes.
    ceBug* tick = MakeWalker("tick", 0, home);
    tick->SetReturning(true);
    battle.Frame(kStep);
    EXPECT_TRUE(tick->IsDead());
}

// In flight, on foot and without health a pick-up ends differently. The first two set the
// waypoints so that the ordinary walk can carry on from them; the last must leave the bug as it
// was.
TEST_F(ceBugEndsTest, AGathererThatPicksUpNectarHeadsHome)
{
    // In flight: it makes for the first waypoint out of its own gate, then walks to the gate.
    ceBug* flyer = MakeBug("bee", 0, {"sp CanGather 1", "sp CanFly 1"});
    flyer->SetFlying(true);
    flyer->SetFollowPathOn(false);
    flyer->SetBugState(ceBug::bs_decide);
    flyer->SetPosition(cVector{40.0f, 250.0f, -60.0f});
    auto* drop = static_cast<ceNectar*>(battle.host.SpawnEntity("nectar", "NECTAR"));
    drop->GiveToBug(flyer);
    // The waypoints are set as if the bug had just reached w1 on its way back. It flies to w1
    // itself, at ground level, and from there the normal walk covers the last segment to the gate.
    EXPECT_EQ(flyer->GetNextWaypoint(), home);
    EXPECT_EQ(flyer->GetCurrentWaypoint(), w1);
    EXPECT_EQ(flyer->GetTargetPosition(), w1->GetPosition());
    EXPECT_EQ(flyer->GetBugState(), ceBug::bs_move);
    EXPECT_TRUE(flyer->IsReturning());
    EXPECT_FLOAT_EQ(flyer->GetTextDuration(), 4.0f);
    // On foot: the waypoint it was heading for becomes the one it turns back from.
    ceBug* walker = MakeWalker("bee", 0, w1, {"sp CanGather 1"});
    // Half-way from w1 to w2 the bug turns back. With w2 as its current waypoint, the incoming
    // links lead to w1, so the next frame sends it back along the segment it was on.
    walker->SetNextWaypoint(w2);
    walker->SetPosition(cVector{0.0f, 150.0f, 0.0f});
    walker->PickUpNectar(Drop());
    EXPECT_EQ(walker->GetCurrentWaypoint(), w2);
    EXPECT_EQ(walker->GetNextWaypoint(), nullptr);
    battle.Frame(kStep);
    EXPECT_EQ(walker->GetNextWaypoint(), w1);
    // A bug without health takes nothing.
    ceBug* dead = MakeWalker("bee", 0, w1, {"sp CanGather 1"});
    // The health is taken away after the bug is made, so its lack is the only thing that sets this
    // bug apart from the walker above.
    dead->SetCurrentHealth(0.0f);
    dead->PickUpNectar(Drop());
    EXPECT_EQ(dead->GetCarriedNectar(), nullptr);
    EXPECT_FALSE(dead->IsReturning());
}

// The lane runs straight along y, so each of these bugs finds the way home exactly behind it:
// it must turn round and get there, never walking or flying on past the far gate.
TEST_F(ceBugEndsTest, ABugWhoseWayHomeLiesStraightBehindItTurnsRound)
{
    struct cCase
    {
        const char* what;
        const char* name;
        const char* classLines;
        std::function<void(ceBug&)> setUp;
        std::function<bool()> cameHome;
    };
    const auto nectar = [this] { return battle.host.GetPlayerCounter(0, cBattleHost::ePlayerCounter::kNectar); };
    const int32_t nectarBefore = nectar();
    // Each row starts the bug in its own way and has its own sign of success: standing at the home
    // gate, being removed, or 3 more nectar on the player's counter.
    const cCase cases[] = {
        {"a gatherer turned home at the far end", "bee", "sp CanGather 1",
         [this](ceBug& bee)
         {
             bee.SetCurrentWaypoint(w2);
             bee.SetPosition(w2->GetPosition());
         },
         [this] { return static_cast<ceBug*>(battle.host.FindEntity("bee"))->GetCurrentWaypoint() == home; }},
        {"a tick turned back on its way out", "tick", "sp Radius 1",
         [this](ceBug& tick)
         {
             tick.SetCurrentWaypoint(w1);
             tick.SetNextWaypoint(w2);
             tick.SetPosition(cVector{0.0f, 120.0f, 0.0f});
         },
         // Home, a tick is removed.
         [this] { return battle.host.FindEntity("tick") == nullptr; }},
        {"a loaded flyer sent to the waypoint behind it", "wasp", "sp CanFly 1\r\nsp CanGather 1",
         [this](ceBug& flyer)
         {
             flyer.SetFlying(true);
             flyer.SetFollowPathOn(false);
             flyer.SetPosition(cVector{0.0f, 250.0f, -60.0f});
             flyer.PickUpNectar(Drop());
         },
         [&] { return nectar() == nectarBefore + 3; }},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceBug* bug = MakeBug(c.name, 0, {"sp Speed 20", c.classLines});
        bug->SetBugState(ceBug::bs_move);
        bug->SetDirection(cVector{0.0f, 1.0f, 0.0f});
        c.setUp(*bug);
        float farthest = bug->GetPosition().y;
        // The limit of 6000 frames turns a bug that never gets home into a failed check instead of
        // an endless test.
        for (int frame = 0; frame < 6000 && !c.cameHome(); frame++)
        {
            battle.Frame(kStep);
            // The bug is looked up by name after each frame, because coming home can remove it and
            // the pointer from MakeBug would then no longer be valid.
            if (const cBody* alive = battle.host.FindEntity(c.name))
            {
                farthest = std::max(farthest, alive->GetPosition().y);
            }
        }
        EXPECT_TRUE(c.cameHome());
        // The farthest point is kept from the start on, so a bug that overshoots the far gate at y
        // = 300 and comes back later still fails.
        EXPECT_LT(farthest, goal->GetPosition().y);
        if (cBody* left = battle.host.FindEntity(c.name))
        {
            battle.host.RemoveEntity(left);
        }
    }
}

// A flyer carrying nectar home fights an enemy in its reach as any flyer does, and afterwards
// still finds its way home with the drop.
TEST_F(ceBugEndsTest, ALoadedFlyerFightsAnEnemyInItsReachAndStillDeliversItsDrop)
{
    // An attack of one second, which hits half-way.
    battle.WriteData("Models/bugattack.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 15 1 0 0"});
    ceBug* flyer = MakeBug("hornet", 0,
                           {"sp Radius 2", "sp Model bugbody", "sp AnimNormalAttack bugattack", "sp CanFly 1",
                            "sp CanGather 1", "sp Speed 20", "sp MeleeDamage 50", "sp MeleeDistance 4",
                            "sp AirDistance 85"});
    flyer->SetBugState(ceBug::bs_move);
    flyer->SetFlying(true);
    flyer->SetFollowPathOn(false);
    flyer->SetPosition(cVector{0.0f, 250.0f, -60.0f});
    flyer->SetDirection(cVector{0.0f, -1.0f, 0.0f});
    flyer->PickUpNectar(Drop());
    Place("ant", 1, cVector{0.0f, 240.0f, -60.0f}, {"sp Radius 2", "sp CanFly 1", "sp InitialHealth 40"});
    const int32_t before = battle.host.GetPlayerCounter(0, cBattleHost::ePlayerCounter::kNectar);
    bool fought = false;
    for (int frame = 0; frame < 6000 && battle.host.GetPlayerCounter(0, cBattleHost::ePlayerCounter::kNectar) == before;
         frame++)
    {
        battle.Frame(kStep);
        // Remembered once seen, because the melee state is over again by the time the nectar
        // arrives. Asking for the carried drop as well proves that the bug fought while loaded.
        fought = fought || (flyer->GetBugState() == ceBug::bs_melee && flyer->GetCarriedNectar() != nullptr);
    }
    EXPECT_TRUE(fought);
    // The enemy died and was removed.
    EXPECT_EQ(battle.host.FindEntity("ant"), nullptr);
    EXPECT_EQ(battle.host.GetPlayerCounter(0, cBattleHost::ePlayerCounter::kNectar), before + 3);
}

// A step is taken only if the waypoint it leads to has two more beyond it. From home, w1 has w2
// and goal, so one step is allowed; w2 has only goal, so counts of 2 and 5 also stop at w1.
TEST_F(ceBugEndsTest, AdvancingStaysTwoWaypointsShortOfTheEnd)
{
    struct cCase
    {
        int32_t count;
        const char* lands;
    };
    // home, w1, w2, goal: from home one step is allowed (w1 still has two beyond it).
    const cCase cases[] = {{0, "home"}, {1, "w1"}, {2, "w1"}, {5, "w1"}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        ceBug* bug = MakeWalker("ant", 0, home);
        bug->AdvanceOnPath(c.count);
        EXPECT_EQ(bug->GetCurrentWaypoint()->GetName(), cString(c.lands));
        EXPECT_EQ(bug->GetPosition(), bug->GetCurrentWaypoint()->GetPosition());
        EXPECT_EQ(bug->GetNextWaypoint(), nullptr);
        battle.host.RemoveEntity(bug);
    }
    // Three waypoints: it never leaves the first.
    ceWayPoint* p1 = Add("p1", 500, 0);
    ceWayPoint* p2 = Add("p2", 500, 100);
    ceWayPoint* p3 = Add("p3", 500, 200);
    cBattleCore::Chain({p1, p2, p3});
    ceBug* bug = MakeWalker("ant", 0, p1);
    // A step to p2 would leave only p3 beyond it, so the request for two steps moves the bug not
    // at all.
    bug->AdvanceOnPath(2);
    EXPECT_EQ(bug->GetCurrentWaypoint(), p1);
    // A flyer takes to the air where it stands.
    ceBug* flyer = MakeWalker("wasp", 0, home, {"sp CanFly 1"});
    flyer->AdvanceOnPath(1);
    EXPECT_TRUE(flyer->IsFlying());
    // The flyer's target is the point above w1, the waypoint a walker would have been moved to.
    EXPECT_EQ(flyer->GetTargetPosition(), (cVector{0.0f, 100.0f, -battle.host.flyHeight}));
    EXPECT_EQ(flyer->GetBugState(), ceBug::bs_move);
}

// One long lane: a (0) -> b (100) -> c (200) -> d (300) -> e (400), side 0.
class ceBugLaneTest : public ceBugPathTest
{
protected:
    void SetUp() override
    {
        ceBugPathTest::SetUp();
        for (int i = 0; i < 5; i++)
        {
            lane[i] = Add(std::string(1, char('a' + i)), 0, 100.0f * float(i));
        }
        cBattleCore::Chain({lane[0], lane[1], lane[2], lane[3], lane[4]});
    }
    // A bug on segment index -> index + 1 at that percent, standing there idle.
    ceBug* OnLane(int index, float percent, const std::string& bugClass = "ant", bool returning = false)
    {
        // Position and percentage are set to agree: a bug returning from waypoint 2 at 0.3 stands
        // at y = 170. A returning bug needs an index of at least 1 and the others one of at most
        // 3, as the neighbouring waypoint is read without a check.
        ceBug* bug = MakeIdleBug(bugClass, 0, {"sp Speed 12"});
        bug->SetReturning(returning);
        bug->SetCurrentWaypoint(lane[index]);
        bug->SetNextWaypoint(returning ? lane[index - 1] : lane[index + 1]);
        bug->SetWaypointPercent(percent);
        const float y = returning ? 100.0f * (float(index) - percent) : 100.0f * (float(index) + percent);
        bug->SetPosition(cVector{0.0f, y, 0.0f});
        bug->SetDirection(cVector{0.0f, returning ? -1.0f : 1.0f, 0.0f});
        return bug;
    }
    ceWayPoint* lane[5] = {};
};

// Seen from self at 1.2, near lies 0.3 segments ahead and far 0.9, while behind has a negative
// distance and drops out. The bugs coming the other way stand at 1.7 and 2.9, so the first is
// nearer. The enemy on the same segment must appear in neither answer.
TEST_F(ceBugLaneTest, NeighboursAreMeasuredInSegmentsAheadAndOncoming)
{
    ceBug* self = OnLane(1, 0.2f);
    ceBug* near = OnLane(1, 0.5f);
    ceBug* far = OnLane(2, 0.1f);
    ceBug* behind = OnLane(1, 0.1f);
    // Returning from c toward b: it lies at 1 - 0.3 - 0.2 = 0.5 segments.
    ceBug* comingNear = OnLane(2, 0.3f, "ant", true);
    ceBug* comingFar = OnLane(3, 0.1f, "ant", true);
    ceBug* enemy = OnLane(1, 0.3f);
    enemy->SetSide(1);
    enemy->SetCurrentWaypoint(lane[1]);
    ceBug* ahead = nullptr;
    ceBug* oncoming = nullptr;
    self->FindLaneNeighbours(ahead, oncoming);
    EXPECT_EQ(ahead, near);
    EXPECT_EQ(oncoming, comingNear);
    near->FindLaneNeighbours(ahead, oncoming);
    EXPECT_EQ(ahead, far);
    behind->FindLaneNeighbours(ahead, oncoming);
    EXPECT_EQ(ahead, self);
    // Seen from a returning bug, ahead means toward home: comingNear is at 1.7 and comingFar at
    // 2.9, which puts it 1.2 segments ahead.
    comingFar->FindLaneNeighbours(ahead, oncoming);
    EXPECT_EQ(ahead, comingNear);
    (void)far;
}

// A lane of two-way links: from its middle waypoint a walk leads back to the gate and on again
// until the walk limit, so a bug behind on the same waypoint lies ahead on a later pass.
class ceBugLaneRepeatTest : public ceBugPathTest
{
protected:
    struct cPlaced
    {
        int waypoint;  // 0: the gate "a", 1: the middle waypoint "b"
        float percent;
        bool returning;
    };

    // The gate is connected to b before c is, so b's first onward link leads back to the gate. The
    // walk takes the first link on its own starting waypoint, and that is what makes it swing
    // between b and a instead of going on to c.
    void SetUp() override
    {
        ceBugPathTest::SetUp();
        gate = Add("a", 1000, 0);
        middle = Add("b", 1000, 100);
        ceWayPoint* c = Add("c", 1000, 200);
        ceWayPoint* d = Add("d", 1000, 300);
        gate->Connect(middle, true);
        middle->Connect(c, true);
        c->Connect(d, true);
        // Waypoints on no lane make the walk limit 11: b at k = 0, 2, ... 10, a at 1, 3, ... 9.
        for (int i = 0; i < 6; i++)
        {
            Add("z" + std::to_string(i), -1000, 100.0f * float(i));
        }
    }

    // Only the waypoint, the percentage and the direction are set, since the step-by-step walk
    // measures with nothing else. The percentage may lie far outside 0 to 1, which lets a bug
    // become a candidate only on a chosen pass.
    ceBug* OnLane(const cPlaced& placed)
    {
        ceBug* bug = MakeIdleBug("ant", 0);
        bug->SetReturning(placed.returning);
        bug->SetCurrentWaypoint(placed.waypoint == 0 ? gate : middle);
        bug->SetWaypointPercent(placed.percent);
        return bug;
    }

    // The lane search's answer, which must be the step-by-step walk's.
    void FindAsTheStepByStepWalkDoes(ceBug& self, const std::vector<ceBug*>& bugs, ceBug*& ahead, ceBug*& oncoming)
    {
        self.FindLaneNeighbours(ahead, oncoming);
        ceBug* walkedAhead = nullptr;
        ceBug* walkedOncoming = nullptr;
        WalkEveryVisit(self, bugs, walkedAhead, walkedOncoming);
        EXPECT_EQ(ahead, walkedAhead);
        EXPECT_EQ(oncoming, walkedOncoming);
    }

    void RemoveAll(const std::vector<ceBug*>& bugs)
    {
        for (ceBug* bug : bugs)
        {
            battle.host.RemoveEntity(bug);
        }
    }

    // The walk step by step to its limit, every visit's candidates in the order made.
    void WalkEveryVisit(const ceBug& self, const std::vector<ceBug*>& bugs, ceBug*& ahead, ceBug*& oncoming)
    {
        ahead = nullptr;
        oncoming = nullptr;
        float bestAhead = 1000.0f;
        float bestOncoming = 1000.0f;
        const bool incoming = self.UseIncomingLinks();
        // One step more than there are waypoints. With the ten of this fixture, k runs from 0 to
        // 10, which ends a walk that would otherwise swing to and fro for good.
        const int limit = battle.interpreter->GetGroup("WayPoints")->GetMemberCount() + 1;
        const ceWayPoint* w = self.GetCurrentWaypoint();
        for (int k = 0; w != nullptr && k < limit; k++)
        {
            std::vector<ceWayPoint*> onward;
            const int total = incoming ? w->GetConnectedFromCount() : w->GetConnectedToCount();
            for (int i = 0; i < total; i++)
            {
                cBody* link = incoming ? w->GetConnectedFrom(i) : w->GetConnectedTo(i);
                if (ceWayPoint::IsPathPoint(link))
                {
                    onward.push_back(static_cast<ceWayPoint*>(link));
                }
            }
            // The walk ends at a dead end or a fork, and before the bugs there are measured. The
            // searching bug's own waypoint may fork, also when the walk comes back to it; without
            // that exception the walk would end at k = 0 here.
            if (!(onward.size() == 1 || (!onward.empty() && w == self.GetCurrentWaypoint())))
            {
                break;
            }
            for (ceBug* other : bugs)
            {
                if (other == &self || other->GetCurrentWaypoint() != w)
                {
                    continue;
                }
                const bool same = other->UseIncomingLinks() == incoming;
                // A bug going the same way stands at k plus its percentage, one coming toward us
                // at k minus it. With the searcher at 0.5, a bug behind on the same waypoint at
                // 0.2 gives -0.3 at k = 0 but 1.7 at k = 2, when it counts as ahead.
                const float d = same ? (other->GetWaypointPercent() + float(k)) - self.GetWaypointPercent()
                                     : float(k) - other->GetWaypointPercent() - self.GetWaypointPercent();
                float& best = same ? bestAhead : bestOncoming;
                // The distance must be strictly smaller, so on a tie the earlier visit keeps its
                // bug. A distance of 0 or less is no neighbour.
                if (d > 0.0f && d < best)
                {
                    (same ? ahead : oncoming) = other;
                    best = d;
                }
            }
            w = onward.front();
        }
    }

    ceWayPoint* gate = nullptr;
    ceWayPoint* middle = nullptr;
};

TEST_F(ceBugLaneRepeatTest, AWalkThatComesBackCountsEachPassAsTheWalkStepByStepDoes)
{
    // The searching bug stands on b at 0.5; the expected bug is the index of the one placed.
    struct cCase
    {
        const char* what;
        std::vector<cPlaced> placed;
        int ahead;  // -1: none
        int oncoming;
    };
    // The two rows at the limit differ by one visit. On the gate, -8.7 at the last visit k = 9
    // still gives -0.2, and k = 11 is never reached. On b, -9.3 at k = 10 gives 0.2, which just
    // counts.
    const cCase cases[] = {
        {"behind on its own waypoint: ahead on the second pass", {{1, 0.2f, false}}, 0, -1},
        {"the gate's bug on the first pass is nearer", {{1, 0.2f, false}, {0, 0.9f, false}}, 1, -1},
        // 1.25 segments both, at k = 2 and k = 1: the earlier visit wins, not the earlier bug.
        {"a tie goes to the earlier visit", {{1, -0.25f, false}, {0, 0.75f, false}}, 1, -1},
        // 0.75 segments both, at k = 4 on b and k = 5 on a, both after the walk came back.
        {"a tie between later passes goes to the earlier", {{0, -3.75f, false}, {1, -2.75f, false}}, 1, -1},
        {"a gap that turns positive only past the limit", {{0, -8.7f, false}}, -1, -1},
        {"a gap that turns positive on the last step", {{1, -9.3f, false}}, 0, -1},
        {"oncoming on the later passes too", {{1, 0.1f, true}, {0, 0.3f, true}}, -1, 1},
        {"both ways at once", {{1, 0.1f, true}, {1, 0.2f, false}, {0, 0.95f, false}}, 2, 0},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceBug* self = OnLane({1, 0.5f, false});
        std::vector<ceBug*> bugs = {self};
        for (const cPlaced& placed : c.placed)
        {
            bugs.push_back(OnLane(placed));
        }
        ceBug* ahead = nullptr;
        ceBug* oncoming = nullptr;
        FindAsTheStepByStepWalkDoes(*self, bugs, ahead, oncoming);
        // The searching bug itself is bugs[0], so the bug placed as number n is found at n + 1.
        EXPECT_EQ(ahead, c.ahead >= 0 ? bugs[size_t(c.ahead + 1)] : nullptr);
        EXPECT_EQ(oncoming, c.oncoming >= 0 ? bugs[size_t(c.oncoming + 1)] : nullptr);
        RemoveAll(bugs);
    }
}

// Compares the lane search with the step-by-step walk on crowds nobody picked by hand. The fixed
// seed makes the crowds the same on each run, so a failing round can be repeated by its number.
TEST_F(ceBugLaneRepeatTest, AWalkThatComesBackFindsWhatTheStepByStepWalkFindsForAnyCrowd)
{
    // Seeded crowds on the gate and the middle waypoint, either way, percents from -6 to 2.
    cRandom random;
    random.state = 20261221u;
    for (int round = 0; round < 40; round++)
    {
        SCOPED_TRACE(round);
        ceBug* self = OnLane({1, random.Range(-1.0f, 1.0f), random.Range(0.0f, 1.0f) < 0.2f});
        std::vector<ceBug*> bugs = {self};
        for (int i = 0; i < 8; i++)
        {
            // Quarters of a segment: ties are common.
            const float percent = std::floor(random.Range(-24.0f, 8.0f)) / 4.0f;
            // Values in braces are worked out from left to right, so the random numbers are drawn
            // in a fixed order. Changing the order of the draws changes the crowds.
            bugs.push_back(OnLane({random.Range(0.0f, 1.0f) < 0.5f ? 0 : 1, percent, random.Range(0.0f, 1.0f) < 0.3f}));
        }
        ceBug* ahead = nullptr;
        ceBug* oncoming = nullptr;
        FindAsTheStepByStepWalkDoes(*self, bugs, ahead, oncoming);
        RemoveAll(bugs);
    }
}

// From 0.5 on the first segment, the bugs ahead lie 7.4, 7.6 and 15 segments away and the nearest
// oncoming one 17 - 0.2 - 0.5 = 16.3. Taking the nearest away makes the search go further along
// the lane each time.
TEST_F(ceBugPathTest, TheLaneSearchWalksALongLaneToItsEnd)
{
    // Twenty waypoints: the walk takes several batches of waypoints ahead of its scan, and the
    // nearest bug each way may lie in any of them.
    std::vector<ceWayPoint*> lane;
    for (int i = 0; i < 20; i++)
    {
        lane.push_back(Add("w" + std::to_string(i), 0, 100.0f * float(i)));
        if (i > 0)
        {
            lane[size_t(i - 1)]->Connect(lane[size_t(i)], false);
        }
    }
    auto onLane = [&](int index, float percent, bool returning)
    {
        ceBug* bug = MakeIdleBug("ant", 0, {"sp Speed 12"});
        bug->SetReturning(returning);
        bug->SetCurrentWaypoint(lane[size_t(index)]);
        bug->SetNextWaypoint(lane[size_t(returning ? index - 1 : index + 1)]);
        bug->SetWaypointPercent(percent);
        return bug;
    };
    ceBug* self = onLane(0, 0.5f, false);
    ceBug* ahead7 = onLane(7, 0.9f, false);
    ceBug* ahead8 = onLane(8, 0.1f, false);
    onLane(15, 0.5f, false);
    ceBug* oncoming17 = onLane(17, 0.2f, true);
    // The lane's last waypoint leads nowhere: the walk ends before it.
    onLane(19, 0.0f, true);
    struct cCase
    {
        ceBug* gone;
        ceBug* ahead;
        ceBug* oncoming;
    };
    // The rows build on each other: a bug taken off the lane stays off, so the third row has lost
    // both 7 and 8. An ahead of nullptr stands for the bug on waypoint 15, not for no bug at all.
    const cCase cases[] = {
        {nullptr, ahead7, oncoming17},
        {ahead7, ahead8, oncoming17},
        {ahead8, nullptr, oncoming17},
    };
    for (const cCase& c : cases)
    {
        if (c.gone != nullptr)
        {
            // Without a current waypoint the bug is on no lane and the search no longer finds it,
            // though it stays in the world.
            c.gone->SetCurrentWaypoint(nullptr);
        }
        ceBug* ahead = nullptr;
        ceBug* oncoming = nullptr;
        self->FindLaneNeighbours(ahead, oncoming);
        EXPECT_EQ(oncoming, c.oncoming);
        if (c.ahead != nullptr)
        {
            EXPECT_EQ(ahead, c.ahead);
        }
        else
        {
            ASSERT_NE(ahead, nullptr);
            EXPECT_EQ(ahead->GetCurrentWaypoint(), lane[15]);
        }
    }
}

// The expected speed is (gap - 18) / 12 of the walker's own 12. A gap of 25 gives 7, a slower
// walk; a gap of 15 gives -3, a step backward while the bug waits. A gatherer in the same queue
// does not wait but turns home.
TEST_F(ceBugLaneTest, AWalkerQueuesOrSlowsBehindTheBugAheadOrTurnsHomeWhenItGathers)
{
    struct cCase
    {
        const char* what;
        const char* walker;
        float gap;
        int32_t state;
        float speed;  // < 0: not checked
        bool returning;
    };
    const cCase cases[] = {
        {"queues at 19", "ant", 19.0f, ceBug::bs_decide, -1.0f, false},
        {"slows at 25", "ant", 25.0f, ceBug::bs_move, (25.0f - 18.0f) / 12.0f * 12.0f, false},
        {"backs off at 15", "ant", 15.0f, ceBug::bs_decide, (15.0f - 18.0f) / 12.0f * 12.0f, false},
        {"a gatherer turns home", "bee", 19.0f, ceBug::bs_move, -1.0f, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ceBug* front = OnLane(1, 0.5f);
        front->SetBugState(ceBug::bs_decide);
        // The wait of 5 keeps the front bug standing through the frame, so the gap is the one the
        // row asks for.
        front->SetWait(5.0f);
        ceBug* walker = OnLane(1, 0.5f - c.gap / 100.0f, c.walker);
        battle.WriteDataText("Scripts/Bugs/bee.qsc", "sp Mass 1\r\nsp CanGather 1\r\nsp Speed 12\r\n");
        // Loading the class again gives the bee the CanGather just written to its file. The
        // waypoints and the state are set after it, so the walk starts from known values whatever
        // the loading touches.
        walker->SetBugClass(c.walker, false);
        walker->SetCurrentWaypoint(lane[1]);
        walker->SetNextWaypoint(lane[2]);
        walker->SetBugState(ceBug::bs_move);
        battle.Frame(kStep);
        EXPECT_EQ(walker->GetBugState(), c.state);
        // A queueing bug waits at least 1.5 and less than 3 seconds, so a range is checked here.
        // The row that backs off comes through here too, as its speed is below 0.
        if (c.state == ceBug::bs_decide && c.speed < 0.0f)
        {
            EXPECT_GE(walker->GetWait(), 1.5f);
            EXPECT_LT(walker->GetWait(), 3.0f);
        }
        // A speed of exactly -1 marks a row without a speed check. The -3 of the row that backs
        // off is a real value and is compared.
        if (c.speed >= -10.0f && c.speed != -1.0f)
        {
            EXPECT_NEAR(walker->GetTargetSpeed(), c.speed, 0.05f);
        }
        EXPECT_EQ(walker->IsReturning(), c.returning);
        battle.host.RemoveEntity(walker);
        battle.host.RemoveEntity(front);
    }
}

// The two bugs are 0.2 segments apart, at y = 180 and y = 160, and walk toward each other on the
// same line. Either side will do for stepping aside, so only the size of x is checked.
TEST_F(ceBugLaneTest, AReturningBugSidestepsOneComingTheOtherWay)
{
    ceBug* home = OnLane(2, 0.2f, "ant", true);
    home->SetBugState(ceBug::bs_move);
    ceBug* out = OnLane(1, 0.6f);
    (void)out;
    battle.Frame(kStep);
    // Heading for b along -y, turned aside: an x component appears.
    EXPECT_GT(std::abs(home->GetTargetDirection().x), 0.3f);
}

TEST_F(ceBugLaneTest, AWalkerEasesOntoTheLineBetweenItsWaypoints)
{
    // The waypoint is moved after the lane was linked, which leaves the links as they are and only
    // makes the segment from b to c slope.
    lane[2]->SetPosition(cVector{0.0f, 200.0f, -10.0f});
    ceBug* bug = OnLane(1, 0.5f);
    bug->SetBugState(ceBug::bs_move);
    bug->SetPosition(cVector{0.0f, 150.0f, 0.0f});
    const float start = bug->GetPosition().z;
    // One frame would move the bug too little to tell. A hundred frames show the trend, and the
    // check asks for only 1 unit of the 5 or so that separate it from the line.
    Frames(100, kStep);
    // Half-way the line lies near z = -5; the bug sinks toward it.
    EXPECT_LT(bug->GetPosition().z, start - 1.0f);
}
}  // namespace
