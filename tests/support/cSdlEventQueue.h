#pragma once
// SDL's event queue for input tests that go through the real message pump:
// SDL_PushEvent puts mouse, wheel, key and text events in (as a user's input
// would arrive), and cMessagePump takes them out through the platform's
// translator. Keys are named as SDL names them ("A", "Escape", "Up"), buttons
// by SDL's numbers. Opens SDL's events subsystem for the life of the object
// and drains what SDL queued at start-up. Keeps SDL's header out of the tests.
#include <cstdint>

class cSdlEventQueue
{
public:
    // SDL's button numbers.
    static constexpr int kLeft = 1;
    static constexpr int kMiddle = 2;
    static constexpr int kRight = 3;

    cSdlEventQueue();
    ~cSdlEventQueue();
    cSdlEventQueue(const cSdlEventQueue&) = delete;
    cSdlEventQueue& operator=(const cSdlEventQueue&) = delete;

    bool IsReady() const { return ready; }

    // Each is true when SDL took the event; a key name SDL does not know is false.
    bool PushKey(const char* keyName, bool down, bool repeat = false);
    bool PushText(const char* utf8);
    bool PushButton(int sdlButton, bool down, int x, int y);
    bool PushMotion(int x, int y);
    // Notches away from the user are positive.
    bool PushWheel(int notches);
    bool PushLeave();

private:
    bool ready = false;
};
