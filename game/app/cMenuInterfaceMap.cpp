// The story map and the mission questions: the map, play again, continue, choose a hero.
#include "engine/core/cInterpreter.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/ContentNames.h"
#include "game/entities/ceBugInfo.h"
#include "game/world/ciBugButton.h"

namespace
{
using M = cMenuInterface;

static_assert(std::size(ContentNames::kHeroBugTypes) == M::kHeroCount);

// What the story map slides away from the main menu.
const M::eWidget kMainMenuSet[] = {
    M::kDecorationStory,    M::kDecorationTwo,   M::kDecorationOptions, M::kDecorationStatus, M::kDecorationQuit,
    M::kStoryButton,        M::kTwoPlayerButton, M::kOptionsButton,     M::kStatusButton,     M::kQuitButton,
    M::kChangePlayerButton, M::kPartnerLogo,     M::kGameLogo,          M::kWelcomeText,
};

// The question asked over the map closes it: the map zooms shut in a third of a second.
constexpr float kMapCloseRate = -3.0f;
}  // namespace

void cMenuInterface::EnterMapPage()
{
    const bool twoPlayer = host != nullptr && host->IsTwoPlayer();
    cButton* saveQuit = GetButton(kSaveQuitButton);
    saveQuit->SetEnabled(!twoPlayer);
    saveQuitHeld = false;
    if (host != nullptr && !host->IsNoSound())
    {
        host->PlayMusic("music/title", 1.0f, 2, 2.0f, titleMusicPosition);
    }
    for (eWidget which : kMainMenuSet)
    {
        Park(which);
    }
    Park(kProfilePanel);
    Park(kCreatePanel);
    Park(kPausePanel);
    Park(kPopupPanel);

    const int virtualWidth = GetVirtualWidth();
    const float width = float(virtualWidth);
    cInterfaceObject* menuButton = widgets[kInGameMenuButton];
    // The in-game Menu button leaves from where the map's own Menu button comes in.
    if (twoPlayer)
    {
        menuButton->SetIPosition(width - 127.0f, 1120.0f);
        Park(kInGameMenuButton);
    }
    else
    {
        menuButton->SetIPosition(width - 283.0f, 16.0f);
        Park(kInGameMenuButton);
        Show(kMapStatusButton, width - 283.0f, 88.0f);
    }
    Park(kInGameHelpButton);
    Show(kMapMenuButton, width - 283.0f, 16.0f);
    Park(kStatusPanel);
    // The map fades in, then zooms open (the map's frame). The players may have changed since the
    // banner was last written.
    mapFadeRate = 1.0f;
    versusShown = -1;
}

void cMenuInterface::EnterReplayQuestionPage()
{
    for (ciBugButton* hero : heroButtons)
    {
        hero->SetActive(false);
    }
    widgets[kYesButton]->SetActive(true);
    widgets[kNoButton]->SetActive(true);
    Show(kPopupPanel, float(GetVirtualWidth() / 2) - 315.0f, 256.0f);

    cText* title = GetText(kPopupTitle);
    title->SetText(cInterpreter::GetText("GUI_STARTMISSION"));
    cModule* level = host != nullptr ? static_cast<cModule*>(host->GetLevels().Find(chosenMissionName)) : nullptr;
    if (level != nullptr)
    {
        title->SetText(cInterpreter::GetText(level->GetStringProperty("NameText")));
    }
    GetText(kPopupMessage)->SetText(cInterpreter::GetText("GUI_STARTSURE"));
    Park(kMapMenuButton);
    Park(kMapStatusButton);
    mapZoomRate = kMapCloseRate;
}

void cMenuInterface::EnterContinueQuestionPage()
{
    for (ciBugButton* hero : heroButtons)
    {
        hero->SetActive(false);
    }
    widgets[kYesButton]->SetActive(true);
    widgets[kNoButton]->SetActive(true);
    Show(kPopupPanel, float(GetVirtualWidth() / 2) - 315.0f, 256.0f);
    GetText(kPopupTitle)->SetText(cInterpreter::GetText("GUI_PLAYSTORYB"));
    GetText(kPopupMessage)->SetText(cInterpreter::GetText("GUI_CONTINUEMISSION"));
    Park(kMapMenuButton);
    Park(kMapStatusButton);
    mapZoomRate = kMapCloseRate;
    if (host != nullptr && !host->IsNoSound())
    {
        host->PlayMusic("music/title", 1.0f, 2, 2.0f, titleMusicPosition);
    }
    // The partner logo stays where it is.
    for (eWidget which : kMainMenuSet)
    {
        if (which != kPartnerLogo)
        {
            Park(which);
        }
    }
}

void cMenuInterface::EnterHeroPage()
{
    for (ciBugButton* hero : heroButtons)
    {
        hero->SetActive(true);
    }
    Show(kPopupPanel, float(GetVirtualWidth() / 2) - 315.0f, 256.0f);
    cText* title = GetText(kPopupTitle);
    title->SetText(cInterpreter::GetText("GUI_CHOOSEHERO"));
    if (cProfile* first = host != nullptr ? host->GetProfile(0) : nullptr)
    {
        int owned = 0;
        for (int i = 0; i < kHeroCount; ++i)
        {
            ciBugButton* button = heroButtons[i];
            ceBugInfo* card = button->GetBugInfo();
            if (card == nullptr)
            {
                card = static_cast<ceBugInfo*>(host->GetBugInfos().Find(ContentNames::kHeroBugTypes[i]));
            }
            // Mended: a hero without a card counts as owned; offered, its button could never be
            // chosen and the page would have no way out.
            if (first->GetUnlockedBugs().Find(ContentNames::kHeroBugTypes[i]) != nullptr || card == nullptr)
            {
                button->SetBugInfo(nullptr);
                owned++;
                continue;
            }
            button->SetBugInfo(card);
            button->SetEnabled(true);
            button->SetMode(kBugButtonHeroOffer);
        }
        if (owned == 2)
        {
            title->SetText(cInterpreter::GetText("GUI_LASTHERO"));
        }
    }
    widgets[kYesButton]->SetActive(false);
    widgets[kNoButton]->SetActive(false);
    GetButton(kStatusOkButton)->SetEnabled(false);
    GetText(kPopupMessage)->SetText(cString());
    mapZoomRate = kMapCloseRate;
    Park(kStatusPanel);
}

void cMenuInterface::OnMapClick(cInterfaceObject* sender)
{
    if (currentPage != kMapPage || sender == nullptr || sender->GetParent() != widgets[kMapBackground] ||
        sender->GetTag() != "BUTTON")
    {
        return;
    }
    chosenMissionName = sender->GetName();
    cProfile* first = host != nullptr ? host->GetProfile(0) : nullptr;
    if (first != nullptr && first->GetCompletedLevels().Find(chosenMissionName) != nullptr)
    {
        SetPage(kReplayQuestionPage);
        return;
    }
    // A mission whose level is not in the list does nothing.
    if (host != nullptr && host->GetLevels().Find(chosenMissionName) != nullptr)
    {
        host->LoadLevel(chosenMissionName);
        SetPage(kBattlePage);
    }
}
