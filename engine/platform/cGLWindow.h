#pragma once
// An SDL window that can carry an OpenGL context; the window of the OpenGL graphics system.
#include "engine/platform/cDeviceWindow.h"

struct SDL_Window;

class cGLWindow : public cDeviceWindow
{
public:
    // Null when SDL cannot make the window (no video driver with OpenGL).
    static cGLWindow* Create(const char* title, uint32_t clientWidth, uint32_t clientHeight, bool fullscreen);
    ~cGLWindow() override;

    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void Focus() override;
    void SetClientSize(uint32_t width, uint32_t height) override;
    void GetClientSize(uint32_t& width, uint32_t& height) const override;
    void SetTitle(const char* title) override;
    bool IsFullscreen() const override;
    void* GetNativeHandle() const override;
    uint32_t GetWindowId() const override;

    SDL_Window* GetSDLWindow() const { return window; }
    // Full screen at a display mode of that size, or back to a window. False when refused.
    bool SetFullscreen(bool fullscreen, uint32_t width, uint32_t height);
    // Pixels of the drawable area, which may differ from the client size on scaled desktops.
    void GetDrawableSize(uint32_t& width, uint32_t& height) const;

private:
    explicit cGLWindow(SDL_Window* window) : window(window) {}
    SDL_Window* window;
};
