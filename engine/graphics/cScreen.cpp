#include "engine/graphics/cScreen.h"

#include "engine/core/cConsole.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cDeviceWindow.h"
#include "engine/platform/cEngineWindow.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cMessageBox.h"

namespace
{

// Back buffer formats of the table; the first try asks ARGB32 full screen, the desktop's windowed.
enum : int { kFirstTry = 0, kArgb32 = 1, kXrgb32 = 2, kDesktop = 3 };
constexpr uint32_t kHardware = kCreateHardwareVertexProcessing | kCreateMultithreaded;  // 0x44
constexpr uint32_t kSoftware = kCreateSoftwareVertexProcessing | kCreateMultithreaded;  // 0x24

}  // namespace

// Tried in this order; the first success ends the tries.
const cScreen::DeviceTry cScreen::kDeviceTries[12] = {
    {kFirstTry, DeviceFormat::D24X8, kHardware, true, "Trying backbuffer format ARGB32..."},
    {kXrgb32, DeviceFormat::D24X8, kHardware, true, "Trying backbuffer format XRGB32..."},
    {kDesktop, DeviceFormat::D24X8, kHardware, true, "Trying backbuffer format DESKTOP..."},
    {kArgb32, DeviceFormat::D24X8, kSoftware, false,
     "Trying backbuffer format ARGB32 with software vertex processing..."},
    {kXrgb32, DeviceFormat::D24X8, kSoftware, false,
     "Trying backbuffer format XRGB32 with software vertex processing..."},
    {kDesktop, DeviceFormat::D24X8, kSoftware, false,
     "Trying backbuffer format DESKTOP with software vertex processing..."},
    {kArgb32, DeviceFormat::D16, kHardware, true, "Trying backbuffer format ARGB32 with 16 bit depth buffer..."},
    {kXrgb32, DeviceFormat::D16, kHardware, true, "Trying backbuffer format XRGB32 with 16 bit depth buffer..."},
    {kDesktop, DeviceFormat::D16, kHardware, true, "Trying backbuffer format DESKTOP with 16 bit depth buffer..."},
    {kArgb32, DeviceFormat::D16, kSoftware, false,
     "Trying backbuffer format ARGB32 with 16 bit depth buffer and software processing..."},
    {kXrgb32, DeviceFormat::D16, kSoftware, false,
     "Trying backbuffer format XRGB32 with 16 bit depth buffer and software processing..."},
    {kDesktop, DeviceFormat::D16, kSoftware, false,
     "Trying backbuffer format DESKTOP with 16 bit depth buffer and software processing..."},
};

cScreen::cScreen()
{
    SetTag("SCREEN");
    SetName("Screen");
}

cScreen::~cScreen()
{
    Close();
}

void cScreen::SetDirect3D(cGraphicsSystem* system)
{
    if (direct3DSet)
    {
        return;
    }
    graphicsSystem = system;
    direct3DSet = true;
}

void cScreen::Create(const cString& title, int requestedWidth, int requestedHeight, int bits, bool requestedWindowed,
                     cDevice** deviceOutput)
{
    if (created)
    {
        Destroy();
    }
    deviceOut = deviceOutput;
    if (graphicsSystem == nullptr)
    {
        Log("Cannot create device. No graphics system.", 3);
        return;
    }

    // The editor's panel cannot be presented into here: the engine keeps a window of its own.
    if (editorPresent)
    {
        Log("Editor found.", 0);
        requestedWindowed = true;
    }
    // Registering a window class has no counterpart here, nor can it fail.
    Log("Creating OpenGL device...", 0);

    DisplayMode desktop{};
    graphicsSystem->GetDesktopMode(desktop);
    DeviceCaps caps{};
    graphicsSystem->GetCaps(caps);
    uint32_t workWidth = 0;
    uint32_t workHeight = 0;
    graphicsSystem->GetWorkAreaSize(workWidth, workHeight);

    windowed = requestedWindowed;
    width = requestedWidth;
    height = requestedHeight;
    if (windowed)
    {
        int largestWidth = int(workWidth / 4 * 3);
        int largestHeight = int(workHeight / 4 * 3);
        if (width <= 0 || height <= 0 || width > largestWidth || height > largestHeight)
        {
            width = largestWidth;
            height = largestHeight;
        }
        Log(cString::Format("Window %dX%d.", width, height), 0);
    }
    else
    {
        if (width <= 0 || height <= 0)
        {
            width = int(desktop.width);
            height = int(desktop.height);
        }
        Log(cString::Format("Fullscreen %dX%d.", width, height), 0);
    }
    bitsPerPixel = bits;

    presentParameters = PresentParameters{};
    presentParameters.backBufferCount = 1;
    // Vertical sync where the driver offers it: unsynced, frames were drawn far faster than shown.
    presentParameters.vsync = true;
    presentParameters.autoDepthStencil = true;
    presentParameters.depthStencilFormat = DeviceFormat::D24X8;
    presentParameters.windowed = windowed;
    if (windowed)
    {
        presentParameters.backBufferFormat = desktop.format;
    }
    else
    {
        presentParameters.backBufferWidth = uint32_t(width);
        presentParameters.backBufferHeight = uint32_t(height);
    }

    bool fatal = false;
    if (windowed && !OpenWindow(title))
    {
        fatal = true;
    }
    else if (TryDevices(title, desktop, caps.hardwareTransformAndLight, fatal))
    {
        ::Log("Device successfully created.", 0, GetName(), GetTag());
        ::Log(" ", 0, "", "");
        presentParameters = device->GetPresentParameters();
        created = true;
        return;
    }

    // Mended: nothing of a failed try is left behind, so a later display reset can create again.
    CloseWindow();
    int failedWidth = width;
    int failedHeight = height;
    bool failedWindowed = windowed;
    width = height = bitsPerPixel = 0;
    if (fatal)
    {
        return;
    }
    if (failedWindowed)
    {
        cMessageBox::ShowFatalError("Suitable video mode cannot be found!");
        return;
    }
    if (failedWidth == 960)
    {
        Log("Trying 800x600 mode...", 0);
        Create(title, 800, 600, bits, false, deviceOutput);
    }
    else
    {
        Log("Trying windowed mode...", 0);
        Create(title, failedWidth, failedHeight, bits, true, deviceOutput);
    }
}

