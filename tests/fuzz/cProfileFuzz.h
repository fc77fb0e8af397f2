#pragma once
// Fuzz harness of player profiles: the input is a profile file in the user
// folder ("fuzz.qsc"), read as the game reads a player's profile (a fresh
// profile, loaded), then written back through the profile's safe rewrite and
// read once more by another fresh profile, which writes it again: the second
// text must equal the first, so whatever a damaged file held, what the game
// keeps of it reads back the same. No crash, no leak, no file left open, no
// file written outside the user folders.
#include <string>
#include <sys/stat.h>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "game/app/cProfile.h"
#include "tests/fuzz/cFuzzBattle.h"

class cProfileFuzz
{
public:
    cProfileFuzz()
    {
        std::string user = "AppData";
        for (const char* part : {"/TovrelGames", "/Mandibo"})
        {
            user += part;
            ::mkdir(user.c_str(), 0700);
        }
        fileName = user + "/fuzz.qsc";
        fileSystem->Init();
        logTarget->Clear();
    }
    ~cProfileFuzz()
    {
        fileSystem->Shutdown();
        delete fileSystem;
        delete interpreter;
        delete logTarget;
    }
    cProfileFuzz(const cProfileFuzz&) = delete;
    cProfileFuzz& operator=(const cProfileFuzz&) = delete;

    void Run(const uint8_t* data, size_t size)
    {
        cFuzzFolder::Write(fileName, std::string(reinterpret_cast<const char*>(data), size));
        const auto dataBefore = writes.DataBefore({});
        RunKeepingTheHeapLevel([&] {
            const std::string first = ReadAndRewrite();
            const std::string second = ReadAndRewrite();
            QORRIN_FUZZ_CHECK(first == second, "the rewritten profile reads back otherwise:\n" + first + "\n--\n" + second);
            QORRIN_FUZZ_CHECK(fileSystem->GetOpenFileCount() == 0, "a reader left a file open");
            logTarget->Clear();
        });
        writes.Check(dataBefore);
    }

private:
    // The file read into a fresh profile and written back; the text written.
    std::string ReadAndRewrite()
    {
        std::string text;
        {
            cProfile profile;
            profile.Load("fuzz");
            profile.SaveFile(profile.IsMissionInProgress());
        }
        QORRIN_FUZZ_CHECK(cFuzzFolder::Read(fileName, text), "the profile was not written");
        return text;
    }

    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzWriteWatch writes;
    std::string fileName;
    cFuzzLogTarget* logTarget = QNEW cFuzzLogTarget();
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem* fileSystem = QNEW cFileSystem();
    cFakeGameContext context;
};
