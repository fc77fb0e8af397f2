// The options and profile pages: the check boxes from the display settings, the choice of a
// player (the first player's profile closed to the second, its delete button too), the
// creation page's Back button and the delete question naming the right player.
#include <gtest/gtest.h>

#include <string>

#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "source/base/Color.h"
#include "game/world/ciBugButton.h"
#include "tests/game/app/MenuPagesSupport.h"

namespace
{
// Drives the options, player-choice, creation and delete-question pages by setting the host's and
// the display's values first and entering the page afterwards, because a page takes them in as it
// is entered. A test that changes a value therefore goes to another page and comes back. The
// constructor makes the menu, so each test starts with one, but with no profile buttons until it
// adds them.
class cMenuProfilePagesTest : public cMenuPagesTest
{
protected:
    cMenuProfilePagesTest() { MakeMenu(); }

    // profile1 "Ann" and profile2 "Bob" with their buttons, and the new-player button.
    void TwoProfiles()
    {
        // The order of the calls fixes the slots the tests use: button 0 is Ann, 1 is Bob and 2,
        // made from a null profile, is the new-player button. Both pointers stay null in tests
        // that skip this call.
        ann = MakeProfile(1, "Ann");
        bob = MakeProfile(2, "Bob");
        menu->AddProfileButton(ann);
        menu->AddProfileButton(bob);
        menu->AddProfileButton(nullptr);
    }
    std::string Text(M::eWidget which) const { return menu->GetText(which)->GetText().GetText(); }
    bool Enabled(M::eWidget which) const { return menu->GetWidget(which)->IsEnabled(); }

    cProfile* ann = nullptr;
    cProfile* bob = nullptr;
};

TEST_F(cMenuProfilePagesTest, TheOptionsBoxesShowTheDisplaySettings)
{
    // Full screen is the reverse of windowed, and the high-resolution box is ticked for width 0
    // alone among these three widths. The cursor box follows its setting as it is.
    const struct
    {
        bool windowed;
        int32_t width;
        bool customCursors;
        bool fullScreen;
        bool highResolution;
        bool cursorBox;
    } cases[] = {
        {true, 800, true, false, false, true},
        {false, 0, false, true, true, false},
        {false, 960, true, true, false, true},
    };
    int page = M::kOptionsPage;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.width);
        application.windowed = testCase.windowed;
        application.width = testCase.width;
        application.customCursors = testCase.customCursors;
        menu->SetPage(page);
        const std::pair<M::eWidget, bool> boxes[] = {{M::kFullScreenBox, testCase.fullScreen},
                                                     {M::kHighResolutionBox, testCase.highResolution},
                                                     {M::kCustomCursorBox, testCase.cursorBox}};
        for (const auto& [box, checked] : boxes)
        {
            cButton* button = menu->GetButton(box);
            EXPECT_EQ(button->IsChecked(), checked) << int(box);
            EXPECT_EQ(ImageOf(button), checked ? "GUI/menu/check_in" : "GUI/menu/check_out") << int(box);
            EXPECT_EQ(button->GetWidth(), 48.0f);
            EXPECT_EQ(button->GetHeight(), 48.0f);
        }
        // Back to the main menu set and in again.
        menu->SetPage(M::kHiddenPage);
    }
}

TEST_F(cMenuProfilePagesTest, TheOptionsPanelSlidesInAsTheMainMenuLeaves)
{
    menu->SetPage(M::kOptionsPage);
    EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    Run(0.5f);
    // The panel still waits 200 beyond the right edge while the main menu leaves; 1.1 s later it
    // stands 600 inside that edge.
    EXPECT_EQ(menu->GetWidget(M::kOptionsPanel)->GetX(), kWidth + 200.0f) << "after 0.5 s";
    Run(1.1f);
    ExpectShownAt(M::kOptionsPanel, kWidth - 600.0f, 400.0f);
    for (M::eWidget which : {M::kDecorationStory, M::kStoryButton, M::kQuitButton, M::kChangePlayerButton,
                             M::kWelcomeText})
    {
        ExpectParked(which);
    }
    EXPECT_EQ(menu->GetWidget(M::kGameLogo)->GetY(), 1200.0f) << "the game logo is not moved";
}

