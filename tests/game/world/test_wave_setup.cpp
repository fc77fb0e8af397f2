// One enemy wave's flow and weighted choice: spawns while active, rests in
// between, holds a due spawn while the enemy has no room, and picks its types
// by running weight.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/cWaveSetup.h"

namespace
{
// Steps the wave frame by frame and records the frames that spawned.
std::vector<int> SpawnFrames(cWaveSetup& wave, int frames, float dt, int fullFrom = -1, int fullTo = -1)
{
    std::vector<int> spawned;
    for (int frame = 1; frame <= frames; frame++)
    {
        bool hasRoom = frame < fullFrom || frame > fullTo;
        if (wave.Step(dt, hasRoom))
        {
            spawned.push_back(frame);
        }
    }
    return spawned;
}

TEST(cWaveSetupTest, ANewWaveIsOffUntilItsFlowIsSet)
{
    cWaveSetup wave;
    EXPECT_FALSE(wave.IsOn());
    wave.AddEntry("ant", 1.0f);
    wave.AddLane(2);
    wave.SetFlow(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(wave.IsOn());
    wave.Clear();
    EXPECT_FALSE(wave.IsOn());
    EXPECT_TRUE(wave.GetEntries().empty());
    EXPECT_TRUE(wave.GetLanes().empty());
    EXPECT_EQ(wave.GetActiveTime(), 0.0f);
}

// Interval 1, active 2, pause 3 at 0.5 s frames: the first frame spawns and at
// once ends its (zero) phase; six frames of rest, the last of which (frame 7)
// ends the rest without spawning; then a spawn every other frame for 2 s (the
// frame that ends the phase does not spawn); then rest again.
TEST(cWaveSetupTest, AFreshFlowSpawnsAtOnceRestsThenAlternates)
{
    cWaveSetup wave;
    wave.SetFlow(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(SpawnFrames(wave, 20, 0.5f), (std::vector<int>{1, 8, 10, 18, 20}));
}

TEST(cWaveSetupTest, ASpawnWithoutRoomWaitsForTheFirstFrameWithRoom)
{
    cWaveSetup wave;
    wave.SetFlow(1.0f, 100.0f, 1.0f);
    // Frame 1 spawns (and ends the zero phase); the rest ends in frame 3; full
    // from frame 4 to 9, the spawn due in frame 4 comes in frame 10.
    EXPECT_EQ(SpawnFrames(wave, 12, 0.5f, 4, 9), (std::vector<int>{1, 10, 12}));
    EXPECT_EQ(wave.GetSpawnTimer(), 1.0f);
}

TEST(cWaveSetupTest, TheWeightedChoiceTakesTheFirstRunningSumAboveUTimesTheTotal)
{
    cWaveSetup wave;
    wave.AddEntry("ant", 3.0f);
    wave.AddEntry("beetle", 1.0f);
    const struct
    {
        float u;
        const char* expected;
    } cases[] = {{0.0f, "ant"}, {0.7499f, "ant"}, {0.75f, "beetle"}, {0.9999f, "beetle"}, {1.0f, nullptr}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.u);
        const cWaveEntry* chosen = wave.Choose(testCase.u);
        if (testCase.expected == nullptr)
        {
            EXPECT_EQ(chosen, nullptr);
        }
        else
        {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->type, testCase.expected);
        }
    }
    cWaveSetup unweighted;
    EXPECT_EQ(unweighted.Choose(0.5f), nullptr);
    unweighted.AddEntry("ant", 0.0f);
    EXPECT_EQ(unweighted.Choose(0.0f), nullptr);
}
}  // namespace
