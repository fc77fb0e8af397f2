#pragma once
// The graphics system: the adapter (desktop and display modes, capabilities), the windows and the
// devices made on them. The screen makes one through cGraphicsSystem::Create, which uses the
// installed factory: OpenGL by default (cGLGraphicsSystem), a headless system in tests
// (cHeadlessGraphicsSystem). Use from the main thread. A device must go before its window, and
// both before the system that made them.
#include "engine/platform/DeviceTypes.h"

#include <functional>

class cDevice;
class cDeviceWindow;

class cGraphicsSystem
{
public:
    virtual ~cGraphicsSystem() = default;

    virtual bool GetDesktopMode(DisplayMode& mode) = 0;
    // Display modes in a display format (X8R8G8B8); other formats have none.
    virtual uint32_t GetModeCount(DeviceFormat format) = 0;
    virtual bool GetMode(DeviceFormat format, uint32_t index, DisplayMode& mode) = 0;
    // The desktop area a window may use (the Linux stand-in for the full-screen client size).
    virtual void GetWorkAreaSize(uint32_t& width, uint32_t& height) = 0;
    // False when no device could be made (caps are then zero).
    virtual bool GetCaps(DeviceCaps& caps) = 0;

    // A hidden window of the client size, centred on the work area; null on failure.
    virtual cDeviceWindow* CreateWindow(const char* title, uint32_t clientWidth, uint32_t clientHeight,
                                        bool fullscreen) = 0;
    // A device presenting into window (full screen at the back buffer's size unless windowed).
    virtual DeviceResult CreateDevice(cDeviceWindow* window, uint32_t flags, const PresentParameters& parameters,
                                      cDevice** device) = 0;

    // A new system from the installed factory; null when the platform has no graphics at all.
    static cGraphicsSystem* Create();
    // Installs the factory that Create uses; an empty one restores OpenGL.
    static void SetFactory(std::function<cGraphicsSystem*()> factory);
};