TEST_F(cMenuProfilePagesTest, TheSecondPlayerCannotTakeNorDeleteTheFirstPlayersProfile)
{
    TwoProfiles();
    host.slots[0] = ann;
    host.twoPlayer = true;
    menu->AddMapButton("level_01", 512.0f, 256.0f, eLevelType::kBattle);
    // Switched on by hand so that the check further down can see the page switch it off.
    menu->GetMapButtons()[0]->SetActive(true);
    menu->SetPage(M::kChoosePlayerPage);
    EXPECT_EQ(Text(M::kProfileTitle), "Second player: who is playing?");
    // Ann is already the first player in host slot 0, so both her buttons close, while Bob's and
    // the new-player button stay open.
    EXPECT_FALSE(menu->GetProfileButton(0)->IsEnabled());
    EXPECT_FALSE(menu->GetDeleteButton(0)->IsEnabled()) << "it would still take the second player's click";
    EXPECT_TRUE(menu->GetProfileButton(1)->IsEnabled());
    EXPECT_TRUE(menu->GetDeleteButton(1)->IsEnabled());
    EXPECT_TRUE(menu->GetProfileButton(2)->IsEnabled()) << "the new-player button";
    EXPECT_FALSE(menu->GetMapButtons()[0]->IsActive()) << "the map's buttons are hidden";

    // One player again: every button is open.
    host.twoPlayer = false;
    // Passing through the main page makes the choice page be entered anew, which is when it
    // decides which buttons to open.
    menu->SetPage(M::kMainPage);
    menu->SetPage(M::kChoosePlayerPage);
    EXPECT_EQ(Text(M::kProfileTitle), "Who plays?");
    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_TRUE(menu->GetProfileButton(slot)->IsEnabled()) << slot;
        EXPECT_TRUE(menu->GetDeleteButton(slot)->IsEnabled()) << slot;
    }
}

// The panel's title stays on one line: the second player's longer question shrinks to fit
// instead of wrapping onto the first profile button; the short one keeps its size.
TEST_F(cMenuProfilePagesTest, ThePanelTitleFitsOnOneLine)
{
    TwoProfiles();
    host.slots[0] = ann;
    for (bool twoPlayer : {true, false})
    {
        SCOPED_TRACE(twoPlayer);
        // The main menu ends the two-player mode: the second player's page comes straight.
        if (!twoPlayer)
        {
            menu->SetPage(M::kMainPage);
        }
        host.twoPlayer = twoPlayer;
        menu->SetPage(M::kChoosePlayerPage);
        cText* title = menu->GetText(M::kProfileTitle);
        EXPECT_EQ(Text(M::kProfileTitle), twoPlayer ? "Second player: who is playing?" : "Who plays?");
        // The glyph count and the text size are read after a fresh layout, so they belong to the
        // text and character height this page has just set.
        title->Layout();
        // Without glyphs the size checks below would pass on an empty title.
        ASSERT_GT(title->GetGlyphCount(), 0);
        // Text wrapped to two lines would be about twice the character height: at the full size of
        // 64 that is some 128 against a limit of 64.5. The half unit leaves room for rounding.
        EXPECT_LE(title->GetTextHeight(), title->GetCharacterHeight() + 0.5f) << "one line";
        EXPECT_LE(title->GetTextWidth(), title->GetWidth());
        if (!twoPlayer)
        {
            EXPECT_EQ(title->GetCharacterHeight(), 64.0f) << "a title that fits keeps its size";
        }
    }
}

TEST_F(cMenuProfilePagesTest, TwoPlayersWithoutAFirstProfileCloseNoButton)
{
    TwoProfiles();
    host.twoPlayer = true;
    menu->SetPage(M::kChoosePlayerPage);
    // The mode alone closes nothing: there must be a profile in slot 0 to be refused to the second
    // player.
    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_TRUE(menu->GetProfileButton(slot)->IsEnabled()) << slot;
    }
    Run(1.6f);
    ExpectShownAt(M::kProfilePanel, kWidth - 600.0f, 360.0f);
    ExpectParked(M::kCreatePanel);
    ExpectParked(M::kPopupPanel);
}

