// The menu's mouse events: each page's clicks, hovers and drags, told apart by their sender.
// The options and profile pages and the partner logo have files of their own.
#include "engine/gui/cButton.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/cGameContext.h"
#include "game/world/cGameInterface.h"

namespace
{
constexpr float kWobbleAmplitude = 8.0f;
// Clicks on the help arrows keep helpPage between 0 and this value, which makes six pages.
constexpr int kLastHelpPage = 5;
}  // namespace

// Routes by the page shown and leaves the sender to the page's handler, because one widget can
// mean different things on different pages: the in-game Menu button opens the pause page from the
// battle, resumes the battle from the pause page, and goes back to the pause page from the abort
// question and the help page.
void cMenuInterface::OnPageEvent(cInterfaceObject* sender, int event, float a)
{
    // The handlers recognise a widget by comparing pointers, so an event without a sender has
    // nothing to match.
    if (sender == nullptr)
    {
        return;
    }
    const bool click = event == kWidgetClick;
    switch (currentPage)
    {
    case kMainPage:
        OnMainPageEvent(sender, event);
        break;
    case kMapPage:
        if (click)
        {
            OnMapPageClick(sender);
        }
        break;
    // Both pages share one handler, which looks at currentPage again to decide whether profiles
    // are saved.
    case kResultsPage:
    case kStatusPage:
        if (click)
        {
            OnResultsPageClick(sender);
        }
        break;
    case kOptionsPage:
        OnOptionsPageEvent(sender, event, a);
        break;
    case kChoosePlayerPage:
        if (click)
        {
            OnChoosePlayerPageClick(sender);
        }
        break;
    case kCreatePlayerPage:
        if (click)
        {
            OnCreatePlayerPageClick(sender);
        }
        break;
    case kBattlePage:
        if (click)
        {
            OnBattlePageClick(sender);
        }
        break;
    // Gets the events unfiltered, because its sliders work on mouse moves and presses as well as
    // its buttons on clicks.
    case kPausePage:
        OnPausePageEvent(sender, event, a);
        break;
    case kAbortQuestionPage:
    case kReplayQuestionPage:
    case kContinueQuestionPage:
        if (click)
        {
            OnQuestionPageClick(sender);
        }
        break;
    case kDeleteQuestionPage:
        if (click)
        {
            OnDeleteQuestionPageClick(sender);
        }
        break;
    case kHelpPage:
        if (click)
        {
            OnHelpPageClick(sender);
        }
        break;
    default:
        break;
    }
}

void cMenuInterface::OnMainPageEvent(cInterfaceObject* sender, int event)
{
    // Handled ahead of the host check, so the buttons wobble even when there is no host.
    if (event == kWidgetMouseEnter || event == kWidgetMouseLeave)
    {
        for (int i = 0; i < kMainButtonCount; ++i)
        {
            if (sender == GetMainButton(i))
            {
                // Assigned rather than added: entering and leaving in quick succession restarts
                // the wobble at 8 instead of building it up.
                wobbleAmplitudes[i] = kWobbleAmplitude;
            }
        }
        return;
    }
    if (event != kWidgetClick || host == nullptr)
    {
        return;
    }
    if (sender == widgets[kStoryButton])
    {
        // The mode has to be set before the map page is entered, since EnterMapPage reads
        // IsTwoPlayer to place its buttons and to enable Save and Quit.
        host->SetTwoPlayer(false);
        cProfile* profile = host->GetProfile(0);
        // The conditional covers the whole test: with no profile, or with one that has no mission
        // in progress, the map opens directly.
        SetPage(profile != nullptr && profile->IsMissionInProgress() ? kContinueQuestionPage : kMapPage);
    }
    else if (sender == widgets[kTwoPlayerButton])
    {
        // The second player chooses a profile.
        host->SetTwoPlayer(true);
        SetPage(kChoosePlayerPage);
    }
    else if (sender == widgets[kOptionsButton])
    {
        SetPage(kOptionsPage);
    }
    else if (sender == widgets[kStatusButton])
    {
        SetPage(kStatusPage);
        // The OK button reads this flag later: true leads to kReturnPage, false to the map.
        statusFromMainMenu = true;
    }
    else if (sender == widgets[kQuitButton])
    {
        // No save first: the main menu holds nothing unsaved, profiles and settings were
        // written as they changed.
        host->SetState(cGameContext::kStateQuitting);
    }
    else if (sender == widgets[kChangePlayerButton])
    {
        // The Two Player button opens the same page; the mode set just before is what tells the
        // two visits apart.
        host->SetTwoPlayer(false);
        SetPage(kChoosePlayerPage);
    }
}

