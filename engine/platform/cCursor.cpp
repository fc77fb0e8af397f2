#include "engine/platform/cCursor.h"

#include <SDL.h>
#include <atomic>

namespace
{

std::atomic<int> gDisplayCount{0};

}  // namespace

int cCursor::ShowCursor(bool show)
{
    int count = show ? gDisplayCount.fetch_add(1) + 1 : gDisplayCount.fetch_sub(1) - 1;
    SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

int cCursor::GetDisplayCount()
{
    return gDisplayCount.load();
}

bool cCursor::IsVisible()
{
    return gDisplayCount.load() >= 0;
}
