#pragma once
// Which of SDL's video drivers the program would run on. With no display to
// reach, SDL falls back to its offscreen driver and a game would run unseen;
// the program takes a driver that shows nothing only when SDL_VIDEODRIVER asks
// for it by name, and otherwise says that there is no display.
#include <string>

class cVideoDriver
{
public:
    // offscreen, dummy and evdev (dummy with Linux input), in any case: drivers
    // whose windows nobody sees.
    static bool IsHeadless(const char* name);
    // The driver SDL_VIDEODRIVER names; empty when it is unset or empty.
    static std::string GetRequested();
    // True when the driver asked for by name starts (whatever it is), or, with
    // none asked for, when the driver SDL chooses by itself shows windows. When
    // false, reason says why. Starts SDL's video subsystem to find out and
    // stops it again, unless keepStarted and the answer is true: then it stays
    // started for the program's life, so its display connection is never let
    // go. An X server whose last client leaves resets, and a connection made
    // while it does fails ("x11 not available"), as the renderer's would.
    static bool CanOpenWindows(std::string& reason, bool keepStarted = false);
};
