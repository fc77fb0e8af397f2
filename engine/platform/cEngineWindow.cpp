/*
 * Keeps the window pointer, the installed status and the mouse flag in three separate atomics.
 * Questions about focus, minimised state and sizes go through Status(), which takes the installed
 * object or falls back to the SDL one, while Get, Show and Raise read the pointer directly and so
 * ignore an installed status. With no window registered, SDL's status answers false or zeros and
 * Show and Raise do nothing.
 */
#include "engine/platform/cEngineWindow.h"

#include "engine/platform/cWindowStatus.h"

#include <SDL.h>
#include <atomic>
#include <strings.h>

namespace
{

std::atomic<SDL_Window*> gWindow{nullptr};
// Null stands for gSdlStatus. The pointer is only borrowed: nothing here deletes it, so an
// installed object must outlive its time in this slot.
std::atomic<cWindowStatus*> gStatus{nullptr};
std::atomic<bool> gMouseTracked{false};

bool IsHeadlessDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0);
}

class cSdlWindowStatus : public cWindowStatus
{
public:
    bool HasFocus() override
    {
        SDL_Window* window = gWindow.load();
        if (!window)
        {
            return false;
        }
        // Asked after the null test, so even a headless driver reports no focus until a window is
        // registered.
        if (IsHeadlessDriver())
        {
            return true;
        }
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    bool IsMinimised() override
    {
        SDL_Window* window = gWindow.load();
        return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    }

    void GetSizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) override
    {
        // Zeros tell the caller that there is no size; cEventTranslator::ToBackBuffer then leaves
        // coordinates unscaled.
        windowWidth = windowHeight = drawableWidth = drawableHeight = 0;
        SDL_Window* window = gWindow.load();
        if (!window)
        {
            return;
        }
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    }
};

cSdlWindowStatus gSdlStatus;

cWindowStatus& Status()
{
    cWindowStatus* status = gStatus.load();
    return status ? *status : gSdlStatus;
}

}  // namespace

void cEngineWindow::Set(SDL_Window* window)
{
    gWindow.store(window);
    if (window)
    {
        SDL_DisableScreenSaver();
        SDL_StartTextInput();
    }
}

SDL_Window* cEngineWindow::Get()
{
    return gWindow.load();
}

bool cEngineWindow::HasFocus()
{
    return Status().HasFocus();
}

bool cEngineWindow::IsMinimised()
{
    return Status().IsMinimised();
}

void cEngineWindow::GetSizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight)
{
    Status().GetSizes(windowWidth, windowHeight, drawableWidth, drawableHeight);
}

void cEngineWindow::Show()
{
    if (SDL_Window* window = gWindow.load())
    {
        SDL_ShowWindow(window);
    }
}

void cEngineWindow::Raise()
{
    SDL_Window* window = gWindow.load();
    if (!window)
    {
        return;
    }
    SDL_ShowWindow(window);
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)
    {
        SDL_RestoreWindow(window);
    }
    SDL_RaiseWindow(window);
}

cWindowStatus* cEngineWindow::SetStatus(cWindowStatus* status)
{
    // One atomic swap, so the caller gets exactly the pointer it replaced and can put it back
    // later.
    return gStatus.exchange(status);
}

void cEngineWindow::SetMouseTracked(bool tracked)
{
    gMouseTracked.store(tracked);
}

bool cEngineWindow::IsMouseTracked()
{
    return gMouseTracked.load();
}
