#pragma once
// The loading screen, shown while the top-level state is 3 (a world loads on
// the job thread) and hidden otherwise; the application makes it at start-up,
// shows and hides it from its state step and deletes it at shutdown. A plain
// class, no module. This is its first form: the shown flag alone. The render
// layer with the walking ant and the blurred full-screen picture come with the
// loading screen Part.
#include "source/base/cTracked.h"

class cLoadScreen : public cTracked
{
public:
    // Hidden.
    cLoadScreen() = default;

    void SetShown(bool on) { shown = on; }
    bool IsShown() const { return shown; }

private:
    bool shown = false;
};
