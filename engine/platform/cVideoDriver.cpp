#include "engine/platform/cVideoDriver.h"

#include <SDL.h>
#include <cstdlib>
#include <strings.h>

bool cVideoDriver::IsHeadless(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    return strcasecmp(name, "offscreen") == 0 || strcasecmp(name, "dummy") == 0 || strcasecmp(name, "evdev") == 0;
}

std::string cVideoDriver::GetRequested()
{
    const char* value = std::getenv("SDL_VIDEODRIVER");
    return value != nullptr ? std::string(value) : std::string();
}

bool cVideoDriver::CanOpenWindows(std::string& reason, bool keepStarted)
{
    std::string requested = GetRequested();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        reason = requested.empty()
                     ? std::string("no video driver starts")
                     : "the video driver '" + requested + "' that SDL_VIDEODRIVER asks for does not start";
        reason += std::string(" (") + SDL_GetError() + ")";
        return false;
    }
    bool opens = !requested.empty() || !IsHeadless(SDL_GetCurrentVideoDriver());
    if (!opens || !keepStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!opens)
    {
        reason = "neither DISPLAY nor WAYLAND_DISPLAY names one that answers";
    }
    return opens;
}
