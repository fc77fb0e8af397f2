#pragma once
// SDL scancodes are physical key positions (USB usages), as PC set-1 scan
// codes are, so one fixed table maps them whatever the keyboard layout. The
// engine's keyboard is indexed by set-1 codes: 1 Escape, 14 Backspace, 28
// Return, 57 Space; extended keys (arrows, Insert, Delete, Home, End, Page Up,
// Page Down, right Ctrl and Alt, keypad Enter and divide) are 0x80 + their base
// code. The ISO key left of Z is 0x56, the ISO '#' key shares backslash's 0x2B.

class cScanCodes
{
public:
    // The set-1 code of an SDL scancode; 0 for keys without one.
    static int FromSdl(int sdlScancode);
};
