// The menu's frame: the main buttons' wobble, the volume sliders' fill, the help pages, the
// name entry's cursor, the essence glow's turn, the return page's follow-up, and the tooltip
// panel (what it says for medals, owned and locked types and missions with their high
// scores, where it goes beside the pointer, and how it fades out).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/world/cLevel.h"
#include "tests/game/app/MenuPagesSupport.h"

namespace
{
class cMenuFrameTest : public cMenuPagesTest
{
protected:
    cMenuFrameTest() { MakeMenu(); }

    std::string Text(M::eWidget which) const { return menu->GetText(which)->GetText().GetText(); }
    ciImagePanel* Fill(bool options, int index) const
    {
        return static_cast<ciImagePanel*>(menu->GetSliderPart(options, index, M::kSliderFill));
    }
};

TEST_F(cMenuFrameTest, TheWobbleSwellsTheImageOnceASecondAndDiesAwayInSixSeconds)
{
    GiveFirstPlayer();
    menu->SetPage(M::kMainPage);
    ASSERT_EQ(menu->GetWobbleAmplitude(1), 24.0f);
    Run(3.0f);
    EXPECT_NEAR(menu->GetWobbleAmplitude(1), 12.0f, 1e-4f);
    // At a whole second after the story button's phase 0 the image is only taller.
    ASSERT_EQ(menu->GetMenuClock(), 3.0f);
    cButton* story = menu->GetMainButton(0);
    EXPECT_NEAR(story->GetImageEnlargementWidth(), 0.0f, 1e-3f);
    EXPECT_NEAR(story->GetImageEnlargementHeight(), 18.0f - 12.0f, 1e-4f);
    // A quarter turn later only wider.
    Run(0.25f);
    EXPECT_NEAR(story->GetImageEnlargementWidth(), 5.0f, 1e-3f);
    EXPECT_NEAR(story->GetImageEnlargementHeight(), 0.0f, 1e-3f);
    Run(2.75f);
    EXPECT_EQ(menu->GetWobbleAmplitude(1), 0.0f);
    EXPECT_NEAR(menu->GetMainButton(1)->GetImageEnlargementWidth(), 0.0f, 1e-6f);
    EXPECT_NEAR(menu->GetMainButton(1)->GetImageEnlargementHeight(), 0.0f, 1e-6f);
    Run(1.0f);
    EXPECT_EQ(menu->GetWobbleAmplitude(0), 0.0f) << "never below 0";
}

TEST_F(cMenuFrameTest, TheSlidersFillWithTheVolumesTheSoundManagerReadsBack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float volume;
        float width;
        uint32_t color;
        uint32_t hovered;
    } cases[] = {
        {0.5f, 119.0f, 0x7F7FFF00, 0xBF7FFF00},
        {0.0f, 0.0f, 0x4000FF00, 0x8000FF00},
        {1.0f, 238.0f, 0xBFFFFF00, 0xFFFFFF00},
        // Kept inside the bar.
        {1.7f, 238.0f, 0xBFFFFF00, 0xFFFFFF00},
        {-0.2f, 0.0f, 0x4000FF00, 0x8000FF00},
        {nan, 0.0f, 0x4000FF00, 0x8000FF00},
    };
    menu->SetPage(M::kOptionsPage);
    Run(1.6f);
    // The pointer over the effects slider's bar, on the options panel at (W - 600, 400).
    const int barX = kVirtualWidth - 600 + 208 + 100;
    const int barY = 400 + 144 + 10;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.volume);
        host.effectsVolume = testCase.volume;
        host.musicVolume = 0.5f;
        Mouse(10, 10);
        EXPECT_EQ(Fill(true, 0)->GetWidth(), testCase.width);
        EXPECT_EQ(Fill(true, 0)->GetHeight(), 26.0f);
        EXPECT_EQ(Fill(true, 0)->GetColor(), testCase.color);
        EXPECT_EQ(Fill(true, 1)->GetWidth(), 119.0f);
        Mouse(barX, barY);
        EXPECT_EQ(Fill(true, 0)->GetColor(), testCase.hovered);
        EXPECT_EQ(Fill(true, 1)->GetColor(), 0x7F7FFF00u) << "the other slider is not hovered";
    }
}

TEST_F(cMenuFrameTest, ThePauseShowsItsOwnSliders)
{
    host.effectsVolume = 0.5f;
    host.musicVolume = 1.0f;
    menu->SetPage(M::kPausePage);
    Frame();
    EXPECT_EQ(Fill(false, 0)->GetWidth(), 119.0f);
    EXPECT_EQ(Fill(false, 1)->GetWidth(), 238.0f);
    const float optionsWidth = Fill(true, 0)->GetWidth();
    host.effectsVolume = 0.25f;
    Frame();
    EXPECT_EQ(Fill(true, 0)->GetWidth(), optionsWidth) << "the options panel's sliders stay";
}

