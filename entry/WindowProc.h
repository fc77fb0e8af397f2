#pragma once
// The engine window's procedure: the window messages that matter (made from
// SDL events by the message pump, plus the editor's command lines as CopyData)
// become calls on the application root, the GUI root (through the root's
// window input, skipped while there is none) and the interpreter. Main thread only.
#include "engine/platform/cWindowMessage.h"

// What Windows' procedure would have returned: 0, or the default procedure's answer.
enum class eWindowResult
{
    Zero,
    Default
};

eWindowResult WindowProc(const cWindowMessage& message);

// The pointer is inside the window and the cursor was hidden for it (set by the
// first mouse move after entering, cleared when it leaves or the screen destroys
// the window). The flag is the engine window's (cEngineWindow).
bool IsMouseTracked();
// Back to the state before the first message (for tests).
void ResetMouseTracking();
