#pragma once
// One message for the engine window's procedure, in place of a Win32 message:
// the message pump (cMessagePump) makes these from SDL events, the editor link's
// command lines become CopyData, and the engine's WindowProc switches on kind.
// Only the fields named for a kind are meaningful; the others stay zero.
#include <cstdint>
#include <string>

enum class eWindowMessage : uint8_t
{
    Activate,    // active: the window gained (true) or lost (false) the focus
    Close,       // the user asked to close the window (once per request)
    QueryOpen,   // a minimised window is being restored
    CopyData,    // data: one command line from the editor, without terminator
    Char,        // character: one UTF-16 unit of typed text
    SysCommand,  // command: what the window manager did or asked
    MouseMove,   // x, y: back-buffer pixels from the client area's top left
    ButtonDown,  // button: 0 left, 1 middle, 2 right
    ButtonUp,    // button
    MouseWheel,  // wheel: 120 per notch away from the user, 65416 per notch towards
    MouseLeave,  // the pointer left the client area
    KeyDown,     // scanCode: PC set-1 code (extended keys 0x80 + code); repeat
    KeyUp,       // scanCode
    Size         // x, y: the client area's new size in back-buffer pixels (the picture is stretched over it)
};

enum class eSysCommand : uint8_t
{
    None,
    Restore,
    Maximize,
    Minimize,
    ScreenSave,   // not produced: the screen saver is refused through SDL instead
    MonitorPower  // not produced, likewise
};

struct cWindowMessage
{
    eWindowMessage kind = eWindowMessage::Close;
    int x = 0;
    int y = 0;
    int button = 0;
    uint16_t wheel = 0;  // the high word of WM_MOUSEWHEEL's wParam, unsigned
    uint16_t character = 0;
    uint8_t scanCode = 0;
    bool repeat = false;
    bool active = false;
    eSysCommand command = eSysCommand::None;
    std::string data;
};
