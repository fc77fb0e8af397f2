// The HUD's screen states in time: a new mission and a saved game from the intro to the battle,
// the result handed to the menu, a paused world holding the follow-ups, a repeated state
// restarting nothing, the battle state cancelling a pending follow-up, the cinematic slide and
// the letterbox restored by the next battle.
#include <gtest/gtest.h>

#include "engine/graphics/cRectangle.h"

#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "source/base/Color.h"
#include "tests/game/world/HudTestSupport.h"

namespace
{
class cHudScreensTest : public cHudTest
{
protected:
    cHudScreensTest() { Offer({{"ant", 5, 10, 1}, {"bee", 8, 6, 2}}); }
    // The time until the state, at most limit; fails when it is not reached.
    float Until(int32_t state, float limit = 10.0f)
    {
        const float elapsed = RunUntilState(state, limit);
        EXPECT_EQ(hud->GetScreenState(), state);
        return elapsed;
    }
};

TEST_F(cHudScreensTest, ANewMissionRunsIntroTitleObjectiveIntoTheBattle)
{
    MakePlayers();
    players[0]->SetNectarCount(30);
    Start();
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenIntro);
    EXPECT_FALSE(world->IsPaused());
    EXPECT_NEAR(Until(cGameInterface::kScreenLevelTitle), 2.0f, kFrame);
    EXPECT_NEAR(Until(cGameInterface::kScreenObjective), 1.0f, kFrame);
    EXPECT_NEAR(Until(cGameInterface::kScreenBattle), 0.1f, kFrame);
    EXPECT_FALSE(world->IsPaused());
    // Two cards fit the slots: no bug choice follows, and nothing else does either.
    Run(5.0f);
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
    EXPECT_TRUE(hud->AreSlotsBuilt());
    EXPECT_EQ(SlotTypes(0), (std::vector<std::string>{"ant", "bee", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(hud->GetSlot(0, 0)->GetX(), 16.0f) << "slots shown after 2.6 s";
    EXPECT_FALSE(hud->GetSlot(0, 0)->IsHidden());
    EXPECT_EQ(hud->GetObjectiveText()->GetY(), 0.0f);
    EXPECT_EQ(hud->GetHivePanel()->GetY(), 1088.0f);
    EXPECT_EQ(hud->GetCounterBar(0)->GetY(), 0.0f);
    EXPECT_EQ(hud->GetSlot(1, 0)->GetX(), 1600.0f + 72.0f) << "single play keeps side 1 off screen";
}

// The title, objective and hints come opaque on their dark plates, over whatever the world
// shows behind them: the title's plate follows its fade in, and goes with its fade out.
TEST_F(cHudScreensTest, TheBriefingTextsStandOpaqueOnTheirPlates)
{
    level.SetStringProperty("Name", "Meadow");
    MakePlayers();
    Start();
    for (cText* text : {hud->GetTitleText(), hud->GetObjectiveText(), hud->GetHintTextWidget()})
    {
        EXPECT_EQ(text->GetPlateColor(), cText::kReadingPlate);
    }
    Until(cGameInterface::kScreenObjective);
    EXPECT_EQ(hud->GetTitleText()->GetTopColor(), 0xFFFFFFFFu);
    EXPECT_EQ(hud->GetTitleText()->GetBottomColor(), 0xFFFFFFFFu) << "no faint foot";
    Until(cGameInterface::kScreenBattle);
    Run(3.5f);
    EXPECT_EQ(hud->GetObjectiveText()->GetTopColor() >> 24, 0xFFu);
    EXPECT_EQ(hud->GetObjectiveText()->GetBottomColor() >> 24, 0xFFu);
    EXPECT_EQ(hud->GetTitleText()->GetTopColor() >> 24, 0u);
}

// A duel shows both players' hive bars, the other player's too whatever the level's enemy base
// says, and its objective between the two counter bars that fill the top's both ends, its plate
// ending above the far hive (whose top stands at about 165 of 1200 in the duels' camera).
TEST_F(cHudScreensTest, ADuelShowsBothHivesAndItsObjectiveBetweenBothCounterBars)
{
    level.SetStringProperty("Type", "multibattle");
    level.SetStringProperty("Objective", "OBJECTIVE_DUEL");
    level.SetProperty("DefenseTime", 290.0f);
    level.SetProperty("Save_CurrentEnemyHP", 25.0f);  // no enemy base of the level's own
    MakePlayers(true);
    Start();
    Until(cGameInterface::kScreenBattle);
    Run(6.0f);
    EXPECT_EQ(hud->GetHivePanel()->GetY(), 1088.0f);
    EXPECT_EQ(hud->GetEnemyHivePanel()->GetY(), 1088.0f);
    EXPECT_TRUE(hud->GetEnemyHivePanel()->IsActive());
    EXPECT_FALSE(hud->GetEnemyHivePanel()->IsHidden());
    const cInterfaceObject* bar = hud->GetCounterBar(1);
    EXPECT_EQ(bar->GetY(), 0.0f);
    cText* objective = hud->GetObjectiveText();
    objective->Layout();
    ASSERT_GT(objective->GetGlyphCount(), 20) << objective->GetText().GetText();
    const cRectangle* plate = objective->GetPlate();
    const cVector corner = plate->GetLocalMatrix().GetTranslation();
    const float left = objective->GetX() + corner.x;
    const float top = objective->GetY() + corner.y;
    EXPECT_GE(left, hud->GetCounterBar(0)->GetX() + 512.0f) << "clear of the keyboard player's bar";
    EXPECT_LE(left + plate->GetWidth(), bar->GetX()) << "clear of the mouse player's bar";
    EXPECT_LE(top + plate->GetHeight(), 150.0f) << "above the far hive";
    // The players' labels at the foot stand on plates, in light shades of their colours.
    const uint32_t feet[] = {0xFF80A0FF, 0xFFFF8060};
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ(hud->GetPlayerLabel(side)->GetPlateColor(), cText::kReadingPlate);
        EXPECT_EQ(hud->GetPlayerLabel(side)->GetBottomColor(), feet[side]);
    }
}

TEST_F(cHudScreensTest, ASavedGameSkipsTheTitle)
{
    context.levelSavedGame = true;
    MakePlayers();
    Start();
    EXPECT_NEAR(Until(cGameInterface::kScreenObjective), 2.0f, kFrame);
    EXPECT_EQ(hud->GetObjectiveText()->GetX(), 16.0f) << "placed at once";
    EXPECT_NEAR(Until(cGameInterface::kScreenBattle), 0.1f, kFrame);
}

// The world's paused flag holds the follow-up delay; the widgets' own glides go on.
TEST_F(cHudScreensTest, APausedWorldHoldsTheFollowUps)
{
    MakePlayers();
    Start();
    Run(1.0f);
    world->SetPaused(true);
    Run(5.0f);
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenIntro);
    EXPECT_NEAR(hud->GetFollowUpDelay(), 1.0f, 1e-4f);
    world->SetPaused(false);
    EXPECT_NEAR(Until(cGameInterface::kScreenLevelTitle), 1.0f, kFrame);
}

TEST_F(cHudScreensTest, EnteringTheCurrentStateRestartsNothing)
{
    MakePlayers();
    Start();
    Until(cGameInterface::kScreenLevelTitle);
    Run(0.5f);
    const float delay = hud->GetFollowUpDelay();
    const uint32_t title = hud->GetTitleText()->GetTopColor();
    hud->SetScreen(cGameInterface::kScreenLevelTitle);
    EXPECT_EQ(hud->GetFollowUpDelay(), delay);
    Frame();
    EXPECT_NE(hud->GetTitleText()->GetTopColor(), 0x00FFFFFFu);
    EXPECT_GE(hud->GetTitleText()->GetTopColor() >> 24, title >> 24) << "the fade went on";
}

// The result waits 4 s, then the menu may take it; the idle state parks and pauses.
TEST_F(cHudScreensTest, TheResultIsHandedOnAfterFourSeconds)
{
    MakePlayers();
    Start();
    Until(cGameInterface::kScreenBattle);
    // Below a full hive: no medal popup for the result to wait for.
    players[0]->SetHiveHealth(5.0f);
    hud->ShowVictory("Won");
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenResultShown);
    EXPECT_TRUE(hud->IsWon());
    EXPECT_EQ(hud->GetResultText()->GetText(), "Won");
    EXPECT_EQ(hud->GetTitleText()->GetText(), "Victory");
    EXPECT_EQ(PlayedSounds().back(), "sfx/victory_03 1 0 1 0");
    hud->ShowDefeat("Lost");
    EXPECT_TRUE(hud->IsWon()) << "a result stands once shown";
    EXPECT_NEAR(Until(cGameInterface::kScreenResultDone), 4.0f, kFrame);
    EXPECT_TRUE(world->IsPaused());
    Run(10.0f);
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenResultDone);
    hud->SetScreen(cGameInterface::kScreenIdle);
    EXPECT_TRUE(world->IsPaused());
    Run(2.0f);
    EXPECT_TRUE(hud->GetSlot(0, 0)->IsHidden());
    EXPECT_EQ(hud->GetHivePanel()->GetY(), 1328.0f);
}

