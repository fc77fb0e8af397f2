// The menu's frame: what runs on a clock after a page was entered, in a fixed order.
#include <algorithm>
#include <cmath>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/entities/cGameContext.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr float kHalfTurn = 3.14159265358979f;
constexpr float kTurn = 2.0f * kHalfTurn;
constexpr int kLastHelpPage = 5;
// The slider bar's width: a full volume fills it.
constexpr float kSliderWidth = 238.0f;
constexpr float kSliderHeight = 26.0f;

// Where the help image sits on each page (panel coordinates). Pages 4 and 5 once sat 52 lower,
// and their pictures covered the first line of the text below them.
struct cHelpImagePlace
{
    float x;
    float y;
};
const cHelpImagePlace kHelpImagePlaces[kLastHelpPage + 1] = {
    {148.0f, 302.0f}, {148.0f, 302.0f}, {143.0f, 302.0f}, {148.0f, 302.0f}, {148.0f, 302.0f}, {148.0f, 302.0f},
};

// A volume as a slider shows it; outside 0..1 (or not a number) it would overflow the bar.
float SliderValue(float volume)
{
    return volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
}
}  // namespace

void cMenuInterface::Update(float t, float u)
{
    int halfSeconds = 0;
    int countUps = 0;
    UpdateTimers(t, halfSeconds, countUps);
    UpdateWobble(t);
    // The page work, for the page the follow-up may just have entered.
    switch (currentPage)
    {
    case kHelpPage: UpdateHelpPage(); break;
    case kPausePage: UpdateSliders(false); break;
    case kOptionsPage: UpdateSliders(true); break;
    case kResultsPage:
    case kStatusPage: UpdateResults(halfSeconds, countUps); break;
    default: break;
    }
    blinkPhase += t;
    if (blinkPhase > 0.5f)
    {
        blinkPhase -= 0.5f;
    }
    UpdateStoryMap(t);
    UpdateReturnFollowUp();
    if (currentPage == kCreatePlayerPage)
    {
        UpdateNameField();
    }
    UpdateTooltip(t);
    cInterfaceObject::Update(t, u);
}

void cMenuInterface::SetHelpPage(int page)
{
    helpPage = std::clamp(page, 0, kLastHelpPage);
}

void cMenuInterface::UpdateTimers(float t, int& halfSeconds, int& countUps)
{
    menuClock += t;
    if (followUpDelay != 0.0f)
    {
        followUpDelay -= t;
        if (followUpDelay <= 0.0f)
        {
            // Zeroed first: the page entered may arm a follow-up of its own.
            followUpDelay = 0.0f;
            SetPage(followUpPage);
        }
    }
    if (soundTestDelay != 0.0f)
    {
        soundTestDelay = std::max(soundTestDelay - t, 0.0f);
    }
    // Whole half-second and count-up ticks completed in this frame.
    halfSeconds = 0;
    halfSecondAccumulator += t;
    while (halfSecondAccumulator > 0.5f)
    {
        halfSecondAccumulator -= 0.5f;
        halfSeconds++;
    }
    countUps = 0;
    countUpAccumulator += t;
    while (countUpAccumulator > 0.05f)
    {
        countUpAccumulator -= 0.05f;
        countUps++;
    }
    // Half a turn per second; kept within one turn so that the angle never loses precision.
    glowAngle = std::fmod(glowAngle + kHalfTurn * t, kTurn);
    if (auto* glow = GetImagePanel(kEssenceGlow))
    {
        glow->GetImage()->GetLocalMatrix().SetRotation(0.0f, 0.0f, glowAngle);
    }
}

void cMenuInterface::UpdateWobble(float t)
{
    for (int i = 0; i < kMainButtonCount; ++i)
    {
        float& amplitude = wobbleAmplitudes[i];
        if (amplitude == 0.0f)
        {
            continue;
        }
        amplitude = std::max(amplitude - 4.0f * t, 0.0f);
        const float angle = (menuClock - wobblePhases[i]) * kTurn;
        cButton* button = GetMainButton(i);
        button->SetImageEnlargement(amplitude * std::sin(angle), amplitude * std::cos(angle));
        button->MarkDirty();
    }
}

void cMenuInterface::UpdateHelpPage()
{
    if (helpPage == helpPageShown)
    {
        return;
    }
    helpPageShown = helpPage;
    const cString number = cString::FromInt(helpPage + 1);
    GetText(kHelpPageTitle)
        ->SetText(cInterpreter::GetText("GUI_HELP_PAGE") + " " + number + "/6\n" +
                  cInterpreter::GetText(cString("GUI_HELP_PAGE_0") + number));
    GetText(kHelpPageText)->SetText(cInterpreter::GetText(cString("GUI_HELP_DESC_0") + number));
    GetButton(kHelpPrevButton)->SetEnabled(helpPage > 0);
    GetButton(kHelpNextButton)->SetEnabled(helpPage < kLastHelpPage);
    ciImagePanel* image = GetImagePanel(kHelpImage);
    image->SetImage(cString("GUI/menu/help_page_0") + number);
    image->SetIPosition(kHelpImagePlaces[helpPage].x, kHelpImagePlaces[helpPage].y);
}

void cMenuInterface::UpdateSliders(bool options)
{
    float effects = 0.0f;
    float music = 0.0f;
    if (host != nullptr)
    {
        host->GetVolumes(effects, music);
    }
    // The hover shows on enabled widgets only.
    cInterface* root = cInterface::GetCurrent();
    cInterfaceObject* hovered = root != nullptr ? root->Pick(false) : nullptr;
    UpdateSlider(options, 0, SliderValue(effects), hovered);
    UpdateSlider(options, 1, SliderValue(music), hovered);
}

void cMenuInterface::UpdateSlider(bool options, int index, float value, cInterfaceObject* hovered)
{
    auto* fill = static_cast<ciImagePanel*>(GetSliderPart(options, index, kSliderFill));
    const float width = kSliderWidth * value;
    if (fill->GetWidth() != width || fill->GetHeight() != kSliderHeight)
    {
        fill->SetSize(width, kSliderHeight);
    }
    // Cut off, not squeezed.
    fill->SetTextureWindow(0.0f, 0.0f, value, 1.0f);
    const bool onSlider =
        hovered != nullptr && (hovered == fill || hovered == GetSliderPart(options, index, kSliderBar));
    const uint32_t alpha = uint32_t((onSlider ? 0x80 : 0x40) + TruncateToInt(127.0f * value));
    const uint32_t red = uint32_t(TruncateToInt(255.0f * value));
    fill->SetColor(alpha << 24 | red << 16 | 0x0000FF00u);
}

void cMenuInterface::UpdateReturnFollowUp()
{
    // The main menu follows once the menu level is up; only the present state counts, so
    // the menu may slide in while the switch still covers the screen.
    if (currentPage == kReturnPage && followUpPage != kMainPage &&
        (host == nullptr || host->GetState() != cGameContext::kStateLoading))
    {
        followUpPage = kMainPage;
        followUpDelay = 1.5f;
    }
}

void cMenuInterface::UpdateNameField()
{
    GetText(kNameField)->SetText(typedName + (blinkPhase < 0.25f ? "#o3#O3|" : "#o1#O1|"));
}
