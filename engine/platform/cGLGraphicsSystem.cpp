#include "engine/platform/cGLGraphicsSystem.h"

#include "engine/platform/cGLDevice.h"
#include "engine/platform/cGLFunctions.h"
#include "engine/platform/cGLWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace
{

DeviceFormat FormatOf(Uint32 pixelFormat)
{
    switch (pixelFormat)
    {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_RGB24:
    case SDL_PIXELFORMAT_BGR24:
        return DeviceFormat::X8R8G8B8;
    case SDL_PIXELFORMAT_ARGB8888:
        return DeviceFormat::A8R8G8B8;
    default:
        return DeviceFormat::Unknown;
    }
}

// The OpenGL driver stays loaded for the whole process: SDL unloads it with the last window, and
// Mesa leaves memory behind each time it is unloaded (display resets would load it again).
void PinDriver()
{
    static void* const egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    static void* const glx = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    (void)egl;
    (void)glx;
}

// The same for the DRI driver that a context just loaded (a second reference, never dropped).
void PinLoadedDriDrivers()
{
    static bool pinned = false;
    if (pinned)
    {
        return;
    }
    pinned = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
            {
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
            }
            return 0;
        },
        nullptr);
}

// A context on window, current, with its entry points; null when OpenGL 2.1 is not there.
SDL_GLContext CreateContext(SDL_Window* window, cGLFunctions& functions)
{
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0 || !functions.Load())
    {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    PinLoadedDriDrivers();
    return context;
}

}  // namespace

cGLGraphicsSystem* cGLGraphicsSystem::Create()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        return nullptr;
    }
    PinDriver();
    // A compatibility context: the device draws with the fixed-function pipeline. Its back
    // buffer is a framebuffer object, so a window needs no depth buffer of its own; except the
    // offscreen driver's, which are never shown and keep their pixels through a swap: the device
    // draws straight into those, with the depth buffer the engine asks for.
    bool offscreen = SDL_GetCurrentVideoDriver() && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, offscreen ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    return new cGLGraphicsSystem();
}

cGLGraphicsSystem::~cGLGraphicsSystem()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool cGLGraphicsSystem::GetDesktopMode(DisplayMode& mode)
{
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
    {
        return false;
    }
    DeviceFormat format = FormatOf(desktop.format);
    mode = DisplayMode{static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h),
                       static_cast<uint32_t>(desktop.refresh_rate),
                       format == DeviceFormat::Unknown ? DeviceFormat::X8R8G8B8 : format};
    return true;
}

const std::vector<DisplayMode>& cGLGraphicsSystem::Modes()
{
    if (modesRead)
    {
        return modes;
    }
    modesRead = true;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        {
            continue;
        }
        if (SDL_BITSPERPIXEL(mode.format) < 24)
        {
            continue;
        }
        modes.push_back(DisplayMode{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                                    static_cast<uint32_t>(mode.refresh_rate), DeviceFormat::X8R8G8B8});
    }
    // Some drivers (offscreen) list no usable mode: the desktop is then the one mode.
    DisplayMode desktop;
    if (modes.empty() && GetDesktopMode(desktop))
    {
        desktop.format = DeviceFormat::X8R8G8B8;
        modes.push_back(desktop);
    }
    return modes;
}

uint32_t cGLGraphicsSystem::GetModeCount(DeviceFormat format)
{
    // As on Direct3D 9, only the display format X8R8G8B8 has modes.
    return format == DeviceFormat::X8R8G8B8 ? static_cast<uint32_t>(Modes().size()) : 0;
}

bool cGLGraphicsSystem::GetMode(DeviceFormat format, uint32_t index, DisplayMode& mode)
{
    if (index >= GetModeCount(format))
    {
        return false;
    }
    mode = Modes()[index];
    return true;
}

void cGLGraphicsSystem::GetWorkAreaSize(uint32_t& width, uint32_t& height)
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0)
    {
        DisplayMode desktop{};
        GetDesktopMode(desktop);
        bounds.w = static_cast<int>(desktop.width);
        bounds.h = static_cast<int>(desktop.height);
    }
    width = static_cast<uint32_t>(std::max(bounds.w, 0));
    height = static_cast<uint32_t>(std::max(bounds.h, 0));
}

bool cGLGraphicsSystem::GetCaps(DeviceCaps& result)
{
    if (!capsRead)
    {
        // Capabilities need a context: probe one on a small hidden window.
        capsRead = true;
        if (cGLWindow* window = cGLWindow::Create("", 16, 16, false))
        {
            cGLFunctions functions{};
            SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
            SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
            if (SDL_GLContext context = CreateContext(window->GetSDLWindow(), functions))
            {
                caps = cGLDevice::QueryCaps();
                capsValid = true;
                SDL_GL_DeleteContext(context);
            }
            delete window;
            if (previousContext)
            {
                SDL_GL_MakeCurrent(previousWindow, previousContext);
            }
        }
    }
    result = caps;
    return capsValid;
}

cDeviceWindow* cGLGraphicsSystem::CreateWindow(const char* title, uint32_t clientWidth, uint32_t clientHeight,
                                               bool fullscreen)
{
    return cGLWindow::Create(title, clientWidth, clientHeight, fullscreen);
}

DeviceResult cGLGraphicsSystem::CreateDevice(cDeviceWindow* window, uint32_t flags, const PresentParameters& parameters,
                                             cDevice** device)
{
    (void)flags;  // vertex processing and threading are the same on every try here
    if (!device)
    {
        return DeviceResult::InvalidCall;
    }
    *device = nullptr;
    auto* glWindow = dynamic_cast<cGLWindow*>(window);
    if (!glWindow)
    {
        return DeviceResult::InvalidCall;
    }
    if (!parameters.windowed)
    {
        bool found = false;
        for (const DisplayMode& mode : Modes())
        {
            found |= mode.width == parameters.backBufferWidth && mode.height == parameters.backBufferHeight;
        }
        if (!found)
        {
            return DeviceResult::NotAvailable;
        }
    }
    cGLFunctions functions{};
    SDL_GLContext context = CreateContext(glWindow->GetSDLWindow(), functions);
    if (!context)
    {
        return DeviceResult::NotAvailable;
    }
    cGLDevice* created = nullptr;
    DeviceResult result = cGLDevice::Create(glWindow, parameters, functions, context, &created);
    *device = created;
    return result;
}