void cMenuInterface::OnMapPageClick(cInterfaceObject* sender)
{
    if (sender == widgets[kMapMenuButton])
    {
        SetPage(kReturnPage);
        return;
    }
    if (sender == widgets[kMapStatusButton])
    {
        SetPage(kStatusPage);
        statusFromMainMenu = false;
        return;
    }
    // The mission buttons.
    OnMapClick(sender);
}

void cMenuInterface::OnResultsPageClick(cInterfaceObject* sender)
{
    if (sender == widgets[kStatusOkButton])
    {
        // The status page has the same OK button but only shows standings, so nothing is written
        // from there.
        if (currentPage == kResultsPage && host != nullptr)
        {
            SaveResultProfiles();
        }
        SetPage(statusFromMainMenu ? kReturnPage : kMapPage);
        // The same place where EnterMapPage shows the map's own Menu button; a virtual width of
        // 1600 gives x = 1317.
        widgets[kInGameMenuButton]->SetIPosition(float(GetVirtualWidth() - 283), 16.0f);
        return;
    }
    if (sender == widgets[kTryAgainButton])
    {
        // An empty name stands for "no battle", and the click then does nothing. This path does
        // not call SaveResultProfiles; only OK does.
        const cString level = battle != nullptr ? battle->GetCurrentLevelName() : cString();
        if (host != nullptr && !level.IsEmpty())
        {
            host->LoadLevel(level);
            // The old HUD may still read "result done" here; HandOverFinishedBattle holds back
            // while a load is pending, so the results do not reopen at once.
            SetPage(kBattlePage);
        }
        return;
    }
}

// The caller must have checked host, which is used here without a test. Either profile may be null
// and is then skipped.
void cMenuInterface::SaveResultProfiles()
{
    // The mission is over: no saved game waits any more.
    cProfile* first = host->GetProfile(0);
    if (first != nullptr)
    {
        first->SaveFile(false);
    }
    // Mended: slot 1 is the second player's only in two-player mode; outside it, or holding
    // the first player's own file, it is an older copy that would overwrite the new results.
    cProfile* second = host->GetProfile(1);
    // The null test on first comes before its file name is read. If both slots name the same file,
    // only the first player's copy is written.
    if (second != nullptr && host->IsTwoPlayer() && (first == nullptr || second->GetFileName() != first->GetFileName()))
    {
        second->SaveFile(false);
    }
}

void cMenuInterface::OnBattlePageClick(cInterfaceObject* sender)
{
    if (sender == widgets[kInGameMenuButton])
    {
        SetPage(kPausePage);
    }
    else if (sender == widgets[kInGameHelpButton])
    {
        SetPage(kHelpPage);
    }
}

void cMenuInterface::OnPausePageEvent(cInterfaceObject* sender, int event, float a)
{
    // Moves and presses end here, so the buttons below react to clicks alone.
    if (event == kWidgetMouseMove || event == kWidgetMouseDown)
    {
        OnSliderEvent(false, sender, event, a);
        return;
    }
    if (event != kWidgetClick)
    {
        return;
    }
    if (sender == widgets[kInGameHelpButton])
    {
        SetPage(kHelpPage);
    }
    else if (sender == widgets[kContinueButton])
    {
        ResumeBattle();
    }
    else if (sender == widgets[kAbortButton])
    {
        SetPage(kAbortQuestionPage);
    }
    else if (sender == widgets[kSaveQuitButton])
    {
        SaveAndQuit();
    }
    else if (sender == widgets[kInGameMenuButton])
    {
        ResumeBattle();
    }
}

