// How entities play sounds: the pan from the world x, reversed levels, the silent menu battle
// and centred menu sounds, all recorded instead of played.
#include <gtest/gtest.h>

#include "game/entities/GameSound.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cSoundRecorder.h"

namespace
{
// Plays sounds through GameSound against a fake game context and reads from a recorder what would
// have been heard. The tests set the context's level, its reversed flag and its menu flag, then
// check the pan, volume and pitch that come out.
class cGameSoundTest : public cHeapCheckedTest
{
protected:
    cGameSoundTest() { context.level = &level; }

    // Declared before the context that points to it, so it is destroyed after it.
    cModule level;
    cFakeGameContext context;
    cSoundRecorder sounds;
};

TEST_F(cGameSoundTest, WorldSoundsPanByXAndTurnRoundInAReversedLevel)
{
    struct cCase
    {
        float x;
        bool reversed;
        bool withLevel;
        float pan;
    };
    // The pan is x divided by 1000, with its sign turned in a reversed level: -250 gives -0.25,
    // then 0.25.
    const cCase cases[] = {
        {500, false, true, 0.5f}, {500, true, true, -0.5f}, {-250, true, true, 0.25f},
        {500, true, false, 0.5f},  // no level: nothing is reversed
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.x);
        context.levelReversed = c.reversed;
        context.level = c.withLevel ? &level : nullptr;
        EXPECT_FLOAT_EQ(GameSound::PanFromX(c.x), c.pan);
        GameSound::PlayAt("sfx/danger_01", 0.8f, c.x, 1.25f);
        // Sounds of earlier cases stay recorded, so the latest one of this name is read.
        ASSERT_NE(sounds.Last("sfx/danger_01"), nullptr);
        EXPECT_FLOAT_EQ(sounds.Last("sfx/danger_01")->pan, c.pan);
        EXPECT_FLOAT_EQ(sounds.Last("sfx/danger_01")->volume, 0.8f);
        EXPECT_FLOAT_EQ(sounds.Last("sfx/danger_01")->pitch, 1.25f);
    }
}

TEST_F(cGameSoundTest, TheMenuBattleIsSilentButMenuSoundsPlayCentred)
{
    context.menuLevel = true;
    context.levelReversed = true;
    GameSound::PlayAt("sfx/explosion_01", 1.0f, 300.0f, 1.0f);
    GameSound::PlayWorld("sfx/bugstart_01", 0.5f, -0.5f, 1.0f);
    EXPECT_TRUE(sounds.played.empty());
    GameSound::PlayMenu("sfx/menu_buttonclick_02", 0.7f);
    ASSERT_EQ(sounds.played.size(), 1u);
    // PlayMenu takes only a name and a volume; pan 0 and pitch 1 are fixed, even in this reversed
    // level.
    EXPECT_EQ(sounds.played[0].pan, 0.0f);
    EXPECT_EQ(sounds.played[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(sounds.played[0].volume, 0.7f);
}
}  // namespace
