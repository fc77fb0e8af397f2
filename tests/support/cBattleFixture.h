#pragma once
// The shared battle fixture of the entity tests: the GoogleTest-free battle core
// (tests/support/cBattleCore.h: scratch Data, interpreter, file system, headless renderer,
// fake host with a real physics space, fake game context and level, sound recorder, set tick
// count, path builder, the world's frame order) with the log captured and the tracked heap
// checked when the test ends.
//
//   class ceBugSaveTest : public cBattleFixture {};
//   TEST_F(ceBugSaveTest, ...) { battle.WriteData("Scripts/Bugs/ant.qsc", {...}); battle.Frame(0.01f); }
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cBattleCore.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

class cBattleFixture : public cHeapCheckedTest
{
protected:
    void SetUp() override { ASSERT_TRUE(battle.scratch.IsReady()); }

    // How many logged lines read exactly so.
    int CountLogged(const std::string& text)
    {
        int count = 0;
        for (const cLoggedLine& line : log.Lines())
        {
            count += line.text == text ? 1 : 0;
        }
        return count;
    }
    bool Logged(const std::string& text) { return CountLogged(text) > 0; }

    cLogCapture log;
    cBattleCore battle;
};
