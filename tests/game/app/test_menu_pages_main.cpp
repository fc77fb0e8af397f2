// The start-up and main pages: the splash and title chain on their timers, the menu level
// loaded once, the title music and its resumption, the return page and the main menu's
// arrival, and the two-player mode ending there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "tests/game/app/MenuPagesSupport.h"

namespace
{
using Lines = std::vector<std::string>;

// Walks a menu through its opening pages and checks each by what it leaves behind: the page
// reached, the lines noted by the test host, and the places and colours of the widgets. A test
// that needs textures loads them before MakeMenu, since the logos present decide which splash
// pages are shown. HostLines hands over the lines noted since its last call and empties the list,
// so a bare call throws earlier lines away.
class cMenuStartPagesTest : public cMenuPagesTest
{
protected:
    // True only when all the main buttons and the change-player button let the mouse through. A
    // false result therefore proves that at least one of them takes the mouse, not that all do.
    bool MainButtonsMouseTransparent() const
    {
        for (int i = 0; i < M::kMainButtonCount; ++i)
        {
            if (!menu->GetMainButton(i)->IsMouseTransparent())
            {
                return false;
            }
        }
        return menu->GetWidget(M::kChangePlayerButton)->IsMouseTransparent();
    }
};

TEST_F(cMenuStartPagesTest, WithOnlyTheThirdLogoTheStartRunsSplashTitleReturnAndMainMenu)
{
    LoadTexture("brandlogo1");
    MakeMenu();
    GiveFirstPlayer();
    // 0.1 s, then 3 s, then 4 s: the frame in which each delay runs out enters the page.
    EXPECT_EQ(RunUntilPage(M::kBrandPage1), 7);
    EXPECT_TRUE(MainButtonsMouseTransparent());
    EXPECT_EQ(menu->GetFollowUpPage(), M::kTitlePage);
    EXPECT_EQ(menu->GetFollowUpDelay(), 3.0f);
    EXPECT_TRUE(HostLines().empty());

    Run(1.25f);
    ExpectColorNear(menu->GetImagePanel(M::kBrandPanel3)->GetColor(), 0xFFFFFFFF);
    // A frame is 1/64 s, so the 3 s delay is 192 frames, of which the 1.25 s above has used 80;
    // 112 are left. By the same count 0.1 s is 6.4 frames and runs out in the seventh.
    EXPECT_EQ(RunUntilPage(M::kTitlePage), 192 - 80);
    EXPECT_EQ(HostLines(), (Lines{"LoadLevel mainmenu_01", "music music/title 1 0 0 0"}));
    // The background battle loads meanwhile.
    host.state = cGameContext::kStateLoading;
    // With the load under way and the level name already the menu's, the return page has nothing
    // to load: its list below holds a music line and no second LoadLevel.
    battle.levelName = "mainmenu_01";

    EXPECT_EQ(RunUntilPage(M::kReturnPage), 256);
    EXPECT_FALSE(MainButtonsMouseTransparent());
    EXPECT_EQ(HostLines(), (Lines{"music music/title 1 2 2 0"})) << "the title page has loaded the menu level";
    Run(2.0f);
    EXPECT_EQ(menu->GetPage(), M::kReturnPage) << "no main menu while the load runs";

    // The level is up: the main menu 1.5 s later.
    host.state = cGameContext::kStateWorldRunning;
    // 1.5 s is 96 frames, and the page comes one frame later. The delay counts from the moment the
    // host reports the running world: the 2 s already spent on the page do not shorten it.
    EXPECT_EQ(RunUntilPage(M::kMainPage), 97);
    EXPECT_EQ(HostLines(), (Lines{"SetTwoPlayer 0"}));
}

TEST_F(cMenuStartPagesTest, WithoutALogoTheTitleFollowsAfterATenthAndFadesItsTextsIn)
{
    MakeMenu();
    EXPECT_EQ(menu->GetFollowUpPage(), M::kTitlePage);
    EXPECT_EQ(RunUntilPage(M::kTitlePage), 7);
    Run(2.1f);
    ExpectColorNear(menu->GetText(M::kLegalText)->GetTopColor(), 0x8080FF80);
    ExpectColorNear(menu->GetText(M::kLegalText)->GetBottomColor(), 0xFF40FF40);
    ExpectColorNear(menu->GetImagePanel(M::kCompanyLogo)->GetColor(), 0xFFFFFFFF);
}

TEST_F(cMenuStartPagesTest, EachSplashFadesInOverTheOnesBeforeAndSkipsMissingLogos)
{
    LoadTexture("brandlogo3");
    LoadTexture("brandlogo1");
    MakeMenu();
    EXPECT_EQ(RunUntilPage(M::kBrandPage3), 7);
    Run(1.1f);
    ExpectColorNear(menu->GetImagePanel(M::kBrandPanel1)->GetColor(), 0xFFFFFFFF);
    EXPECT_EQ(menu->GetFollowUpPage(), M::kBrandPage1) << "the second logo is missing";
    EXPECT_NE(RunUntilPage(M::kBrandPage1), -1);
    Run(1.1f);
    // A splash that has been covered ends with alpha 0 and its white kept, so 0x00FFFFFF is a
    // panel that is still there but unseen.
    ExpectColorNear(menu->GetImagePanel(M::kBrandPanel1)->GetColor(), 0x00FFFFFF);
    ExpectColorNear(menu->GetImagePanel(M::kBrandPanel3)->GetColor(), 0xFFFFFFFF);
    EXPECT_NE(RunUntilPage(M::kTitlePage), -1);
    Run(1.1f);
    ExpectColorNear(menu->GetImagePanel(M::kBrandPanel3)->GetColor(), 0x00FFFFFF);
}

TEST_F(cMenuStartPagesTest, WithoutSoundNoMusicIsAskedForAndTheRestRuns)
{
    host.noSound = true;
    MakeMenu();
    GiveFirstPlayer();
    menu->SetPage(M::kTitlePage);
    menu->SetPage(M::kReturnPage);
    battle.levelName = "level_01";
    battle.levelMusic = "battle_01";
    // Any position other than 0 will do, so that the last check can show it was not kept. With
    // sound it comes back in the music line, as in the next test.
    host.musicPosition = 4096;
    menu->SetPage(M::kBattlePage);
    menu->SetPage(M::kReturnPage);
    // Two loads for four page changes: the title page asks for the menu level, the return right
    // after it does not ask again, and the return from the battle does, now that level_01 has
    // taken its place.
    EXPECT_EQ(HostLines(), (Lines{"LoadLevel mainmenu_01", "LoadLevel mainmenu_01"}));
    EXPECT_EQ(menu->GetTitleMusicPosition(), 0);
}

TEST_F(cMenuStartPagesTest, TheReturnAfterABattleReloadsTheMenuLevelAndResumesTheTitleMusic)
{
    MakeMenu();
    cProfile* first = GiveFirstPlayer();
    first->SetProperty("CurrentWinsMulti", 3.0f);
    battle.levelName = "level_01";
    battle.levelMusic = "battle_01";
    host.musicPosition = 4096;
    menu->SetPage(M::kBattlePage);
    HostLines();
    menu->SetPage(M::kResultsPage);
    HostLines();
    menu->SetPage(M::kReturnPage);
    EXPECT_EQ(menu->GetPage(), M::kReturnPage);
    EXPECT_EQ(HostLines(), (Lines{"LoadLevel mainmenu_01", "music music/title 1 2 2 4096"}));
    EXPECT_EQ(first->GetProperty("CurrentWinsMulti"), 0.0f) << "the run of two-player wins ends";
    EXPECT_EQ(menu->GetFader()->GetState(), int(cFader::kFadingOut));
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    Run(1.1f);
    for (M::eWidget which : {M::kDecorationStory, M::kQuitButton, M::kChangePlayerButton, M::kWelcomeText,
                             M::kPausePanel, M::kInGameMenuButton, M::kInGameHelpButton, M::kMapMenuButton,
                             M::kMapStatusButton, M::kStatusPanel})
    {
        ExpectParked(which);
    }
}

TEST_F(cMenuStartPagesTest, TheReturnWithoutAPlayerLeavesTheProfilesAlone)
{
    MakeMenu();
    menu->SetPage(M::kStatusPage);
    menu->SetPage(M::kReturnPage);
    EXPECT_EQ(menu->GetPage(), M::kReturnPage);
    // The reset of CurrentWinsMulti has no profile to work on here, yet the load and the music
    // must still come. The music starts at 0, as no earlier position was kept.
    EXPECT_EQ(HostLines(), (Lines{"LoadLevel mainmenu_01", "music music/title 1 2 2 0"}));
}

TEST_F(cMenuStartPagesTest, TheMainMenuArrivesPieceByPiece)
{
    LoadTexture("partnerlogo_a", 200, 100);
    LoadTexture("partnerlogo_na", 200, 100);
    MakeMenu();
    GiveFirstPlayer();
    menu->SetPage(M::kMainPage);
    // This needs the first player: with no profile the main page passes straight on to the
    // creation page, and the positions below would mean nothing.
    ASSERT_EQ(menu->GetPage(), M::kMainPage);
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f) << "the page closes the map";
    const float wobbles[] = {18.0f, 24.0f, 16.0f, 20.0f, 12.0f};
    for (int i = 0; i < M::kMainButtonCount; ++i)
    {
        EXPECT_EQ(menu->GetWobbleAmplitude(i), wobbles[i]);
    }
    // Still waiting at their start: the buttons jumped above the screen.
    Run(1.0f);
    EXPECT_EQ(menu->GetMainButton(0)->GetX(), kWidth - 200.0f);
    EXPECT_EQ(menu->GetMainButton(0)->GetY(), -400.0f);
    EXPECT_EQ(menu->GetMainButton(4)->GetY(), -400.0f);
    Run(2.5f);
    ExpectShownAt(M::kDecorationStory, kWidth - 630.0f, 596.0f);
    ExpectShownAt(M::kDecorationQuit, kWidth - 338.0f, 1014.0f);
    ExpectShownAt(M::kStoryButton, kWidth - 600.0f, 580.0f);
    ExpectShownAt(M::kTwoPlayerButton, kWidth - 400.0f, 600.0f);
    ExpectShownAt(M::kOptionsButton, kWidth - 300.0f, 825.0f);
    ExpectShownAt(M::kStatusButton, kWidth - 550.0f, 800.0f);
    ExpectShownAt(M::kQuitButton, kWidth - 330.0f, 1000.0f);
    ExpectShownAt(M::kChangePlayerButton, 340.0f, 900.0f);
    ExpectShownAt(M::kGameLogo, 112.0f, 0.0f);
    ExpectShownAt(M::kWelcomeText, 32.0f, 800.0f);
    // Read from the panel, since its width on screen need not be the texture's 200. The logo's
    // right edge stays 32 from the screen's right edge whatever the width.
    const float partnerWidth = menu->GetPartnerLogo()->GetWidth();
    ExpectShownAt(M::kPartnerLogo, kWidth - partnerWidth - 32.0f, 32.0f);
    for (M::eWidget which : {M::kProfilePanel, M::kCreatePanel, M::kOptionsPanel, M::kPausePanel,
                             M::kInGameMenuButton, M::kInGameHelpButton, M::kMapMenuButton, M::kStatusPanel})
    {
        ExpectParked(which);
    }
    EXPECT_EQ(menu->GetMapZoomRate(), 0.0f) << "the closed map has stopped zooming";
}

TEST_F(cMenuStartPagesTest, TheMainMenuAfterATwoPlayerBattleParksTheMenuButtonBeforeTheModeEnds)
{
    MakeMenu();
    GiveFirstPlayer();
    host.twoPlayer = true;
    menu->SetPage(M::kStatusPage);
    menu->SetPage(M::kMainPage);
    EXPECT_FALSE(host.twoPlayer);
    EXPECT_EQ(HostLines(), (Lines{"SetTwoPlayer 0"}));
    Run(1.1f);
    cInterfaceObject* button = menu->GetWidget(M::kInGameMenuButton);
    // This is the two-player parking place, low in the middle. In one-player play the button parks
    // above the top edge, so ending the mode before the button is sent off would choose the wrong
    // place.
    EXPECT_EQ(button->GetX(), kWidth / 2 - 127.0f);
    EXPECT_EQ(button->GetY(), 1300.0f);
    EXPECT_TRUE(button->IsHidden());
}
}  // namespace
