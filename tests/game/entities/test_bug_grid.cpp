// The bug grid gives the searches exactly what the plain scan of "Bugs" gives: seeded crowds of
// every kind of bug (both sides, flyers landed and aloft, captives, bugs whose class has not
// loaded, shared places for ties, waypoints on and off a lane), each search run both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceWayPoint.h"
#include "source/base/cRandom.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{

class cBugGridTest : public cBugBehaviourTest, public ::testing::WithParamInterface<uint32_t>
{
protected:
    cBugGridTest() { random.state = GetParam(); }

    cGroup* Bugs() { return cInterpreter::Get()->GetGroup("Bugs"); }

    // A lane a -> e along y, 40 apart, so that bugs on it also stand in the crowd.
    void MakeLane()
    {
        for (int i = 0; i < 5; i++)
        {
            const cVector at{0.0f, 40.0f * float(i) - 80.0f, 0.0f};
            lane[i] = battle.AddWaypoint(std::string("w") + char('a' + i), at, false);
        }
        cBattleCore::Chain({lane[0], lane[1], lane[2], lane[3], lane[4]});
    }

    cVector RandomPlace()
    {
        return cVector{random.Range(-100.0f, 100.0f), random.Range(-100.0f, 100.0f), random.Range(-3.0f, 3.0f)};
    }

    // One bug of a random kind; every fifth takes the place of one before it (a tie).
    ceBug* MakeRandomBug()
    {
        const int32_t side = int32_t(random.Range(0.0f, 2.0f)) % 2;
        const float kind = random.Range(0.0f, 1.0f);
        ceBug* bug = nullptr;
        if (kind < 0.1f)
        {
            bug = battle.SpawnBug("ant");  // its class never loads: not ready
            bug->SetSide(side);
        }
        else if (kind < 0.35f)
        {
            bug = MakeIdleBug("fly", side, {"sp CanFly 1", "sp Radius 1.5"});
            bug->SetFlying(random.Range(0.0f, 1.0f) < 0.7f);
        }
        else if (kind < 0.45f)
        {
            bug = MakeIdleBug("ant", side, {"sp Radius 2"});
            bug->SetBugState(ceBug::bs_captive);
        }
        else
        {
            bug = MakeIdleBug(kind < 0.75f ? "ant" : "beetle", side, {kind < 0.75f ? "sp Radius 2" : "sp Radius 6"});
        }
        const bool tie = !bugs.empty() && random.Range(0.0f, 1.0f) < 0.2f;
        bug->SetPosition(tie ? bugs[size_t(random.Range(0.0f, float(bugs.size()))) % bugs.size()]->GetPosition()
                             : RandomPlace());
        bug->SetDirection(NormalizedOrZero(cVector{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), 0.0f}));
        if (random.Range(0.0f, 1.0f) < 0.5f)
        {
            const int at = int(random.Range(0.0f, 4.0f)) % 4;
            const bool returning = at > 0 && random.Range(0.0f, 1.0f) < 0.4f;
            bug->SetReturning(returning);
            bug->SetCurrentWaypoint(lane[at]);
            bug->SetNextWaypoint(returning ? lane[at - 1] : lane[at + 1]);
            // Tenths, so that bugs on one waypoint often stand level.
            bug->SetWaypointPercent(float(int(random.Range(0.0f, 10.0f))) / 10.0f);
        }
        bugs.push_back(bug);
        return bug;
    }

    static cVector NormalizedOrZero(const cVector& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return length > 0.0f ? cVector{v.x / length, v.y / length, v.z / length} : cVector{0.0f, 1.0f, 0.0f};
    }

    // Every bug's searches with reaches from none to across the crowd, some negative.
    void SearchFromEveryBug()
    {
        for (ceBug* bug : bugs)
        {
            for (int i = 0; i < 4; i++)
            {
                const float melee = random.Range(-2.0f, 20.0f);
                const float ranged = random.Range(0.0f, 1.0f) < 0.5f ? random.Range(-40.0f, 60.0f) : 0.0f;
                const float cosine = random.Range(-1.0f, 1.0f);
                const float air = random.Range(0.0f, 1.0f) < 0.5f ? random.Range(-30.0f, 80.0f) : 0.0f;
                found += bug->FindTarget(melee, ranged, cosine, air) != nullptr ? 1 : 0;
            }
            ceBug* ahead = nullptr;
            ceBug* oncoming = nullptr;
            bug->FindLaneNeighbours(ahead, oncoming);
            neighbours += (ahead != nullptr ? 1 : 0) + (oncoming != nullptr ? 1 : 0);
        }
    }

    cRandom random;
    ceWayPoint* lane[5] = {};
    std::vector<ceBug*> bugs;
    int found = 0;
    int neighbours = 0;
};

