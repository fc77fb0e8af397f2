// Page switching's shared steps: the redirects of the return and main-menu pages, the profile
// Back button, the follow-up page, the mouse flag; the hidden page's parking and the parking
// places that depend on the mode.
#include <gtest/gtest.h>

#include <string>

#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "tests/support/cMenuFixture.h"

namespace
{
using M = cMenuInterface;

// Drives the menu from page to page with SetPage and checks the steps that page changes share:
// which page is really entered, the Back button, the fader, the warning's fade, the mouse flag and
// the parking of widgets. The constructor makes the menu that most tests use; the redirect table
// builds its own for each row. A test first sets the host and battle state that SetPage will meet,
// then requests a page, lets Run pass the time that fades and glides need, and compares.
class cMenuPagesTest : public cMenuTest
{
protected:
    cMenuPagesTest() { MakeMenu(); }

    bool BackEnabled() const { return menu->GetButton(M::kProfileBackButton)->IsEnabled(); }
};

TEST_F(cMenuPagesTest, TheSharedStepsRedirectByLevelStateAndProfiles)
{
    // Each row enters current, then asks for request with the other inputs in force; entered and
    // backEnabled are the expected results. The first row asks for page 6 from page 4 in state 1
    // over mainmenu_01 and lands on 7; the second differs only in state 3 and stays on 6.
    const struct
    {
        int current;
        int request;
        bool profileButtons;
        bool slotZero;
        int32_t state;
        const char* level;
        int entered;
        bool backEnabled;
    } cases[] = {
        // The background battle runs: straight to the main menu.
        {4, 6, true, true, 1, "mainmenu_01", 7, false},
        // During a load, or over another level, the return page itself.
        {4, 6, true, true, 3, "mainmenu_01", 6, true},
        {4, 6, true, true, 1, "level_01", 6, true},
        // The main menu needs a player.
        {4, 7, false, false, 1, "mainmenu_01", 16, false},
        {4, 7, true, false, 1, "mainmenu_01", 15, false},
        {4, 7, true, true, 1, "mainmenu_01", 7, false},
        // The change-player button from the main menu: Back enabled again.
        {7, 15, true, true, 1, "mainmenu_01", 15, true},
        // A page without own steps still becomes the page shown.
        {7, 30, true, true, 1, "mainmenu_01", 30, true},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.current) + " -> " + std::to_string(testCase.request) + " in " +
                     testCase.level);
        // A new menu for each row, because the page, the Back button and the profile buttons live
        // in it. The host and battle are shared between rows, so their values are written again
        // below.
        cMenuInterface built(&host, &battle);
        host.state = cGameContext::kStateWorldRunning;
        host.slots[0] = MakeProfile(1, "A");
        built.AddProfileButton(host.slots[0]);
        built.SetPage(testCase.current);
        // The player is taken away only after the current page has been entered, so the missing
        // button or slot can affect nothing but the request under test.
        if (!testCase.profileButtons)
        {
            built.RemoveProfileButtons();
        }
        host.slots[0] = testCase.slotZero ? host.slots[0] : nullptr;
        host.state = testCase.state;
        battle.levelName = testCase.level;

        built.SetPage(testCase.request);
        EXPECT_EQ(built.GetPage(), testCase.entered);
        // The follow-up page must match the page entered, not the one asked for: 7 in the first
        // row, where 6 was requested.
        EXPECT_EQ(built.GetFollowUpPage(), testCase.entered);
        EXPECT_EQ(built.GetButton(M::kProfileBackButton)->IsEnabled(), testCase.backEnabled);
        // The return uncovers the menu, straight to the main menu or on the return page itself.
        const bool uncovered = testCase.request == 6;
        // This depends on the request, not on the page entered: 4 to 6 that ends on 7 fades out,
        // while 4 to 7 asked for directly stays fading in.
        EXPECT_EQ(built.GetFader()->GetState(), uncovered ? int(cFader::kFadingOut) : int(cFader::kFadingIn));
        EXPECT_TRUE(built.GetText(M::kNameWarning)->IsFading());
    }
}

TEST_F(cMenuPagesTest, TheReturnFadeTakesThreeSeconds)
{
    host.slots[0] = MakeProfile(1, "A");
    menu->AddProfileButton(host.slots[0]);
    battle.levelName = "mainmenu_01";
    host.state = cGameContext::kStateWorldRunning;
    menu->SetPage(M::kTitlePage);
    menu->SetPage(M::kReturnPage);
    // Halfway through three seconds the level must be near 0.5. The next 1.6 seconds make 3.1,
    // just past the end, so the fader must then be clear.
    Run(1.5f);
    EXPECT_NEAR(menu->GetFader()->GetLevel(), 0.5f, 0.01f);
    Run(1.6f);
    EXPECT_EQ(menu->GetFader()->GetState(), int(cFader::kClear));
}

TEST_F(cMenuPagesTest, LeavingTheDeleteQuestionKeepsTheBackButtonAsItWas)
{
    host.slots[0] = MakeProfile(1, "A");
    menu->AddProfileButton(host.slots[0]);
    menu->SetPage(M::kMainPage);
    menu->SetPage(M::kDeleteQuestionPage);
    // Switched off by hand, so that a page change which enables the button cannot go unnoticed.
    // Leaving the question must keep it off; the options page, entered from the player choice,
    // must switch it on.
    menu->GetButton(M::kProfileBackButton)->SetEnabled(false);
    menu->SetPage(M::kChoosePlayerPage);
    EXPECT_FALSE(BackEnabled());
    menu->SetPage(M::kOptionsPage);
    EXPECT_TRUE(BackEnabled());
}

