#pragma once
// The OpenGL graphics system: SDL2's video subsystem for the desktop, display modes and windows,
// and an OpenGL 2.1 compatibility context per device. Headless machines use SDL's offscreen driver.
#include "engine/platform/cGraphicsSystem.h"

#include <vector>

class cGLGraphicsSystem : public cGraphicsSystem
{
public:
    // Null when SDL's video subsystem cannot start.
    static cGLGraphicsSystem* Create();
    ~cGLGraphicsSystem() override;

    bool GetDesktopMode(DisplayMode& mode) override;
    uint32_t GetModeCount(DeviceFormat format) override;
    bool GetMode(DeviceFormat format, uint32_t index, DisplayMode& mode) override;
    void GetWorkAreaSize(uint32_t& width, uint32_t& height) override;
    bool GetCaps(DeviceCaps& caps) override;
    cDeviceWindow* CreateWindow(const char* title, uint32_t clientWidth, uint32_t clientHeight,
                                bool fullscreen) override;
    DeviceResult CreateDevice(cDeviceWindow* window, uint32_t flags, const PresentParameters& parameters,
                              cDevice** device) override;

private:
    cGLGraphicsSystem() = default;
    const std::vector<DisplayMode>& Modes();

    std::vector<DisplayMode> modes;
    bool modesRead = false;
    bool capsRead = false;
    bool capsValid = false;
    DeviceCaps caps{};
};
