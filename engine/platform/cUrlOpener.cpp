#include "engine/platform/cUrlOpener.h"

#include <SDL.h>

namespace
{
cUrlOpener* gOpener = nullptr;
}  // namespace

bool cUrlOpener::OpenUrl(const char* url)
{
    if (url == nullptr || url[0] == '\0')
    {
        return false;
    }
    if (gOpener != nullptr)
    {
        return gOpener->Open(url);
    }
    return SDL_OpenURL(url) == 0;
}

cUrlOpener* cUrlOpener::SetOpener(cUrlOpener* opener)
{
    cUrlOpener* previous = gOpener;
    gOpener = opener;
    return previous;
}
