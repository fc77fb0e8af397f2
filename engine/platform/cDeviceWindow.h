#pragma once
// The window a graphics device presents into. Made by a cGraphicsSystem, hidden until shown, sized
// by its client area. The native handle is the platform's own (an SDL window for the OpenGL
// backend, none headless): only code inside engine/platform may look behind it.
#include <cstdint>

class cDeviceWindow
{
public:
    virtual ~cDeviceWindow() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // Raises the window and gives it the keyboard focus.
    virtual void Focus() = 0;
    // Keeps the top-left corner.
    virtual void SetClientSize(uint32_t width, uint32_t height) = 0;
    virtual void GetClientSize(uint32_t& width, uint32_t& height) const = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual bool IsFullscreen() const = 0;

    virtual void* GetNativeHandle() const = 0;
    // The platform's window number (SDL's window id), 0 headless: events name their window by it.
    virtual uint32_t GetWindowId() const = 0;
};
