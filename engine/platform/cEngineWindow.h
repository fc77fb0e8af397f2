#pragma once
// The engine's one window as the rest of the platform layer sees it. The
// screen registers the SDL window here when it has made it (and null before it
// destroys it); from then on the screen saver is refused (SDL's own switch, in
// place of refusing SC_SCREENSAVE) and text input is on. Focus, minimised state
// and sizes are answered through a cWindowStatus that tests may replace. On the
// offscreen and dummy video drivers the window counts as in front: nothing can
// cover it there, and SDL never gives it the keyboard focus. The window
// procedure's mouse-tracking flag lives here too, so that the screen can clear
// it when it destroys the window.

struct SDL_Window;
class cWindowStatus;

class cEngineWindow
{
public:
    static void Set(SDL_Window* window);
    static SDL_Window* Get();

    static bool HasFocus();
    static bool IsMinimised();
    static void GetSizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight);

    // Shows the window (SW_SHOW).
    static void Show();
    // Shows, restores when minimised and brings the window to the front.
    static void Raise();

    // Installs a status (null restores SDL's); returns the previous one.
    static cWindowStatus* SetStatus(cWindowStatus* status);

    // The pointer is inside the window and the window procedure has seen it enter.
    static void SetMouseTracked(bool tracked);
    static bool IsMouseTracked();
};
