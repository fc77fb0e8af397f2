#pragma once
// The one way to show a message box ("Fatal Error!" for disk, thread and
// display failures). Every box goes through the installed sink, from any
// thread, one at a time. The default sink shows a real box only when a display
// is there (not the offscreen or dummy video driver, and an X11 or Wayland
// display is set); otherwise the text goes to stderr, so headless runs never block.
#include "engine/platform/cMessageSink.h"

class cMessageBox
{
public:
    static constexpr const char* kFatalCaption = "Fatal Error!";

    static void Show(const char* caption, const char* text);
    static void ShowFatalError(const char* text) { Show(kFatalCaption, text); }

    // Installs a sink (null restores the default); returns the previous one
    // (null for the default).
    static cMessageSink* SetSink(cMessageSink* sink);

    // Whether the default sink would show a real box now.
    static bool HasDisplay();
};