TEST_F(cMenuFrameTest, TheHelpPagesShowTheirTextsImageAndButtons)
{
    const struct
    {
        int page;
        const char* image;
        float x;
        float y;
        bool previous;
        bool next;
    } cases[] = {
        {0, "GUI/menu/help_page_01", 148.0f, 302.0f, false, true},
        {1, "GUI/menu/help_page_02", 148.0f, 302.0f, true, true},
        {2, "GUI/menu/help_page_03", 143.0f, 302.0f, true, true},
        {3, "GUI/menu/help_page_04", 148.0f, 302.0f, true, true},
        {4, "GUI/menu/help_page_05", 148.0f, 302.0f, true, true},
        {5, "GUI/menu/help_page_06", 148.0f, 302.0f, true, false},
        // Clamped.
        {9, "GUI/menu/help_page_06", 148.0f, 302.0f, true, false},
    };
    menu->SetPage(M::kHelpPage);
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.page);
        menu->SetHelpPage(testCase.page);
        Frame();
        ciImagePanel* image = menu->GetImagePanel(M::kHelpImage);
        EXPECT_EQ(ImageOf(image), testCase.image);
        EXPECT_EQ(image->GetX(), testCase.x);
        EXPECT_EQ(image->GetY(), testCase.y);
        EXPECT_LE(image->GetY() + image->GetHeight(), menu->GetText(M::kHelpPageText)->GetY())
            << "the picture ends above the page's text";
        EXPECT_EQ(menu->GetButton(M::kHelpPrevButton)->IsEnabled(), testCase.previous);
        EXPECT_EQ(menu->GetButton(M::kHelpNextButton)->IsEnabled(), testCase.next);
    }
    menu->SetHelpPage(2);
    Frame();
    EXPECT_EQ(Text(M::kHelpPageTitle), "Page 3/6\nBattle");
    EXPECT_EQ(Text(M::kHelpPageText), "Fight");
}

TEST_F(cMenuFrameTest, TheNameFieldShowsABlinkingCursorAfterTheTypedName)
{
    menu->SetPage(M::kCreatePlayerPage);
    Type("Bo");
    // Frames at 1/64 s: the phase passes 0.25 after 16 frames and wraps after 32.
    Run(0.2f);
    EXPECT_EQ(Text(M::kNameField), "Bo#o3#O3|");
    Run(0.1f);
    EXPECT_EQ(Text(M::kNameField), "Bo#o1#O1|");
    Run(0.25f);
    EXPECT_EQ(Text(M::kNameField), "Bo#o3#O3|");
}

TEST_F(cMenuFrameTest, TheEssenceGlowTurnsHalfATurnASecondWithinOneTurn)
{
    Run(3.0f);
    EXPECT_NEAR(menu->GetGlowAngle(), 3.14159265f, 1e-4f);
    Run(100.0f);
    EXPECT_GE(menu->GetGlowAngle(), 0.0f);
    EXPECT_LT(menu->GetGlowAngle(), 2.0f * 3.14159265f);
}

TEST_F(cMenuFrameTest, TheReturnPageArmsTheMainMenuOnlyOutsideTheLoadingState)
{
    GiveFirstPlayer();
    host.state = cGameContext::kStateLoading;
    menu->SetPage(M::kReturnPage);
    Run(3.0f);
    EXPECT_EQ(menu->GetPage(), M::kReturnPage);
    EXPECT_EQ(menu->GetFollowUpDelay(), 0.0f);
    // Only the present state counts: a load still pending does not hold the menu back.
    host.state = cGameContext::kStateWorldRunning;
    host.loadPending = true;
    Frame();
    EXPECT_EQ(menu->GetFollowUpPage(), M::kMainPage);
    EXPECT_EQ(menu->GetFollowUpDelay(), 1.5f);
    Run(1.5f);
    EXPECT_EQ(menu->GetPage(), M::kMainPage);
}

// The tooltip on the status page (where it always follows the pointer), over a widget of the
// test's own placed on the menu.
class cMenuTooltipTest : public cMenuFrameTest
{
protected:
    cMenuTooltipTest()
    {
        battle.levelName = "level_01";
        GiveFirstPlayer();
        menu->SetPage(M::kStatusPage);
    }
    ~cMenuTooltipTest() override
    {
        host.levels.Clear();
        host.highScores.Clear();
    }

