// The start objects a begun world gets from its level, with the level's draws
// predicted from its seed: a rescue level's enemies out on the path, bonus
// nectar and captive, nothing for a saved game, and NectarOnPaths drops on the
// dry paths, linked to the waypoint they lie at; the settings that used to
// divide by zero or loop for ever end safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/entities/ceBug.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceWayPoint.h"
#include "game/world/cLevel.h"
#include "source/base/cRandom.h"
#include "tests/game/world/LevelWorldTestSupport.h"

namespace
{
class cLevelStartTest : public cLevelWorldTest
{
protected:
    cLevelStartTest()
    {
        MakeFolder("AppData/TovrelGames");
        MakeFolder("AppData/TovrelGames/Mandibo");
    }

    // The level reseeded from tick with these lines run.
    void Seed(uint32_t tick, std::initializer_list<const char*> lines)
    {
        time.tick = tick;
        level.Reset();
        for (const char* line : lines)
        {
            level.Execute(line);
        }
    }

    cBody* AddPoint(const char* name, const cVector& at, bool water = false)
    {
        cBody* point = world->SpawnEntity(name, "WAYPOINT");
        point->SetPosition(at);
        point->SetProperty("Water", water ? 1.0f : 0.0f);
        return point;
    }

    std::vector<cBody*> Drops()
    {
        std::vector<cBody*> drops;
        for (int i = 0; i < world->GetChildCount(); ++i)
        {
            if (world->GetChild(i)->GetTag() == "NECTAR")
            {
                drops.push_back(static_cast<cBody*>(world->GetChild(i)));
            }
        }
        return drops;
    }

    std::vector<ceBug*> SideBugs(int32_t side)
    {
        std::vector<ceBug*> found;
        for (ceBug* bug : Bugs())
        {
            if (bug->GetSide() == side)
            {
                found.push_back(bug);
            }
        }
        return found;
    }
};

TEST_F(cLevelStartTest, ABonusNectarLiesTwoLinksFromTheEnemyGateOnTheDrawnSpot)
{
    for (bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed ? "reversed" : "not reversed");
        ceStart* gate = AddGate(reversed ? "Rev1" : "Gate1", 1, reversed ? 1 : 0, {0.0f, 500.0f, 0.0f});
        cBody* near = AddPoint(reversed ? "rnear" : "near", {10.0f, 400.0f, 0.0f});
        cBody* far = AddPoint(reversed ? "rfar" : "far", {20.0f, 300.0f, 4.0f});
        // Toward the player: into the gate when not reversed, out of it when reversed.
        // One-way links only, so that the first link each way is the one meant.
        gate->DisconnectAll();
        gate->DisconnectAllIncoming();
        if (reversed)
        {
            gate->Connect(near, false);
            near->Connect(far, false);
        }
        else
        {
            far->Connect(near, false);
            near->Connect(gate, false);
        }
        Seed(4242, {"sp \"Type\" \"rescue\"", reversed ? "sp \"IsReversed\" 1" : "sp \"IsReversed\" 0",
                    "BugSetup 0 nectarbonus 1",
                    reversed ? "SetLanes 0 1" : "SetLanes 0 0"});
        // One lane: no lane draw; then u1, u2.
        cRandom draws = level.GetRandom();
        const float u1 = draws.Float(1.0f);
        const float u2 = draws.Float(1.0f);
        for (cBody* drop : Drops())
        {
            world->RemoveEntity(drop);
        }
        world->Update(0.0f, 0.0f);
        level.PlaceStartObjects();
        std::vector<cBody*> drops = Drops();
        ASSERT_EQ(drops.size(), 1u);
        ExpectNear(drops[0]->GetPosition(), far->GetPosition() + cVector{u2 * 20.0f - 10.0f, u1 * 6.0f - 3.0f, -2.5f});
        EXPECT_EQ(drops[0]->GetName().Equals("nectar"), true);
    }
}