// Nine types bring the bug choice; the start button ends it, and the battle state cancels the
// choice's pending follow-up, so the battle is never switched into the choice later.
TEST_F(cHudScreensTest, StartingFromTheArrivingChoiceLeavesNoPendingChoice)
{
    Offer({{"wasp", 1, 1, 3},
           {"hornet", 1, 1, 4},
           {"beetle", 1, 1, 5},
           {"moth", 1, 1, 6},
           {"fly", 1, 1, 7},
           {"gnat", 1, 1, 8},
           {"flea", 1, 1, 9}});
    MakePlayers();
    Start();
    Until(cGameInterface::kScreenChoiceArriving);
    Run(1.0f);
    hud->SetScreen(cGameInterface::kScreenBattle);
    EXPECT_EQ(hud->GetFollowUpDelay(), 0.0f);
    Run(5.0f);
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
    EXPECT_FALSE(world->IsPaused());
}

TEST_F(cHudScreensTest, TheCinematicSlidesBarsAndSlotsAndBack)
{
    MakePlayers();
    Start();
    Until(cGameInterface::kScreenBattle);
    Run(5.0f);
    hud->SetCinematic(true);
    EXPECT_TRUE(hud->IsSlidOut());
    Run(2.5f);
    EXPECT_EQ(hud->GetLetterbox(0)->GetY(), -8.0f);
    EXPECT_EQ(hud->GetLetterbox(1)->GetY(), 1072.0f);
    EXPECT_EQ(hud->GetLetterbox(0)->GetColor(), LerpColor(0, 0xAF000000, 1.0f));
    EXPECT_TRUE(hud->GetSlot(0, 0)->IsHidden());
    hud->SetCinematic(true);  // no change
    hud->SetCinematic(false);
    Run(4.0f);
    EXPECT_EQ(hud->GetLetterbox(0)->GetY(), -144.0f);
    EXPECT_EQ(hud->GetLetterbox(1)->GetY(), 1216.0f);
    EXPECT_FALSE(hud->GetSlot(0, 7)->IsHidden());
    EXPECT_EQ(hud->GetSlot(0, 7)->GetX(), 16.0f);
}

