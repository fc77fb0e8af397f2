#pragma once
// Fuzz harness of world files: the input is a world script, written to
// Data/Worlds and run into the live battle world as a load builds it (the
// world's Setup, Clear, fog, particle systems, the script with the world as
// its context, Begin), then 120 frames of the running battle. No crash, no
// leak, no frame over a second, no file written outside the user folders
// (cFuzzBattle).
#include <string>

#include "tests/fuzz/cFuzzBattle.h"

class cWorldFuzz
{
public:
    static constexpr int kFrames = 120;
    static constexpr const char* kFile = "Data/Worlds/fuzz.qsc";

    void Run(const uint8_t* data, size_t size)
    {
        cFuzzFolder::Write(kFile, std::string(reinterpret_cast<const char*>(data), size));
        battle.Run({kFile}, [&] {
            battle.BuildWorld("Worlds/fuzz", "fuzz");
            battle.Frames(kFrames, false);
        });
    }

private:
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzBattle battle;
};
