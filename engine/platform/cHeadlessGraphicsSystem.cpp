/*
 * Plays the graphics adapter from fixed or scripted values, and makes windows and devices that
 * report back when destroyed. The two lists do not own their entries: callers delete what they
 * were given, and each destructor removes its entry through OnDeviceDestroyed or
 * OnWindowDestroyed. If the system goes first, its destructor clears the back pointers instead.
 * CreateDevice ties the parts together, taking a scripted answer, filling in the parameters,
 * checking them against the mode list and logging the attempt.
 */
#include "engine/platform/cHeadlessGraphicsSystem.h"

#include "engine/platform/cHeadlessDevice.h"
#include "engine/platform/cHeadlessWindow.h"

#include <algorithm>

namespace
{

// A headless window that tells its system when it goes.
class cTrackedWindow : public cHeadlessWindow
{
public:
    cTrackedWindow(cHeadlessGraphicsSystem* system, const char* title, uint32_t width, uint32_t height, bool fullscreen)
        : cHeadlessWindow(title, width, height, fullscreen), system(system)
    {}
    ~cTrackedWindow() override
    {
        if (system)
        {
            system->OnWindowDestroyed(this);
        }
    }
    // Public so that the system's destructor can clear it.
    cHeadlessGraphicsSystem* system;
};

}  // namespace

cHeadlessGraphicsSystem::cHeadlessGraphicsSystem()
{
    desktop = DisplayMode{1920, 1080, 60, DeviceFormat::X8R8G8B8};
    modes = {DisplayMode{800, 600, 60, DeviceFormat::X8R8G8B8}, DisplayMode{1024, 768, 60, DeviceFormat::X8R8G8B8},
             DisplayMode{1280, 720, 60, DeviceFormat::X8R8G8B8}, DisplayMode{1920, 1080, 60, DeviceFormat::X8R8G8B8}};
    caps = DeviceCaps{4096, 4096, 8, 8, 8, true, true};
}

// Cuts the links to whatever is still alive, so that later destructors do not call a system that
// is gone. The downcast holds because CreateWindow, which makes tracked windows, is what fills the
// list.
cHeadlessGraphicsSystem::~cHeadlessGraphicsSystem()
{
    for (cHeadlessDevice* device : devices)
    {
        device->ForgetSystem();
    }
    for (cHeadlessWindow* window : windows)
    {
        static_cast<cTrackedWindow*>(window)->system = nullptr;
    }
}

void cHeadlessGraphicsSystem::SetWorkArea(uint32_t width, uint32_t height)
{
    workWidth = width;
    workHeight = height;
}

void cHeadlessGraphicsSystem::SetCaps(const DeviceCaps& deviceCaps, bool valid)
{
    caps = deviceCaps;
    capsValid = valid;
}

void cHeadlessGraphicsSystem::QueueCreateResults(std::vector<DeviceResult> results)
{
    createResults.insert(createResults.end(), results.begin(), results.end());
}

bool cHeadlessGraphicsSystem::GetDesktopMode(DisplayMode& mode)
{
    mode = desktop;
    return true;
}

uint32_t cHeadlessGraphicsSystem::GetModeCount(DeviceFormat format)
{
    return static_cast<uint32_t>(
        std::count_if(modes.begin(), modes.end(), [&](const DisplayMode& mode) { return mode.format == format; }));
}

bool cHeadlessGraphicsSystem::GetMode(DeviceFormat format, uint32_t index, DisplayMode& mode)
{
    for (const DisplayMode& candidate : modes)
    {
        // The index counts down on matching formats alone, since && stops before the decrement
        // otherwise. Index 2 in X8R8G8B8 passes over 800x600 and 1024x768 and gives 1280x720.
        if (candidate.format == format && index-- == 0)
        {
            mode = candidate;
            return true;
        }
    }
    return false;
}

void cHeadlessGraphicsSystem::GetWorkAreaSize(uint32_t& width, uint32_t& height)
{
    width = workWidth;
    height = workHeight;
}

bool cHeadlessGraphicsSystem::GetCaps(DeviceCaps& result)
{
    result = capsValid ? caps : DeviceCaps{};
    return capsValid;
}

cDeviceWindow* cHeadlessGraphicsSystem::CreateWindow(const char* title, uint32_t clientWidth, uint32_t clientHeight,
                                                     bool fullscreen)
{
    if (failWindows || clientWidth == 0 || clientHeight == 0)
    {
        return nullptr;
    }
    auto* window = new cTrackedWindow(this, title, clientWidth, clientHeight, fullscreen);
    windows.push_back(window);
    ++windowsCreated;
    return window;
}

// A scripted answer is used up even when the window is null, which then turns the result into
// InvalidCall. A null device pointer returns earlier, using no answer and logging no attempt.
DeviceResult cHeadlessGraphicsSystem::CreateDevice(cDeviceWindow* window, uint32_t flags,
                                                   const PresentParameters& parameters, cDevice** device)
{
    if (!device)
    {
        return DeviceResult::InvalidCall;
    }
    *device = nullptr;
    PresentParameters resolved = parameters;
    resolved.window = window;
    DeviceResult result = DeviceResult::Ok;
    if (!createResults.empty())
    {
        result = createResults.front();
        createResults.pop_front();
    }
    if (!window)
    {
        result = DeviceResult::InvalidCall;
    }
    else if (result == DeviceResult::Ok)
    {
        if (resolved.backBufferFormat == DeviceFormat::Unknown)
        {
            resolved.backBufferFormat = DeviceFormat::X8R8G8B8;
        }
        // A full-screen request gets no size filled in, so a 0 there ends as NotAvailable.
        if (resolved.windowed && (resolved.backBufferWidth == 0 || resolved.backBufferHeight == 0))
        {
            window->GetClientSize(resolved.backBufferWidth, resolved.backBufferHeight);
        }
        bool sizeOk = resolved.backBufferWidth > 0 && resolved.backBufferHeight > 0;
        // Full screen needs an exact match in the mode list: 800x600 passes, 640x480 does not.
        // Windowed sizes are free.
        bool modeOk = resolved.windowed || std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& mode) {
                          return mode.width == resolved.backBufferWidth && mode.height == resolved.backBufferHeight;
                      });
        if (!sizeOk || !modeOk)
        {
            result = DeviceResult::NotAvailable;
        }
        else
        {
            // The window is switched only after every check has passed, so a refused request
            // leaves it as it was.
            if (auto* headlessWindow = dynamic_cast<cHeadlessWindow*>(window))
            {
                headlessWindow->SetFullscreen(!resolved.windowed);
            }
            auto* created = new cHeadlessDevice(resolved, caps, this);
            devices.push_back(created);
            *device = created;
        }
    }
    // Logs the parameters as the caller gave them, before gaps were filled, along with the final
    // result.
    attempts.push_back(CreateAttempt{flags, parameters, result});
    return result;
}

// Compares pointers without using the device, which is already being destroyed. One that is not
// listed changes nothing.
void cHeadlessGraphicsSystem::OnDeviceDestroyed(cHeadlessDevice* device)
{
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
}

void cHeadlessGraphicsSystem::OnWindowDestroyed(cHeadlessWindow* window)
{
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}
