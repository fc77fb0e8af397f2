// The HUD's per-frame display: counters that run one step each 0.1 s towards the players'
// values (down with a low tick, jumping in a menu-mode level or under the loading screen,
// capped at 999, still during the title and objective), the mission timer's colours, the hive
// bars' easing, tint and warning blink, the panels of absent hives, the bug counters, the
// duel's hidden essence displays, the cursor picture of the selected bug type, the level's
// hint and the tooltip's fades.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "source/base/Color.h"
#include "source/base/cVector.h"
#include "tests/support/cTestImage.h"
#include "tests/game/world/MissionTestSupport.h"

namespace
{
// Steps the HUD frame by frame and checks what its widgets show against numbers worked out by
// hand. A test normally enters a battle through the base fixture, changes the player, the level,
// the game state or the mouse, runs frames, and only then reads the counters, bars and texts.
// Values set before EnterBattle are partly replaced by it, as it makes the players anew and resets
// the timer and the enemy hive. Displays that ease or count need enough running time to come to
// rest before a new change is measured. The tooltip tests extend the same fixture with a mouse
// position given to HUD and world alike.
class cHudDisplayTest : public cMissionTest
{
protected:
    // What side 0's counter displays, which lags behind the player's real nectar while it is still
    // counting.
    int32_t Shown() const { return hud->GetShownNectar(0); }
    // Frames until the shown nectar reaches the player's, at most the limit.
    void Settle(float limit = 200.0f)
    {
        // The limit ends the loop when the two can't meet: a player with 1000 nectar is shown as
        // 999, so the whole limit is run. At ten steps a second the default of 200 s has room for
        // about 2000 steps.
        for (float t = 0.0f; t < limit && Shown() != players[0]->GetNectarCount(); t += kFrame)
        {
            Frame();
        }
    }
    std::string Objective() const { return hud->GetObjectiveText()->GetText().GetText(); }
};

TEST_F(cHudDisplayTest, ADropRunsDownOneLowTickAStep)
{
    EnterBattle("battle");
    players[0]->SetNectarCount(40);
    Settle();
    ASSERT_EQ(Shown(), 40);
    EXPECT_EQ(hud->GetNectarCounter(0)->GetText(), "40");
    players[0]->SetNectarCount(10);
    // The rise to 40 and the start of the battle made sounds of their own. They must go, since the
    // count and the loop below accept nothing but the ticks of the drop.
    PlayedSounds().clear();
    Run(1.5f);
    // In 1.5 s the counter takes 15 of its 30 steps, so 40 falls to 25. The tolerance of one
    // covers where the 0.1 s steps fall between frames.
    EXPECT_NEAR(Shown(), 25, 1) << "ten steps a second";
    // With the 1.5 s before, this makes 3.2 s, a little more than the 3 s that 30 steps need.
    Run(1.7f);
    EXPECT_EQ(Shown(), 10);
    EXPECT_EQ(hud->GetNectarCounter(0)->GetText(), "10");
    EXPECT_EQ(Count("sfx/nectarcount_03"), 30);
    for (const std::string& sound : PlayedSounds())
    {
        // Compares the whole record, the sound's name with its parameters, so a tick played in
        // another way fails as well.
        EXPECT_EQ(sound, "sfx/nectarcount_03 0.6 0 0.5 0");
    }
}

TEST_F(cHudDisplayTest, AMenuModeLevelJumpsDownAtOnce)
{
    EnterBattle("battle");
    players[0]->SetNectarCount(40);
    Settle();
    // Set only after the counter has settled at 40, so that the drop to 5 is the one change seen
    // in this mode.
    level.SetMenuMode(true);
    players[0]->SetNectarCount(5);
    PlayedSounds().clear();
    Run(0.2f);
    // Counting would manage only about two steps in 0.2 s and still stand near 38, so 5 proves a
    // jump, and the missing tick proves that no step was played.
    EXPECT_EQ(Shown(), 5);
    EXPECT_EQ(Count("sfx/nectarcount_03"), 0);
}

TEST_F(cHudDisplayTest, ADropJumpsAtOnceOnlyUnderTheLoadingScreen)
{
    struct Case
    {
        const char* name;
        int32_t state;
        bool jumps;
    };
    const Case cases[] = {
        {"world running", cGameContext::kStateWorldRunning, false},
        {"loading", cGameContext::kStateLoading, true},
        {"start", cGameContext::kStateStart, false},
        {"quitting", cGameContext::kStateQuitting, false},
    };
    EnterBattle("battle");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before left its own state behind. Back in the running world the counter climbs
        // to 40 in the normal way, and the drop alone happens in the state under test.
        context.state = cGameContext::kStateWorldRunning;
        players[0]->SetNectarCount(40);
        Settle();
        ASSERT_EQ(Shown(), 40);
        context.state = c.state;
        players[0]->SetNectarCount(5);
        PlayedSounds().clear();
        Run(0.2f);
        if (c.jumps)
        {
            EXPECT_EQ(Shown(), 5);
            EXPECT_EQ(Count("sfx/nectarcount_03"), 0);
        }
        else
        {
            // Two steps fit into 0.2 s, and 40 - 2 = 38 is the lowest value allowed. The tick
            // count below rules out a counter that merely stands still.
            EXPECT_GE(Shown(), 38) << "one step a tenth of a second";
            EXPECT_GT(Count("sfx/nectarcount_03"), 0);
        }
    }
}

