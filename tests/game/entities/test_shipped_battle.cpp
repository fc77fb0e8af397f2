// A battle of the shipped classes with their baked models and animations, pinned: the hits,
// deaths and relaunches, every living bug's place and health, and every part's bone and world
// matrix at checkpoints. The figures are those the code gives with its animation's slower path
// (a track that searches its keys at every step), taken again whenever the battle's rules change;
// a faster path that changes a single bit of a pose, or a hit's timing, shows here.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cShippedBattle.h"

namespace
{
struct cCheckpoint
{
    int frame;
    int64_t hits;
    int64_t deaths;
    int64_t relaunches;
    uint64_t state;
    uint64_t bones;
};

class cShippedBattleTest : public cHeapCheckedTest
{
};

TEST_F(cShippedBattleTest, TheCrowdFightsAndItsOutcomeAndPosesStayAsTheyWere)
{
    const cCheckpoint checkpoints[] = {
        {60, 6, 0, 0, 0x8de349dfaed32e9full, 0x357d081b346e8379ull},
        {300, 43, 0, 0, 0x2a95dbccf45d3396ull, 0x11f208e72c208ecdull},
        {900, 196, 9, 1, 0xee9de8c038ec05eaull, 0xdea3332a21b3e6a9ull},
    };
    cShippedBattle battle(60, 3, 400.0f);
    ASSERT_TRUE(battle.IsReady()) << "the baked Data/ is missing";
    int frame = 0;
    for (const cCheckpoint& checkpoint : checkpoints)
    {
        while (frame < checkpoint.frame)
        {
            battle.Frame();
            frame++;
        }
        SCOPED_TRACE(frame);
        EXPECT_EQ(battle.tally.hits, checkpoint.hits);
        EXPECT_EQ(battle.tally.deaths, checkpoint.deaths);
        EXPECT_EQ(battle.tally.relaunches, checkpoint.relaunches);
        EXPECT_EQ(battle.StateHash(), checkpoint.state) << std::hex << battle.StateHash();
        EXPECT_EQ(battle.BoneHash(), checkpoint.bones) << std::hex << battle.BoneHash();
    }
    // Not a quiet crowd: blows landed, bugs fell and were replaced.
    EXPECT_GT(battle.tally.hits, 0);
    EXPECT_GT(battle.tally.deaths, 0);
    EXPECT_GT(battle.tally.relaunches, 0);
}
}  // namespace
