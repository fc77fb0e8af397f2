// Page switching: the steps every page shares, the parking places of the widgets that pages
// slide in and out, and the hidden page.
#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/entities/cGameContext.h"

namespace
{
using M = cMenuInterface;

constexpr const char* kMenuLevel = "mainmenu_01";

// x = xW × W + xHalf × (W / 2, an integer) + x.
struct cParkingPlace
{
    M::eWidget widget;
    float xW;
    float xHalf;
    float x;
    float y;
};

const cParkingPlace kParkingPlaces[] = {
    {M::kDecorationStory, 1.0f, 0.0f, -600.0f, -600.0f},
    {M::kDecorationTwo, 1.0f, 0.0f, 100.0f, 100.0f},
    {M::kDecorationOptions, 1.0f, 0.0f, 100.0f, 800.0f},
    {M::kDecorationStatus, 0.5f, 0.0f, 0.0f, 1200.0f},
    {M::kDecorationQuit, 1.0f, 0.0f, 100.0f, 1300.0f},
    {M::kStoryButton, 1.0f, 0.0f, -400.0f, 1300.0f},
    {M::kTwoPlayerButton, 1.0f, 0.0f, -400.0f, 1300.0f},
    {M::kOptionsButton, 1.0f, 0.0f, -400.0f, 1300.0f},
    {M::kStatusButton, 1.0f, 0.0f, -400.0f, 1300.0f},
    {M::kQuitButton, 1.0f, 0.0f, -400.0f, 1300.0f},
    {M::kChangePlayerButton, 0.0f, 0.0f, 340.0f, 1400.0f},
    {M::kGameLogo, 0.0f, 0.0f, 112.0f, 1200.0f},
    {M::kWelcomeText, 0.0f, 0.0f, 32.0f, 1300.0f},
    {M::kProfilePanel, 1.0f, 0.0f, 200.0f, 360.0f},
    {M::kCreatePanel, 1.0f, 0.0f, 200.0f, 400.0f},
    {M::kOptionsPanel, 1.0f, 0.0f, 200.0f, 400.0f},
    {M::kPausePanel, 0.0f, 1.0f, -248.0f, -600.0f},
    {M::kPopupPanel, 0.0f, 1.0f, -315.0f, 1300.0f},
    {M::kMapMenuButton, 1.0f, 0.0f, 32.0f, 16.0f},
    {M::kMapStatusButton, 1.0f, 0.0f, 32.0f, 88.0f},
    {M::kStatusPanel, 0.0f, 1.0f, -512.0f, 1300.0f},
    {M::kHelpPanel, 0.0f, 1.0f, -512.0f, 1300.0f},
    // Parked a little left of where it is built.
    {M::kBriefingPanel, 0.0f, 1.0f, -264.0f, 1300.0f},
    {M::kInGameHelpButton, 0.0f, 1.0f, -127.0f, 1300.0f},
};

// What the hidden page slides away (the game logo stays where it is).
const M::eWidget kHiddenPageParks[] = {
    M::kDecorationStory, M::kDecorationTwo,     M::kDecorationOptions, M::kDecorationStatus, M::kDecorationQuit,
    M::kStoryButton,     M::kTwoPlayerButton,   M::kOptionsButton,     M::kStatusButton,     M::kQuitButton,
    M::kChangePlayerButton, M::kPartnerLogo,    M::kWelcomeText,       M::kProfilePanel,     M::kCreatePanel,
};

bool HasOwnSteps(int page)
{
    // 5, 11 and 13 name no page.
    return page >= 1 && page <= M::kLastPage && page != 5 && page != 11 && page != 13;
}
}  // namespace

bool cMenuInterface::GetParkingPlace(eWidget which, float& x, float& y) const
{
    const int virtualWidth = GetVirtualWidth();
    const float width = float(virtualWidth);
    const float half = float(virtualWidth / 2);
    if (which == kPartnerLogo)
    {
        if (widgets[kPartnerLogo] == nullptr)
        {
            return false;
        }
        x = width - widgets[kPartnerLogo]->GetWidth() - 32.0f;
        y = -224.0f;
        return true;
    }
    if (which == kInGameMenuButton)
    {
        const bool twoPlayer = host != nullptr && host->IsTwoPlayer();
        x = twoPlayer ? half - 127.0f : width - 283.0f;
        y = twoPlayer ? 1300.0f : -128.0f;
        return true;
    }
    for (const cParkingPlace& place : kParkingPlaces)
    {
        if (place.widget == which)
        {
            x = place.xW * width + place.xHalf * half + place.x;
            y = place.y;
            return true;
        }
    }
    return false;
}

