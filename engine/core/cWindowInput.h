#pragma once
// What the window procedure hands to the GUI root: the mouse, the wheel, typed
// characters, the window's new size and the keyboard re-acquisition on activation. The GUI root
// implements it (or the display puts an adapter in front of it) and the
// display registers it with the application root while the GUI root exists;
// while none is registered the window procedure skips every GUI call.
#include <cstdint>

class cWindowInput
{
public:
    virtual ~cWindowInput() = default;
    // Re-acquires the keyboard, on activation and deactivation alike.
    virtual void AcquireKeyboard() = 0;
    // One UTF-16 unit; routed to the open console, the focused widget or the top-level widgets.
    virtual void OnChar(int character) = 0;
    // Window client coordinates; converted and dispatched at the GUI root's next update.
    virtual void SetWindowMouse(int x, int y) = 0;
    // Buttons 0 left, 1 middle, 2 right.
    virtual void OnMouseDown(int button) = 0;
    virtual void OnMouseUp(int button) = 0;
    // Unsigned 16-bit: 120 per notch away from the user, 65416 per notch towards.
    virtual void OnMouseWheel(uint16_t delta) = 0;
    // The window's client size in the pixels of the mouse positions: the whole GUI spans it.
    virtual void SetMouseMax(int x, int y) = 0;
};