    // A widget with a hint under the GUI pointer at (120, 120).
    cInterfaceObject* Hover(const char* name, const char* title = "Swift medal", const char* text = "Fast win")
    {
        auto* probe = QNEW ciImagePanel();
        probe->SetName(name);
        probe->AddToParent(menu);
        probe->SetRect(100.0f, 100.0f, 50.0f, 50.0f);
        probe->SetMouseTransparent(false);
        probe->SetHintText(0, title);
        probe->SetHintText(1, text);
        Mouse(120, 120);
        return probe;
    }
    ciImagePanel* Panel() const { return menu->GetImagePanel(M::kBriefingPanel); }
};

TEST_F(cMenuTooltipTest, WithoutAWorldOrALevelThereIsNoTooltipAndNoInfoText)
{
    for (bool world : {false, true})
    {
        battle.world = world;
        battle.levelName = world ? "" : "level_01";
        menu->GetWidget(M::kInfoText)->SetActive(true);
        Hover("medal_a");
        EXPECT_FALSE(menu->GetWidget(M::kInfoText)->IsActive());
        EXPECT_EQ(Panel()->GetY(), 1300.0f) << "where it was built";
        EXPECT_NE(Text(M::kBriefingTitle), "Swift medal");
    }
}

TEST_F(cMenuTooltipTest, TheTooltipGoesBesidePointerFlippedLeftAtTheEdgeAndNeverAboveTheTop)
{
    Hover("medal_a");
    const struct
    {
        float mouseX;
        float mouseY;
        float x;
        float y;
    } cases[] = {
        {1500.0f, 900.0f, 940.0f, 200.0f},
        {100.0f, 300.0f, 148.0f, 16.0f},
        {1040.0f, 1000.0f, 1088.0f, 300.0f},
        {1041.0f, 1000.0f, 481.0f, 300.0f},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mouseX);
        battle.mouse = cVector{testCase.mouseX, testCase.mouseY, 0.0f};
        Frame();
        EXPECT_EQ(Panel()->GetX(), testCase.x);
        EXPECT_EQ(Panel()->GetY(), testCase.y);
        EXPECT_FALSE(Panel()->IsHidden());
    }
}

TEST_F(cMenuTooltipTest, AMedalShowsItsHintAndFadesInOnce)
{
    Hover("medal_a");
    EXPECT_EQ(Text(M::kBriefingTitle), "Swift medal");
    EXPECT_EQ(Text(M::kBriefingText), "Fast win");
    EXPECT_EQ(menu->GetText(M::kBriefingTitle)->GetAlignment(), int(cText::kAlignCentre));
    Run(0.25f);
    // Opaque, panel and text: over the map a translucent description read dim.
    ExpectColorNear(Panel()->GetColor(), 0xFFFFFFFF);
    ExpectColorNear(menu->GetText(M::kBriefingText)->GetTopColor(), 0xFFFFFFE0);
    EXPECT_FALSE(Panel()->IsFading()) << "a fade of 0.2 s, not one restarted every frame";
}

TEST_F(cMenuTooltipTest, LeavingFadesThePanelOutAndEmptiesTheTitleLater)
{
    Hover("medal_a");
    Run(0.3f);
    // Over the menu itself, which has no hint.
    Mouse(1500, 1150);
    EXPECT_EQ(menu->GetTooltipHold(), 0.3f);
    EXPECT_TRUE(Panel()->IsFading());
    Run(0.25f);
    EXPECT_EQ(Text(M::kBriefingTitle), "Swift medal");
    Run(0.1f);
    EXPECT_EQ(Text(M::kBriefingTitle), "") << "emptied once the hold ran out";
    ExpectColorNear(Panel()->GetColor(), 0x00000000);
}

TEST_F(cMenuTooltipTest, AnOwnedTypeShowsItsHintAndALockedOneOnlyTheWordBesideThePointer)
{
    host.slots[0]->UnlockBug("ant");
    Hover("ant", "Ant", "Carries nectar");
    EXPECT_EQ(Text(M::kBriefingTitle), "Ant");
    EXPECT_EQ(Text(M::kBriefingText), "Carries nectar");

    battle.mouse = cVector{1500.0f, 900.0f, 0.0f};
    cInterfaceObject* wasp = Hover("wasp", "Wasp", "Stings");
    EXPECT_EQ(Text(M::kBriefingTitle), "Locked");
    EXPECT_EQ(Text(M::kBriefingText), " ");
    EXPECT_EQ(menu->GetText(M::kBriefingTitle)->GetAlignment(), int(cText::kAlignLeft));
    // Not flipped: only the word shows.
    EXPECT_EQ(Panel()->GetX(), 1548.0f);
    EXPECT_EQ(Panel()->GetY(), 868.0f);
    EXPECT_EQ(Panel()->GetColor(), 0x00000000u);
    EXPECT_FALSE(Panel()->IsFading());
    EXPECT_FALSE(menu->GetText(M::kBriefingText)->IsFading());
    Run(0.25f);
    // Light grey on its own plate, the panel being invisible; a shown tooltip drops the plate.
    ExpectColorNear(menu->GetText(M::kBriefingTitle)->GetTopColor(), 0xFFE0E0E0);
    ExpectColorNear(menu->GetText(M::kBriefingTitle)->GetBottomColor(), 0xFFB0B0B0);
    EXPECT_EQ(menu->GetText(M::kBriefingTitle)->GetPlateColor(), cText::kReadingPlate);
    // Back to the owned type beneath it.
    wasp->SetMouseTransparent(true);
    Mouse(121, 121);
    EXPECT_EQ(Text(M::kBriefingTitle), "Ant");
    EXPECT_EQ(menu->GetText(M::kBriefingTitle)->GetPlateColor(), 0u);
}

