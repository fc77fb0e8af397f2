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

bool cVideoDriver::CanShowWindows()
{
    if (!GetRequested().empty())
    {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        return false;
    }
    bool shows = !IsHeadless(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shows;
}
