#include "engine/platform/cMessageBox.h"

#include "engine/platform/cVideoDriver.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace
{

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0];
}

class cDefaultSink : public cMessageSink
{
public:
    void Show(const char* caption, const char* text) override
    {
        // The text always reaches stderr too, so a log of the run keeps it.
        std::fprintf(stderr, "%s %s\n", caption, text);
        std::fflush(stderr);
        if (cMessageBox::HasDisplay())
        {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
        }
    }
};

cDefaultSink gDefaultSink;
std::recursive_mutex gLock;  // one box at a time, and the sink is not swapped during one
cMessageSink* gSink = nullptr;

}  // namespace

void cMessageBox::Show(const char* caption, const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(gLock);
    cMessageSink* sink = gSink ? gSink : &gDefaultSink;
    sink->Show(caption ? caption : "", text ? text : "");
}

cMessageSink* cMessageBox::SetSink(cMessageSink* sink)
{
    std::lock_guard<std::recursive_mutex> lock(gLock);
    cMessageSink* previous = gSink;
    gSink = sink;
    return previous;
}

bool cMessageBox::HasDisplay()
{
    if (cVideoDriver::IsHeadless(std::getenv("SDL_VIDEODRIVER")))
    {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && (strcasecmp(driver, "x11") == 0 || strcasecmp(driver, "wayland") == 0);
    }
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}
