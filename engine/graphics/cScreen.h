#pragma once
// The engine's window and its graphics device. The renderer owns one screen while a device
// exists: Create sizes and opens the window and tries up to twelve device configurations,
// falling back to 800 x 600 (from a full-screen width of 960) and then to a window when full
// screen fails; Destroy releases the device and the window again and may be called any number
// of times. Fatal failures are message boxes titled "Fatal Error!"; the screen then has no device.
#include "engine/core/cModule.h"
#include "engine/platform/DeviceTypes.h"

class cDevice;
class cDeviceWindow;
class cGraphicsSystem;

class cScreen : public cModule
{
public:
    cScreen();
    // Close.
    ~cScreen() override;

    // Only the first call after construction or Close takes effect. Not owned.
    void SetDirect3D(cGraphicsSystem* system);
    cGraphicsSystem* GetDirect3D() const { return graphicsSystem; }

    // Settings of the application root that the window creation reads.
    void SetWindowShown(bool shown) { windowShown = shown; }
    // With the external editor linked the screen always opens windowed, in its own window.
    void SetEditorPresent(bool present) { editorPresent = present; }

    // Success shows in IsCreated and in *device, which stays the device's one process-wide
    // pointer: Destroy clears it again.
    void Create(const cString& title, int width, int height, int bits, bool windowed, cDevice** device);
    // Releases the device (clearing its pointer) and the window, and clears the window
    // procedure's mouse-tracking flag; idempotent.
    void Destroy();
    // Destroy, then forget the graphics system.
    void Close();
    // Windowed only: the stored size and the window's client size become width x height.
    void Resize(int width, int height);

    // As the device was created, with the back buffer's size filled in.
    PresentParameters GetPresentParameters() const { return presentParameters; }

    bool IsCreated() const { return created; }
    bool IsWindowed() const { return windowed; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetBitsPerPixel() const { return bitsPerPixel; }
    cDevice* GetDevice() const { return device; }
    cDeviceWindow* GetWindow() const { return window; }

private:
    // One device configuration of the fallback table.
    struct DeviceTry
    {
        int backBuffer;  // which back buffer format (cScreen.cpp)
        DeviceFormat depthFormat;
        uint32_t flags;
        bool needsHardwareTransform;
        const char* logLine;
    };
    static const DeviceTry kDeviceTries[12];

    bool TryDevices(const cString& title, const DisplayMode& desktop, bool hardwareTransform, bool& fatal);
    bool ModeCheckPasses(DeviceFormat format) const;
    bool OpenWindow(const cString& title);
    void CloseWindow();

    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool direct3DSet = false;
    bool created = false;
    bool windowed = false;
    cGraphicsSystem* graphicsSystem = nullptr;
    cDevice* device = nullptr;
    PresentParameters presentParameters{};

    cDeviceWindow* window = nullptr;
    cDevice** deviceOut = nullptr;
    bool windowShown = true;
    bool editorPresent = false;
};
