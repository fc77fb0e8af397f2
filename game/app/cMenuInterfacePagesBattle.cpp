// The in-battle, pause, abort and help pages.
#include <iterator>

#include "engine/core/cInterpreter.h"
#include "engine/gui/cText.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/world/ciBugButton.h"

namespace
{
using M = cMenuInterface;

// The main-menu set and the briefing panel leave when a battle starts.
const M::eWidget kBattlePageParks[] = {
    M::kDecorationStory, M::kDecorationTwo,     M::kDecorationOptions, M::kDecorationStatus, M::kDecorationQuit,
    M::kStoryButton,     M::kTwoPlayerButton,   M::kOptionsButton,     M::kStatusButton,     M::kQuitButton,
    M::kChangePlayerButton, M::kPartnerLogo,    M::kGameLogo,          M::kWelcomeText,      M::kBriefingPanel,
};
// The menu's panels and map buttons leave once the battle's buttons are set.
const M::eWidget kBattlePagePanels[] = {M::kMapMenuButton, M::kMapStatusButton, M::kPopupPanel, M::kHelpPanel,
                                        M::kStatusPanel};
}  // namespace

void cMenuInterface::EnterBattlePage()
{
    GetText(kLegalText)->FadeColors(0x0080FF80, 0x0040FF40, 2.0f);
    HideMapButtons();
    const bool sound = host != nullptr && !host->IsNoSound();
    // Back from the pause or the help page the battle music is playing: its position is no
    // place to resume the title music from.
    const bool fromBattle = currentPage == kPausePage || currentPage == kHelpPage;
    if (battle != nullptr && battle->HasLevel() && sound)
    {
        int32_t position = 0;
        if (!fromBattle && host->GetMusicPosition(position))
        {
            titleMusicPosition = position;
        }
        host->PlayMusic(cString("music/") + battle->GetLevelMusic(), 1.0f, 1, 2.0f, 0);
    }
    ParkAll(kBattlePageParks, int(std::size(kBattlePageParks)));
    mapZoomRate = -3.0f;
    Park(kPausePanel);
    const float width = float(GetVirtualWidth());
    const float half = float(GetVirtualWidth() / 2);
    if (host != nullptr && host->IsTwoPlayer())
    {
        if (!fromBattle)
        {
            Place(kInGameMenuButton, half - 127.0f, 1300.0f);
        }
        Show(kInGameMenuButton, half - 127.0f, 1120.0f, 5.0f);
        // Mended: the pause page shows the Help button where this Menu button stands; left there,
        // it covered the Menu button and stayed on under the results panel. A duel has no Help.
        Park(kInGameHelpButton);
    }
    else
    {
        if (!fromBattle)
        {
            Place(kInGameMenuButton, width - 283.0f, -128.0f);
        }
        Show(kInGameMenuButton, width - 283.0f, 16.0f, 5.0f);
        Show(kInGameHelpButton, half - 127.0f, 1120.0f, currentPage == kHelpPage ? 0.0f : 5.0f);
    }
    ParkAll(kBattlePagePanels, int(std::size(kBattlePagePanels)));
    if (battle != nullptr && battle->HasWorld())
    {
        battle->SetPaused(false);
    }
}

void cMenuInterface::EnterPausePage()
{
    Show(kPausePanel, float(GetVirtualWidth() / 2) - 248.0f, 256.0f);
    Park(kPopupPanel);
    Park(kHelpPanel);
    Show(kInGameHelpButton, float(GetVirtualWidth() / 2) - 127.0f, 1120.0f);
    HoldSaveQuitUntilTheBattle();
    if (battle != nullptr && battle->HasWorld())
    {
        battle->SetPaused(true);
    }
}

// Mended: before the battle has begun a save keeps nothing of the mission, yet the menu would
// leave as if it had saved; the button stays greyed until the battle has begun.
void cMenuInterface::HoldSaveQuitUntilTheBattle()
{
    cButton* saveQuit = GetButton(kSaveQuitButton);
    const bool begun = battle == nullptr || battle->IsBattleStarted();
    if (saveQuit->IsEnabled() && !begun)
    {
        saveQuit->SetEnabled(false);
        saveQuit->MarkDirty();
        saveQuitHeld = true;
    }
    else if (saveQuitHeld && begun)
    {
        saveQuit->SetEnabled(true);
        saveQuit->MarkDirty();
        saveQuitHeld = false;
    }
}

void cMenuInterface::EnterAbortQuestionPage()
{
    for (ciBugButton* hero : heroButtons)
    {
        hero->SetActive(false);
    }
    widgets[kYesButton]->SetActive(true);
    widgets[kNoButton]->SetActive(true);
    Park(kPausePanel);
    Show(kPopupPanel, float(GetVirtualWidth() / 2) - 315.0f, 256.0f);
    GetText(kPopupTitle)->SetText(cInterpreter::GetText("GUI_ABORT"));
    GetText(kPopupMessage)->SetText(cInterpreter::GetText("GUI_ABORTSURE"));
}

void cMenuInterface::EnterHelpPage()
{
    Show(kHelpPanel, float(GetVirtualWidth() / 2) - 512.0f, 128.0f);
    Park(kInGameHelpButton);
    Park(kPausePanel);
    mapZoomRate = -3.0f;
    // The page's texts are filled by the next frame.
    helpPageShown = -1;
    if (battle != nullptr && battle->HasWorld())
    {
        battle->SetPaused(true);
    }
}
