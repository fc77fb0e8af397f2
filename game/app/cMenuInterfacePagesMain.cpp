// The start-up and main pages: the brand splashes, the title, the return to the main menu
// and the main menu; and the small moves every page uses.
#include <iterator>

#include "engine/graphics/cResourceManager.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"

namespace
{
using M = cMenuInterface;

constexpr const char* kMenuLevel = "mainmenu_01";
constexpr const char* kTitleMusic = "music/title";
constexpr uint32_t kOpaque = 0xFFFFFFFF;
constexpr uint32_t kClear = 0x00FFFFFF;
constexpr float kJumpSeconds = 1e-6f;

// Splash pages 1, 2, 3 show these logos (the first page the last logo).
const char* const kBrandLogos[] = {"brandlogo3", "brandlogo2", "brandlogo1"};

const M::eWidget kDecorations[] = {M::kDecorationStory, M::kDecorationTwo, M::kDecorationOptions,
                                   M::kDecorationStatus, M::kDecorationQuit};
const M::eWidget kMainButtons[] = {M::kStoryButton, M::kTwoPlayerButton, M::kOptionsButton, M::kStatusButton,
                                   M::kQuitButton};

// What the return page slides away besides the main buttons.
const M::eWidget kReturnPageParks[] = {
    M::kChangePlayerButton, M::kPartnerLogo,    M::kWelcomeText,      M::kPausePanel,   M::kInGameMenuButton,
    M::kInGameHelpButton,   M::kMapMenuButton,  M::kMapStatusButton,  M::kStatusPanel,
};

// The main menu's arrival: decorations after 1 s, buttons one after another.
struct cArrival
{
    float x;  // from the right edge: W - x
    float y;
    float delay;
};
// Mended: each picture is centred under its button's label and starts 16 below the label's
// top (the label's own offset kept), where the pictures once sat up to 80 off their labels.
const cArrival kDecorationArrivals[] = {
    {630.0f, 596.0f, 1.0f}, {408.0f, 600.0f, 1.0f}, {308.0f, 841.0f, 1.0f}, {558.0f, 800.0f, 1.0f},
    {338.0f, 1014.0f, 1.0f},
};
const cArrival kButtonArrivals[] = {
    {600.0f, 580.0f, 1.2f}, {400.0f, 600.0f, 1.4f}, {300.0f, 825.0f, 1.6f}, {550.0f, 800.0f, 1.8f},
    {330.0f, 1000.0f, 2.0f},
};
const float kWobbleAmplitudes[M::kMainButtonCount] = {18.0f, 24.0f, 16.0f, 20.0f, 12.0f};
const float kWobblePhases[M::kMainButtonCount] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
}  // namespace

void cMenuInterface::Show(eWidget which, float x, float y, float delay, float duration)
{
    if (widgets[which] != nullptr)
    {
        widgets[which]->MoveTo(false, x, y, duration, delay);
    }
}

void cMenuInterface::Place(eWidget which, float x, float y)
{
    if (cInterfaceObject* widget = widgets[which])
    {
        // A jump that also ends a glide still running, which would carry the widget off
        // again: a move from the new place to itself that is over at the next update.
        widget->SetIPosition(x, y);
        widget->MoveTo(false, x, y, kJumpSeconds, 0.0f);
    }
}

void cMenuInterface::SetMainButtonsMouseTransparent(bool on)
{
    for (eWidget which : kMainButtons)
    {
        widgets[which]->SetMouseTransparent(on);
    }
    widgets[kChangePlayerButton]->SetMouseTransparent(on);
}

void cMenuInterface::ParkAll(const eWidget* which, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Park(which[i]);
    }
}

void cMenuInterface::ParkMainButtons()
{
    ParkAll(kDecorations, int(std::size(kDecorations)));
    ParkAll(kMainButtons, int(std::size(kMainButtons)));
    Park(kChangePlayerButton);
    Park(kWelcomeText);
}

void cMenuInterface::FadeInLegalText()
{
    GetText(kLegalText)->FadeColors(0x8080FF80, 0xFF40FF40, 2.0f);
}

void cMenuInterface::PlayMusic(const char* name, int mode, float fadeTime, int32_t startOffset)
{
    if (host != nullptr && !host->IsNoSound())
    {
        host->PlayMusic(name, 1.0f, mode, fadeTime, startOffset);
    }
}