// A counter keeps to its room on the bar: one digit keeps its size, three shrink so that they end
// before the next icon (the essence icon at 192, the bug icon at 288), their middle line kept.
TEST_F(cHudDisplayTest, CountersEndBeforeTheNextIconOnTheirBar)
{
    EnterBattle("battle");
    cText* nectar = hud->GetNectarCounter(0);
    cText* essence = hud->GetEssenceCounter(0);
    Run(0.5f);
    // The glyph count and character height are results of the layout, so it is run before they are
    // read.
    nectar->Layout();
    ASSERT_GT(nectar->GetGlyphCount(), 0);
    EXPECT_EQ(nectar->GetCharacterHeight(), 40.0f) << "a short count keeps its size";
    players[0]->SetNectarCount(999);
    players[0]->AddEssence(120);
    // Settle watches nectar only. Its 999 steps take up to 99.9 s, hence 101; the 120 essence
    // steps need 12 s and finish in the same time.
    Settle(101.0f);
    Run(1.0f);
    ASSERT_EQ(nectar->GetText(), "999");
    ASSERT_EQ(essence->GetText(), "120");
    const struct
    {
        cText* counter;
        float nextIcon;
    } rows[] = {{nectar, 192.0f}, {essence, 288.0f}};
    for (const auto& row : rows)
    {
        // The texts have changed since the last explicit layout, so the width and height are
        // worked out again before measuring.
        row.counter->Layout();
        EXPECT_LE(row.counter->GetX() + row.counter->GetTextWidth(), row.nextIcon);
        EXPECT_LT(row.counter->GetCharacterHeight(), 40.0f);
        // A 40 high text has its middle at 20. A smaller one must move down by half of what it
        // lost: at a height of 30 the offset has to be 5, as 5 + 15 = 20.
        EXPECT_NEAR(row.counter->GetOffset().y + row.counter->GetCharacterHeight() / 2.0f, 20.0f, 0.01f);
    }
}

TEST_F(cHudDisplayTest, CountersRiseToTheCapAndEssenceNeverFalls)
{
    EnterBattle("battle");
    players[0]->SetNectarCount(1000);
    // The shown value stops at 999 and can't equal 1000, so this runs the full 101 s, enough for
    // 999 steps even from zero.
    Settle(101.0f);
    Run(1.0f);
    EXPECT_EQ(Shown(), 999);
    EXPECT_EQ(hud->GetNectarCounter(0)->GetText(), "999");
    players[0]->AddEssence(3);
    Run(1.0f);
    EXPECT_EQ(hud->GetShownEssence(0), 3);
    // One sound for each step. The list was not cleared in this test, so this also shows that no
    // essence step was played earlier in the battle.
    EXPECT_EQ(Count("sfx/essencecount_01"), 3);
    EXPECT_EQ(PlayedSounds().back(), "sfx/essencecount_01 0.7 0 1 0");
    // The player's essence goes back down here, but the display keeps its 3: unlike nectar,
    // essence is only counted upwards.
    players[0]->AddEssence(-3);
    Run(1.0f);
    EXPECT_EQ(hud->GetShownEssence(0), 3);
}

TEST_F(cHudDisplayTest, CountersStandStillDuringTitleAndObjective)
{
    // The steps of EnterBattle are done by hand, because it would run on past the title, where
    // this test has to stop and change the nectar.
    MakePlayers();
    players[0]->SetHiveHealth(10.0f);
    Start();
    RunUntilState(cGameInterface::kScreenLevelTitle, 10.0f);
    const int32_t start = Shown();
    // A difference of 50 would be worth many steps if the counter ran during the title and the
    // objective.
    players[0]->SetNectarCount(start + 50);
    RunUntilState(cGameInterface::kScreenBattle, 10.0f);
    EXPECT_EQ(Shown(), start) << "title and objective: no counting";
    Run(1.0f);
    // One second of battle brings ten of the 50 steps, so counting starts with the battle and does
    // not catch up on the time it stood still.
    EXPECT_NEAR(Shown(), start + 10, 1);
}

