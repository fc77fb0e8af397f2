#pragma once
// What the engine asks about its window each frame: whether it is in front
// (a press then picks widgets, and time runs), whether it is minimised, and
// its size against the back buffer's (mouse positions are scaled by it). The
// real answers come from SDL (cEngineWindow); tests install their own.

class cWindowStatus
{
public:
    virtual ~cWindowStatus() = default;
    // The engine window is the foreground window with the keyboard focus.
    virtual bool HasFocus() = 0;
    virtual bool IsMinimised() = 0;
    // Window size in screen coordinates and drawable (back-buffer) size in
    // pixels; both 0 while there is no window.
    virtual void GetSizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) = 0;
};