bool cScreen::TryDevices(const cString& title, const DisplayMode& desktop, bool hardwareTransform, bool& fatal)
{
    for (const DeviceTry& attempt : kDeviceTries)
    {
        if (attempt.needsHardwareTransform && !hardwareTransform)
        {
            continue;
        }
        DeviceFormat format = desktop.format;
        if (attempt.backBuffer == kArgb32 || (attempt.backBuffer == kFirstTry && !windowed))
        {
            format = DeviceFormat::A8R8G8B8;
        }
        else if (attempt.backBuffer == kXrgb32)
        {
            format = DeviceFormat::X8R8G8B8;
        }
        presentParameters.backBufferFormat = format;
        presentParameters.depthStencilFormat = attempt.depthFormat;
        if (!ModeCheckPasses(format))
        {
            continue;
        }
        // A full-screen window is made just before the first try that passes its mode check.
        if (window == nullptr && !OpenWindow(title))
        {
            fatal = true;
            return false;
        }
        presentParameters.window = window;
        cDevice* created = nullptr;
        DeviceResult result = graphicsSystem->CreateDevice(window, attempt.flags, presentParameters, &created);
        Log(attempt.logLine, 0);
        if (result == DeviceResult::Ok && created != nullptr)
        {
            device = created;
            if (deviceOut != nullptr)
            {
                *deviceOut = created;
            }
            return true;
        }
        delete created;
    }
    return false;
}

bool cScreen::ModeCheckPasses(DeviceFormat format) const
{
    uint32_t count = graphicsSystem->GetModeCount(format);
    if (windowed && count > 0)
    {
        return true;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        DisplayMode mode{};
        if (graphicsSystem->GetMode(format, i, mode) && mode.width == presentParameters.backBufferWidth &&
            mode.height == presentParameters.backBufferHeight)
        {
            return true;
        }
    }
    return false;
}

bool cScreen::OpenWindow(const cString& title)
{
    window = graphicsSystem->CreateWindow(title.GetText(), uint32_t(width), uint32_t(height), !windowed);
    if (window == nullptr)
    {
        cMessageBox::ShowFatalError("Cannot create window.");
        return false;
    }
    cEngineWindow::Set(static_cast<SDL_Window*>(window->GetNativeHandle()));
    if (windowShown)
    {
        window->Show();
        // Raising a hidden window would show it against the root's setting.
        window->Focus();
    }
    return true;
}

void cScreen::CloseWindow()
{
    if (window == nullptr)
    {
        return;
    }
    cEngineWindow::Set(nullptr);
    delete window;
    window = nullptr;
}

void cScreen::Destroy()
{
    // Mended: the device pointer is cleared with the release, so no second release can follow,
    // and a window that goes cannot fail here.
    if (device != nullptr)
    {
        if (deviceOut != nullptr && *deviceOut == device)
        {
            *deviceOut = nullptr;
        }
        delete device;
        device = nullptr;
    }
    CloseWindow();
    width = height = bitsPerPixel = 0;
    created = false;
    // Mended: the window went without a leave message; the next window's first mouse move must
    // count as an enter again, or the system cursor keeps the state it had over the old one.
    cEngineWindow::SetMouseTracked(false);
}

void cScreen::Close()
{
    Destroy();
    graphicsSystem = nullptr;
    direct3DSet = false;
}

void cScreen::Resize(int newWidth, int newHeight)
{
    if (!windowed || window == nullptr || newWidth <= 0 || newHeight <= 0)
    {
        return;
    }
    width = newWidth;
    height = newHeight;
    // The client area takes the size: the back buffer keeps matching the window.
    window->SetClientSize(uint32_t(newWidth), uint32_t(newHeight));
}