// A battle that ended while the camera followed a bug leaves the bars in; the next battle's
// intro (and the reset between worlds) puts them back and clears the flag.
TEST_F(cHudScreensTest, TheNextBattleStartsWithTheLetterboxOut)
{
    MakePlayers();
    for (bool throughReset : {false, true})
    {
        SCOPED_TRACE(throughReset);
        Start();
        Until(cGameInterface::kScreenBattle);
        hud->SetCinematic(true);
        Run(2.5f);
        hud->SetScreen(cGameInterface::kScreenIdle);
        if (throughReset)
        {
            hud->Reset();
        }
        else
        {
            world->SetPaused(false);
            hud->SetScreen(cGameInterface::kScreenIntro);
        }
        EXPECT_FALSE(hud->IsSlidOut());
        Frame();
        EXPECT_EQ(hud->GetLetterbox(0)->GetY(), -144.0f);
        EXPECT_EQ(hud->GetLetterbox(1)->GetY(), 1216.0f);
        EXPECT_EQ(hud->GetLetterbox(0)->GetColor(), 0u);
        Run(3.0f);
        EXPECT_EQ(hud->GetLetterbox(1)->GetY(), 1216.0f) << "no slide resumes";
    }
}

// Reset: state 0, every button without a card, flags cleared.
TEST_F(cHudScreensTest, ResetEmptiesTheSlotsAndClearsTheBattlesFlags)
{
    MakePlayers();
    Start();
    Until(cGameInterface::kScreenBattle);
    Frame();
    hud->AwardMedal(3);
    EXPECT_TRUE(hud->IsMedalWon(3));
    hud->Reset();
    EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenIdle);
    EXPECT_FALSE(hud->IsMedalWon(3));
    EXPECT_FALSE(hud->AreSlotsBuilt());
    EXPECT_EQ(SlotTypes(0), std::vector<std::string>(8, "-"));
    EXPECT_EQ(hud->GetSlot(0, 0)->GetHintText(0), "");
}
}  // namespace

namespace
{
// A medal counts only in single play, in the battle state, outside a menu level; a victory with
// a full hive (ratio 1 or more) outside a rescue level wins medal 2.
TEST_F(cHudScreensTest, MedalsCountOnlyInASinglePlayBattle)
{
    struct cCase
    {
        bool twoPlayer;
        const char* type;
        bool battle;
        bool won;
    };
    const cCase cases[] = {{false, "battle", true, true},
                           {true, "multibattle", true, false},
                           {false, "menu", true, false},
                           {false, "battle", false, false}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        context.levelType = c.type;
        MakePlayers(c.twoPlayer);
        if (c.battle)
        {
            RunUntilState(cGameInterface::kScreenBattle, 5.0f);
        }
        hud->AwardMedal(5);
        EXPECT_EQ(hud->IsMedalWon(5), c.won);
    }
    struct cVictory
    {
        const char* type;
        float hive;
        bool medal;
    };
    const cVictory victories[] = {{"battle", 9.99f, false}, {"battle", 10.0f, true}, {"rescue", 25.0f, false}};
    for (const cVictory& v : victories)
    {
        SCOPED_TRACE(v.hive);
        context.levelType = v.type;
        MakePlayers();
        RunUntilState(cGameInterface::kScreenBattle, 5.0f);
        players[0]->SetHiveHealth(v.hive);
        hud->ShowVictory("Won");
        EXPECT_EQ(hud->IsMedalWon(2), v.medal);
    }
}
}  // namespace