TEST_F(cLevelStartTest, RescueEnemiesStartThreeToFifteenWaypointsAlongAndNeverOnTopOfEachOther)
{
    // One enemy lane, a path of 30 points toward the player (enemies follow the incoming links).
    ceStart* gate = AddGate("Gate1", 1, 0, {0.0f, 3000.0f, 0.0f});
    gate->DisconnectAll();
    gate->DisconnectAllIncoming();
    std::vector<cBody*> path = {gate};
    for (int k = 1; k <= 30; ++k)
    {
        const std::string name = "p" + std::to_string(k);
        path.push_back(AddPoint(name.c_str(), {0.0f, 3000.0f - 100.0f * float(k), 0.0f}));
        path.back()->Connect(path[k - 1], false);
    }
    auto along = [&](ceBug* bug) {
        return int(std::find(path.begin(), path.end(), bug->GetCurrentWaypoint()) - path.begin());
    };
    // Seeds whose draws differ, and two where they meet: 7 draws 4, 6, 4 (the third steps on
    // to 5); 24 draws 4, 4, 5 (the second steps on to 5, the third on to 6).
    for (uint32_t seed : {7u, 24u, 1234u, 99991u})
    {
        SCOPED_TRACE(seed);
        RemoveBugs();
        world->Update(0.0f, 0.0f);
        Seed(seed, {"sp \"Type\" \"rescue\"", "BugSetup 0 beetle 2.5", "SetLanes 0 0"});
        // One lane: no lane draw; each beetle draws only its advance, then steps on while it
        // stands on another (every point is 100 apart, far beyond two radii).
        cRandom draws = level.GetRandom();
        std::vector<int> expected;
        for (int k = 0; k < 3; ++k)
        {
            int at = draws.Count(15);
            for (int check = 1; check < 5 && std::find(expected.begin(), expected.end(), at) != expected.end(); ++check)
            {
                ++at;
            }
            expected.push_back(at);
        }
        level.PlaceStartObjects();
        std::vector<ceBug*> beetles = SideBugs(1);
        ASSERT_EQ(beetles.size(), 3u);
        std::vector<int> found;
        for (ceBug* bug : beetles)
        {
            EXPECT_EQ(bug->GetClassName(), "beetle");
            EXPECT_EQ(bug->GetPosition().y, bug->GetCurrentWaypoint()->GetPosition().y);
            found.push_back(along(bug));
        }
        EXPECT_EQ(found, expected);
    }
}

TEST_F(cLevelStartTest, ARescueEnemyWithNoFreePlaceAfterFiveChecksIsRemoved)
{
    // A path that ends after five points: every advance stops two short of the end, so
    // all beetles pile up on the same last reachable point.
    ceStart* gate = AddGate("Gate1", 1, 0, {0.0f, 3000.0f, 0.0f});
    gate->DisconnectAll();
    gate->DisconnectAllIncoming();
    cBody* previous = gate;
    for (int k = 1; k <= 5; ++k)
    {
        const std::string name = "q" + std::to_string(k);
        cBody* point = AddPoint(name.c_str(), {0.0f, 3000.0f - 100.0f * float(k), 0.0f});
        point->Connect(previous, false);
        previous = point;
    }
    Seed(5, {"sp \"Type\" \"rescue\"", "BugSetup 0 beetle 4", "SetLanes 0 0"});
    level.PlaceStartObjects();
    // The first stands on the furthest point it may reach; every later one finds it there.
    EXPECT_EQ(SideBugs(1).size(), 1u);
}

TEST_F(cLevelStartTest, TheTrappedBugIsACaptiveAndASavedRescueGamePlacesNothing)
{
    AddGates(1, 1);
    Seed(99, {"sp \"Type\" \"rescue\"", "sp \"RescueBug\" \"ant\"", "sp \"NectarOnPaths\" 3", "BugSetup 0 trapped 1",
              "SetLanes 0 0"});
    AddPoint("dry", {0.0f, 100.0f, 0.0f})->Connect(world->FindEntity("Start1_0"), false);
    level.PlaceStartObjects();
    std::vector<ceBug*> captives = SideBugs(0);
    ASSERT_EQ(captives.size(), 1u);
    EXPECT_EQ(captives[0]->GetBugState(), ceBug::bs_captive);
    EXPECT_EQ(captives[0]->GetClassName(), "ant");
    EXPECT_FALSE(Drops().empty());

    RemoveBugs();
    for (cBody* drop : Drops())
    {
        world->RemoveEntity(drop);
    }
    world->Update(0.0f, 0.0f);
    WriteTextFile("AppData/TovrelGames/Mandibo/p_level.qsc",
                  "sp \"Type\" \"rescue\"\r\nsp \"RescueBug\" \"ant\"\r\nsp \"NectarOnPaths\" 3\r\n"
                  "BugSetup 0 trapped 1\r\nBugSetup 0 beetle 2\r\nSetLanes 0 0\r\n");
    level.Load("p_level", true);
    ASSERT_TRUE(level.IsSavedGame());
    level.PlaceStartObjects();
    EXPECT_TRUE(Bugs().empty());
    EXPECT_TRUE(Drops().empty());
}

