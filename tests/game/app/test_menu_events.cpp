// The menu's mouse events: every page's buttons and where they lead, with the calls they make
// of the application and the battle; the story map's mission buttons; results OK and Try
// again; save-and-quit on a running and on a decided battle; the volume sliders under a held
// button; the check boxes, the custom cursor and the display settings; choosing, creating and
// deleting profiles; the partner logo and its link; and nothing at all while a world loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/cQorrin.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "game/world/cLevel.h"
#include "engine/gui/ciImagePanel.h"
#include "tests/game/app/MenuEventsSupport.h"
#include "tests/support/WindowKeys.h"

namespace
{
using M = cMenuInterface;
using Lines = std::vector<std::string>;

TEST_F(cMenuEventsTest, EachPagesButtonsLeadToTheirPagesWithTheirCalls)
{
    const struct
    {
        int from;
        M::eWidget button;
        bool twoPlayer;
        int to;
        Lines hostLines;
        Lines battleLines;
    } cases[] = {
        {M::kMainPage, M::kStoryButton, true, M::kMapPage, {"SetTwoPlayer 0"}, {}},
        {M::kMainPage, M::kTwoPlayerButton, false, M::kChoosePlayerPage, {"SetTwoPlayer 1"}, {}},
        {M::kMainPage, M::kOptionsButton, false, M::kOptionsPage, {}, {}},
        {M::kMainPage, M::kChangePlayerButton, true, M::kChoosePlayerPage, {"SetTwoPlayer 0"}, {}},
        // The quit is requested; the page is the state machine's business.
        {M::kMainPage, M::kQuitButton, false, M::kMainPage, {"SetState 4"}, {}},
        {M::kMapPage, M::kMapMenuButton, false, M::kReturnPage, {}, {}},
        {M::kChoosePlayerPage, M::kProfileBackButton, false, M::kMainPage, {}, {}},
        {M::kCreatePlayerPage, M::kCreateBackButton, false, M::kChoosePlayerPage, {}, {}},
        {M::kBattlePage, M::kInGameMenuButton, false, M::kPausePage, {}, {}},
        {M::kBattlePage, M::kInGameHelpButton, false, M::kHelpPage, {}, {}},
        {M::kPausePage, M::kInGameHelpButton, false, M::kHelpPage, {}, {}},
        {M::kPausePage, M::kContinueButton, false, M::kBattlePage, {"WriteConfig"}, {}},
        {M::kPausePage, M::kAbortButton, false, M::kAbortQuestionPage, {}, {}},
        // Mended: resuming by the Menu button or the help page's OK did not write the volumes.
        {M::kPausePage, M::kInGameMenuButton, false, M::kBattlePage, {"WriteConfig"}, {}},
        {M::kAbortQuestionPage, M::kYesButton, false, M::kResultsPage, {"WriteConfig"}, {"SetScreen 0"}},
        {M::kAbortQuestionPage, M::kNoButton, false, M::kPausePage, {}, {}},
        {M::kAbortQuestionPage, M::kInGameMenuButton, false, M::kPausePage, {}, {}},
        {M::kReplayQuestionPage, M::kNoButton, false, M::kMapPage, {}, {}},
        {M::kContinueQuestionPage, M::kYesButton, false, M::kBattlePage, {"ContinueMission"}, {}},
        {M::kContinueQuestionPage, M::kNoButton, false, M::kMapPage, {}, {}},
        {M::kDeleteQuestionPage, M::kNoButton, false, M::kChoosePlayerPage, {}, {}},
        {M::kHelpPage, M::kInGameMenuButton, false, M::kPausePage, {}, {}},
        {M::kHelpPage, M::kHelpOkButton, false, M::kBattlePage, {"WriteConfig"}, {}},
        // A button of another page does nothing here.
        {M::kBattlePage, M::kContinueButton, false, M::kBattlePage, {}, {}},
        {M::kHelpPage, M::kYesButton, false, M::kHelpPage, {}, {}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.from) + " button " + std::to_string(testCase.button));
        host.twoPlayer = testCase.twoPlayer;
        Show(testCase.from);
        ASSERT_EQ(menu->GetPage(), testCase.from);
        Click(testCase.button);
        EXPECT_EQ(menu->GetPage(), testCase.to);
        const Lines hostLines = host.Take();
        const Lines battleLines = battle.Take();
        EXPECT_TRUE(HasInOrder(hostLines, testCase.hostLines));
        EXPECT_TRUE(HasInOrder(battleLines, testCase.battleLines));
        if (testCase.from == testCase.to)
        {
            EXPECT_EQ(hostLines, testCase.hostLines);
            EXPECT_TRUE(battleLines.empty());
        }
        EXPECT_FALSE(Has(hostLines, "SaveMission"));
    }
}

TEST_F(cMenuEventsTest, TheStoryButtonAsksFirstWhenASavedMissionWaits)
{
    ASSERT_TRUE(ann->SaveFile(true));
    Show(7);
    Click(M::kStoryButton);
    EXPECT_EQ(menu->GetPage(), M::kContinueQuestionPage);
}

