#pragma once
// Shared by the entity tests: a scratch working folder with "Data", an interpreter (groups and
// scripts need one) and a file system, the fake game context and a fake battle host, the log
// captured, and the heap checked when the test ends.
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
#include "game/entities/cBattleHost.h"
#include "source/base/cVector.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

// A battle host that answers from its fields and records the medals set.
class cFakeBattleHost : public cBattleHost
{
public:
    int32_t GetHudState() const override { return hudState; }
    bool IsMedalWon(int32_t medal) const override
    {
        return std::find(medalsWon.begin(), medalsWon.end(), medal) != medalsWon.end();
    }
    void SetMedalWon(int32_t medal) override
    {
        medalsSet.push_back(medal);
        medalsWon.push_back(medal);
    }

    int32_t hudState = kHudBattle;
    std::vector<int32_t> medalsWon;
    std::vector<int32_t> medalsSet;  // every call, in order
};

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
