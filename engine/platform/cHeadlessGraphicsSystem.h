#pragma once
// A graphics system for tests: an invented desktop, display modes and capabilities that a test may
// replace, windows that only keep their settings, and headless devices. Device creation can be
// told to fail, try by try, so the screen's fallback chain can be followed.
//   Defaults: desktop 1920 x 1080 X8R8G8B8, modes 800 x 600, 1024 x 768, 1280 x 720 and
//   1920 x 1080, work area 1920 x 1050, 4096-texel textures, 8 stages and lights, hardware T&L.
#include "engine/platform/cGraphicsSystem.h"

#include <deque>
#include <vector>

class cHeadlessDevice;
class cHeadlessWindow;

class cHeadlessGraphicsSystem : public cGraphicsSystem
{
public:
    struct CreateAttempt
    {
        uint32_t flags;
        PresentParameters parameters;
        DeviceResult result;
    };

    cHeadlessGraphicsSystem();
    ~cHeadlessGraphicsSystem() override;

    // Scripting.
    void SetDesktopMode(const DisplayMode& mode) { desktop = mode; }
    void SetModes(std::vector<DisplayMode> displayModes) { modes = std::move(displayModes); }
    void SetWorkArea(uint32_t width, uint32_t height);
    void SetCaps(const DeviceCaps& deviceCaps, bool valid = true);
    // Answers of the next CreateDevice calls, in turn; Ok once they are used up.
    void QueueCreateResults(std::vector<DeviceResult> results);
    // Fails every window creation from now on.
    void FailWindows(bool fail) { failWindows = fail; }

    // Observation.
    const std::vector<CreateAttempt>& GetCreateAttempts() const { return attempts; }
    cHeadlessDevice* GetDevice() const { return devices.empty() ? nullptr : devices.back(); }
    cHeadlessWindow* GetWindow() const { return windows.empty() ? nullptr : windows.back(); }
    uint32_t GetWindowsCreated() const { return windowsCreated; }

    bool GetDesktopMode(DisplayMode& mode) override;
    uint32_t GetModeCount(DeviceFormat format) override;
    bool GetMode(DeviceFormat format, uint32_t index, DisplayMode& mode) override;
    void GetWorkAreaSize(uint32_t& width, uint32_t& height) override;
    bool GetCaps(DeviceCaps& caps) override;
    cDeviceWindow* CreateWindow(const char* title, uint32_t clientWidth, uint32_t clientHeight,
                                bool fullscreen) override;
    DeviceResult CreateDevice(cDeviceWindow* window, uint32_t flags, const PresentParameters& parameters,
                              cDevice** device) override;

    // Called by the devices and windows it made when they go.
    void OnDeviceDestroyed(cHeadlessDevice* device);
    void OnWindowDestroyed(cHeadlessWindow* window);

private:
    DisplayMode desktop;
    std::vector<DisplayMode> modes;
    uint32_t workWidth = 1920, workHeight = 1050;
    DeviceCaps caps;
    bool capsValid = true;
    bool failWindows = false;
    std::deque<DeviceResult> createResults;
    std::vector<CreateAttempt> attempts;
    std::vector<cHeadlessDevice*> devices;
    std::vector<cHeadlessWindow*> windows;
    uint32_t windowsCreated = 0;
};