TEST_F(cMenuEventsTest, TheStatusPageRemembersWhereItWasOpenedAndItsOkGoesBackThere)
{
    Show(7);
    Click(M::kStatusButton);
    EXPECT_EQ(menu->GetPage(), M::kStatusPage);
    EXPECT_TRUE(menu->IsStatusFromMainMenu());
    ASSERT_TRUE(ann->SaveFile(true));
    host.Take();
    Click(M::kStatusOkButton);
    EXPECT_EQ(menu->GetPage(), M::kReturnPage);
    EXPECT_TRUE(ann->IsMissionInProgress()) << "the status page saves nothing";

    Show(8);
    Click(M::kMapStatusButton);
    EXPECT_EQ(menu->GetPage(), M::kStatusPage);
    EXPECT_FALSE(menu->IsStatusFromMainMenu());
    Click(M::kStatusOkButton);
    EXPECT_EQ(menu->GetPage(), M::kMapPage);
    EXPECT_EQ(menu->GetWidget(M::kInGameMenuButton)->GetX(), float(kVirtualWidth - 283));
    EXPECT_EQ(menu->GetWidget(M::kInGameMenuButton)->GetY(), 16.0f);
}

TEST_F(cMenuEventsTest, ResultsOkSavesThePlayersWithoutAWaitingMission)
{
    cProfile* bea = MakeProfile(2, "Bea");
    // Slot 1 holding Ann's own file, as when the second player chose the first one's profile.
    cProfile* annAgain = MakeProfile(1, "Ann");
    const struct
    {
        const char* what;
        bool twoPlayer;
        cProfile* second;
        bool secondSaved;
    } cases[] = {
        {"two players", true, bea, true},
        // Mended: outside two-player mode slot 1 is a stale copy and is left alone.
        {"one player, an old second slot", false, bea, false},
        {"two players on one file", true, annAgain, false},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        host.twoPlayer = testCase.twoPlayer;
        host.slots[1] = testCase.second;
        ASSERT_TRUE(ann->SaveFile(true));
        ASSERT_TRUE(testCase.second->SaveFile(true));
        Show(19);
        Click(M::kYesButton);
        ASSERT_EQ(menu->GetPage(), M::kResultsPage);
        EXPECT_FALSE(menu->IsStatusFromMainMenu());
        Click(M::kStatusOkButton);
        EXPECT_EQ(menu->GetPage(), M::kMapPage);
        EXPECT_FALSE(ann->IsMissionInProgress());
        EXPECT_EQ(testCase.second->IsMissionInProgress(), !testCase.secondSaved);
        // Ann's file is the one slot 0 wrote.
        EXPECT_NE(ProfileText(1).find("MissionInProgress 0"), std::string::npos) << ProfileText(1);
    }
}

TEST_F(cMenuEventsTest, TryAgainReloadsTheCurrentLevelOnlyWhenThereIsOne)
{
    for (int page : {9, 10})
    {
        SCOPED_TRACE(page);
        battle.levelName = "level_01";
        Show(page);
        Click(M::kTryAgainButton);
        EXPECT_EQ(menu->GetPage(), M::kBattlePage);
        EXPECT_TRUE(HasInOrder(host.Take(), {"LoadLevel level_01"}));

        battle.levelName.clear();
        Show(page);
        Click(M::kTryAgainButton);
        EXPECT_EQ(menu->GetPage(), page);
        EXPECT_FALSE(HasInOrder(host.Take(), {"LoadLevel level_01"}));
    }
}

TEST_F(cMenuEventsTest, SaveAndQuitSavesARunningBattleAndLeavesADecidedOneForItsResults)
{
    const struct
    {
        int32_t hudState;
        int page;
        bool saved;
    } cases[] = {{4, 6, true}, {6, 6, true}, {7, 9, false}, {8, 9, false}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.hudState);
        battle.hudState = testCase.hudState;
        Show(18);
        Click(M::kSaveQuitButton);
        EXPECT_EQ(menu->GetPage(), testCase.page);
        const Lines hostLines = host.Take();
        EXPECT_TRUE(HasInOrder(hostLines, testCase.saved ? Lines{"WriteConfig", "SaveMission"} : Lines{"WriteConfig"}));
        EXPECT_EQ(Has(hostLines, "SaveMission"), testCase.saved);
        // Mended for the decided battle: the HUD goes idle too.
        EXPECT_TRUE(Has(battle.Take(), "SetScreen 0"));
    }
}

// Paused before the battle has begun (the mission still loading or in its intro) there is
// nothing of the mission to save: the button stays greyed until the battle has begun, and a
// mission made unsaveable meanwhile stays unsaveable.
TEST_F(cMenuEventsTest, SaveAndQuitOpensOnlyOnceTheBattleHasBegun)
{
    Show(8);
    Show(17);
    battle.battleStarted = false;
    Show(18);
    EXPECT_FALSE(menu->GetButton(M::kSaveQuitButton)->IsEnabled());

    Show(17);
    battle.battleStarted = true;
    Show(18);
    ASSERT_TRUE(menu->GetButton(M::kSaveQuitButton)->IsEnabled());
    Click(M::kSaveQuitButton);
    EXPECT_EQ(menu->GetPage(), M::kReturnPage);
    EXPECT_TRUE(Has(host.Take(), "SaveMission"));

    Show(8);
    Show(17);
    battle.battleStarted = false;
    Show(18);
    Show(17);
    menu->HideSaveQuitButton();
    battle.battleStarted = true;
    Show(18);
    EXPECT_FALSE(menu->GetButton(M::kSaveQuitButton)->IsEnabled());

    // Two players never save a mission, whether the battle has begun or not.
    host.twoPlayer = true;
    Show(8);
    battle.battleStarted = false;
    Show(18);
    battle.battleStarted = true;
    Show(18);
    EXPECT_FALSE(menu->GetButton(M::kSaveQuitButton)->IsEnabled());
}

