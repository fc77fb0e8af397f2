#pragma once
// A key tap as the real window delivers it: the message pump translates every
// pending SDL event before the window procedure runs, so the press and the
// release both reach the keyboard state before the next frame polls it, and
// the press's character (Escape, Return, ...) goes to the GUI root.
//
//   TapKey(keyboard, *root, SDL_SCANCODE_ESCAPE);
//   Frame();
#include <SDL.h>

#include <vector>

#include "engine/gui/cInterface.h"
#include "engine/platform/cEventTranslator.h"
#include "engine/platform/cKeyboardState.h"

inline void TapKey(cKeyboardState& keyboard, cInterface& root, SDL_Scancode scancode)
{
    cEventTranslator translator(keyboard);
    std::vector<cWindowMessage> messages;
    SDL_Event event = {};
    event.key.keysym.scancode = scancode;
    event.type = SDL_KEYDOWN;
    translator.Translate(event, messages);
    event.type = SDL_KEYUP;
    translator.Translate(event, messages);
    for (const cWindowMessage& message : messages)
    {
        if (message.kind == eWindowMessage::Char)
        {
            root.OnChar(message.character);
        }
    }
}