void cMenuInterface::ResumeBattle()
{
    // Mended: only Continue wrote the volumes; the Menu button, Escape and the help page's OK
    // resumed without them.
    if (host != nullptr)
    {
        host->WriteConfig();
    }
    SetPage(kBattlePage);
}

// Ends the battle in one of two ways: a decided one goes to its results, while one still being
// fought is saved as a mission and left for kReturnPage. The volumes are written in both cases.
void cMenuInterface::SaveAndQuit()
{
    if (host != nullptr)
    {
        host->WriteConfig();
    }
    // Without a battle the state reads as idle, which takes the saving path below.
    const int32_t hudState = battle != nullptr ? battle->GetHudState() : int32_t(cGameInterface::kScreenIdle);
    if (hudState == cGameInterface::kScreenResultDone || hudState == cGameInterface::kScreenResultShown)
    {
        // Mended: the decided battle's HUD goes idle too, or the next battle would reach its
        // result state at once and reopen these results.
        if (battle != nullptr)
        {
            battle->SetScreen(cGameInterface::kScreenIdle);
        }
        SetPage(kResultsPage);
        return;
    }
    if (host != nullptr)
    {
        host->SaveMission();
    }
    SetPage(kReturnPage);
    if (battle != nullptr)
    {
        battle->SetScreen(cGameInterface::kScreenIdle);
    }
}

// The three questions share the Yes and No buttons, so currentPage decides what an answer means.
void cMenuInterface::OnQuestionPageClick(cInterfaceObject* sender)
{
    const bool yes = sender == widgets[kYesButton];
    const bool no = sender == widgets[kNoButton];
    switch (currentPage)
    {
    case kAbortQuestionPage:
        if (yes)
        {
            if (host != nullptr)
            {
                host->WriteConfig();
            }
            // Makes OK on the results page lead to the map, even if the status page was last
            // opened from the main menu.
            statusFromMainMenu = false;
            SetPage(kResultsPage);
            if (battle != nullptr)
            {
                battle->SetScreen(cGameInterface::kScreenIdle);
            }
        }
        else if (no || sender == widgets[kInGameMenuButton])
        {
            // Declining returns to the pause page, not straight into the battle.
            SetPage(kPausePage);
        }
        break;
    case kReplayQuestionPage:
        // OnMapClick asks this question for a completed mission before it looks for the level, so
        // the level may be absent from the list. Yes then does nothing, and No still leads back to
        // the map.
        if (yes && host != nullptr && host->GetLevels().Find(chosenMissionName) != nullptr)
        {
            host->LoadLevel(chosenMissionName);
            SetPage(kBattlePage);
        }
        else if (no)
        {
            SetPage(kMapPage);
        }
        break;
    case kContinueQuestionPage:
        if (yes)
        {
            if (host != nullptr)
            {
                host->ContinueMission();
            }
            SetPage(kBattlePage);
        }
        else if (no)
        {
            // Declining leaves the mission in progress untouched here and just opens the map.
            SetPage(kMapPage);
        }
        break;
    default:
        break;
    }
}

void cMenuInterface::OnHelpPageClick(cInterfaceObject* sender)
{
    if (sender == widgets[kInGameMenuButton])
    {
        SetPage(kPausePage);
    }
    else if (sender == widgets[kHelpOkButton])
    {
        ResumeBattle();
    }
    // The frame disables the arrows at the ends; the page stays in range all the same.
    else if (sender == widgets[kHelpNextButton] && helpPage < kLastHelpPage)
    {
        // From page 4 this reaches 5; another click then fails the range test and changes nothing.
        helpPage++;
    }
    else if (sender == widgets[kHelpPrevButton] && helpPage > 0)
    {
        helpPage--;
    }
}
