#pragma once
// Shared by the level tests: a scratch working folder with the levels folder,
// an interpreter and a file system, the application root only for its time
// source (every level seeds from its tick), the log captured and the heap
// checked at the end. Level scripts are written by the tests, CR LF.
//
//   class cMyLevelTest : public cLevelFixture {};
//   TEST_F(cMyLevelTest, ...) { WriteLevel("a", {"sp \"DefenseTime\" 120"}); level.Load("a", false); ... }
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "source/base/cRandom.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cLogCapture.h"

class cLevelFixture : public cApplicationTest
{
protected:
    cLevelFixture()
    {
        application.SetTimeSource(&time);
        fileSystem->Init();
        MakeFolder(folder / "Data/Scripts");
        MakeFolder(folder / "Data/Scripts/Levels");
    }
    ~cLevelFixture() override
    {
        fileSystem->Shutdown();
        delete fileSystem;
        delete interpreter;
    }

    void WriteLevel(const std::string& name, const std::vector<std::string>& lines)
    {
        WriteScript("Data/Scripts/Levels/" + name + ".qsc", lines);
    }

    // The language table from (id, text) pairs, loaded into the interpreter.
    void WriteTexts(const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        std::string bytes;
        for (const auto& [id, text] : pairs)
        {
            bytes += id;
            bytes += '\0';
            bytes += text;
            bytes += '\0';
        }
        WriteTextFile(folder / "Data/Scripts/lang0.qln", bytes);
        interpreter->LoadLanguage();
    }

    // The level's next draw as the test predicts it from a copy of its state.
    static uint32_t NextState(uint32_t state) { return state * 69069u + 1u; }

    bool Logged(const std::string& text, int level)
    {
        std::vector<cLoggedLine> lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const cLoggedLine& line) { return line.text == text && line.level == level; });
    }

    cLogCapture log;
    cFakeTimeSource time;
    cQorrin application;  // only for its time source
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem* fileSystem = QNEW cFileSystem();
};