TEST_F(cMenuPagesTest, ARequestForTheShownPageDoesNothingNotEvenTheWarningsFade)
{
    // Shown, so that its fade runs out (a widget that is not visible is not updated).
    menu->GetWidget(M::kNameWarning)->SetActive(true);
    menu->SetPage(M::kHiddenPage);
    // Long enough for both the warning's fade and the button's glide to end. The two assertions
    // below make sure of it, otherwise the later checks would prove nothing.
    Run(1.1f);
    ASSERT_FALSE(menu->GetText(M::kNameWarning)->IsFading());
    ASSERT_FALSE(menu->GetWidget(M::kStoryButton)->IsMoving());
    // Moved off its parking place: if the second request ran the page's steps again, the button
    // would start gliding back and IsMoving would tell.
    menu->GetWidget(M::kStoryButton)->SetIPosition(5.0f, 5.0f);
    menu->SetPage(M::kHiddenPage);
    EXPECT_FALSE(menu->GetText(M::kNameWarning)->IsFading());
    EXPECT_FALSE(menu->GetWidget(M::kStoryButton)->IsMoving());
    EXPECT_EQ(menu->GetWidget(M::kStoryButton)->GetX(), 5.0f);
}

TEST_F(cMenuPagesTest, TheHiddenPageParksTheMainMenuSetAndTheProfilePanelsAndClosesTheMap)
{
    // Everything that page 12 parks is out on the screen, and the game logo too.
    const M::eWidget parked[] = {M::kDecorationStory, M::kDecorationStatus, M::kStoryButton, M::kQuitButton,
                                 M::kChangePlayerButton, M::kWelcomeText, M::kProfilePanel, M::kCreatePanel};
    for (M::eWidget which : parked)
    {
        // Shown and away from its parking place, so that both the position and the hidden flag
        // found at the end must come from the page change.
        menu->GetWidget(which)->SetIPosition(100.0f, 100.0f);
        menu->GetWidget(which)->SetHidden(false);
    }
    menu->GetWidget(M::kGameLogo)->SetIPosition(100.0f, 100.0f);
    menu->SetMouseTransparent(true);

    menu->SetPage(M::kHiddenPage);
    EXPECT_EQ(menu->GetPage(), M::kHiddenPage);
    EXPECT_FALSE(menu->IsMouseTransparent());
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    // The glide takes about a second: at 0.5 the button must still be visible, at 1.05 it must
    // have arrived. Hiding comes only with the arrival, or the widget would vanish on the way.
    Run(0.5f);
    EXPECT_FALSE(menu->GetWidget(M::kStoryButton)->IsHidden()) << "still gliding";
    Run(0.55f);
    for (M::eWidget which : parked)
    {
        SCOPED_TRACE(int(which));
        float x = 0.0f;
        float y = 0.0f;
        // The expected place is asked of the menu itself, as it depends on the mode; the fixed
        // numbers are checked in the parking places test below.
        ASSERT_TRUE(menu->GetParkingPlace(which, x, y));
        EXPECT_EQ(menu->GetWidget(which)->GetX(), x);
        EXPECT_EQ(menu->GetWidget(which)->GetY(), y);
        EXPECT_TRUE(menu->GetWidget(which)->IsHidden());
    }
    EXPECT_EQ(menu->GetWidget(M::kGameLogo)->GetX(), 100.0f) << "the game logo stays";
    EXPECT_FALSE(menu->GetWidget(M::kGameLogo)->IsHidden());
}

TEST_F(cMenuPagesTest, OnlyTheBattlePageLetsTheMouseThroughTheMenu)
{
    // The order matters: the battle page sets the flag, page 30 must leave it set, and the pause
    // page must clear it.
    menu->SetPage(M::kBattlePage);
    EXPECT_TRUE(menu->IsMouseTransparent());
    menu->SetPage(30);
    EXPECT_TRUE(menu->IsMouseTransparent()) << "no own steps, the flag as it was";
    menu->SetPage(M::kPausePage);
    EXPECT_FALSE(menu->IsMouseTransparent());
}

TEST_F(cMenuPagesTest, ParkingPlacesFollowTheVirtualWidthAndTheMode)
{
    // The numbers fit a virtual width of 1600: the Menu button is at 1600 - 283 = 1317 for one
    // player and at 1600 / 2 - 127 = 673 for two.
    const struct
    {
        M::eWidget widget;
        bool twoPlayer;
        float x;
        float y;
    } cases[] = {
        {M::kInGameMenuButton, false, 1317.0f, -128.0f},
        {M::kInGameMenuButton, true, 673.0f, 1300.0f},
        {M::kBriefingPanel, false, 536.0f, 1300.0f},
        {M::kDecorationStatus, false, 800.0f, 1200.0f},
        {M::kPausePanel, false, 552.0f, -600.0f},
        {M::kMapStatusButton, true, 1632.0f, 88.0f},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(int(testCase.widget));
        // The mode changes while the same menu lives on, so the parking place must be worked out
        // at each call and not kept from construction.
        host.twoPlayer = testCase.twoPlayer;
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(menu->GetParkingPlace(testCase.widget, x, y));
        EXPECT_EQ(x, testCase.x);
        EXPECT_EQ(y, testCase.y);
    }
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_FALSE(menu->GetParkingPlace(M::kPartnerLogo, x, y)) << "no partner logo here";
    EXPECT_FALSE(menu->GetParkingPlace(M::kLegalText, x, y));
}
}  // namespace
