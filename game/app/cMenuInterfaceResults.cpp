// The results and status pages: the preparation when either is entered, their own steps and
// their buttons' clicks.
#include "engine/core/cInterpreter.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/ContentNames.h"
#include "game/entities/ceBugInfo.h"
#include "game/world/ciBugButton.h"
#include "source/base/FloatMath.h"

namespace
{
static_assert(std::size(ContentNames::kHeroBugTypes) == cMenuInterface::kHeroCount);
static_assert(std::size(ContentNames::kBugTypeCards) == cMenuInterface::kRosterCount);

ceBugInfo* FindCard(const cMenuHost* host, const char* name)
{
    return host != nullptr ? static_cast<ceBugInfo*>(host->GetBugInfos().Find(name)) : nullptr;
}
}  // namespace

void cMenuInterface::PrepareResults(int page)
{
    cProfile* profile = host != nullptr ? host->GetProfile(0) : nullptr;
    AssignResultsBugTypes();
    if (profile != nullptr)
    {
        essenceShown = TruncateToInt(profile->GetProperty("TotalEssence"));
    }
    // Mended: the battle went into the profile only as the animation reached it, so an early
    // OK lost it. It is counted now, medals included; the count-up and the reveal show it.
    if (page == kResultsPage && battle != nullptr && battle->IsLevelLoaded())
    {
        RecordBattle();
    }
    essenceTextValue = -1;
    PrepareResultsButtons(page);
    GetText(kScoreText)->SetText(cString());
    cString left;
    cString right;
    // Without a player there is nothing to show: both columns stay empty.
    if (profile != nullptr)
    {
        if (page == kStatusPage)
        {
            left = BuildStatusLines(profile);
        }
        else
        {
            BuildResultsTexts(profile, left, right);
        }
    }
    PrepareMedals(page, profile);
    medalRevealStep = -3;
    medalRevealTick = -40;
    closingFadeRun = false;
    GetText(kLeftColumn)->SetText(left);
    GetText(kRightColumn)->SetText(right);
}

void cMenuInterface::AssignResultsBugTypes()
{
    for (int i = 0; i < kHeroCount; ++i)
    {
        heroButtons[i]->SetBugInfo(FindCard(host, ContentNames::kHeroBugTypes[i]));
    }
    for (int i = 0; i < kRosterCount; ++i)
    {
        rosterButtons[i]->SetBugInfo(FindCard(host, ContentNames::kBugTypeCards[i]));
    }
    // Renaming re-sorts the status panel's children; the roster array keeps its order.
    for (ciBugButton* button : rosterButtons)
    {
        ceBugInfo* card = button->GetBugInfo();
        button->SetName(card != nullptr ? card->GetName() : cString("lockedbug"));
        button->SetMode(kBugButtonEmpty);
    }
}

void cMenuInterface::PrepareResultsButtons(int page)
{
    cButton* tryAgain = GetButton(kTryAgainButton);
    cButton* ok = GetButton(kStatusOkButton);
    tryAgain->SetHidden(true);
    tryAgain->SetEnabled(false);
    if (page == kStatusPage)
    {
        ok->SetCaption(cInterpreter::GetText("GUI_OK"));
        return;
    }
    const bool twoPlayer = host != nullptr && host->IsTwoPlayer();
    const bool lost = battle == nullptr || !battle->IsMissionWon();
    if (twoPlayer || lost)
    {
        tryAgain->SetHidden(false);
        tryAgain->SetEnabled(true);
        tryAgain->SetCaption(cInterpreter::GetText(twoPlayer ? "GUI_PLAYAGAIN" : "GUI_TRYAGAIN"));
    }
    // The caption stays "to the map" also when OK leads back to the main menu.
    ok->SetCaption(cInterpreter::GetText("GUI_GOTOMAP"));
}

void cMenuInterface::EnterResultsPage()
{
    GetButton(kStatusOkButton)->SetEnabled(true);
    if (host != nullptr && !host->IsNoSound())
    {
        host->PlayMusic("music/title", 1.0f, 2, 2.0f, titleMusicPosition);
    }
    GetText(kStatusTitle)->SetText(cInterpreter::GetText("GUI_MISSIONRESULTS"));
    // The Menu button's parking place follows the player mode.
    Park(kInGameMenuButton);
    // Mended: in both modes (a duel's pause page shows it too), so that it never stays under the panel.
    Park(kInGameHelpButton);
    Park(kMapMenuButton);
    Park(kMapStatusButton);
    Park(kPopupPanel);
    Park(kPausePanel);
    widgets[kStatusPanel]->MoveTo(false, float(GetVirtualWidth() / 2 - 512), 128.0f, 1.0f, 0.0f);
}

void cMenuInterface::EnterStatusPage()
{
    GetButton(kStatusOkButton)->SetEnabled(true);
    GetText(kStatusTitle)->SetText(cInterpreter::GetText("GUI_CURRENTSTATUS"));
    // The main-menu set, then the map's two buttons.
    const eWidget parked[] = {
        kDecorationStory, kDecorationTwo,      kDecorationOptions, kDecorationStatus, kDecorationQuit,
        kStoryButton,     kTwoPlayerButton,    kOptionsButton,     kStatusButton,     kQuitButton,
        kChangePlayerButton, kPartnerLogo,     kGameLogo,          kWelcomeText,
        kMapMenuButton,   kMapStatusButton};
    for (eWidget which : parked)
    {
        Park(which);
    }
    widgets[kStatusPanel]->MoveTo(false, float(GetVirtualWidth() / 2 - 512), 128.0f, 1.0f, 0.0f);
    mapZoomRate = -3.0f;
}