TEST_F(cLevelStartTest, PathNectarLiesOnDryPathsBetweenAWaypointAndItsNeighbour)
{
    // A ring of dry points with a pond in it, and a dead end that takes no drop.
    cBody* a = AddPoint("a", {0.0f, 0.0f, 0.0f});
    cBody* b = AddPoint("b", {100.0f, 0.0f, 0.0f});
    cBody* c = AddPoint("c", {100.0f, 100.0f, 0.0f});
    cBody* pond = AddPoint("pond", {0.0f, 100.0f, 0.0f}, true);
    cBody* end = AddPoint("end", {-100.0f, -100.0f, 0.0f});
    a->Connect(b, false);
    b->Connect(c, false);
    c->Connect(pond, false);
    pond->Connect(a, false);
    a->Connect(end, false);
    Seed(2024, {"sp \"NectarOnPaths\" 5"});
    level.PlaceStartObjects();
    std::vector<cBody*> drops = Drops();
    ASSERT_EQ(drops.size(), 5u);
    cBody* dry[] = {a, b, c};
    for (cBody* drop : drops)
    {
        cVector at = drop->GetPosition();
        EXPECT_FLOAT_EQ(at.z, -1.5f);
        at.z = 0.0f;
        // On a dry point, or on a segment from a dry point to one of its dry neighbours.
        bool placed = false;
        for (cBody* point : dry)
        {
            auto onSegment = [&](cBody* other) {
                const cVector p = point->GetPosition();
                const cVector q = other->GetPosition();
                const cVector d = q - p;
                const float length = std::sqrt(d.x * d.x + d.y * d.y);
                const cVector e = at - p;
                const float along = (e.x * d.x + e.y * d.y) / length;
                const float across = std::fabs(e.x * d.y - e.y * d.x) / length;
                return across < 1e-3f && along > -1e-3f && along < length + 1e-3f;
            };
            const cVector gap = at - point->GetPosition();
            placed = placed || (gap.x * gap.x + gap.y * gap.y < 1e-6f);
            for (int i = 0; i < point->GetConnectedToCount(); ++i)
            {
                cBody* next = point->GetConnectedTo(i);
                placed = placed || (!static_cast<ceWayPoint*>(next)->IsWater() && onSegment(next));
            }
            for (int i = 0; i < point->GetConnectedFromCount(); ++i)
            {
                cBody* previous = point->GetConnectedFrom(i);
                placed = placed || (!static_cast<ceWayPoint*>(previous)->IsWater() && onSegment(previous));
            }
        }
        EXPECT_TRUE(placed) << at.x << ", " << at.y;
        const cVector wet = at - pond->GetPosition();
        EXPECT_GT(wet.x * wet.x + wet.y * wet.y, 1e-6f);
        // Linked to the nearer end of its segment, which is the nearest point of all here.
        ceWayPoint* link = static_cast<ceNectar*>(drop)->GetWaypoint();
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->IsWater());
        auto distance = [&](cBody* point) {
            const cVector gap = at - point->GetPosition();
            return std::sqrt(gap.x * gap.x + gap.y * gap.y);
        };
        for (cBody* point : {a, b, c, pond, end})
        {
            EXPECT_LE(distance(link), distance(point) + 1e-3f) << link->GetName().GetText();
        }
    }
}

TEST_F(cLevelStartTest, SettingsThatUsedToHangOrDivideByZeroEndSafely)
{
    // No waypoint has a way in and a way out: logged, nothing placed.
    AddPoint("lonely", {0.0f, 0.0f, 0.0f});
    Seed(5, {"sp \"NectarOnPaths\" 4"});
    level.PlaceStartObjects();
    EXPECT_TRUE(Drops().empty());
    std::vector<std::string> texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Cannot place nectar on paths. No dry waypoint has a way in and a way out."),
              texts.end());

    // A NectarOnPaths typo places a bounded number of drops, logged, instead of spawning
    // without end behind the loading screen.
    cBody* from = AddPoint("from", {0.0f, 0.0f, 0.0f});
    cBody* to = AddPoint("to", {0.0f, 50.0f, 0.0f});
    from->Connect(to, false);
    to->Connect(from, false);
    Seed(5, {"sp \"NectarOnPaths\" 1e9"});
    level.PlaceStartObjects();
    EXPECT_EQ(Drops().size(), 100u);
    texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Cannot place 1000000000 nectar drops on paths. At most 100 are placed."),
              texts.end());

    // TravelDistance 2 gives the shortest advance instead of dividing by zero.
    AddGates(1, 1);
    Seed(5, {"sp \"Type\" \"rescue\"", "sp \"TravelDistance\" 2", "BugSetup 0 beetle 1", "SetLanes 0 0"});
    level.PlaceStartObjects();
    EXPECT_EQ(SideBugs(1).size(), 1u);
}
}  // namespace
