// The enemy's waves in a running battle, with the level's draws predicted from
// its seed: the weighted choice and its lane, the cap of 20 live enemy bugs,
// and the air defence that answers the player's flyers by AirDefenseLevel.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/world/cLevel.h"
#include "tests/game/world/LevelWorldTestSupport.h"

namespace
{
using cLaunches = std::vector<std::pair<std::string, int>>;

class cLevelWavesTest : public cLevelWorldTest
{
protected:
    static float Unit(uint32_t state) { return float(state) * (1.0f / 4294967296.0f); }

    // The level reseeded from tick, its waves set from the lines, the battle running.
    void Seed(uint32_t tick, std::initializer_list<const char*> lines)
    {
        time.tick = tick;
        level.Reset();
        for (const char* line : lines)
        {
            level.Execute(line);
        }
    }

    // The first tick from start whose draws s1, s2, s3 (each state after a step)
    // pass the test.
    template <typename tTest>
    static uint32_t FindTick(uint32_t start, tTest test)
    {
        for (uint32_t tick = start;; tick++)
        {
            uint32_t s1 = NextState(tick);
            uint32_t s2 = NextState(s1);
            uint32_t s3 = NextState(s2);
            if (test(s1, s2, s3))
            {
                return tick;
            }
        }
    }
};

// Each spawn draws u (ant when u x 4 < 3) and then the lane among (0, 2).
TEST_F(cLevelWavesTest, TheWeightedChoiceAndItsLaneFollowTheLevelsDraws)
{
    AddGates(1, 3);
    StartBattle();
    Seed(777, {"BugSetup 0 ant 3", "BugSetup 0 beetle 1", "SetLanes 0 0", "SetLanes 0 2", "setflow 0 1 100 0"});
    cLaunches expected;
    uint32_t state = 777;
    // Frame 1 spawns (and ends the zero phase), frame 2 ends the rest, then one a second.
    for (int spawn = 0; spawn < 8; spawn++)
    {
        state = NextState(state);
        const char* type = Unit(state) * 4.0f < 3.0f ? "ant" : "beetle";
        state = NextState(state);
        expected.emplace_back(type, (state >> 1) % 2 == 0 ? 0 : 2);
    }
    Frame(0.5f);
    Frame(0.5f);
    for (int frame = 0; frame < 14; frame++)
    {
        Frame(0.5f);
    }
    EXPECT_EQ(EnemyLaunches(), expected);
    EXPECT_EQ(level.GetRandom().state, state);
}

TEST_F(cLevelWavesTest, TwentyLiveEnemyBugsHoldTheSpawnUntilOneDies)
{
    AddGates(1, 1);
    StartBattle();
    std::vector<ceBug*> crowd;
    for (int i = 0; i < 20; i++)
    {
        crowd.push_back(AddBug("ant", 1));
    }
    Frame(0.25f);  // the world counts its bugs
    level.Execute("BugSetup 0 beetle 1");
    level.Execute("SetLanes 0 0");
    level.Execute("setflow 0 1 100 0");
    for (int frame = 0; frame < 10; frame++)
    {
        Frame(0.25f);
    }
    EXPECT_TRUE(EnemyLaunches().empty());
    EXPECT_LE(level.GetWaves()[0].GetSpawnTimer(), 0.0f);
    placed.pop_back();
    world->RemoveEntity(crowd.back());
    Frame(0.25f);  // the world counts 19
    EXPECT_TRUE(EnemyLaunches().empty());
    Frame(0.25f);
    EXPECT_EQ(EnemyLaunches(), (cLaunches{{"beetle", 0}}));
}

// Several waves that are due in one frame all spawn: the cap reads last frame's count.
TEST_F(cLevelWavesTest, WavesDueInOneFrameCanPassTheCapTogether)
{
    AddGates(1, 1);
    StartBattle();
    for (int i = 0; i < 19; i++)
    {
        AddBug("ant", 1);
    }
    Frame(0.25f);
    for (const char* line : {"BugSetup 0 beetle 1", "SetLanes 0 0", "setflow 0 1 100 0", "BugSetup 1 wasp 1",
                             "SetLanes 1 0", "setflow 1 1 100 0"})
    {
        level.Execute(line);
    }
    Frame(0.25f);
    EXPECT_EQ(EnemyLaunches(), (cLaunches{{"beetle", 0}, {"wasp", 0}}));
}

// A wave without lanes, or without weight, launches nothing; its draws still happen.
TEST_F(cLevelWavesTest, AWaveWithoutLanesOrWeightLaunchesNothing)
{
    AddGates(1, 1);
    StartBattle();
    Seed(5, {"BugSetup 0 ant 1", "setflow 0 1 100 0", "BugSetup 1 ant 0", "SetLanes 1 0", "setflow 1 1 100 0"});
    Frame(0.25f);
    EXPECT_TRUE(EnemyLaunches().empty());
    // One unit draw each, no lane draw for the wave without lanes, none among one lane.
    EXPECT_EQ(level.GetRandom().state, NextState(NextState(5)));

    // A launch the world refuses (no gate of that Index) is lost: the timer has started again.
    Seed(5, {"BugSetup 0 ant 1", "SetLanes 0 7", "setflow 0 2 100 0"});
    Frame(0.25f);
    EXPECT_TRUE(EnemyLaunches().empty());
    EXPECT_EQ(level.GetWaves()[0].GetSpawnTimer(), 2.0f);
}

// The air score from the bugs on the field, against a first draw placed just
// below and just above it: below, the air defence takes the spawn (level 1: a
// wildbee; level 9: nothing); above, the wave's own draw follows. Without a
// player flyer there is no air draw at all.
TEST_F(cLevelWavesTest, TheAirScoreDecidesWhetherTheAirDefenceTakesTheSpawn)
{
    const struct
    {
        std::vector<std::pair<const char*, int>> field;  // (class, side)
        float level;
        bool playerHasAir;
        float score;
    } cases[] = {
        {{{"wildbee", 0}, {"wildbee", 0}, {"wildbee", 0}}, 2.0f, false, 0.0f},
        {{{"wasp", 0}}, 1.0f, true, 2.5f},
        {{{"wasp", 0}}, 2.0f, true, 5.0f},
        {{{"wasp", 0}, {"ant", 0}, {"beetle", 1}}, 1.0f, true, 2.5f},
        {{{"bomberbee", 0}, {"wildbee", 0}}, 1.0f, true, 6.0f},
        {{{"wasphero", 0}, {"wasphero", 0}, {"wasphero", 0}}, 1.0f, true, 45.0f},
        {{{"wasphero", 0}, {"wasphero", 0}, {"wasphero", 0}}, 3.0f, true, 50.0f},
        {{{"wasp", 0}, {"wildbee", 1}}, 1.0f, true, 1.5f},
        {{{"wasp", 0}}, 9.0f, true, 7.5f},
        {{{"wasp", 0}}, 0.0f, true, 0.0f},
        {{{"wasp", 0}, {"wasp", 1}}, 1.0f, true, 0.0f},
        {{{"bomberbee", 0}, {"poisonpillar", 1}, {"caterpillar", 1}}, 1.0f, true, -10.0f},
        {{{"wasphero", 0}, {"wasphero", 1}}, 1.0f, true, 0.0f},
    };
    AddGates(1, 1);
    StartBattle();
    for (const auto& testCase : cases)
    {
        for (bool below : {true, false})
        {
            SCOPED_TRACE(std::string(testCase.field[0].first) + " level " + std::to_string(testCase.level) +
                         (below ? " below" : " above"));
            // u x 100 just below or above the score; with no score to pass, the smallest draws.
            if (below && testCase.score <= 0.0f)
            {
                continue;
            }
            const float low = testCase.score <= 0.0f ? 0.0f : testCase.score / 100.0f + (below ? -0.001f : 0.0f);
            const float high = testCase.score <= 0.0f ? 0.001f : testCase.score / 100.0f + (below ? 0.0f : 0.001f);
            const uint32_t tick = FindTick(1000, [&](uint32_t s1, uint32_t, uint32_t) {
                return Unit(s1) > low && Unit(s1) < high && Unit(s1) * 100.0f != testCase.score;
            });
            RemoveBugs();
            for (const auto& [bugClass, side] : testCase.field)
            {
                AddBug(bugClass, side);
            }
            Seed(tick, {"BugSetup 0 ant 1", "SetLanes 0 0", "setflow 0 1 100 0"});
            level.SetProperty("AirDefenseLevel", testCase.level);
            Frame(0.25f);
            cLaunches launches = EnemyLaunches();
            if (!testCase.playerHasAir)
            {
                EXPECT_EQ(launches, (cLaunches{{"ant", 0}}));
                EXPECT_EQ(level.GetRandom().state, NextState(tick));
            }
            else if (below && (testCase.level == 2.0f || testCase.level == 3.0f))
            {
                // Levels 2 and 3 roll once more (the rows themselves are the next test's).
                const uint32_t s2 = NextState(NextState(tick));
                const int roll = int((s2 >> 1) % 100);
                const char* type =
                    testCase.level == 2.0f ? (roll < 50 ? "wasp" : "wildbee") : (roll < 25 ? "caterpillar" : "wasp");
                EXPECT_EQ(launches, (cLaunches{{type, 0}}));
                EXPECT_EQ(level.GetRandom().state, s2);
            }
            else if (below)
            {
                // Level 1 a wildbee, level 9 nothing; neither rolls.
                EXPECT_EQ(launches, (testCase.level == 9.0f ? cLaunches{} : cLaunches{{"wildbee", 0}}));
                EXPECT_EQ(level.GetRandom().state, NextState(tick));
            }
            else
            {
                EXPECT_EQ(launches, (cLaunches{{"ant", 0}}));
                EXPECT_EQ(level.GetRandom().state, NextState(NextState(tick)));
            }
        }
    }
}

// Below the score, the lane is drawn among the wave's lanes and then one
// percentage roll picks the bug by the level's row.
TEST_F(cLevelWavesTest, TheAirDefenceLevelPicksItsBugByOneRollAfterTheLane)
{
    const struct
    {
        float level;
        int roll;
        const char* expected;
    } cases[] = {
        {2.0f, 49, "wasp"},         {2.0f, 50, "wildbee"},  {3.0f, 24, "caterpillar"},  {3.0f, 25, "wasp"},
        {4.0f, 49, "caterpillar"},  {4.0f, 50, "wasp"},     {5.0f, 59, "caterpillar"},  {5.0f, 60, "wasp"},
        {6.0f, 39, "poisonpillar"}, {6.0f, 40, "wasp"},     {7.0f, 59, "poisonpillar"}, {7.0f, 60, "wasp"},
        {8.0f, 79, "poisonpillar"}, {8.0f, 80, "wasphero"}, {8.9f, 0, "poisonpillar"},
    };
    AddGates(1, 3);
    StartBattle();
    // Three player wasp heroes: the score is capped at 50 from level 3 on (30 at level 2).
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.level) + " roll " + std::to_string(testCase.roll));
        const uint32_t tick = FindTick(1, [&](uint32_t s1, uint32_t, uint32_t s3) {
            return Unit(s1) < 0.3f && int((s3 >> 1) % 100) == testCase.roll;
        });
        Seed(tick, {"BugSetup 0 ant 1", "SetLanes 0 0", "SetLanes 0 2", "setflow 0 1 100 0"});
        level.SetProperty("AirDefenseLevel", testCase.level);
        RemoveBugs();
        for (int i = 0; i < 3; i++)
        {
            AddBug("wasphero", 0);
        }
        Frame(0.25f);
        cLaunches launches = EnemyLaunches();
        ASSERT_EQ(launches.size(), 1u);
        const uint32_t s2 = NextState(NextState(tick));
        EXPECT_EQ(launches.back(), (std::pair<std::string, int>{testCase.expected, (s2 >> 1) % 2 == 0 ? 0 : 2}));
        EXPECT_EQ(level.GetRandom().state, NextState(s2));
    }
}

// Level 1 rolls nothing; a level outside 1-8 draws the lane and launches nothing.
TEST_F(cLevelWavesTest, LevelOneRollsNothingAndLevelNineLaunchesNothing)
{
    AddGates(1, 3);
    StartBattle();
    for (float airLevel : {1.0f, 9.0f})
    {
        SCOPED_TRACE(airLevel);
        RemoveBugs();
        AddBug("wasphero", 0);
        const uint32_t tick = FindTick(1, [](uint32_t s1, uint32_t, uint32_t) { return Unit(s1) < 0.1f; });
        Seed(tick, {"BugSetup 0 ant 1", "SetLanes 0 0", "SetLanes 0 2", "setflow 0 1 100 0"});
        level.SetProperty("AirDefenseLevel", airLevel);
        Frame(0.25f);
        const uint32_t s2 = NextState(NextState(tick));
        const cLaunches expected = airLevel == 1.0f ? cLaunches{{"wildbee", (s2 >> 1) % 2 == 0 ? 0 : 2}} : cLaunches{};
        EXPECT_EQ(EnemyLaunches(), expected);
        // u and the lane, no roll.
        EXPECT_EQ(level.GetRandom().state, NextState(NextState(tick)));
    }
}
}  // namespace
