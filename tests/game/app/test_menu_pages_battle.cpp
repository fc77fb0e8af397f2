// The in-battle, pause, abort and help pages: the battle music and the title position it
// keeps, the Menu and Help buttons' arrival in each mode (no second slide when the battle
// resumes), the paused flag, the abort question and the help panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/cText.h"
#include "game/world/ciBugButton.h"
#include "tests/game/app/MenuPagesSupport.h"

namespace
{
using Lines = std::vector<std::string>;

// Takes the menu through the map, battle, pause, help, abort and results pages and checks what
// reaches the host and the battle as well as where the widgets end up. The constructor sets a
// level, its music and a music position of 4096, which stands for the place reached in the title
// music. StartBattle brings the menu to a running battle with its buttons arrived. HostLines and
// BattleLines hand over the calls logged since they were last read, so a test reads them once to
// drop earlier calls before it checks new ones.
class cMenuBattlePagesTest : public cMenuPagesTest
{
protected:
    cMenuBattlePagesTest()
    {
        MakeMenu();
        battle.levelName = "level_01";
        battle.levelMusic = "battle_01";
        host.musicPosition = 4096;
    }

    // The battle entered from the story map, its buttons arrived.
    void StartBattle()
    {
        // The battle is entered from the map because that is the way in which the buttons arrive
        // late; from the pause or help page they behave differently.
        menu->SetPage(M::kMapPage);
        menu->SetPage(M::kBattlePage);
        // Five seconds of waiting and one of sliding, with a little to spare, so that the Menu
        // button stands still when the test begins.
        Run(6.1f);
        HostLines();
        BattleLines();
    }
    cInterfaceObject* Widget(M::eWidget which) const { return menu->GetWidget(which); }
};

TEST_F(cMenuBattlePagesTest, TheBattleStartsItsMusicAndKeepsWhereTheTitleMusicWas)
{
    menu->SetPage(M::kMapPage);
    // Drops whatever the map page logged, so that the comparison below holds the battle page's
    // calls alone.
    HostLines();
    menu->SetPage(M::kBattlePage);
    EXPECT_EQ(menu->GetTitleMusicPosition(), 4096);
    // The whole log is compared, so a second music request would fail as well as a missing one.
    EXPECT_EQ(HostLines(), (Lines{"music music/battle_01 1 1 2 0"}));
    EXPECT_EQ(BattleLines(), (Lines{"SetPaused 0"}));
    EXPECT_TRUE(menu->IsMouseTransparent());
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
}

TEST_F(cMenuBattlePagesTest, WithoutSoundOrALevelTheBattleAsksForNoMusic)
{
    // The host's music position is 4096 throughout, so a titlePosition of 0 means that it was not
    // taken over. The last row keeps the two effects apart: without a music channel there is no
    // position to keep, yet the battle music is still asked for.
    const struct
    {
        bool noSound;
        bool musicChannel;
        const char* level;
        int32_t titlePosition;
        Lines music;
    } cases[] = {
        {true, true, "level_01", 0, {}},
        {false, true, "", 0, {}},
        {false, false, "level_01", 0, {"music music/battle_01 1 1 2 0"}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.level);
        // The kept title position belongs to the menu, so a shared one could carry a value from
        // one row into the next.
        cMenuInterface built(&host, &battle);
        host.noSound = testCase.noSound;
        host.hasMusicChannel = testCase.musicChannel;
        battle.levelName = testCase.level;
        built.SetPage(M::kMapPage);
        HostLines();
        built.SetPage(M::kBattlePage);
        EXPECT_EQ(built.GetTitleMusicPosition(), testCase.titlePosition);
        EXPECT_EQ(HostLines(), testCase.music);
    }
}

TEST_F(cMenuBattlePagesTest, OnePlayersButtonsArriveAfterFiveSeconds)
{
    menu->SetPage(M::kMapPage);
    menu->SetPage(M::kBattlePage);
    // The wait is just over: the button is already visible but still at its starting height of
    // -128. The next 1.1 seconds cover the slide down to 16.
    Run(5.0f);
    ExpectShownAt(M::kInGameMenuButton, kWidth - 283.0f, -128.0f);
    Run(1.1f);
    ExpectShownAt(M::kInGameMenuButton, kWidth - 283.0f, 16.0f);
    ExpectShownAt(M::kInGameHelpButton, kWidth / 2 - 127.0f, 1120.0f);
    for (M::eWidget which : {M::kStoryButton, M::kGameLogo, M::kWelcomeText, M::kBriefingPanel, M::kPausePanel,
                             M::kMapMenuButton, M::kPopupPanel, M::kHelpPanel, M::kStatusPanel})
    {
        ExpectParked(which);
    }
    ExpectColorNear(menu->GetText(M::kLegalText)->GetTopColor(), 0x0080FF80);
}

TEST_F(cMenuBattlePagesTest, TwoPlayersGetTheMenuButtonAtTheFootAndNoHelpButton)
{
    host.twoPlayer = true;
    menu->SetPage(M::kMapPage);
    // The map parks the Help button; from here on only the battle page could move it.
    Run(1.1f);
    // Put out of place by hand. Left where the map had parked it, the button would pass the parked
    // check below even if the battle page did nothing to it.
    Widget(M::kInGameHelpButton)->SetIPosition(10.0f, 10.0f);
    menu->SetPage(M::kBattlePage);
    Run(0.1f);
    EXPECT_EQ(Widget(M::kInGameMenuButton)->GetY(), 1300.0f) << "placed at the foot";
    Run(6.0f);
    ExpectShownAt(M::kInGameMenuButton, kWidth / 2 - 127.0f, 1120.0f);
    ExpectParked(M::kInGameHelpButton);

    // The pause shows the Help button where the Menu button stands; the battle takes it away.
    menu->SetPage(M::kPausePage);
    Run(1.1f);
    ExpectShownAt(M::kInGameHelpButton, kWidth / 2 - 127.0f, 1120.0f);
    menu->SetPage(M::kBattlePage);
    // 1.1 seconds are enough here, unlike the 6.1 at the first entry: on a return from the pause
    // the Menu button must be in place without the five-second wait.
    Run(1.1f);
    ExpectParked(M::kInGameHelpButton);
    ExpectShownAt(M::kInGameMenuButton, kWidth / 2 - 127.0f, 1120.0f);
}

// At a battle's end the results panel comes in with no Help button left under it, in either
// mode and whether or not the battle was paused on the way.
TEST_F(cMenuBattlePagesTest, TheResultsPanelLeavesNoHelpButtonBehind)
{
    // All four combinations run on the same menu, so each round also starts from what the results
    // page of the round before has left.
    for (bool twoPlayer : {false, true})
    {
        for (bool paused : {false, true})
        {
            SCOPED_TRACE(std::string(twoPlayer ? "two players" : "one player") + (paused ? ", paused" : ""));
            host.twoPlayer = twoPlayer;
            // Back to the main page with the new mode already set, so that the battle is entered
            // afresh and its buttons go through their late arrival again.
            menu->SetPage(M::kMainPage);
            Run(1.1f);
            StartBattle();
            if (paused)
            {
                menu->SetPage(M::kPausePage);
                Run(1.1f);
                menu->SetPage(M::kBattlePage);
                // Waits out the full arrival time, not just a glide, so that a Help button still
                // due to come in late would have appeared before the results page.
                Run(6.1f);
            }
            menu->SetPage(M::kResultsPage);
            Run(1.1f);
            ExpectParked(M::kInGameHelpButton);
            ExpectParked(M::kInGameMenuButton);
        }
    }
}

TEST_F(cMenuBattlePagesTest, PauseAndResumeToggleThePausedFlagWithoutASecondSlide)
{
    StartBattle();
    menu->SetPage(M::kPausePage);
    EXPECT_FALSE(menu->IsMouseTransparent());
    EXPECT_EQ(BattleLines(), (Lines{"SetPaused 1"}));
    Run(1.1f);
    ExpectShownAt(M::kPausePanel, kWidth / 2 - 248.0f, 256.0f);
    ExpectShownAt(M::kInGameHelpButton, kWidth / 2 - 127.0f, 1120.0f);

    // The battle music plays now: its position is no place for the title music.
    host.musicPosition = 777;
    menu->SetPage(M::kBattlePage);
    EXPECT_EQ(BattleLines(), (Lines{"SetPaused 0"}));
    EXPECT_EQ(menu->GetTitleMusicPosition(), 4096);
    EXPECT_EQ(HostLines(), (Lines{"music music/battle_01 1 1 2 0"})) << "the channel ignores the same piece";
    // Looks once a second for longer than a whole arrival. If the slide were started again, the
    // button would wait at height -128 for five seconds, and the first check would already fail.
    for (int step = 0; step < 7; ++step)
    {
        Run(1.0f);
        ExpectShownAt(M::kInGameMenuButton, kWidth - 283.0f, 16.0f);
    }
    ExpectParked(M::kPausePanel);
}

TEST_F(cMenuBattlePagesTest, BackFromHelpTheHelpButtonReturnsAtOnce)
{
    StartBattle();
    menu->SetPage(M::kHelpPage);
    EXPECT_EQ(BattleLines(), (Lines{"SetPaused 1"}));
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    Run(1.1f);
    ExpectShownAt(M::kHelpPanel, kWidth / 2 - 512.0f, 128.0f);
    ExpectParked(M::kInGameHelpButton);
    ExpectParked(M::kPausePanel);
    // With one player the Menu button keeps its corner while the help panel is open; only the Help
    // button leaves.
    ExpectShownAt(M::kInGameMenuButton, kWidth - 283.0f, 16.0f);

    // Now stands for a position in the battle music. Coming back from help must not store it over
    // the 4096 kept at the first entry.
    host.musicPosition = 777;
    menu->SetPage(M::kBattlePage);
    EXPECT_EQ(menu->GetTitleMusicPosition(), 4096);
    // Only a glide's time is allowed, so a Help button that waited five seconds as at the battle's
    // start would fail the next check.
    Run(1.1f);
    ExpectShownAt(M::kInGameHelpButton, kWidth / 2 - 127.0f, 1120.0f);
    ExpectShownAt(M::kInGameMenuButton, kWidth - 283.0f, 16.0f);
    ExpectParked(M::kHelpPanel);
}

TEST_F(cMenuBattlePagesTest, TheAbortQuestionTakesThePausesPlace)
{
    StartBattle();
    menu->SetPage(M::kPausePage);
    // Drops the pause page's SetPaused 1, so that the empty log checked below speaks for the abort
    // question alone.
    BattleLines();
    // Both buttons are set to the opposite of what the question needs, so the page has to switch
    // the hero button off and the No button on itself.
    menu->GetHeroButton(0)->SetActive(true);
    menu->GetWidget(M::kNoButton)->SetActive(false);
    menu->SetPage(M::kAbortQuestionPage);
    EXPECT_FALSE(menu->GetHeroButton(0)->IsActive());
    EXPECT_TRUE(menu->GetWidget(M::kYesButton)->IsActive());
    EXPECT_TRUE(menu->GetWidget(M::kNoButton)->IsActive());
    EXPECT_EQ(menu->GetText(M::kPopupTitle)->GetText(), cString("Abort"));
    EXPECT_EQ(menu->GetText(M::kPopupMessage)->GetText(), cString("Leave?"));
    EXPECT_TRUE(BattleLines().empty()) << "still paused";
    Run(1.1f);
    ExpectShownAt(M::kPopupPanel, kWidth / 2 - 315.0f, 256.0f);
    ExpectParked(M::kPausePanel);
}

TEST_F(cMenuBattlePagesTest, WithoutABattleWorldNothingIsPaused)
{
    // With a world, each of these three pages logs a SetPaused call when entered in the tests
    // above: 0 for the battle, 1 for pause and help. Without one the log must stay empty through
    // all three.
    battle.world = false;
    menu->SetPage(M::kBattlePage);
    menu->SetPage(M::kPausePage);
    menu->SetPage(M::kHelpPage);
    EXPECT_TRUE(BattleLines().empty());
}
}  // namespace