bool cMenuInterface::IsBrandPresent(int page) const
{
    cResourceManager* resources = cResourceManager::Get();
    return page >= kBrandPage3 && page <= kBrandPage1 && resources != nullptr &&
           resources->GetTexture(kBrandLogos[page - kBrandPage3], false) != nullptr;
}

int cMenuInterface::NextSplashPage(int page) const
{
    for (int next = page + 1; next <= kBrandPage1; ++next)
    {
        if (IsBrandPresent(next))
        {
            return next;
        }
    }
    return kTitlePage;
}

void cMenuInterface::EndTwoPlayerRun()
{
    if (cProfile* profile = host != nullptr ? host->GetProfile(0) : nullptr)
    {
        profile->SetProperty("CurrentWinsMulti", 0.0f);
    }
}

void cMenuInterface::EnterBrandPage(int page)
{
    SetMainButtonsMouseTransparent(true);
    // Each splash fades in over the ones before it.
    for (int shown = kBrandPage3; shown <= page; ++shown)
    {
        GetImagePanel(eWidget(kBrandPanel1 + shown - kBrandPage3))->Animate(shown == page ? kOpaque : kClear, 1.0f);
    }
    followUpPage = NextSplashPage(page);
    followUpDelay = 3.0f;
}

void cMenuInterface::EnterTitlePage()
{
    for (int panel = kBrandPanel1; panel <= kBrandPanel3; ++panel)
    {
        GetImagePanel(eWidget(panel))->Animate(kClear, 1.0f);
    }
    FadeInLegalText();
    GetImagePanel(kCompanyLogo)->Animate(kOpaque, 2.0f);
    followUpPage = kReturnPage;
    followUpDelay = 4.0f;
    // The background battle loads behind the title.
    if (host != nullptr)
    {
        host->LoadLevel(kMenuLevel);
    }
    PlayMusic(kTitleMusic, 0, 0.0f, 0);
}

void cMenuInterface::EnterReturnPage()
{
    SetMainButtonsMouseTransparent(false);
    // The title page has just asked for it.
    if (currentPage != kTitlePage && host != nullptr)
    {
        host->LoadLevel(kMenuLevel);
    }
    PlayMusic(kTitleMusic, 2, 2.0f, titleMusicPosition);
    FadeInLegalText();
    EndTwoPlayerRun();
    GetImagePanel(kCompanyLogo)->Animate(kClear, 3.0f);
    GetFader()->FadeOut(3.0f);
    ParkAll(kDecorations, int(std::size(kDecorations)));
    ParkAll(kMainButtons, int(std::size(kMainButtons)));
    ParkAll(kReturnPageParks, int(std::size(kReturnPageParks)));
    mapZoomRate = -3.0f;
    // The main menu follows from the frame once the menu level is up.
}

void cMenuInterface::EnterMainPage()
{
    const float width = float(GetVirtualWidth());
    SetMainButtonsMouseTransparent(false);
    EndTwoPlayerRun();
    FadeInLegalText();
    for (int i = 0; i < kMainButtonCount; ++i)
    {
        const cArrival& arrival = kDecorationArrivals[i];
        Show(kDecorations[i], width - arrival.x, arrival.y, arrival.delay);
        wobbleAmplitudes[i] = kWobbleAmplitudes[i];
        wobblePhases[i] = kWobblePhases[i];
    }
    for (int i = 0; i < kMainButtonCount; ++i)
    {
        Place(kMainButtons[i], width - 200.0f, -400.0f);
        const cArrival& arrival = kButtonArrivals[i];
        Show(kMainButtons[i], width - arrival.x, arrival.y, arrival.delay);
    }
    Show(kChangePlayerButton, 340.0f, 900.0f, 2.2f);
    if (cInterfaceObject* partner = widgets[kPartnerLogo])
    {
        Show(kPartnerLogo, width - partner->GetWidth() - 32.0f, 32.0f, 2.2f);
    }
    Park(kProfilePanel);
    Park(kCreatePanel);
    Park(kOptionsPanel);
    Show(kGameLogo, 112.0f, 0.0f, 1.0f, 1.5f);
    Show(kWelcomeText, 32.0f, 800.0f, 2.2f);
    Park(kPausePanel);
    // Parked for the mode the battle had, before the mode goes back to one player.
    Park(kInGameMenuButton);
    Park(kInGameHelpButton);
    if (host != nullptr)
    {
        host->SetTwoPlayer(false);
    }
    Park(kMapMenuButton);
    Park(kMapStatusButton);
    Park(kStatusPanel);
    mapZoomRate = -3.0f;
}
