#pragma once
// What the program needs before the engine starts: the data folder "Data" in
// the working folder (without it nothing can be drawn, not even the console)
// and a display, or else a driver that SDL_VIDEODRIVER asks for by name and
// that starts. A missing one is said in a message box (standard error when
// headless), naming what was looked for, and the program ends with kExitCode
// instead of showing a black screen or running unseen.
#include <string>

class cStartCheck
{
public:
    static constexpr int kExitCode = 1;

    // The data folder the program looks for: the working folder + "/Data".
    static std::string GetDataFolder();
    // Each shows its message when it fails.
    static bool HasDataFolder();
    static bool HasDisplay();
    // Both, the data folder first; stops at the first that fails.
    static bool Passes();
};
