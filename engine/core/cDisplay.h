#pragma once
// The display as the application root sees it: the renderer (with the window,
// the device and the resource manager), the GUI root and the console view. The
// modules live in the graphics and GUI layers above this one, so the root
// cannot make them itself: the program installs a cDisplay (cQorrin::SetDisplay)
// before Start, and the root calls it at the points where it creates, draws,
// resizes and destroys the display. Without one the root runs with no display
// at all (no window; the back buffer counts as present). Main thread only.
class cQorrin;

class cDisplay
{
public:
    virtual ~cDisplay() = default;

    // In this order: the renderer, initialised; the window and device titled
    // cQorrin::kWindowTitle with the root's width, height and windowed flag
    // (shown only while the root's windowShown is set); the GUI root,
    // initialised, its mouse maximum the renderer's screen size (0 by 0
    // without a screen); the console view with its graphics, the console
    // attached, layout dirty, added to the GUI root as child and top-level
    // widget. Attaches the renderer and the GUI root below the application and
    // reports all of them through cQorrin::SetDisplayModules.
    virtual void Create(cQorrin& application) = 0;
    // The reverse: console view out of the GUI root and deleted; the GUI root
    // shut down, detached and deleted; the renderer's device released, the
    // renderer shut down, detached and deleted; SetDisplayModules with nulls.
    virtual void Destroy(cQorrin& application) = 0;

    // The device is not lost.
    virtual bool HasBackBuffer() = 0;
    // One frame of the renderer with the time step in seconds.
    virtual void Render(float dt) = 0;
    // Resizes the window (only called while the display is windowed).
    virtual void ResizeWindow(int width, int height) = 0;
    // Shows (SW_SHOW) or hides (SW_HIDE) the engine window.
    virtual void ShowWindow(bool shown) = 0;
};
