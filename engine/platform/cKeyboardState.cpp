#include "engine/platform/cKeyboardState.h"

#include <cstring>

cKeyboardState& cKeyboardState::Get()
{
    static cKeyboardState keyboard;
    return keyboard;
}

void cKeyboardState::Press(int scanCode)
{
    if (scanCode > 0 && scanCode < 256)
    {
        keyStates[scanCode] = kHeld;
        pressedSincePoll[scanCode] = kHeld;
    }
}

void cKeyboardState::Release(int scanCode)
{
    if (scanCode > 0 && scanCode < 256)
    {
        keyStates[scanCode] = 0;
    }
}

void cKeyboardState::Clear()
{
    std::memset(keyStates, 0, sizeof keyStates);
    // A tap in a window that is now behind is not delivered either.
    std::memset(pressedSincePoll, 0, sizeof pressedSincePoll);
}

bool cKeyboardState::IsHeld(int scanCode) const
{
    return scanCode > 0 && scanCode < 256 && keyStates[scanCode] == kHeld;
}

bool cKeyboardState::IsHeldOrTapped(int scanCode) const
{
    return IsHeld(scanCode) || (scanCode > 0 && scanCode < 256 && pressedSincePoll[scanCode] == kHeld);
}

void cKeyboardState::Read(uint8_t states[256]) const
{
    std::memcpy(states, keyStates, sizeof keyStates);
}

void cKeyboardState::Poll(uint8_t states[256])
{
    for (int code = 0; code < 256; ++code)
    {
        states[code] = keyStates[code] | pressedSincePoll[code];
    }
    std::memset(pressedSincePoll, 0, sizeof pressedSincePoll);
}