TEST_F(cHudDisplayTest, ALongFrameMovesOneStepOnly)
{
    EnterBattle("battle");
    players[0]->SetNectarCount(20);
    const int32_t before = Shown();
    // One single update of 0.5 s, where Run would split the time into frames. Five steps of 0.1 s
    // would fit into it, but only one is taken.
    root->Update(0.5f);
    EXPECT_EQ(Shown(), before + 1);
}

struct cTimerCase
{
    const char* type;
    float seconds;
    // The complete objective text expected: the goal, then on a new line the time, with a colour
    // mark such as #Cg in front when it is coloured.
    const char* shown;
};

// Whether the time is coloured depends on the mission type, the time left and, near the end, the
// parity of int(4 * seconds). The row with 31 s gives int(124), which is even, yet stays plain, so
// parity alone does not colour it. "challenge" shows the time without colour and "battle" shows no
// time at all. Seconds are cut, not rounded: 9.9 reads 0:09. The huge time is held at 2147483647
// s, which is 35791394 minutes and 7 seconds.
TEST_F(cHudDisplayTest, TheMissionTimerIsColouredAndBlinks)
{
    level.SetStringProperty("Objective", "LEVEL_GOAL");
    const cTimerCase cases[] = {
        {"defense", 9.9f, "Hold out\n0:09"},     // int(39.6) odd: plain
        {"defense", 9.7f, "Hold out\n#Cg0:09"},  // int(38.8) even: green
        {"defense", 20.0f, "Hold out\n#Cg0:20"},
        {"defense", 31.0f, "Hold out\n0:31"},
        {"rescue", 20.0f, "Hold out\n#Cr0:20"},
        {"rescue", 125.0f, "Hold out\n2:05"},
        {"challenge", 20.0f, "Hold out\n0:20"},
        {"challenge", 3.0f, "Hold out\n0:03"},
        {"battle", 20.0f, "Hold out"},
        // A restored huge timer saturates instead of wrapping.
        {"defense", 1e30f, "Hold out\n35791394:07"},
    };
    for (const cTimerCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.seconds);
        EnterBattle(c.type);
        // Must follow EnterBattle, which sets the timer to 100 s through Undecided.
        SetTimer(c.seconds);
        Frame();
        EXPECT_EQ(Objective(), c.shown);
    }
    // The duel needs a second player, so it is entered separately from the table's one-player
    // cases.
    EnterBattle("multibattle", true);
    SetTimer(15.0f);
    Frame();
    EXPECT_EQ(Objective(), "Hold out\n#Cr0:15");
}

TEST_F(cHudDisplayTest, TheTitleIsTheLevelsName)
{
    level.SetStringProperty("NameText", "LEVEL_NAME");
    EnterBattle("battle");
    EXPECT_EQ(hud->GetTitleText()->GetText(), "Meadow");
    hud->ShowDefeat("Lost");
    // The frame gives the per-frame title update a chance to write the level's name back over the
    // result.
    Frame();
    EXPECT_EQ(hud->GetTitleText()->GetText(), "Defeat") << "the result keeps its title";
}

