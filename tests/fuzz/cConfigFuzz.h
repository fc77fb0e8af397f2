#pragma once
// Fuzz harness of the configuration file: the input is "config.qsc" in the user
// folder, read as a display reset reads it (the application shut down, its
// tables and profile slots emptied, the file run as a script against the game's
// commands; for a file naming a profile, the whole reset, whose start of the
// application loads the profile "LastProfile" named), then written back
// through the game's own rewrite and read once more the same way, which writes
// it again: the second text must equal the first. One started game for the
// harness's life, without a display (nothing here draws) and with a sound
// device that mixes only when asked; a profile "profile1" in the user folder,
// put back as it was before every input, so that a "LastProfile" line finds
// one. After the input the application is shut down as a reset begins, so
// every input finds the same emptied game.
//
// Lines that end the program or load or save a world or level are not the
// configuration's to fuzz here (a load waits on the job thread for a loading
// screen no frame shows; a save writes beside the data): an input naming one
// anywhere is skipped. No crash, no leak, no file left open, no file written
// outside the user folders.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/platform/cSoundDevice.h"
#include "game/app/cGame.h"
#include "game/app/cProfile.h"
#include "tests/fuzz/cFuzzBattle.h"

class cConfigFuzz
{
public:
    static constexpr const char* kUserFolder = "AppData/TovrelGames/Mandibo";
    static constexpr const char* kProfile = "profile1";

    cConfigFuzz()
    {
        // The one-instance lock and an editor socket nobody listens at, in the user folders.
        ::mkdir("User/run", 0700);
        ::setenv("XDG_RUNTIME_DIR", (folder.Path() + "/User/run").c_str(), 1);
        ::setenv("QORRIN_EDITOR_SOCKET", (folder.Path() + "/User/editor.sock").c_str(), 1);
        sound.OpenFake();
        game.SetSoundDevice(&sound);
        game.SetTimeSource(&clock);
        game.SetWindowStatus(&window);
        game.SetSleepFunction(&NoSleep);
        game.Start();
        QORRIN_FUZZ_CHECK(game.IsRunning(), "the game did not start");
        configFile = std::string(kUserFolder) + "/config.qsc";
        profileFile = std::string(kUserFolder) + "/" + kProfile + ".qsc";
        // A new player's profile as the game writes it.
        cFuzzFolder::Write(profileFile, "sp \"PlayerName\" \"Mira\"\r\nsp \"MusicVolume\" 0.5\r\n");
        {
            cProfile profile;
            profile.Load(kProfile);
            profile.SaveFile(false);
        }
        QORRIN_FUZZ_CHECK(cFuzzFolder::Read(profileFile, profileText), "the profile was not written");
        Empty();
    }
    cConfigFuzz(const cConfigFuzz&) = delete;
    cConfigFuzz& operator=(const cConfigFuzz&) = delete;

    void Run(const uint8_t* data, size_t size)
    {
        const std::string input(reinterpret_cast<const char*>(data), size);
        if (IsRefused(input))
        {
            return;
        }
        const bool namesProfile = Holds(input, {"lastprofile"});
        cFuzzFolder::Write(configFile, input);
        cFuzzFolder::Write(profileFile, profileText);
        const auto dataBefore = writes.DataBefore({});
        RunKeepingTheHeapLevel([&] {
            const std::string first = ReadAndRewrite(namesProfile);
            const std::string second = ReadAndRewrite(namesProfile);
            QORRIN_FUZZ_CHECK(first == second, "the rewritten configuration reads back otherwise:\n" + first + "\n--\n" + second);
            Empty();
            QORRIN_FUZZ_CHECK(game.GetFileSystem()->GetOpenFileCount() == 0, "a reader left a file open");
        });
        writes.Check(dataBefore);
    }

private:
    static void NoSleep(uint32_t) {}

    // The file run as the game runs it, then written back; the text written. A file naming a
    // profile runs in a whole display reset, whose start of the application loads that profile;
    // any other runs as the reset runs it between the application's shutdown and its start,
    // which is all a reset does with it (the rest of a reset, the world, menu and sound
    // channels made anew, took a hundred times the time of the file's own run).
    std::string ReadAndRewrite(bool namesProfile)
    {
        if (namesProfile)
        {
            game.resetPending = true;
            game.Frame();
            QORRIN_FUZZ_CHECK(!game.resetPending && !game.IsResetting(), "the reset did not run");
        }
        else
        {
            game.ShutdownApplication();
            game.GetInterpreter()->RunScript(cQorrin::kConfigScript, &game);
            // A "reset" line asks for one only outside a reset.
            game.resetPending = false;
        }
        game.WriteConfig();
        std::string text;
        QORRIN_FUZZ_CHECK(cFuzzFolder::Read(configFile, text), "the configuration was not written");
        return text;
    }

    // The game as a reset finds it after its shutdown step: no tables, no profiles, no world.
    void Empty()
    {
        game.ShutdownApplication();
        // The console keeps what was logged in a ring that fills up: its lines go with the input.
        game.GetConsole()->Clear();
        cFuzzBattle::SettleTheLineParser(*game.GetInterpreter());
    }

    // Named anywhere (a player's name too): cheaper and surer than parsing every line as the
    // interpreter would, and it leaves the configuration's own commands to the fuzzer.
    static bool IsRefused(const std::string& input)
    {
        return Holds(input, {"quit", "terminate", "loadworld", "saveworld", "loadlevel"});
    }

    // The input holds one of the lower-case words, in any case.
    static bool Holds(std::string input, std::initializer_list<const char*> words)
    {
        std::transform(input.begin(), input.end(), input.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* word : words)
        {
            if (input.find(word) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzWriteWatch writes;
    cFuzzStillClock clock;
    cFakeWindowStatus window;  // in front: every frame and reset runs
    cSoundDevice sound;
    cGame game;
    std::string configFile;
    std::string profileFile;
    std::string profileText;
};
