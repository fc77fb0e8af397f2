#pragma once
// Hands a web address to the desktop, which opens it in the user's browser
// (SDL_OpenURL). Callers check the address first: this opens whatever it is
// given. Tests install their own opener, which records the address instead.
// Main thread only.

class cUrlOpener
{
public:
    virtual ~cUrlOpener() = default;
    // True when the address was handed over.
    virtual bool Open(const char* url) = 0;

    // Through the installed opener, else the system's.
    static bool OpenUrl(const char* url);
    // Installs an opener (null restores the system's); returns the previous one
    // (null for the system's).
    static cUrlOpener* SetOpener(cUrlOpener* opener);
};
