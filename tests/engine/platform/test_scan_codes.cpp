// SDL key positions map to PC set-1 scan codes, whatever the layout.
#include "engine/platform/cScanCodes.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

namespace
{

TEST(ScanCodeTest, SdlPositionsToSet1)
{
    struct Case
    {
        int sdl;
        int set1;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_1, 0x02},          {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_LCTRL, 0x1D},      {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_GRAVE, 0x29},     {SDL_SCANCODE_LSHIFT, 0x2A},     {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},          {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_SLASH, 0x35},     {SDL_SCANCODE_RSHIFT, 0x36},     {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_LALT, 0x38},      {SDL_SCANCODE_SPACE, 0x39},      {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_F1, 0x3B},        {SDL_SCANCODE_F10, 0x44},        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},       {SDL_SCANCODE_KP_7, 0x47},       {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        // Extended keys: 0x80 + their base code.
        {SDL_SCANCODE_KP_ENTER, 0x9C},  {SDL_SCANCODE_RCTRL, 0x9D},      {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_RALT, 0xB8},      {SDL_SCANCODE_HOME, 0xC7},       {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9},    {SDL_SCANCODE_LEFT, 0xCB},       {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_END, 0xCF},       {SDL_SCANCODE_DOWN, 0xD0},       {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},    {SDL_SCANCODE_DELETE, 0xD3},
        // No set-1 code, and out of range.
        {SDL_SCANCODE_UNKNOWN, 0},      {SDL_SCANCODE_F24, 0},           {-1, 0},
        {SDL_NUM_SCANCODES, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(cScanCodes::FromSdl(c.sdl), c.set1) << "SDL scancode " << c.sdl;
    }
}

} // namespace