TEST_F(cMenuProfilePagesTest, TheCreatePageOffersBackOnlyWhenAPlayerExists)
{
    // The very first player: the main menu sends the start here.
    menu->AddProfileButton(nullptr);
    menu->SetPage(M::kMainPage);
    ASSERT_EQ(menu->GetPage(), M::kCreatePlayerPage);
    EXPECT_FALSE(Enabled(M::kCreateBackButton));
    EXPECT_FALSE(Enabled(M::kCreateOkButton));

    Type("Eve");
    ASSERT_EQ(menu->GetTypedName(), cString("Eve"));
    // Replaces the lone new-player button by two profiles, so the same page now has a player to go
    // back to.
    menu->RemoveProfileButtons();
    TwoProfiles();
    menu->SetPage(M::kChoosePlayerPage);
    menu->SetPage(M::kCreatePlayerPage);
    EXPECT_TRUE(menu->GetTypedName().IsEmpty()) << "the name starts afresh";
    EXPECT_TRUE(Enabled(M::kCreateBackButton));
    // Back has opened because players exist, while OK stays closed as long as the name is empty.
    EXPECT_FALSE(Enabled(M::kCreateOkButton));
    Run(1.6f);
    ExpectShownAt(M::kCreatePanel, kWidth - 600.0f, 400.0f);
    ExpectParked(M::kProfilePanel);
    // The world behind does not show through the name being typed.
    EXPECT_EQ(GetColorAlpha(menu->GetImagePanel(M::kCreatePanel)->GetColor()), 0xFF);
}

TEST_F(cMenuProfilePagesTest, TheDeleteQuestionNamesThePlayerWhoAsked)
{
    TwoProfiles();
    // secondSlot puts Bob in slot 1. In one-player mode the question is about slot 0, in
    // two-player mode about slot 1, so the last case asks about an empty slot although Ann sits in
    // slot 0.
    const struct
    {
        bool twoPlayer;
        bool secondSlot;
        const char* message;
    } cases[] = {
        {false, false, "Delete 'Ann'?"},
        {true, true, "Delete 'Bob'?"},
        // No player in the slot asked about: the message stays as it was.
        {true, false, "Leave?"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.message);
        host.slots[0] = ann;
        host.slots[1] = testCase.secondSlot ? bob : nullptr;
        host.twoPlayer = testCase.twoPlayer;
        // Leaves its own question in the shared message text and takes the menu off the delete
        // page. The last case can then show that the title was rewritten and the message was not.
        menu->SetPage(M::kAbortQuestionPage);
        // This button and the Yes button are put in the state opposite to the one expected, so the
        // checks can see the page change them.
        menu->GetHeroButton(1)->SetActive(true);
        menu->GetWidget(M::kYesButton)->SetActive(false);
        menu->SetPage(M::kDeleteQuestionPage);
        EXPECT_EQ(Text(M::kPopupTitle), "Delete player");
        EXPECT_EQ(Text(M::kPopupMessage), testCase.message);
        EXPECT_TRUE(menu->GetWidget(M::kYesButton)->IsActive());
        EXPECT_TRUE(menu->GetWidget(M::kNoButton)->IsActive());
        EXPECT_FALSE(menu->GetHeroButton(1)->IsActive());
        EXPECT_EQ(menu->GetMapZoomRate(), -3.0f);
    }
    Run(1.1f);
    ExpectShownAt(M::kPopupPanel, kWidth / 2 - 315.0f, 256.0f);
    for (M::eWidget which : {M::kProfilePanel, M::kMapMenuButton, M::kMapStatusButton, M::kStoryButton,
                             M::kGameLogo, M::kWelcomeText})
    {
        ExpectParked(which);
    }
}
}  // namespace
