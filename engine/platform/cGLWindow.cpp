/*
 * Wraps one SDL window, which the object owns from Create until its destructor. Windows start
 * hidden, so Show must be called before anything appears. Sizes come in two kinds, the client size
 * in SDL's window units and the drawable size in pixels, and state such as visibility or full
 * screen is asked of SDL each time rather than kept here.
 */
#include "engine/platform/cGLWindow.h"

#include <SDL2/SDL.h>

cGLWindow* cGLWindow::Create(const char* title, uint32_t clientWidth, uint32_t clientHeight, bool fullscreen)
{
    // Refused before SDL is called; the upper bound also keeps the casts to int below in range.
    if (clientWidth == 0 || clientHeight == 0 || clientWidth > 16384 || clientHeight > 16384)
    {
        return nullptr;
    }
    // Resizable as a Linux player expects: the picture is stretched over whatever size it takes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (fullscreen)
    {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    SDL_Window* window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(clientWidth), static_cast<int>(clientHeight), flags);
    return window ? new cGLWindow(window) : nullptr;
}

cGLWindow::~cGLWindow()
{
    SDL_DestroyWindow(window);
}

void cGLWindow::Show()
{
    SDL_ShowWindow(window);
}

void cGLWindow::Hide()
{
    SDL_HideWindow(window);
}

bool cGLWindow::IsVisible() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

void cGLWindow::Focus()
{
    SDL_RaiseWindow(window);
}

void cGLWindow::SetClientSize(uint32_t width, uint32_t height)
{
    // A zero in either dimension leaves the window at its present size.
    if (width == 0 || height == 0)
    {
        return;
    }
    SDL_SetWindowSize(window, static_cast<int>(width), static_cast<int>(height));
}

void cGLWindow::GetClientSize(uint32_t& width, uint32_t& height) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
}

void cGLWindow::GetDrawableSize(uint32_t& width, uint32_t& height) const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
}

void cGLWindow::SetTitle(const char* title)
{
    SDL_SetWindowTitle(window, title ? title : "");
}

bool cGLWindow::IsFullscreen() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool cGLWindow::SetFullscreen(bool fullscreen, uint32_t width, uint32_t height)
{
    // Leaving full screen ignores width and height.
    if (!fullscreen)
    {
        return SDL_SetWindowFullscreen(window, 0) == 0;
    }
    SDL_DisplayMode wanted{};
    wanted.w = static_cast<int>(width);
    wanted.h = static_cast<int>(height);
    SDL_DisplayMode closest;
    int display = SDL_GetWindowDisplayIndex(window);
    // SDL looks for the nearest mode at least as large as the one wanted: 1000x700 can give
    // 1024x768. Without one it returns null, the window keeps its earlier display mode, and full
    // screen is still tried. A failed display lookup (negative) falls back to display 0.
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest))
    {
        // Set before the switch below, which uses the window's display mode.
        SDL_SetWindowDisplayMode(window, &closest);
    }
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

// The handle is the SDL_Window itself, not the window system's own handle.
void* cGLWindow::GetNativeHandle() const
{
    return window;
}

uint32_t cGLWindow::GetWindowId() const
{
    return SDL_GetWindowID(window);
}
