#pragma once
// Turns SDL events into the engine window's messages (cWindowMessage), as
// Windows would have sent them: one Close per close request (SDL reports the
// last window's close twice, as a window event and as quit), focus changes as
// Activate, buttons 0 left / 1 middle / 2 right, the wheel as Windows' unsigned
// 16-bit delta, typed text as UTF-16 units, and Backspace, Tab, Return and
// Escape as characters 8, 9, 13 and 27 from their key presses (with repeats),
// since SDL sends no text for them. Key events also feed the keyboard state,
// which a focus loss clears. Mouse positions are scaled to back-buffer pixels.
#include "engine/platform/cWindowMessage.h"

#include <vector>

union SDL_Event;
class cKeyboardState;

class cEventTranslator
{
public:
    explicit cEventTranslator(cKeyboardState& keyboard);

    // Appends the messages for one event (often none).
    void Translate(const SDL_Event& event, std::vector<cWindowMessage>& messages);

    // Appends the UTF-16 units of UTF-8 text; malformed sequences are skipped.
    static void AppendUtf16(const char* text, std::vector<uint16_t>& units);

private:
    void TranslateWindowEvent(const SDL_Event& event, std::vector<cWindowMessage>& messages);
    void TranslateKey(const SDL_Event& event, std::vector<cWindowMessage>& messages);
    void ToBackBuffer(int& x, int& y) const;

    cKeyboardState& keyboard;
    bool lastWasClose = false;
    bool minimised = false;
};
