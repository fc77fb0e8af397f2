#pragma once
// The system mouse pointer over the engine window. ShowCursor keeps a display
// count as Windows does (starting at 0, +1 per show, -1 per hide, visible while
// 0 or more), so the engine's loops "hide until the count is negative" and
// "show until it is 0 or more" work unchanged; SDL_ShowCursor follows it.

class cCursor
{
public:
    // Returns the new display count.
    static int ShowCursor(bool show);
    static int GetDisplayCount();
    static bool IsVisible();
};
