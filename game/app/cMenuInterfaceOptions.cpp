// The options page's events and the volume sliders of the options and pause panels: the
// sliders set the volumes as they are dragged, the check boxes show their state, and OK
// either keeps the display or asks the engine to rebuild it.
#include <algorithm>

#include "engine/core/cQorrin.h"
#include "engine/graphics/cRenderer.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/cCursor.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/entities/GameSound.h"

namespace
{
constexpr float kSliderWidth = 238.0f;
constexpr float kSoundTestInterval = 0.2f;
constexpr const char* kSoundTest = "sfx/attack_antiairhit";
constexpr const char* kChecked = "GUI/menu/check_in";
constexpr const char* kUnchecked = "GUI/menu/check_out";
constexpr float kBoxSize = 48.0f;

// The widget's x on the screen: its own and its ancestors' up to the GUI root.
float ScreenX(const cInterfaceObject* widget)
{
    float x = 0.0f;
    for (const cModule* module = widget; module != nullptr; module = module->GetParent())
    {
        const auto* object = dynamic_cast<const cInterfaceObject*>(module);
        if (object == nullptr)
        {
            break;
        }
        x += object->GetX();
    }
    return x;
}

bool IsWideScreen()
{
    cRenderer* renderer = cRenderer::GetRenderer();
    return renderer != nullptr && renderer->IsWideScreen();
}
}  // namespace

void cMenuInterface::OnOptionsPageEvent(cInterfaceObject* sender, int event, float a)
{
    if (event == kWidgetMouseMove || event == kWidgetMouseDown)
    {
        OnSliderEvent(true, sender, event, a);
        return;
    }
    if (event != kWidgetClick)
    {
        return;
    }
    if (sender == widgets[kOptionsOkButton])
    {
        ApplyDisplaySettings();
    }
    else if (sender == widgets[kFullScreenBox] || sender == widgets[kHighResolutionBox] ||
             sender == widgets[kCustomCursorBox])
    {
        OnCheckBoxClick(static_cast<cButton*>(sender));
    }
}

void cMenuInterface::OnSliderEvent(bool options, cInterfaceObject* sender, int event, float a)
{
    cInterface* gui = cInterface::GetCurrent();
    cInterfaceObject* pressed = gui != nullptr ? gui->GetPressedWidget() : nullptr;
    for (int index = 0; index < 2; ++index)
    {
        cInterfaceObject* bar = GetSliderPart(options, index, kSliderBar);
        cInterfaceObject* fill = GetSliderPart(options, index, kSliderFill);
        // Only a drag that began on this slider moves it. Mended: the press itself sets the
        // volume even when the button is already up again at this frame (a quick click).
        if ((sender != bar && sender != fill) ||
            (event == kWidgetMouseMove && pressed != bar && pressed != fill))
        {
            continue;
        }
        const float x = event == kWidgetMouseMove ? a : gui->ToVirtual().x - ScreenX(sender);
        // Mended: the reach of the pointer over the bar is kept to the volumes' range.
        const float value = std::clamp(x / kSliderWidth, 0.0f, 1.0f);
        if (host == nullptr)
        {
            return;
        }
        if (index == 1)
        {
            host->SetMusicVolume(value);
            return;
        }
        host->SetSoundVolume(value);
        if (soundTestDelay <= 0.0f)
        {
            GameSound::PlayMenu(kSoundTest, 1.0f);
            soundTestDelay = kSoundTestInterval;
        }
        return;
    }
}

void cMenuInterface::OnCheckBoxClick(cButton* box)
{
    // The box has flipped before it reports the click.
    const bool ticked = box->IsChecked();
    box->SetImage(ticked ? kChecked : kUnchecked);
    box->SetSize(kBoxSize, kBoxSize);
    if (box != widgets[kCustomCursorBox])
    {
        return;
    }
    if (cQorrin* application = cQorrin::Get())
    {
        application->customCursors = ticked;
    }
    // The system pointer keeps a display count: hidden below 0, shown from 0.
    if (ticked)
    {
        while (cCursor::GetDisplayCount() >= 0)
        {
            cCursor::ShowCursor(false);
        }
    }
    else
    {
        while (cCursor::GetDisplayCount() < 0)
        {
            cCursor::ShowCursor(true);
        }
    }
}

void cMenuInterface::ApplyDisplaySettings()
{
    cQorrin* application = cQorrin::Get();
    const bool fullScreen = GetButton(kFullScreenBox)->IsChecked();
    const bool highResolution = GetButton(kHighResolutionBox)->IsChecked();
    const bool unchanged =
        application == nullptr || (fullScreen == !application->windowed && highResolution == (application->width == 0));
    if (unchanged)
    {
        if (host != nullptr)
        {
            host->WriteConfig();
        }
        SetPage(kMainPage);
        return;
    }
    application->windowed = !fullScreen;
    if (highResolution)
    {
        application->width = 0;
        application->height = 0;
    }
    else
    {
        application->height = 600;
        application->width = IsWideScreen() ? 960 : 800;
    }
    if (host != nullptr)
    {
        host->WriteConfig();
    }
    // The engine rebuilds the display and the application, with a new menu: the page stays.
    application->resetPending = true;
}
