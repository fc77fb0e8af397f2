#pragma once
// The engine's message queue in place of PeekMessage: Peek hands out one
// message at a time and never waits. When nothing is queued it takes every SDL
// event pending now (SDL_PollEvent), translates them (cEventTranslator) and
// asks its sources; messages posted by the engine itself (the editor's command
// lines as CopyData) queue behind. Main thread only; SDL's video or events
// subsystem must be initialised for SDL events to arrive.
#include "engine/platform/cEventTranslator.h"
#include "engine/platform/cWindowMessage.h"

#include <deque>
#include <vector>

class cKeyboardState;
class cMessageSource;

class cMessagePump
{
public:
    cMessagePump();  // feeds cKeyboardState::Get()
    explicit cMessagePump(cKeyboardState& keyboard);

    // The next message; false when none is waiting.
    bool Peek(cWindowMessage& message);
    void Post(const cWindowMessage& message);

    // Sources are polled in the order added; the pump does not own them.
    void AddSource(cMessageSource* source);
    void RemoveSource(cMessageSource* source);

private:
    void Collect();

    cEventTranslator translator;
    std::deque<cWindowMessage> queue;
    std::vector<cMessageSource*> sources;
    std::vector<cWindowMessage> scratch;
};