TEST_F(cMenuTooltipTest, OnTheReplayQuestionOrWithoutAPlayerTheTextsStay)
{
    for (int page : {int(M::kReplayQuestionPage), int(M::kStatusPage)})
    {
        SCOPED_TRACE(page);
        host.slots[0] = page == M::kStatusPage ? nullptr : host.slots[0];
        menu->SetPage(page);
        menu->GetText(M::kBriefingTitle)->SetText("before");
        Hover(page == M::kStatusPage ? "medal_b" : "medal_a");
        EXPECT_EQ(Text(M::kBriefingTitle), "before");
    }
}

// A challenge mission no new profile starts with, unlocked for the player, on the map.
class cMenuChallengeTooltipTest : public cMenuTooltipTest
{
protected:
    cMenuChallengeTooltipTest()
    {
        level.SetName("challenge_pond");
        level.SetStringProperty("NameText", "LEVEL_NAME");
        level.SetStringProperty("Description", "LEVEL_DESC");
        level.SetStringProperty("Type", "challenge");
        host.levels.Add(&level);
        menu->AddMapButton("challenge_pond", 512.0f, 256.0f, eLevelType::kChallenge);
        cButton* mission = menu->GetMapButtons()[0];
        mission->SetActive(true);
        mission->SetSize(64.0f, 64.0f);
        host.slots[0]->UnlockLevel("challenge_pond");
    }
    // The map lies at (W/2 - 800, 24); the button at (600, 300) on it.
    void HoverMission() { Mouse(kVirtualWidth / 2 - 800 + 620, 24 + 320); }

    cLevel level;
};

TEST_F(cMenuChallengeTooltipTest, AnUnlockedChallengeShowsItsDescriptionAndTheHostsHighScores)
{
    // The rows come from the host's GetHighScoreRow, as the results page reads them.
    host.highScoreRows["challenge_pond"] = {{"Ann", 83.456f}, {"Bo", 41.5f}, {"-", 0.0f}, {"-", 0.0f}, {"-", 0.0f}};
    HoverMission();
    EXPECT_EQ(Text(M::kBriefingTitle), "The pond");
    std::string expected = "Hold the pond\n\n#C0High scores:\n#Ca1:23.45#Ca (Ann)\n#Ca0:41.50#Ca (Bo)";
    for (int row = 2; row < 5; ++row)
    {
        expected += "\n#Ca0:00.00#Ca (-)";
    }
    EXPECT_EQ(Text(M::kBriefingText), expected);
}

TEST_F(cMenuChallengeTooltipTest, AChallengeWithoutATableShowsItsDescriptionAlone)
{
    HoverMission();
    EXPECT_EQ(Text(M::kBriefingTitle), "The pond");
    EXPECT_EQ(Text(M::kBriefingText), "Hold the pond");
}

TEST_F(cMenuTooltipTest, AnotherPlayersUnlockedMissionCountsInTwoPlayerModeOnly)
{
    // A widget named as the mission stands for its button: the map itself takes a mission
    // locked for its player out of reach.
    cProfile* second = MakeProfile(2, "Bob");
    host.slots[0] = MakeProfile(3, "Cid");
    host.slots[1] = second;
    second->UnlockLevel("challenge_pond");
    Hover("challenge_pond", "The pond", "Hold the pond");
    EXPECT_EQ(Text(M::kBriefingTitle), "Locked");
    host.twoPlayer = true;
    Frame();
    EXPECT_EQ(Text(M::kBriefingTitle), "The pond");
}

TEST(cMenuChallengeTimeTest, RowsReadMinutesSecondsAndHundredths)
{
    const struct
    {
        float score;
        const char* text;
    } cases[] = {
        {83.456f, "1:23.45"}, {0.0f, "0:00.00"}, {600.5f, "10:00.50"}, {59.999f, "0:59.99"},
    };
    for (const auto& testCase : cases)
    {
        EXPECT_EQ(cMenuInterface::FormatChallengeTime(testCase.score), cString(testCase.text)) << testCase.score;
    }
}
}  // namespace