TEST_F(cMenuEventsTest, NothingIsRecordedWhileAWorldLoads)
{
    battle.hudState = cGameInterface::kScreenResultShown;
    const struct
    {
        int page;
        M::eWidget button;
    } cases[] = {
        {7, M::kQuitButton},      {7, M::kStoryButton}, {18, M::kSaveQuitButton},
        {18, M::kContinueButton}, {19, M::kYesButton},  {21, M::kYesButton},
        {9, M::kStatusOkButton},  {23, M::kYesButton},  {14, M::kOptionsOkButton},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.page);
        host.state = cGameContext::kStateWorldRunning;
        Show(testCase.page);
        host.state = cGameContext::kStateLoading;
        Click(testCase.button);
        Click(menu->GetProfileButton(0));
        Click(menu->GetDeleteButton(0));
        EXPECT_EQ(menu->GetPage(), testCase.page);
        EXPECT_TRUE(host.Take().empty());
        EXPECT_TRUE(battle.Take().empty());
    }
    EXPECT_TRUE(ProfileFileExists(1));
}

TEST_F(cMenuEventsTest, MainButtonsWobbleOnEnterAndLeaveOnTheMainPageOnly)
{
    Show(8);
    menu->GetMainButton(1)->OnMouseEnter();
    EXPECT_EQ(menu->GetWobbleAmplitude(1), 0.0f);
    Show(7);
    // The main page's own swell runs down first.
    Run(7.0f);
    for (int i = 0; i < M::kMainButtonCount; ++i)
    {
        SCOPED_TRACE(i);
        menu->GetMainButton(i)->OnMouseEnter();
        EXPECT_EQ(menu->GetWobbleAmplitude(i), 8.0f);
        for (int other = i + 1; other < M::kMainButtonCount; ++other)
        {
            EXPECT_EQ(menu->GetWobbleAmplitude(other), 0.0f);
        }
    }
    Run(1.0f);
    menu->GetMainButton(3)->OnMouseLeave();
    EXPECT_EQ(menu->GetWobbleAmplitude(3), 8.0f);
}

TEST_F(cMenuEventsTest, HelpArrowsTurnThePagesWithinTheirRange)
{
    Show(24);
    const int first = menu->GetHelpPage();
    Click(M::kHelpNextButton);
    Click(M::kHelpNextButton);
    EXPECT_EQ(menu->GetHelpPage(), first + 2);
    Click(M::kHelpPrevButton);
    EXPECT_EQ(menu->GetHelpPage(), first + 1);
    for (int i = 0; i < 10; ++i)
    {
        Click(M::kHelpNextButton);
    }
    EXPECT_EQ(menu->GetHelpPage(), 5);
    for (int i = 0; i < 10; ++i)
    {
        Click(M::kHelpPrevButton);
    }
    EXPECT_EQ(menu->GetHelpPage(), 0);
    EXPECT_EQ(menu->GetPage(), M::kHelpPage);
}
}  // namespace

namespace
{
// The story map with three mission buttons: "level_a" completed by Ann, "level_b" listed,
// "level_c" neither.
class cMenuMissionTest : public cMenuEventsTest
{
protected:
    cMenuMissionTest()
    {
        for (const char* name : {"level_a", "level_b", "level_c"})
        {
            menu->AddMapButton(name, 100.0f, 100.0f, eLevelType::kBattle);
        }
        for (const char* name : {"level_a", "level_b"})
        {
            // The application's level list holds levels, which the question page reads.
            auto* entry = QNEW cLevel();
            entry->SetName(name);
            host.levels.Add(entry);
        }
        ann->CompleteLevel("level_a", false);
        Show(8);
    }
    ~cMenuMissionTest() override { host.levels.DeleteAll(); }

    cButton* Mission(int index) const { return menu->GetMapButtons()[index]; }
};

TEST_F(cMenuMissionTest, ACompletedMissionAsksFirstAndAListedOneStartsAtOnce)
{
    Click(Mission(1));
    EXPECT_EQ(menu->GetChosenMissionName(), "level_b");
    EXPECT_EQ(menu->GetPage(), M::kBattlePage);
    EXPECT_TRUE(HasInOrder(host.Take(), {"LoadLevel level_b"}));

    Show(8);
    Click(Mission(2));
    EXPECT_EQ(menu->GetChosenMissionName(), "level_c");
    EXPECT_EQ(menu->GetPage(), M::kMapPage) << "a level not in the list does nothing";
    EXPECT_TRUE(host.Take().empty());

    Click(Mission(0));
    EXPECT_EQ(menu->GetChosenMissionName(), "level_a");
    EXPECT_EQ(menu->GetPage(), M::kReplayQuestionPage);
    EXPECT_FALSE(Has(host.Take(), "LoadLevel level_a"));
    Click(M::kYesButton);
    EXPECT_EQ(menu->GetPage(), M::kBattlePage);
    EXPECT_TRUE(HasInOrder(host.Take(), {"LoadLevel level_a"}));
}

TEST_F(cMenuMissionTest, AReplayOfALevelGoneFromTheListDoesNothing)
{
    Click(Mission(0));
    ASSERT_EQ(menu->GetPage(), M::kReplayQuestionPage);
    host.levels.DeleteAll();
    host.Take();
    Click(M::kYesButton);
    EXPECT_EQ(menu->GetPage(), M::kReplayQuestionPage);
    EXPECT_TRUE(host.Take().empty());
}
}  // namespace