TEST_P(cBugGridTest, SearchesThroughTheGridMatchThePlainScan)
{
    MakeLane();
    for (int i = 0; i < 70; i++)
    {
        MakeRandomBug();
    }
    cBugGrid grid(8.0f);
    grid.SetCrossCheck(true);
    grid.BeginPass(Bugs());
    ASSERT_TRUE(grid.IsCrossChecking());
    SearchFromEveryBug();

    // Bugs move as their updates move them, each refreshed after: some far, some onto the lane.
    for (ceBug* bug : bugs)
    {
        if (random.Range(0.0f, 1.0f) < 0.5f)
        {
            bug->SetPosition(random.Range(0.0f, 1.0f) < 0.2f ? RandomPlace() * 3.0f
                                                             : bug->GetPosition() + RandomPlace() * 0.1f);
            bug->SetCurrentWaypoint(random.Range(0.0f, 1.0f) < 0.3f ? lane[int(random.Range(0.0f, 4.0f)) % 4]
                                                                    : bug->GetCurrentWaypoint());
            grid.Refresh(bug);
        }
    }
    SearchFromEveryBug();

    // A bug changes sides during the pass: the lane search cannot trust the grid's side lists.
    bugs[5]->SetSide(1 - bugs[5]->GetSide());
    SearchFromEveryBug();

    // Newcomers during the pass, and a bug that leaves the group.
    for (int i = 0; i < 5; i++)
    {
        MakeRandomBug();
    }
    Bugs()->RemoveMember(bugs[3]);
    SearchFromEveryBug();
    grid.EndPass();

    EXPECT_EQ(grid.GetMismatchCount(), 0);
    EXPECT_EQ(grid.GetComparedCount(), 4 * 5 * 70 + 5 * 5);
    // Not an empty agreement: the crowds give targets and neighbours.
    EXPECT_GT(found, 50);
    EXPECT_GT(neighbours, 10);
}

// Pass after pass on one grid, with the group as it was, with one bug gone and another come (the
// same count), or with one gone and back at its end: each pass's refreshes move the bug's own
// place, so every bug is found where it went, whatever the pass before held.
TEST_P(cBugGridTest, EachPassRefreshesItsOwnBugsWhateverTheLastPassHeld)
{
    MakeLane();
    for (int i = 0; i < 40; i++)
    {
        MakeRandomBug();
    }
    struct cChange
    {
        const char* name;
        std::function<void()> change;
    };
    const cChange changes[] = {
        {"as it was", [] {}},
        {"one gone, one come",
         [this]
         {
             Bugs()->RemoveMember(bugs[7]);
             bugs.erase(bugs.begin() + 7);
             MakeRandomBug();
         }},
        {"one gone and back at the end",
         [this]
         {
             Bugs()->RemoveMember(bugs[2]);
             Bugs()->AddMember(bugs[2]);
         }},
        {"as it was again", [] {}},
    };
    cBugGrid grid(8.0f);
    for (const cChange& change : changes)
    {
        SCOPED_TRACE(change.name);
        change.change();
        grid.BeginPass(Bugs());
        for (ceBug* bug : bugs)
        {
            bug->SetPosition(cVector{random.Range(-300.0f, 300.0f), random.Range(-300.0f, 300.0f), 0.0f});
            grid.Refresh(bug);
        }
        for (ceBug* bug : bugs)
        {
            const std::span<cModule* const> near = grid.Near(Bugs(), bug->GetPosition(), 1.0f);
            EXPECT_NE(std::find(near.begin(), near.end(), bug), near.end()) << bug->GetName().GetText();
        }
        grid.EndPass();
    }
}

// A crowd standing close is indexed directly, one spread wide through the key table; in both, bugs
// that walk far out during the pass (out of the directly indexed rectangle) are still found.
TEST_P(cBugGridTest, BugsWalkingFarOutAreFoundWhetherTheCellsAreIndexedDirectlyOrByTable)
{
    MakeLane();
    for (int i = 0; i < 40; i++)
    {
        MakeRandomBug();
    }
    for (const bool spread : {false, true})
    {
        SCOPED_TRACE(spread);
        if (spread)
        {
            // One bug far off: a rectangle over both would hold far more cells than bugs.
            MakeRandomBug()->SetPosition(cVector{5000.0f, -3000.0f, 0.0f});
        }
        cBugGrid grid(8.0f);
        grid.SetCrossCheck(true);
        grid.BeginPass(Bugs());
        EXPECT_EQ(grid.IsIndexedDirectly(), !spread);
        SearchFromEveryBug();
        for (size_t i = 0; i < 8; i++)
        {
            ceBug* bug = bugs[i * 4];
            bug->SetPosition(cVector{random.Range(300.0f, 2000.0f), random.Range(-2000.0f, -300.0f), 0.0f});
            grid.Refresh(bug);
            const std::span<cModule* const> near = grid.Near(Bugs(), bug->GetPosition(), 1.0f);
            EXPECT_NE(std::find(near.begin(), near.end(), bug), near.end()) << i;
        }
        SearchFromEveryBug();
        grid.EndPass();
        EXPECT_EQ(grid.GetMismatchCount(), 0);
        EXPECT_GT(grid.GetComparedCount(), 0);
        // Back among the others for the next case.
        for (size_t i = 0; i < 8; i++)
        {
            bugs[i * 4]->SetPosition(RandomPlace());
        }
    }
}

