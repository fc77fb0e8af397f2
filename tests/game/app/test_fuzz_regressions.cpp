// Inputs the fuzzers of the game's own readers found faults with, kept in
// tests/fuzz/regressions/ and run through the same harnesses here (each harness
// works in a scratch folder of its own while it lives).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/fuzz/cFuzzBattle.h"
#include "tests/fuzz/cLevelFuzz.h"
#include "tests/fuzz/cProfileFuzz.h"
#include "tests/fuzz/cWorldFuzz.h"
#include "tests/support/cFuzzReplay.h"

namespace
{
TEST(GameFuzzRegressionTest, KeptInputsRunClean)
{
    int replayed = ReplayKeptInputs<cWorldFuzz>("fuzz_world");
    replayed += ReplayKeptInputs<cLevelFuzz>("fuzz_level", cLevelFuzz::eForm::Level);
    replayed += ReplayKeptInputs<cLevelFuzz>("fuzz_saved_game", cLevelFuzz::eForm::SavedGame);
    replayed += ReplayKeptInputs<cProfileFuzz>("fuzz_profile");
    EXPECT_GE(replayed, 2);
}

// The game reuses its level and a reset keeps what the last script set: the harness gives every
// input the level the game starts with, or a level that sets no "Type" after a menu level plays
// the menu battle on from the last one's spawn timer, and a second run draws otherwise.
TEST(GameFuzzBattleTest, EveryInputFindsTheLevelTheGameStartsWith)
{
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzBattle battle;
    cLevel fresh;
    cFuzzFolder::Write("Data/Worlds/empty.qsc", "");
    battle.Run({"Data/Worlds/empty.qsc"}, [&] {
        battle.interpreter->Execute(battle.level, "sp \"Type\" \"menu\"");
        battle.interpreter->Execute(battle.level, "sp \"Objective\" \"FUZZ_OBJECTIVE\"");
        battle.BuildWorld("Worlds/empty", "empty");
        battle.Frames(150, true);
        // Fired once, at its first second.
        EXPECT_EQ(battle.level->GetType(), eLevelType::kMenu);
        EXPECT_GT(battle.level->GetMenuSpawnTimer(), fresh.GetMenuSpawnTimer());
    });
    battle.Run({}, [&] {
        EXPECT_EQ(battle.level->GetType(), fresh.GetType());
        EXPECT_EQ(battle.level->GetStringProperty("Type"), fresh.GetStringProperty("Type"));
        EXPECT_EQ(battle.level->GetStringProperty("Objective"), fresh.GetStringProperty("Objective"));
        EXPECT_EQ(battle.level->GetMenuSpawnTimer(), fresh.GetMenuSpawnTimer());
    });
}

// The write watch of the game's harnesses lists Data in full once and then takes each input's
// Data from its last check and the files the harness says it wrote: a write of an input is
// caught all the same, the first input's or a later one's.
TEST(GameFuzzWriteWatchTest, CatchesEveryWriteOutsideTheUserFoldersOnEveryInput)
{
    struct Case
    {
        const char* name;
        std::function<void()> write;  // what the input does
        const char* writable;         // a folder of Data the target may write
        const char* caught;           // the failure, or null
    };
    const Case cases[] = {
        {"nothing", [] {}, nullptr, nullptr},
        {"a user file", [] { cFuzzFolder::Write("User/profile.qsc", "x"); }, nullptr, nullptr},
        {"an application-data file", [] { cFuzzFolder::Write("AppData/config.qsc", "x"); }, nullptr, nullptr},
        {"the harness's own input again", [] { cFuzzFolder::Write("Data/Worlds/fuzz.qsc", "a longer input"); },
         nullptr, "an input wrote into Data"},
        {"a Data file rewritten", [] { cFuzzFolder::Write("Data/Scripts/init.qsc", "y"); }, nullptr,
         "an input wrote into Data"},
        {"a new file in Data", [] { cFuzzFolder::Write("Data/Scripts/new.qsc", "y"); }, nullptr,
         "an input wrote into Data"},
        {"a Data file removed", [] { cFuzzFolder::Remove("Data/Scripts/init.qsc"); }, nullptr,
         "an input wrote into Data"},
        {"the editor's world saved", [] { cFuzzFolder::Write("Data/Worlds/saved.qsc", "y"); }, "Data/Worlds",
         nullptr},
        {"a folder beside the editor's worlds", [] { ::mkdir("Data/WorldsOld", 0700); }, "Data/Worlds",
         "an input wrote into Data"},
        {"beside the user folder", [] { cFuzzFolder::Write("Username.qsc", "y"); }, nullptr,
         "an input wrote ./Username.qsc"},
        {"beside the scratch folder", [] { cFuzzFolder::Write("../stray.qsc", "y"); }, nullptr,
         "an input wrote beside the scratch folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cFuzzSandbox sandbox;
        cFuzzFolder folder;
        ::mkdir("Data/Worlds", 0700);
        cFuzzFolder::Write("Data/Scripts/init.qsc", "x");
        cFuzzWriteWatch writes;
        for (int input = 0; input < 2; ++input)
        {
            // The harness writes its input, then the input runs; the second input's Data comes
            // from the first one's check.
            cFuzzFolder::Write("Data/Worlds/fuzz.qsc", input == 0 ? "first" : "second input");
            const auto before = writes.DataBefore({"Data/Worlds/fuzz.qsc"});
            if (input == 1 && c.caught != nullptr)
            {
                EXPECT_DEATH(
                    {
                        c.write();
                        writes.Check(before, c.writable);
                    },
                    c.caught);
                break;
            }
            if (input == 1)
            {
                c.write();
            }
            writes.Check(before, c.writable);
        }
        cFuzzFolder::Remove("../stray.qsc");
    }
}
}  // namespace
