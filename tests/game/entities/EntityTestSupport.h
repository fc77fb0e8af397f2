#pragma once
// Shared by the entity tests: a scratch working folder with "Data", an interpreter (groups and
// scripts need one) and a file system, the fake game context and a fake battle host, the log
// captured, and the heap checked when the test ends. The battle host is the shared fake
// (tests/support/cFakeBattleHost.h); tests of the bug use the whole battle fixture instead
// (tests/support/cBattleFixture.h).
//
//   class cMyTest : public cEntityTest {};
//   TEST_F(cMyTest, ...) { WriteData("Scripts/BugInfos/ant.qsc", {"sp \"Price\" 3"}); ... }
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "source/base/cVector.h"
#include "tests/support/cFakeBattleHost.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

class cEntityTest : public cWorkFolderTest
{
protected:
    cEntityTest()
    {
        MakeFolder("Data/Scripts");
        MakeFolder("Data/Scripts/BugInfos");
        MakeFolder("Data/Models");
        files.Init();
    }
    ~cEntityTest() override
    {
        files.Shutdown();
        delete interpreter;
    }

    // CR LF lines into "Data/" + name.
    static void WriteData(const std::string& name, std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        WriteTextFile("Data/" + name, text);
    }

    bool Logged(const std::string& text)
    {
        std::vector<std::string> texts = log.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    static bool InGroup(const cModule& module, const char* group) { return module.IsInGroup(group) != nullptr; }

    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem files;
    cFakeGameContext context;
    cFakeBattleHost host;
};

inline void ExpectNear(const cVector& actual, const cVector& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