// The grid's own answers against the group itself, round after round of moves and refreshes:
// a cell's list, a waypoint's list and the list of bugs no cell holds must each keep group
// order through every move, so the answers are checked as lists, not only by the searches'
// results.
TEST_P(cBugGridTest, AnswersHoldEveryBugInReachAndEveryBugOnAWaypointInGroupOrder)
{
    MakeLane();
    for (int i = 0; i < 120; i++)
    {
        MakeRandomBug();
    }
    // A member of "Bugs" that is no bug: never in an answer of the live grid.
    Bugs()->AddMember(lane[4]);
    cBugGrid grid(8.0f);
    grid.BeginPass(Bugs());
    const uint32_t sidesAtStart = ceBug::GetSideChanges();
    int sideAnswers = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    int nearAnswers = 0;
    int waypointAnswers = 0;
    for (int round = 0; round < 12; round++)
    {
        for (ceBug* bug : bugs)
        {
            const float roll = random.Range(0.0f, 1.0f);
            if (roll < 0.3f)
            {
                bug->SetPosition(bug->GetPosition() + RandomPlace() * 0.1f);  // mostly the same cell
            }
            else if (roll < 0.45f)
            {
                bug->SetPosition(RandomPlace());
            }
            else if (roll < 0.5f)
            {
                bug->SetPosition(cVector{roll < 0.47f ? nan : 1e15f, 0.0f, roll < 0.49f ? 0.0f : inf});
            }
            if (random.Range(0.0f, 1.0f) < 0.2f)
            {
                const int at = int(random.Range(0.0f, 5.0f)) % 5;
                bug->SetCurrentWaypoint(at < 4 ? lane[at] : nullptr);
            }
            grid.Refresh(bug);
        }
        const auto& members = Bugs()->GetMembers();
        auto indexOf = [&](const cModule* member)
        { return int(std::find(members.begin(), members.end(), member) - members.begin()); };
        for (int i = 0; i < 40; i++)
        {
            const cVector point = RandomPlace();
            // Now and then a reach over more cells than there are bugs: the list of all bugs.
            const float reach = i % 10 == 0 ? 500.0f : random.Range(0.0f, 24.0f);
            const std::span<cModule* const> near = grid.Near(Bugs(), point, reach);
            ASSERT_TRUE(std::all_of(near.begin(), near.end(), ceBug::IsBug));
            ASSERT_TRUE(std::is_sorted(near.begin(), near.end(), [&](const cModule* a, const cModule* b)
                                       { return indexOf(a) < indexOf(b); }));
            ASSERT_EQ(std::adjacent_find(near.begin(), near.end()), near.end());
            for (const ceBug* bug : bugs)
            {
                const cVector to = bug->GetPosition() - point;
                const bool unplaced = !std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z) ||
                                      std::fabs(to.x) > 1e9f;
                const bool within = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z) <= reach + bug->GetRadius();
                const bool listed = std::find(near.begin(), near.end(), bug) != near.end();
                ASSERT_TRUE(listed || !(within || unplaced)) << "round " << round << " reach " << reach;
            }
            nearAnswers += int(near.size()) < members.GetCount() ? 1 : 0;
        }
        for (const ceWayPoint* waypoint : lane)
        {
            std::vector<cModule*> expected;
            for (cModule* member : members)
            {
                if (ceBug::IsBug(member) && static_cast<ceBug*>(member)->GetCurrentWaypoint() == waypoint)
                {
                    expected.push_back(member);
                }
            }
            const std::span<cModule* const> on = grid.At(Bugs(), waypoint);
            ASSERT_EQ(std::vector<cModule*>(on.begin(), on.end()), expected) << "round " << round;
            waypointAnswers += expected.empty() ? 0 : 1;
            // Each side's own, until a side changes during the pass: then every bug on it.
            for (int32_t side = 0; side < 2; side++)
            {
                std::vector<cModule*> ofSide;
                for (cModule* member : expected)
                {
                    if (static_cast<ceBug*>(member)->GetSide() == side || ceBug::GetSideChanges() != sidesAtStart)
                    {
                        ofSide.push_back(member);
                    }
                }
                const std::span<cModule* const> onSide = grid.At(Bugs(), waypoint, side);
                ASSERT_EQ(std::vector<cModule*>(onSide.begin(), onSide.end()), ofSide)
                    << "round " << round << " side " << side;
                sideAnswers += ofSide.size() < expected.size() ? 1 : 0;
            }
        }
        if (round == 9)
        {
            // A rescue in the middle of the pass: the captive changes sides.
            bugs[7]->SetSide(1 - bugs[7]->GetSide());
        }
    }
    grid.EndPass();
    Bugs()->RemoveMember(lane[4]);
    // The grid really answered from its cells and lists, not with the whole group.
    EXPECT_GT(nearAnswers, 400);
    EXPECT_GT(waypointAnswers, 40);
    EXPECT_GT(sideAnswers, 40);
}

INSTANTIATE_TEST_SUITE_P(Seeds, cBugGridTest, ::testing::Range(1u, 41u));

}  // namespace
