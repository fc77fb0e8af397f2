#include "tests/support/cSdlEventQueue.h"

#include <SDL.h>

namespace
{
bool Push(SDL_Event& event)
{
    return SDL_PushEvent(&event) == 1;
}
}  // namespace

cSdlEventQueue::cSdlEventQueue()
{
    ready = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

cSdlEventQueue::~cSdlEventQueue()
{
    if (ready)
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

bool cSdlEventQueue::PushKey(const char* keyName, bool down, bool repeat)
{
    SDL_Scancode scancode = SDL_GetScancodeFromName(keyName);
    if (scancode == SDL_SCANCODE_UNKNOWN)
    {
        return false;
    }
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    return Push(event);
}

bool cSdlEventQueue::PushText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    return Push(event);
}

bool cSdlEventQueue::PushButton(int sdlButton, bool down, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = uint8_t(sdlButton);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return Push(event);
}

bool cSdlEventQueue::PushMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return Push(event);
}

bool cSdlEventQueue::PushWheel(int notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(event);
}

bool cSdlEventQueue::PushLeave()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_LEAVE;
    return Push(event);
}
