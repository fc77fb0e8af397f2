#pragma once
// The keyboard as the engine polls it: 256 bytes indexed by PC set-1 scan
// code (cScanCodes), 0x80 while the key is held, 0 otherwise. The message pump
// feeds it from SDL key events (so pushed test events count too, which SDL's
// own keyboard state would miss) and clears it when the window loses the focus,
// so no key stays held while another window has the keyboard. A press is also
// kept until the next Poll: a tap whose release arrives before the GUI root
// polls (a short tap on a slow frame, or a synthetic one) still reads as held
// once, so its key down is not lost. Main thread only.
#include <cstdint>

class cKeyboardState
{
public:
    static constexpr uint8_t kHeld = 0x80;

    // The process-wide keyboard that the pump feeds and the GUI root polls.
    static cKeyboardState& Get();

    void Press(int scanCode);
    void Release(int scanCode);
    void Clear();
    bool IsHeld(int scanCode) const;
    // Held now or pressed since the last Poll: a tap shorter than a frame still counts.
    bool IsHeldOrTapped(int scanCode) const;
    // Copies the 256 state bytes.
    void Read(uint8_t states[256]) const;
    // The state bytes with every key pressed since the last Poll read as held,
    // then forgets those presses.
    void Poll(uint8_t states[256]);
    const uint8_t* GetStates() const { return keyStates; }

private:
    uint8_t keyStates[256] = {};
    uint8_t pressedSincePoll[256] = {};
};