namespace
{
// The options panel (or the pause panel) shown at (100, 100): the bars of its sliders lie at
// (308, 244) and (308, 324) on the options panel, (308, 244) and (308, 340) on the pause panel,
// each 238 wide. The window's pixels are virtual units here.
class cMenuSliderTest : public cMenuEventsTest
{
protected:
    void ShowPanel(int page)
    {
        Show(page);
        // Past any glide the page starts (a half-second delay, then a second's glide).
        Run(2.5f);
        cInterfaceObject* panel = menu->GetWidget(page == 14 ? M::kOptionsPanel : M::kPausePanel);
        panel->SetHidden(false);
        panel->SetActive(true);
        panel->SetIPosition(100.0f, 100.0f);
        Frame();
        host.Take();
    }
    cInterfaceObject* Part(int index, int part) const { return menu->GetSliderPart(options, index, part); }
    float BarY(int index) const { return 100.0f + Part(index, M::kSliderBar)->GetY() + 13.0f; }
    // The button goes down at that x along slider index and stays held.
    void Press(int index, float x)
    {
        root->SetWindowMouse(int(308.0f + x), int(BarY(index)));
        root->OnMouseDown(0);
        Frame();
    }
    void Release()
    {
        root->OnMouseUp(0);
        Frame();
    }

