#pragma once
// Real input for a program on a test's X server: pointer moves, clicks and key
// presses sent through the XTest extension, and screenshots of the root window.
// libX11 and libXtst are opened at run time, so nothing links them and a
// machine without them only skips the tests that need them.
#include <string>

#include "tests/support/cTestImage.h"

class cXInput
{
public:
    cXInput() = default;
    ~cXInput();
    cXInput(const cXInput&) = delete;
    cXInput& operator=(const cXInput&) = delete;

    // Loads the libraries and connects; false (with the reason in GetError) on failure.
    bool Open(const std::string& display);
    const std::string& GetError() const { return error; }
    // Disconnects; before the server ends, or Xlib ends the whole process over the lost link.
    void Close();

    int GetScreenWidth() const { return screenWidth; }
    int GetScreenHeight() const { return screenHeight; }

    // In screen pixels.
    void MoveTo(int x, int y);
    void Click(int x, int y);
    // A key by its X key symbol name ("Return", "Escape", "a", "space").
    bool Key(const std::string& keysymName);
    // Each character of text as a key (letters and digits).
    bool Type(const std::string& text);

    // The root window as the X server holds it now.
    bool Grab(cTestImage& image);

private:
    struct cApi;
    bool Load();

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    cApi* api = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    std::string error;
};