TEST_F(cHudDisplayTest, ALowHiveBlinksRedStrongerTheLowerItIs)
{
    struct cCase
    {
        float damage;
        const char* text;
        // How far the blink goes from the resting colour to red. At 35% it is (0.4 - 0.35) / 0.4 =
        // 0.125, at 0% it is 0.4 / 0.4 = 1.
        float warn;
    };
    const cCase cases[] = {{6.5f, "35%", 0.125f}, {10.0f, "0%", 1.0f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Entering again makes new players with a hive of 10, so the damage of the first case does
        // not add to the second.
        EnterBattle("battle");
        players[0]->DamageHive(c.damage);
        // The shown ratio eases towards the real one, and the blink is blended from the shown one.
        // It has to be at rest before the colours are compared.
        Run(25.0f);
        EXPECT_EQ(hud->GetHiveText(0)->GetText(), c.text);
        std::set<uint32_t> backgrounds;
        // 32 frames of 1/64 s are half a second, in which both phases of the blink have to turn
        // up. The set keeps each colour once, so a size of two means a hard switch without shades
        // in between.
        for (int frame = 0; frame < 32; ++frame)
        {
            Frame();
            backgrounds.insert(hud->GetHiveBarBackground(0)->GetColor());
        }
        const uint32_t warned = LerpColor(0x80606060, 0xC0FF0000, c.warn);
        EXPECT_EQ(backgrounds.size(), 2u);
        EXPECT_TRUE(backgrounds.count(0x80606060));
        bool near = false;
        for (uint32_t colour : backgrounds)
        {
            // Rounding of the colour channels may move the blend slightly, so the warning colour
            // is looked for within a distance of 2 and not by equality.
            near = near || ColorDistance(colour, warned) <= 2;
        }
        EXPECT_TRUE(near) << "blend by (0.4 - shown) / 0.4";
        EXPECT_EQ(hud->GetHiveBarBackground(1)->GetColor(), 0x80606060u) << "a full enemy hive never blinks";
    }
}

TEST_F(cHudDisplayTest, ALongFirstFrameLandsOnTheTargetWithoutOvershoot)
{
    EnterBattle("battle");
    Run(10.0f);
    players[0]->DamageHive(5.0f);
    // A single step of 10 s, far longer than a frame. An easing that multiplied speed by time
    // without a limit would shoot past 0.5.
    root->Update(10.0f);
    EXPECT_FLOAT_EQ(hud->GetShownHiveRatio(0), 0.5f);
    EXPECT_EQ(hud->GetHiveText(0)->GetText(), "50%");
    // Each percentage stands over its bar (beside the hive's picture), above it, on its panel.
    for (int side : {0, 1})
    {
        const cText* text = hud->GetHiveText(side);
        const ciImagePanel* bar = hud->GetHiveBarBackground(side);
        EXPECT_EQ(text->GetX(), bar->GetX()) << side;
        EXPECT_EQ(text->GetWidth(), bar->GetWidth()) << side;
        EXPECT_LE(text->GetY() + text->GetHeight(), bar->GetY()) << side;
    }
    // Half of a full bar of 238.
    EXPECT_FLOAT_EQ(hud->GetHiveBar(0)->GetWidth(), 119.0f);
    EXPECT_GE(hud->GetNectarIcon(0)->GetWidth(), 0.0f);
    // The enemy bar empties towards the right.
    level.SetProperty("Save_CurrentEnemyHP", 2.5f);
    root->Update(10.0f);
    // 2.5 of 10 is a quarter, and a quarter of 238 is 59.5. The right edge stays at 274, so the
    // left edge moves as the bar shrinks.
    EXPECT_FLOAT_EQ(hud->GetHiveBar(1)->GetWidth(), 59.5f);
    EXPECT_FLOAT_EQ(hud->GetHiveBar(1)->GetX(), 274.0f - 59.5f);
}

TEST_F(cHudDisplayTest, AHiveThatIsNotThereHidesItsPanel)
{
    EnterBattle("battle");
    Frame();
    EXPECT_TRUE(hud->GetHivePanel()->IsActive());
    EXPECT_TRUE(hud->GetEnemyHivePanel()->IsActive());
    level.SetProperty("EnemyBaseSize", 0.0f);
    // The health stays above zero, so it is the missing size alone that marks the hive as absent.
    level.SetProperty("Save_CurrentEnemyHP", 10.0f);
    Frame();
    EXPECT_FALSE(hud->GetEnemyHivePanel()->IsActive()) << "no enemy hive: no -100 % bar";
    EXPECT_GE(hud->GetHiveBar(1)->GetWidth(), 0.0f);
}

TEST_F(cHudDisplayTest, BugCountersTurnRedAtTheLimit)
{
    EnterBattle("battle");
    SetLiveBugs(0, 19);
    Frame();
    EXPECT_EQ(hud->GetBugCounter(0)->GetText(), "19/20");
    EXPECT_EQ(hud->GetBugCounter(0)->GetTopColor(), 0xFFFFD060u);
    EXPECT_EQ(hud->GetBugIcon(0)->GetColor(), 0xFFFFFFFFu);
    // The limit itself already counts as full: 19 keeps the normal colours, 20 turns counter and
    // icon red.
    SetLiveBugs(0, 20);
    Frame();
    EXPECT_EQ(hud->GetBugCounter(0)->GetText(), "20/20");
    EXPECT_EQ(hud->GetBugCounter(0)->GetTopColor(), 0xFFFF8080u);
    EXPECT_EQ(hud->GetBugIcon(0)->GetColor(), 0xFFFF8080u);
}

TEST_F(cHudDisplayTest, ADuelHidesTheEssenceDisplays)
{
    for (bool twoPlayer : {false, true})
    {
        SCOPED_TRACE(twoPlayer);
        EnterBattle(twoPlayer ? "multibattle" : "battle", twoPlayer);
        // The checks are spread over both sides and over counter, icon and star. In GetStar the
        // second index picks the kind: 0 is nectar, 1 is essence.
        EXPECT_EQ(hud->GetEssenceCounter(0)->IsActive(), !twoPlayer);
        EXPECT_EQ(hud->GetEssenceIcon(1)->IsActive(), !twoPlayer);
        EXPECT_EQ(hud->GetStar(0, 1)->IsActive(), !twoPlayer);
        EXPECT_TRUE(hud->GetStar(0, 0)->IsActive()) << "nectar stays";
    }
}

TEST_F(cHudDisplayTest, ThePulseEasesBackToRest)
{
    EnterBattle("battle");
    // Lets any pulse from the start of the battle die down, so that the resting place and size are
    // read.
    Run(2.0f);
    EXPECT_FLOAT_EQ(hud->GetNectarIcon(0)->GetX(), 88.0f);
    EXPECT_FLOAT_EQ(hud->GetNectarIcon(0)->GetWidth(), 32.0f);
    // One more than shown gives exactly one step, and so one pulse. It comes within 0.1 s and is
    // still large when read after 0.2 s.
    players[0]->SetNectarCount(Shown() + 1);
    Run(0.2f);
    EXPECT_GT(hud->GetNectarIcon(0)->GetWidth(), 40.0f) << "a step pulses";
    Run(5.0f);
    EXPECT_NEAR(hud->GetNectarIcon(0)->GetWidth(), 32.0f, 0.01f);
    EXPECT_NEAR(hud->GetNectarIcon(0)->GetX(), 88.0f, 0.01f);
}

TEST_F(cHudDisplayTest, TheCursorShowsTheSelectedType)
{
    EnterBattle("battle");
    world->SetMousePosition(cVector{500.0f, 600.0f, 0.0f});
    Frame();
    EXPECT_FALSE(hud->GetCursorImage()->IsActive());
    players[0]->SetSelectedCard(players[0]->GetCard(0));
    Frame();
    ciImagePanel* cursor = hud->GetCursorImage();
    EXPECT_TRUE(cursor->IsActive());
    // The picture is centred on the mouse: half of its 48 is 24, so 500 becomes 476 and 600
    // becomes 576.
    EXPECT_FLOAT_EQ(cursor->GetX(), 476.0f);
    EXPECT_FLOAT_EQ(cursor->GetY(), 576.0f);
    EXPECT_FLOAT_EQ(cursor->GetWidth(), 48.0f);
}
TEST_F(cHudDisplayTest, TheCursorPictureFollowsEachChangeOfTheChosenType)
{
    // Offered before EnterBattle, which makes the players whose cards are looked up below.
    Offer({{"ant", 5, 10, 1}, {"bee", 5, 10, 1}});
    EnterBattle("battle");
    ceBugInfo* ant = players[0]->FindCard("ant");
    ceBugInfo* bee = players[0]->FindCard("bee");
    ASSERT_NE(ant, nullptr);
    ASSERT_NE(bee, nullptr);
    ant->SetStringProperty("ButtonImage", "GUI/bugs/ant_pic");
    bee->SetStringProperty("ButtonImage", "GUI/bugs/bee_pic");
    // Kept for the whole test, so the picture must change inside this one sprite and not by
    // replacing it.
    cSprite* picture = hud->GetCursorImage()->GetImage();
    auto shown = [&] {
        const cTexture* texture = picture->GetSubsetTexture(0, 0);
        return texture != nullptr ? std::string(texture->GetName().GetText()) : std::string("-");
    };
    // Chosen, changed, dropped and chosen again: each change shows its own picture.
    const std::pair<ceBugInfo*, const char*> steps[] = {
        {ant, "GUI/bugs/ant_pic"}, {ant, "GUI/bugs/ant_pic"}, {bee, "GUI/bugs/bee_pic"},
        {nullptr, nullptr},        {ant, "GUI/bugs/ant_pic"}};
    for (const auto& [card, expected] : steps)
    {
        players[0]->SetSelectedCard(card);
        Frame();
        EXPECT_EQ(hud->GetCursorImage()->IsActive(), card != nullptr);
        if (expected != nullptr)
        {
            EXPECT_EQ(shown(), expected);
        }
    }
    // Looked up once per change: a picture put in meanwhile stays until the type changes.
    picture->SetSubsetTexture(0, nullptr, 0);
    // Many frames with the bee still chosen; a lookup in each frame would put its picture back.
    Run(0.5f);
    EXPECT_EQ(shown(), "-");
    players[0]->SetSelectedCard(bee);
    Frame();
    EXPECT_EQ(shown(), "GUI/bugs/bee_pic");
}

TEST_F(cHudDisplayTest, AHintFadesInStaysTenSecondsFadesOutOverTwoAndNeverComesTwiceInARow)
{
    // The fixture's level was made before the interpreter: a level made now registers the
    // level's commands.
    cLevel commands;
    EnterBattle("battle");
    cText* hint = hud->GetHintTextWidget();
    auto alpha = [&] { return int(GetColorAlpha(hint->GetTopColor())); };
    // The level's hint changes only when the test steps the level.
    auto levelHint = [&](const char* id) {
        // Both hints are taken out before one is put in, so the level has a single hint to offer
        // and the result does not hang on a choice between two.
        level.Execute("removehint \"LEVEL_GOAL\"");
        level.Execute("removehint \"LEVEL_NAME\"");
        level.Execute(("addhint \"" + std::string(id) + "\"").c_str());
        level.Execute("sethintfreq 1000");
        // This one step is enough for the level to offer the hint, which the next line confirms
        // before the HUD has seen it.
        level.Update(6.0f);
        ASSERT_EQ(std::string(level.GetHintText().GetText()), Text(id));
    };
    // Opaque when shown: it stands on its plate over the world.
    constexpr int kShownAlpha = 0xFF;
    levelHint("LEVEL_GOAL");
    Frame();
    EXPECT_EQ(std::string(hint->GetText().GetText()), "Hold out");
    // Fades are linear and start in the frame after the change: a frame is 1/64 s.
    Run(0.1f);
    // A frame is about a thirteenth of the 0.2 s fade, or some 20 of 255. The tolerance of 24
    // therefore allows the fade to be one frame early or late.
    EXPECT_NEAR(alpha(), kShownAlpha / 2, 24) << "half-way into the 0.2 s fade-in";
    Run(0.1f);
    Frame();
    EXPECT_NEAR(alpha(), kShownAlpha, 2);
    // Together with the fade-in this comes to about 9.8 s, just short of the 10 s at which the
    // fade-out begins.
    Run(9.6f);
    EXPECT_NEAR(alpha(), kShownAlpha, 2) << "still shown before 10 s";
    // Now about 10.9 s have passed, close to the middle of the fade from 10 to 12 s. The next 1.1
    // s go just beyond its end.
    Run(1.1f);
    EXPECT_NEAR(alpha(), kShownAlpha / 2, 16) << "half-way through the 2 s fade-out";
    Run(1.1f);
    EXPECT_EQ(alpha(), 0);
    EXPECT_TRUE(hint->IsHidden());
    // The level still offers the same hint: it is not shown again.
    Run(15.0f);
    EXPECT_EQ(alpha(), 0);
    // The text is still in the widget; only its alpha has gone to zero.
    EXPECT_EQ(std::string(hint->GetText().GetText()), "Hold out");
    // Another one is, and then the first again.
    for (const char* id : {"LEVEL_NAME", "LEVEL_GOAL"})
    {
        levelHint(id);
        Frame();
        EXPECT_EQ(std::string(hint->GetText().GetText()), Text(id));
        Run(0.25f);
        EXPECT_NEAR(alpha(), kShownAlpha, 2) << id;
        // With the 0.25 s before, this passes the 12 s that a hint lives in all.
        Run(12.0f);
        EXPECT_EQ(alpha(), 0) << id;
    }
}

TEST_F(cHudDisplayTest, TheBattlesLastHintDoesNotComeBackOverTheResult)
{
    cLevel commands;
    EnterBattle("battle");
    cText* hint = hud->GetHintTextWidget();
    level.Execute("removehint \"LEVEL_NAME\"");
    level.Execute("addhint \"LEVEL_GOAL\"");
    level.Execute("sethintfreq 1000");
    level.Update(6.0f);
    ASSERT_EQ(std::string(level.GetHintText().GetText()), Text("LEVEL_GOAL"));
    Frame();
    ASSERT_EQ(std::string(hint->GetText().GetText()), "Hold out");
    // The result states empty the hint while the level keeps offering it.
    for (int32_t state : {int32_t(cGameInterface::kScreenResultShown), int32_t(cGameInterface::kScreenResultDone),
                          int32_t(cGameInterface::kScreenIdle)})
    {
        SCOPED_TRACE(state);
        hud->SetScreen(state);
        // Read before any frame has run, so the emptying is done by SetScreen itself. The first
        // result state leaves the text in place and lets it fade; the two later ones clear it.
        EXPECT_EQ(std::string(hint->GetText().GetText()), state == cGameInterface::kScreenResultShown ? "Hold out" : "");
        Run(12.0f);
        EXPECT_EQ(GetColorAlpha(hint->GetTopColor()), 0u);
    }
    EXPECT_EQ(std::string(hint->GetText().GetText()), "");
    // The next battle shows it again.
    hud->SetScreen(cGameInterface::kScreenBattle);
    Frame();
    EXPECT_EQ(std::string(hint->GetText().GetText()), "Hold out");
}

// ---- Tooltip and stars --------------------------------------------------------------------

class cHudTooltipTest : public cHudDisplayTest
{
protected:
    // Both take the virtual screen's coordinates. The HUD's widgets and the world keep separate
    // mouse positions, so both are set to keep them in agreement.
    void Hover(float x, float y)
    {
        root->SetMousePosition(x, y);
        world->SetMousePosition(cVector{x, y, 0.0f});
    }
    std::string Title() const { return hud->GetTooltipTitle()->GetText().GetText(); }
};

TEST_F(cHudTooltipTest, ItFadesInOverTheStarAndOutAway)
{
    EnterBattle("battle");
    Run(2.0f);
    Hover(104.0f, 32.0f);  // the nectar star's centre
    Frame();
    EXPECT_EQ(Title(), "Nectar");
    Run(1.0f);
    // A finished fade lands within a step of its target (the colour blend's scale is 255/256).
    EXPECT_LE(ColorDistance(hud->GetTooltipTitle()->GetTopColor(), 0xFFFFFFC0u), 2);
    EXPECT_LE(ColorDistance(hud->GetTooltipBox()->GetColor(), cText::kReadingPlate), 2);
    EXPECT_TRUE(hud->GetTooltipBox()->IsActive());
    Hover(800.0f, 600.0f);  // the HUD itself, no tooltip of its own
    // 0.25 s is within the 0.3 s fade-out, and the 0.1 s that follows goes past it. The title text
    // is cleared only at the end, so it can be read while it fades.
    Run(0.25f);
    EXPECT_EQ(Title(), "Nectar") << "still fading";
    Run(0.1f);
    EXPECT_EQ(Title(), "");
    EXPECT_FALSE(hud->GetTooltipBox()->IsActive());
}

TEST_F(cHudTooltipTest, ItFadesInOverAFifthOfASecondAndOutOverThreeTenths)
{
    EnterBattle("battle");
    Run(2.0f);
    // Fades are linear and start in the frame after the change: a frame is 1/64 s.
    const int kBoxAlpha = GetColorAlpha(cText::kReadingPlate);
    auto boxAlpha = [&] { return int(GetColorAlpha(hud->GetTooltipBox()->GetColor())); };
    auto titleAlpha = [&] { return int(GetColorAlpha(hud->GetTooltipTitle()->GetTopColor())); };
    Hover(104.0f, 32.0f);
    Run(0.1f);
    ASSERT_EQ(Title(), "Nectar");
    EXPECT_NEAR(boxAlpha(), kBoxAlpha / 2, 15) << "half-way into the fade-in";
    Run(0.1f);
    Frame();
    EXPECT_NEAR(boxAlpha(), kBoxAlpha, 2);

    Hover(800.0f, 600.0f);
    // Half of the 0.3 s. With the next 0.125 s it makes 0.275 s, still inside the fade, and the
    // 0.05 s after that pass its end.
    Run(0.15f);
    EXPECT_NEAR(boxAlpha(), kBoxAlpha / 2, 15) << "half-way through the fade-out";
    EXPECT_NEAR(titleAlpha(), 0xFF / 2, 30);
    Run(0.125f);
    EXPECT_EQ(Title(), "Nectar") << "a frame before the 0.3 s end";
    Run(0.05f);
    EXPECT_EQ(Title(), "");
    EXPECT_EQ(boxAlpha(), 0);
    EXPECT_FALSE(hud->GetTooltipBox()->IsActive());

    // Shown again, the texts too fade in from nothing over 0.2 s.
    Hover(104.0f, 32.0f);
    Run(0.1f);
    ASSERT_EQ(Title(), "Nectar");
    EXPECT_NEAR(titleAlpha(), 0xFF / 2, 30);
    EXPECT_NEAR(boxAlpha(), kBoxAlpha / 2, 15);
    Run(0.1f);
    Frame();
    EXPECT_NEAR(titleAlpha(), 0xFF, 2);
    EXPECT_NEAR(boxAlpha(), kBoxAlpha, 2);
}

TEST_F(cHudTooltipTest, ADuelShowsOnlyBugButtonTooltips)
{
    EnterBattle("multibattle", true);
    Run(2.0f);
    // The same spot that brings up "Nectar" in a battle for one player; half a second is more than
    // the fade-in needs.
    Hover(104.0f, 32.0f);
    Run(0.5f);
    EXPECT_EQ(Title(), "");
}

// A button's tooltip in the battle stands over the world too: it gets the dark box as well.
TEST_F(cHudTooltipTest, AButtonOutsideTheChoiceGetsTheDarkBoxToo)
{
    EnterBattle("battle");
    cButton* start = hud->GetStartButton(0);
    // Moved to an open part of the screen, with the mouse 20 inside its corner, so that the hint
    // comes from this button and not from a display of the HUD.
    start->SetIPosition(600.0f, 600.0f);
    start->SetHintText(0, "Go");
    Hover(620.0f, 620.0f);
    Frame();
    EXPECT_EQ(Title(), "Go");
    EXPECT_TRUE(hud->GetTooltipBox()->IsActive());
}

// Over the left column of bug slots (16 to 136) the tooltip and its box start past the column,
// so that the hovered button (its price among it) stays in sight.
TEST_F(cHudTooltipTest, ATooltipOverTheSlotColumnLeavesTheColumnInSight)
{
    EnterBattle("battle");
    cButton* button = hud->GetStartButton(0);
    // Puts the button on the left edge of the slot column, where a tooltip placed near the mouse
    // at 40 would cover it.
    button->SetIPosition(16.0f, 600.0f);
    button->SetHintText(0, "Go");
    Hover(40.0f, 620.0f);
    Run(0.25f);
    ASSERT_EQ(Title(), "Go");
    EXPECT_TRUE(hud->GetTooltipBox()->IsActive());
    EXPECT_GE(hud->GetTooltipBox()->GetX(), 136.0f);
    EXPECT_FLOAT_EQ(hud->GetTooltipTitle()->GetX(), hud->GetTooltipBox()->GetX() + 16.0f);
}

TEST_F(cHudTooltipTest, ThePlacementStaysOnScreen)
{
    EnterBattle("battle");
    Run(2.0f);
    Hover(104.0f, 32.0f);
    Run(0.5f);
    // Only one frame follows, so the star's tooltip is still fading and keeps its texts while its
    // place already follows the mouse into the corner.
    Hover(1590.0f, 1190.0f);
    Frame();
    // The wider of the two texts decides how far left everything has to move.
    const float w = std::max(hud->GetTooltipTitle()->GetTextWidth(), hud->GetTooltipText()->GetTextWidth());
    const float h = hud->GetTooltipText()->GetTextHeight();
    EXPECT_FLOAT_EQ(hud->GetTooltipTitle()->GetX(), 1600.0f - w - 32.0f);
    // The heights fit together from the bottom up. The text ends at 1136 and the box at 1080 - h +
    // h + 76 = 1156, inside the 1200 high screen. The title starts 8 below the top of the box and
    // the text 48 below the title.
    EXPECT_FLOAT_EQ(hud->GetTooltipTitle()->GetY(), 1088.0f - h);
    EXPECT_FLOAT_EQ(hud->GetTooltipText()->GetY(), 1136.0f - h);
    EXPECT_FLOAT_EQ(hud->GetTooltipBox()->GetX(), 1600.0f - w - 48.0f);
    EXPECT_FLOAT_EQ(hud->GetTooltipBox()->GetY(), 1080.0f - h);
    EXPECT_FLOAT_EQ(hud->GetTooltipBox()->GetHeight(), h + 76.0f);
}

TEST_F(cHudTooltipTest, StarsTurnOppositeWaysWithoutDrift)
{
    EnterBattle("battle");
    // References to the live matrices, so each later read sees the current turn; the starting
    // values are copied out below.
    cMatrix& essence = hud->GetStar(0, 1)->GetImage()->GetLocalMatrix();
    cMatrix& nectar = hud->GetStar(0, 0)->GetImage()->GetLocalMatrix();
    const float c0 = essence.At(0, 0);
    const float s0 = essence.At(0, 1);
    Run(0.5f);
    // A quarter turn each way: the sines differ in sign.
    EXPECT_NEAR(essence.At(0, 0) * c0 + essence.At(0, 1) * s0, 0.0f, 1e-3f);
    EXPECT_NEAR(essence.At(0, 1), -nectar.At(0, 1), 1e-3f);
    // Rules out a star that stands still, for which the sine would not have changed.
    EXPECT_GT(std::fabs(essence.At(0, 1) - s0), 0.5f);
    const cVector centre{essence.At(3, 0), essence.At(3, 1), 0.0f};
    // About 19200 frames of small turns. If each were multiplied onto the last, rounding errors
    // could add up; the rows must still have length 1, or the picture would grow, shrink or skew.
    Run(300.0f);
    EXPECT_NEAR(essence.At(0, 0) * essence.At(0, 0) + essence.At(0, 1) * essence.At(0, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(nectar.At(1, 0) * nectar.At(1, 0) + nectar.At(1, 1) * nectar.At(1, 1), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(essence.At(3, 0), centre.x) << "the turn keeps the picture's centre";
    EXPECT_FLOAT_EQ(essence.At(3, 1), centre.y);
}
}  // namespace