    bool options = true;
};

TEST_F(cMenuSliderTest, APressAndMovesOnASliderSetItsVolumeClampedToTheBar)
{
    ShowPanel(14);
    Press(0, 119.0f);
    ASSERT_NE(root->GetPressedWidget(), nullptr);
    EXPECT_EQ(host.Take(), (Lines{"SoundVolume 0.5"}));
    // A move reports x inside the sender: past either end the volume stays in range.
    Sent(Part(0, M::kSliderFill), kWidgetMouseMove, 300.0f);
    Sent(Part(0, M::kSliderBar), kWidgetMouseMove, -40.0f);
    Sent(Part(0, M::kSliderBar), kWidgetMouseMove, 59.5f);
    EXPECT_EQ(host.Take(), (Lines{"SoundVolume 1", "SoundVolume 0", "SoundVolume 0.25"}));
    Release();

    Press(1, 0.0f);
    EXPECT_EQ(host.Take(), (Lines{"MusicVolume 0"}));
    // The music slider is held: the effects slider's events are another slider's.
    Sent(Part(0, M::kSliderBar), kWidgetMouseMove, 100.0f);
    EXPECT_TRUE(host.Take().empty());
    Release();

    // Nothing held: a move over a bar sets nothing.
    Sent(Part(1, M::kSliderBar), kWidgetMouseMove, 100.0f);
    Mouse(308 + 200, int(BarY(1)));
    EXPECT_TRUE(host.Take().empty());
}

// A click whose press and release both come before the next frame sets the volume where it
// was made, on either panel; the slider is not held afterwards.
TEST_F(cMenuSliderTest, AQuickClickOnASliderSetsItsVolume)
{
    struct cCase
    {
        int page;
        int index;
        float x;
        const char* line;
    };
    const cCase cases[] = {
        {14, 0, 119.0f, "SoundVolume 0.5"},
        {14, 1, 0.0f, "MusicVolume 0"},
        {18, 0, 238.0f, "SoundVolume 1"},
        {18, 1, 119.0f, "MusicVolume 0.5"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        options = c.page == 14;
        ShowPanel(c.page);
        root->SetWindowMouse(int(308.0f + c.x), int(BarY(c.index)));
        root->OnMouseDown(0);
        root->OnMouseUp(0);
        Frame();
        EXPECT_EQ(host.Take(), (Lines{c.line}));
        EXPECT_EQ(root->GetPressedWidget(), nullptr);
        // Moves after the click set nothing.
        Mouse(308 + 200, int(BarY(c.index)));
        EXPECT_TRUE(host.Take().empty());
        // Out of the way of the next case's panel, which takes the same place.
        cInterfaceObject* panel = menu->GetWidget(c.page == 14 ? M::kOptionsPanel : M::kPausePanel);
        panel->SetHidden(true);
        panel->SetActive(false);
    }
}

TEST_F(cMenuSliderTest, ThePausePanelsSlidersWorkTheSameWay)
{
    options = false;
    ShowPanel(18);
    Press(1, 119.0f);
    EXPECT_EQ(host.Take(), (Lines{"MusicVolume 0.5"}));
    Sent(Part(1, M::kSliderFill), kWidgetMouseMove, 300.0f);
    EXPECT_EQ(host.Take(), (Lines{"MusicVolume 1"}));
    // The options panel's slider is not the one held.
    Sent(menu->GetSliderPart(true, 1, M::kSliderBar), kWidgetMouseMove, 10.0f);
    EXPECT_TRUE(host.Take().empty());
    Release();
}

// Mended: a volume set on the pause panel was written only by Continue; resuming with Escape,
// as the window delivers it, or with the Menu button lost it.
TEST_F(cMenuSliderTest, AVolumeSetOnThePausePanelIsWrittenHoweverTheBattleResumes)
{
    options = false;
    for (bool byEscape : {true, false})
    {
        SCOPED_TRACE(byEscape ? "Escape" : "the Menu button");
        // Paused from the battle, whose Menu button has come down by then.
        Show(17);
        Run(6.0f);
        ShowPanel(18);
        Press(1, 119.0f);
        Release();
        if (byEscape)
        {
            TapKey(keyboard, *root, SDL_SCANCODE_ESCAPE);
            Frame();
        }
        else
        {
            cInterfaceObject* button = menu->GetWidget(M::kInGameMenuButton);
            cMenuTest::Click(int(button->GetX() + button->GetWidth() / 2.0f), int(button->GetY() + button->GetHeight() / 2.0f));
        }
        EXPECT_EQ(menu->GetPage(), 17);
        EXPECT_TRUE(HasInOrder(host.Take(), {"MusicVolume 0.5", "WriteConfig"}));
    }
}

TEST_F(cMenuSliderTest, TheEffectsSliderPlaysItsTestSoundAtMostEveryFifthOfASecond)
{
    ShowPanel(14);
    sounds.played.clear();
    Press(0, 10.0f);
    std::vector<int> frames;
    for (int frame = 0; frame < 40; ++frame)
    {
        const size_t before = sounds.played.size();
        Sent(Part(0, M::kSliderBar), kWidgetMouseMove, 20.0f + float(frame));
        Frame();
        for (size_t i = before; i < sounds.played.size(); ++i)
        {
            if (sounds.played[i].name == "sfx/attack_antiairhit")
            {
                EXPECT_EQ(sounds.played[i].volume, 1.0f);
                EXPECT_EQ(sounds.played[i].pan, 0.0f);
                EXPECT_EQ(sounds.played[i].pitch, 1.0f);
                frames.push_back(frame);
            }
        }
    }
    // The press played the first one.
    EXPECT_EQ(sounds.Count("sfx/attack_antiairhit"), int(frames.size()) + 1);
    int previous = -1;
    for (int frame : frames)
    {
        EXPECT_GE(float(frame - previous) * kFrame, 0.2f) << "frame " << frame;
        previous = frame;
    }
    // The music slider tests nothing.
    Release();
    sounds.played.clear();
    Run(0.5f);
    Press(1, 50.0f);
    Sent(Part(1, M::kSliderBar), kWidgetMouseMove, 60.0f);
    EXPECT_EQ(sounds.Count("sfx/attack_antiairhit"), 0);
    Release();
}
}  // namespace

namespace
{
class cMenuOptionsTest : public cMenuEventsTest
{
protected:
    cMenuOptionsTest()
    {
        WriteTexture("GUI/menu/check_in", 64, 64);
        WriteTexture("GUI/menu/check_out", 64, 64);
        Show(14);
    }
    cButton* Box(M::eWidget which) const { return menu->GetButton(which); }
    static std::string ImageOf(cButton* box)
    {
        cTexture* texture = box->GetImage()->GetSubsetTexture(0, 0);
        return texture != nullptr ? texture->GetName().GetText() : "";
    }
    static void Tick(cButton* box, bool on)
    {
        if (on)
        {
            box->SetChecked();
        }
        else
        {
            box->ReleaseCheck();
        }
    }
};

TEST_F(cMenuOptionsTest, CheckBoxesShowTheirStateAtTheirSize)
{
    for (M::eWidget which : {M::kFullScreenBox, M::kHighResolutionBox, M::kCustomCursorBox})
    {
        SCOPED_TRACE(which);
        cButton* box = Box(which);
        Tick(box, false);
        Click(box);
        EXPECT_TRUE(box->IsChecked());
        EXPECT_EQ(ImageOf(box), "GUI/menu/check_in");
        EXPECT_EQ(box->GetWidth(), 48.0f);
        EXPECT_EQ(box->GetHeight(), 48.0f);
        Click(box);
        EXPECT_FALSE(box->IsChecked());
        EXPECT_EQ(ImageOf(box), "GUI/menu/check_out");
        EXPECT_EQ(box->GetWidth(), 48.0f);
    }
}

TEST_F(cMenuOptionsTest, TheCustomCursorBoxHidesAndShowsTheSystemPointer)
{
    cButton* box = Box(M::kCustomCursorBox);
    Tick(box, false);
    application.customCursors = false;
    // A count already shown twice over, as another part of the program may leave it.
    cCursor::ShowCursor(true);
    cCursor::ShowCursor(true);
    Click(box);
    EXPECT_TRUE(application.customCursors);
    EXPECT_EQ(cCursor::GetDisplayCount(), -1);
    Click(box);
    EXPECT_FALSE(application.customCursors);
    EXPECT_EQ(cCursor::GetDisplayCount(), 0);
    // The full-screen box leaves the pointer alone.
    Click(Box(M::kFullScreenBox));
    EXPECT_EQ(cCursor::GetDisplayCount(), 0);
    EXPECT_FALSE(application.customCursors);
}

TEST_F(cMenuOptionsTest, OkKeepsAnUnchangedDisplayAndResetsForAChangedOne)
{
    const struct
    {
        const char* what;
        bool windowed;
        int32_t width;
        bool fullScreenTicked;
        bool highResolutionTicked;
        uint32_t desktopWidth;
        bool reset;
        bool windowedAfter;
        int32_t widthAfter;
        int32_t heightAfter;
    } cases[] = {
        {"full screen, desktop size, unchanged", false, 0, true, true, 1920, false, false, 0, 0},
        {"windowed 800, unchanged", true, 800, false, false, 1920, false, true, 800, 600},
        {"to windowed on a wide desktop", false, 0, false, false, 1920, true, true, 960, 600},
        {"to windowed on a 4:3 desktop", false, 0, false, false, 1024, true, true, 800, 600},
        {"to full screen, same size", true, 800, true, false, 1920, true, false, 960, 600},
        {"to the desktop size", true, 800, false, true, 1920, true, true, 0, 0},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        display.System().SetDesktopMode(DisplayMode{testCase.desktopWidth, 768, 60, DeviceFormat{}});
        application.windowed = testCase.windowed;
        application.width = testCase.width;
        application.height = testCase.width == 0 ? 0 : 600;
        application.resetPending = false;
        // The page shows the boxes as the configuration holds them; the player then ticks.
        Show(14);
        Tick(Box(M::kFullScreenBox), testCase.fullScreenTicked);
        Tick(Box(M::kHighResolutionBox), testCase.highResolutionTicked);
        Click(M::kOptionsOkButton);
        EXPECT_TRUE(HasInOrder(host.Take(), {"WriteConfig"}));
        EXPECT_EQ(application.resetPending, testCase.reset);
        EXPECT_EQ(menu->GetPage(), testCase.reset ? 14 : 7);
        EXPECT_EQ(application.windowed, testCase.windowedAfter);
        EXPECT_EQ(application.width, testCase.widthAfter);
        EXPECT_EQ(application.height, testCase.heightAfter);
    }
    application.resetPending = false;
}
}  // namespace

namespace
{
class cMenuProfilesTest : public cMenuEventsTest
{
protected:
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (int slot = 0; slot < menu->GetProfileButtonCount(); ++slot)
        {
            captions.push_back(menu->GetProfileButton(slot)->GetCaption().GetText());
        }
        return captions;
    }
    // Page 16 empties the name as it is entered; a name left from an earlier entry goes too.
    void TypeName(const std::string& name)
    {
        Show(16);
        while (!menu->GetTypedName().IsEmpty())
        {
            Key(211);
        }
        Type(name);
    }
};

TEST_F(cMenuProfilesTest, AProfileButtonChoosesThePlayerOfTheSlotTheModeFills)
{
    ListProfile(2, "Bea");
    Show(15);
    Click(menu->GetProfileButton(1));
    EXPECT_TRUE(HasInOrder(host.Take(), {"SetProfile 0 profile2"}));
    EXPECT_EQ(menu->GetPage(), M::kMainPage);
    // The fake's slot 0 still holds Ann.
    EXPECT_EQ(menu->GetText(M::kWelcomeText)->GetText(), "Welcome back #o4#O4Ann#o0#O0!");

    host.twoPlayer = true;
    Show(15);
    Click(menu->GetProfileButton(0));
    EXPECT_TRUE(HasInOrder(host.Take(), {"SetProfile 1 profile1"}));
    EXPECT_EQ(menu->GetPage(), M::kMapPage);

    Show(15);
    Click(menu->GetProfileButton(2));
    EXPECT_EQ(menu->GetPage(), M::kCreatePlayerPage) << "the new-player button";
    EXPECT_TRUE(host.Take().empty());
}

TEST_F(cMenuProfilesTest, ADeleteButtonLoadsItsProfileIntoTheModesSlotAndAsks)
{
    ListProfile(2, "Bea");
    for (bool twoPlayer : {false, true})
    {
        SCOPED_TRACE(twoPlayer);
        host.twoPlayer = twoPlayer;
        Show(15);
        Click(menu->GetDeleteButton(1));
        EXPECT_EQ(host.Take(), (Lines{twoPlayer ? "SetProfile 1 profile2" : "SetProfile 0 profile2"}));
        EXPECT_EQ(menu->GetPage(), M::kDeleteQuestionPage);
    }
}

// Mended: No left the profile asked about in the slot; the slot's player before it comes back,
// or the slot is empty again when it held none.
TEST_F(cMenuProfilesTest, NoAfterADeleteButtonBringsBackThePlayerWhoWasActive)
{
    ListProfile(2, "Bea");
    for (bool twoPlayer : {false, true})
    {
        SCOPED_TRACE(twoPlayer);
        host.twoPlayer = twoPlayer;
        Show(15);
        Click(menu->GetDeleteButton(1));
        host.Take();
        Click(M::kNoButton);
        EXPECT_EQ(host.Take(), (Lines{twoPlayer ? "ClearProfile 1" : "SetProfile 0 profile1"}));
        EXPECT_EQ(menu->GetPage(), 15);
        EXPECT_TRUE(ProfileFileExists(2));
    }
}

TEST_F(cMenuProfilesTest, CreatingAProfileWritesItListsItAndChoosesIt)
{
    ListProfile(2, "Bea");
    TypeName("Bob");
    ASSERT_TRUE(menu->GetButton(M::kCreateOkButton)->IsEnabled());
    Click(M::kCreateOkButton);
    // The main page then makes its own calls.
    EXPECT_TRUE(HasInOrder(host.Take(), {"AddProfile profile0 Bob", "SetProfile 0 profile0"}));
    EXPECT_EQ(menu->GetPage(), M::kMainPage);
    EXPECT_EQ(menu->GetText(M::kWelcomeText)->GetText(), "Hello #o4#O4Bob#o0#O0!") << "greeted, not welcomed back";
    EXPECT_TRUE(ProfileFileExists(0));
    EXPECT_NE(ProfileText(0).find("\"PlayerName\" \"Bob\""), std::string::npos) << ProfileText(0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Bob", "Ann", "Bea"}));
    EXPECT_TRUE(menu->HasNewPlayerButton());

    // Two players: the second player's slot, then the map; Enter does the same.
    host.twoPlayer = true;
    TypeName("Cy");
    Key(28);
    // The map page then makes its own calls (its music).
    EXPECT_TRUE(HasInOrder(host.Take(), {"AddProfile profile3 Cy", "SetProfile 1 profile3"}));
    EXPECT_EQ(menu->GetPage(), M::kMapPage);
}

TEST_F(cMenuProfilesTest, EnterCreatesNothingForAnEmptyBlankOrTakenName)
{
    for (const std::string name : {"", "   ", "Ann"})
    {
        SCOPED_TRACE("'" + name + "'");
        TypeName(name);
        Key(28);
        Click(M::kCreateOkButton);
        EXPECT_TRUE(host.Take().empty());
        EXPECT_EQ(menu->GetPage(), M::kCreatePlayerPage);
    }
    EXPECT_FALSE(ProfileFileExists(0));
}

TEST_F(cMenuProfilesTest, TheEighthProfileTakesTheNewPlayerButtonsPlaceAndNoNinthIsMade)
{
    for (int number = 2; number <= 7; ++number)
    {
        ListProfile(number, "P" + std::to_string(number));
    }
    TypeName("Hal");
    Key(28);
    EXPECT_TRUE(HasInOrder(host.Take(), {"AddProfile profile0 Hal"}));
    EXPECT_EQ(menu->GetProfileButtonCount(), 8);
    EXPECT_FALSE(menu->HasNewPlayerButton());

    // Page 16 without its button (forced there some other way): refused.
    TypeName("Ida");
    Key(28);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_TRUE(Logged("Cannot create a profile. No more than 8 profiles."));

    // With eight profiles the first profile's delete button still asks.
    Show(15);
    Click(menu->GetDeleteButton(0));
    EXPECT_EQ(menu->GetPage(), M::kDeleteQuestionPage);
}

TEST_F(cMenuProfilesTest, YesDeletesTheFileAndTheEntryAndRebuildsTheButtonsWithBackDisabled)
{
    cProfile* bea = ListProfile(2, "Bea");
    host.slots[0] = bea;
    Show(15);
    Click(menu->GetDeleteButton(1));
    host.Take();
    Click(M::kYesButton);
    EXPECT_EQ(host.Take(), (Lines{"RemoveProfile profile2", "ClearProfile 0"}));
    EXPECT_FALSE(ProfileFileExists(2));
    EXPECT_TRUE(ProfileFileExists(1));
    EXPECT_EQ(menu->GetPage(), M::kChoosePlayerPage);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Ann"}));
    EXPECT_TRUE(menu->HasNewPlayerButton());
    EXPECT_FALSE(menu->GetButton(M::kProfileBackButton)->IsEnabled());
    // Mended: the deleted profile stayed in its slot; the slot is empty until the next choice.
    EXPECT_EQ(host.slots[0], nullptr);
}

TEST_F(cMenuProfilesTest, NoKeepsTheProfileInItsSlotAndOnDisk)
{
    cProfile* bea = ListProfile(2, "Bea");
    host.slots[0] = bea;
    Show(23);
    Click(M::kNoButton);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_TRUE(ProfileFileExists(2));
    EXPECT_EQ(host.slots[0], bea);
    EXPECT_EQ(menu->GetPage(), M::kChoosePlayerPage);
    EXPECT_EQ(menu->GetProfileButtonCount(), 2);
}

TEST_F(cMenuProfilesTest, AFailedDeletionIsLoggedAndTheProfileLeavesTheListAllTheSame)
{
    cProfile* bea = ListProfile(2, "Bea");
    host.slots[0] = bea;
    std::filesystem::remove(folder / "AppData/TovrelGames/Mandibo/profile2.qsc");
    Show(23);
    Click(M::kYesButton);
    EXPECT_TRUE(Logged("Cannot delete profile 'profile2'. The file was not deleted."));
    EXPECT_EQ(host.Take(), (Lines{"RemoveProfile profile2", "ClearProfile 0"}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Ann"}));
}

TEST_F(cMenuProfilesTest, InTwoPlayerModeTheSecondSlotIsDeletedButNeverTheFirstPlayersProfile)
{
    cProfile* bea = ListProfile(2, "Bea");
    host.twoPlayer = true;
    host.slots[1] = bea;
    Show(23);
    Click(M::kYesButton);
    EXPECT_EQ(host.Take(), (Lines{"RemoveProfile profile2", "ClearProfile 1"}));
    EXPECT_FALSE(ProfileFileExists(2));

    // Mended: slot 1 holding the first player's profile is refused.
    host.slots[1] = ann;
    Show(23);
    Click(M::kYesButton);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_TRUE(ProfileFileExists(1));
    EXPECT_TRUE(Logged("Cannot delete profile 'profile1'. The other player plays it."));
    EXPECT_EQ(menu->GetPage(), M::kChoosePlayerPage);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Ann"}));

    // The first player's delete button does not even load her profile into the second slot.
    log.Clear();
    Click(menu->GetDeleteButton(0));
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(menu->GetPage(), M::kChoosePlayerPage);
    EXPECT_TRUE(Logged("Cannot delete profile 'profile1'. The other player plays it."));
}

TEST_F(cMenuProfilesTest, YesWithAnEmptySlotOnlyReturnsToTheChoice)
{
    host.slots[0] = nullptr;
    Show(23);
    Click(M::kYesButton);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(menu->GetPage(), M::kChoosePlayerPage);
    EXPECT_TRUE(ProfileFileExists(1));
}
}  // namespace

namespace
{
// Both partner textures loaded before the menu: 80 × 40 pixels not hovered, 120 × 60 hovered,
// on a 640 × 480 screen with W 1600 (2.5 units a pixel both ways).
class cMenuPartnerTest : public cMenuEventsTest
{
protected:
    cMenuPartnerTest() : cMenuEventsTest(false)
    {
        LoadTexture("partnerlogo_na", 80, 40);
        LoadTexture("partnerlogo_a", 120, 60);
        MakeEventsMenu();
        Show(7);
        logo = menu->GetPartnerLogo();
    }
    ciImagePanel* logo = nullptr;
};

TEST_F(cMenuPartnerTest, TheLogoLightsUpUnderTheMouseWithOneSound)
{
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetWidth(), 200.0f);
    logo->OnMouseEnter();
    logo->OnMouseEnter();
    EXPECT_TRUE(menu->IsPartnerLogoHovered());
    EXPECT_EQ(logo->GetWidth(), 300.0f);
    EXPECT_EQ(logo->GetHeight(), 150.0f);
    EXPECT_EQ(sounds.Count("sfx/menu_mouseover_01"), 1);
    EXPECT_EQ(sounds.Last("sfx/menu_mouseover_01")->volume, 1.0f);
    logo->OnMouseLeave();
    logo->OnMouseLeave();
    EXPECT_FALSE(menu->IsPartnerLogoHovered());
    EXPECT_EQ(logo->GetWidth(), 200.0f);
    EXPECT_EQ(logo->GetHeight(), 100.0f);
    EXPECT_EQ(sounds.Count("sfx/menu_mouseover_01"), 1);
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(cMenuPartnerTest, AClickOpensOnlyAWebAddressFromTheShortcutsUrlLine)
{
    const struct
    {
        const char* what;
        const char* file;
        const char* opened;
    } cases[] = {
        {"no shortcut", nullptr, nullptr},
        {"an https address", "[InternetShortcut]\r\nURL=https://example.org/partner\r\n",
         "https://example.org/partner"},
        {"http, lower-case key, no line end", "[InternetShortcut]\nurl=HTTP://example.org", "HTTP://example.org"},
        {"the first URL line counts", "URL=https://a.example\r\nURL=https://b.example\r\n", "https://a.example"},
        {"a local file", "URL=file:///etc/passwd\r\n", nullptr},
        {"a program", "URL=calc.exe\r\n", nullptr},
        {"a scheme alone", "URL=https://\r\n", nullptr},
        {"a blank inside", "URL=https://example.org/a b\r\n", nullptr},
        {"a quote inside", "URL=https://example.org/\"x\r\n", nullptr},
        {"no URL line", "[InternetShortcut]\r\nIconIndex=0\r\n", nullptr},
        {"a file too large to be a shortcut", "", nullptr},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        std::filesystem::remove(folder / "website.url");
        if (testCase.file != nullptr)
        {
            const std::string text = testCase.file[0] != '\0'
                                         ? std::string(testCase.file)
                                         : "URL=https://example.org/" + std::string(5000, 'a') + "\r\n";
            WriteText("website.url", text);
        }
        opener.opened.clear();
        sounds.played.clear();
        log.Clear();
        Click(logo);
        EXPECT_EQ(sounds.Count("sfx/menu_buttonclick_02"), 1);
        EXPECT_EQ(sounds.Last("sfx/menu_buttonclick_02")->volume, 0.7f);
        EXPECT_EQ(opener.opened, testCase.opened != nullptr ? Lines{testCase.opened} : Lines{});
        // A shortcut that is there but refused is told; a missing one is not.
        EXPECT_EQ(log.Texts().empty(), testCase.opened != nullptr || testCase.file == nullptr);
        EXPECT_EQ(menu->GetPage(), M::kMainPage);
    }
}

TEST_F(cMenuPartnerTest, TheLogoIsDeafWhileAWorldLoads)
{
    WriteText("website.url", "URL=https://example.org\r\n");
    host.state = cGameContext::kStateLoading;
    logo->OnMouseEnter();
    Click(logo);
    EXPECT_FALSE(menu->IsPartnerLogoHovered());
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(sounds.Count("sfx/menu_mouseover_01"), 0);
}
}  // namespace