void cMenuInterface::Park(eWidget which, float duration, float delay)
{
    float x = 0.0f;
    float y = 0.0f;
    if (GetParkingPlace(which, x, y))
    {
        widgets[which]->MoveTo(true, x, y, duration, delay);
    }
}

bool cMenuInterface::IsMenuLevelLoaded() const
{
    return battle != nullptr && battle->GetCurrentLevelName() == kMenuLevel;
}

void cMenuInterface::SetPage(int page)
{
    if (page == currentPage)
    {
        return;
    }
    GetText(kNameWarning)->FadeColors(0x00FF8040, 0x00FF0000, 0.5f);
    // Back to the main menu over the background battle already running: straight to the
    // main menu, uncovering it slowly.
    if (page == kReturnPage && IsMenuLevelLoaded() &&
        (host == nullptr || host->GetState() != cGameContext::kStateLoading))
    {
        GetImagePanel(kCompanyLogo)->Animate(0x00FFFFFF, 3.0f);
        GetFader()->FadeOut(3.0f);
        page = kMainPage;
    }
    // The delete question keeps the Back button as the choice page had it.
    if (currentPage != kDeleteQuestionPage)
    {
        GetButton(kProfileBackButton)->SetEnabled(true);
    }
    // The main menu needs a player: without profiles one is created, else one is chosen.
    if (page == kMainPage)
    {
        GetButton(kProfileBackButton)->SetEnabled(false);
        if (profileButtonCount == 0)
        {
            page = kCreatePlayerPage;
        }
        else if (host == nullptr || host->GetProfile(0) == nullptr)
        {
            page = kChoosePlayerPage;
        }
    }
    if (page == kResultsPage || page == kStatusPage)
    {
        PrepareResults(page);
    }
    followUpPage = page;
    // During a battle the mouse reaches the HUD and the world through the menu.
    if (HasOwnSteps(page))
    {
        SetMouseTransparent(page == kBattlePage);
    }
    EnterPageSteps(page);
    currentPage = page;
    // Said in the log so that a person, or a test driving the real program, sees where the menu is.
    Log("Page " + cString::FromInt(page, 1) + ".", 0);
}

void cMenuInterface::EnterPageSteps(int page)
{
    switch (page)
    {
    case kBrandPage3:
    case kBrandPage2:
    case kBrandPage1: EnterBrandPage(page); break;
    case kTitlePage: EnterTitlePage(); break;
    case kReturnPage: EnterReturnPage(); break;
    case kMainPage: EnterMainPage(); break;
    case kMapPage: EnterMapPage(); break;
    case kResultsPage: EnterResultsPage(); break;
    case kStatusPage: EnterStatusPage(); break;
    case kHiddenPage: EnterHiddenPage(); break;
    case kOptionsPage: EnterOptionsPage(); break;
    case kChoosePlayerPage: EnterChoosePlayerPage(); break;
    case kCreatePlayerPage: EnterCreatePlayerPage(); break;
    case kBattlePage: EnterBattlePage(); break;
    case kPausePage: EnterPausePage(); break;
    case kAbortQuestionPage: EnterAbortQuestionPage(); break;
    case kReplayQuestionPage: EnterReplayQuestionPage(); break;
    case kContinueQuestionPage: EnterContinueQuestionPage(); break;
    case kHeroPage: EnterHeroPage(); break;
    case kDeleteQuestionPage: EnterDeleteQuestionPage(); break;
    case kHelpPage: EnterHelpPage(); break;
    default: break;
    }
}

void cMenuInterface::EnterHiddenPage()
{
    for (eWidget which : kHiddenPageParks)
    {
        Park(which);
    }
    // The story map closes.
    mapZoomRate = -3.0f;
}
