// Inputs the fuzzers of the game's own readers found faults with, kept in
// tests/fuzz/regressions/ and run through the same harnesses here (each harness
// works in a scratch folder of its own while it lives).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/fuzz/cFuzzBattle.h"
#include "tests/fuzz/cFuzzWorldPieces.h"
#include "tests/fuzz/cLevelFuzz.h"
#include "tests/fuzz/cProfileFuzz.h"
#include "tests/fuzz/cWorldFuzz.h"
#include "tests/support/cFuzzReplay.h"

namespace
{
// The harnesses' frame bound is a hang check for the fuzzer; here ctest's timeout is one.
[[maybe_unused]] const bool kFramesMayWaitBehindOtherTests = (cFuzzBattle::frameLimit = 60.0, true);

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

// What the harness told the game for an input and what the input's game code told it go with
// the input: the next one finds the game as the first did (no credits running, no menu page
// shown, no level type), and runs once although the last one held its level type in a block.
TEST(GameFuzzBattleTest, EveryInputFindsTheGameAsTheFirstDid)
{
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzBattle battle;
    const cFakeGameContext fresh;
    cGameContext* game = &battle.context;  // as game code reaches it
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        battle.Run({}, [&] {
            battle.context.levelType = FuzzString("rescue");
            battle.context.levelSavedGame = true;
            game->StartCredits();
            game->ShowMenuPage(3);
            game->UnlockBugInFirstProfile("tick");
            game->DamageEnemyBase(5.0f);
        });
        int runs = 0;
        battle.Run({}, [&] {
            runs++;
            EXPECT_EQ(FuzzBytes(battle.context.levelType), FuzzBytes(fresh.levelType));
            EXPECT_EQ(game->IsLevelSavedGame(), fresh.levelSavedGame);
            EXPECT_EQ(game->IsCreditsRunning(), fresh.creditsRunning);
            EXPECT_EQ(battle.context.creditsStarted, 0);
            EXPECT_EQ(battle.context.enemyBaseDamage, 0.0f);
            EXPECT_TRUE(battle.context.menuPages.empty());
            EXPECT_TRUE(battle.context.unlockedInFirstProfile.empty());
        });
        EXPECT_EQ(runs, 1);
    }
}

// The file system keeps an image of every model and bug class a world names, found or not; the
// harness lets them go with the input, or an input that names more files than the last ends
// holding more than it began with and libFuzzer's leak check runs it once more.
TEST(GameFuzzBattleTest, AnInputEndsHoldingNoImageOfTheFilesItNamed)
{
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzBattle battle;
    cFuzzFolder::Write("Data/Worlds/named.qsc",
                       "SpawnEntity \"rock\" \"STATIC\"\r\n> \"rock\"\r\n\tsp \"Model\" \"no_such_rock\"\r\n\t<\r\n"
                       "SpawnEntity \"b\" \"BUG\"\r\n> \"b\"\r\n\tSetBugClass ant\r\n\t<\r\n");
    int imagesDuringTheInput = 0;
    battle.Run({"Data/Worlds/named.qsc"}, [&] {
        battle.BuildWorld("Worlds/named", "named");
        battle.Frames(20, false);
        imagesDuringTheInput = battle.fileSystem->GetSharedImageCount();
    });
    EXPECT_GT(imagesDuringTheInput, 0);
    EXPECT_EQ(battle.fileSystem->GetSharedImageCount(), 0);
}

// What one level input logs, saves and leaves in its world after its frames; the input asks the
// text table for a text of its own, as a level's hint or name does.
std::string LevelResult(cFuzzBattle& battle, const std::string& level, const std::string& world)
{
    cFuzzFolder::Write("Data/Scripts/Levels/fuzz.qsc", level);
    cFuzzFolder::Write("Data/Worlds/fuzz.qsc", world);
    std::string result;
    battle.Run({"Data/Scripts/Levels/fuzz.qsc", "Data/Worlds/fuzz.qsc"}, [&] {
        battle.level->Load("fuzz", false);
        battle.context.levelType = battle.level->GetStringProperty("Type");
        battle.BuildWorld("Worlds/fuzz", "fuzz");
        battle.world->GetHUD()->SetScreen(cGameInterface::kScreenBattle);
        battle.Frames(120, true);
        // An input that grew the engine runs twice; the result is its last run's.
        result = FuzzBytes(battle.level->Save("", true)) + "\n--\n" + std::to_string(battle.world->GetChildCount()) +
                 "\n--\n" + FuzzBytes(cInterpreter::GetText(battle.level->GetStringProperty("NameText"))) + "|" +
                 FuzzBytes(cInterpreter::GetText("GUI_START")) + "\n--\n" + battle.logTarget->Text();
    });
    return result;
}

const char* const kLane = "SpawnEntity \"g0\" \"START\"\r\nSpawnEntity \"g1\" \"START\"\r\n"
                          "> \"g0\"\r\n\tConnectTo \"g1\"\r\n\tsp \"SideID\" 0\r\n\t<\r\n"
                          "> \"g1\"\r\n\tsp \"Position\" 0 100 0\r\n\tsp \"SideID\" 1\r\n\t<\r\n";

// The harness keeps the shipped text table across inputs, as the game keeps it for a session
// (and the interpreter's record of the ids asked for and not in it): two inputs that name the
// same unknown text give the same result whichever runs first.
TEST(GameFuzzBattleTest, TwoInputsGiveTheSameResultInEitherOrder)
{
    const std::string levels[] = {
        "sp \"Type\" \"battle\"\r\nsp \"NameText\" \"FUZZ_NO_SUCH_TEXT\"\r\nsp \"InitialNectar\" 100\r\n",
        "sp \"Type\" \"gather\"\r\nsp \"NameText\" \"FUZZ_NO_SUCH_TEXT\"\r\nsp \"GoalNectar\" 50\r\n"
        "BugSetup 0 ant 1\r\nSetLanes 0 1\r\nScript \"sendenemy ant 0\"\r\n",
    };
    std::string results[2][2];  // [order][level]
    for (int order = 0; order < 2; ++order)
    {
        cFuzzSandbox sandbox;
        cFuzzFolder folder;
        cFuzzBattle battle;
        for (int step = 0; step < 2; ++step)
        {
            const int level = order == 0 ? step : 1 - step;
            results[order][level] = LevelResult(battle, levels[level], kLane);
        }
    }
    for (int level = 0; level < 2; ++level)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(results[0][level], results[1][level]);
    }
}

// The interpreter remembers every text id asked for and not in the table for the rest of a
// session: an input that names ids of its own leaves the heap where it found it all the same,
// so it runs once, not twice as an input that grew the engine does.
TEST(GameFuzzBattleTest, AnInputThatNamesTextsOfItsOwnRunsOnce)
{
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzBattle battle;
    EXPECT_FALSE(cInterpreter::GetText("GUI_START").IsEmpty()) << "the shipped text table is read at set-up";
    const char* const inputs[][2] = {
        {"FUZZ_TEXT_A", "FUZZ_TEXT_B"},  // the first input may grow the engine once
        {"FUZZ_TEXT_C", "FUZZ_TEXT_D"},
        {"FUZZ_TEXT_A", "FUZZ_TEXT_E"},
    };
    cFuzzFolder::Write("Data/Worlds/fuzz.qsc", kLane);
    for (size_t index = 0; index < std::size(inputs); ++index)
    {
        SCOPED_TRACE(index);
        int runs = 0;
        battle.Run({"Data/Worlds/fuzz.qsc"}, [&] {
            runs++;
            battle.BuildWorld("Worlds/fuzz", "fuzz");
            battle.Frames(5, false);
            for (const char* id : inputs[index])
            {
                EXPECT_TRUE(cInterpreter::GetText(id).IsEmpty());
            }
        });
        if (index > 0)
        {
            EXPECT_EQ(runs, 1);
        }
    }
}

// Reading the table again costs a sixth of an input: the harness does it only after an input
// that grew the heap and asked for texts, not after one that grew it asking for none.
TEST(GameFuzzBattleTest, TheTextTableIsReadAgainOnlyAfterAnInputThatAskedForTexts)
{
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzBattle battle;
    cFuzzFolder::Write("Data/Worlds/fuzz.qsc", kLane);
    struct Case
    {
        const char* name;
        const char* text;  // asked for, or null
        bool readAgain;
    };
    const Case cases[] = {
        {"a text of its own", "FUZZ_TEXT_F", true},
        {"no text", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cSearchable* grown = nullptr;  // a block the first run keeps, as a list's growth does
        const uint64_t serial = battle.interpreter->GetTextSerial();
        battle.Run({"Data/Worlds/fuzz.qsc"}, [&] {
            battle.BuildWorld("Worlds/fuzz", "fuzz");
            battle.Frames(5, false);
            if (c.text != nullptr)
            {
                cInterpreter::GetText(c.text);
            }
            if (grown == nullptr)
            {
                grown = QNEW cSearchable();
            }
        });
        delete grown;
        EXPECT_EQ(battle.interpreter->GetTextSerial() != serial, c.readAgain);
    }
}

// The interpreter keeps one parsed command per run depth, whose tag and argument texts hold a
// block or none as the last line left them (a system command's tag one, a level command's none,
// an empty argument none): the harness leaves it the same after every input, or an input whose
// last line was of another kind than the last input's ends a block up and runs twice.
TEST(GameFuzzBattleTest, AnInputRunsOnceWhateverKindOfLineItRanLast)
{
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzBattle battle;
    struct Case
    {
        const char* name;
        const char* line;  // run on the level, last
    };
    const Case cases[] = {
        {"a level command", "sethintfreq 20"},
        {"a system command after a level command", "sp \"Objective\" \"FUZZ_OBJECTIVE\""},
        {"an empty argument", "sp \"Objective\" \"\""},
        {"an argument after an empty one", "sp \"Objective\" \"FUZZ_OBJECTIVE\""},
        {"a level command again", "sethintfreq 20"},
        {"an empty ninth argument", "echo 1 2 3 4 5 6 7 8 \"\""},
        {"nine arguments after an empty ninth", "setlight 0 ff000000 80808080 ffffffff 1 60 0 30 0"},
        {"the harness's own line", cFuzzBattle::kSettlingLine},
        {"a system command again", "sp \"Objective\" \"FUZZ_OBJECTIVE\""},
    };
    // The first input may grow the engine once.
    battle.Run({}, [&] {
        for (const Case& c : cases)
        {
            battle.interpreter->Execute(battle.level, c.line);
        }
    });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int runs = 0;
        battle.Run({}, [&] {
            runs++;
            battle.interpreter->Execute(battle.level, c.line);
        });
        EXPECT_EQ(runs, 1);
    }
}

// A world's pieces for the seed corpora: its header with one entity of each class tag, a gate
// with the lane its connections lead through up to the next gate; line endings kept.
TEST(GameFuzzSeedTest, AWorldSplitsIntoItsHeaderWithOneEntityOfEachKind)
{
    const std::string header = "sp \"Width\" 300\r\nsp \"Height\" 200\r\n\r\n";
    const std::string light = "> \"Light\"\r\n\tsp \"Position\" 0 0 -200\r\n\t<\r\n";
    const std::string g0 = "> \"g0\"\r\n\tConnectTo \"w0\"\r\n\tsp \"SideID\" 0\r\n\t<\r\n";
    const std::string g1 = "> \"g1\"\r\n\tsp \"SideID\" 1\r\n\t<\r\n";
    const std::string w0 = "> \"w0\"\r\n\tConnectTo \"g1\"\r\n\tConnectTo \"w1\"\r\n\t<\r\n";
    const std::string w1 = "> \"w1\"\r\n\tConnectTo \"w0\"\r\n\t<\r\n";
    const std::string f = "> \"f\"\r\n\tsp \"FlowerType\" 2\r\n\t<\r\n";
    auto spawn = [](const char* name, const char* tag) {
        return std::string("SpawnEntity \"") + name + "\" \"" + tag + "\"\r\n";
    };
    // Blank lines between the blocks belong to no piece.
    const std::string world = header + spawn("Light", "LIGHT") + spawn("g0", "START") + spawn("g1", "START") +
                              spawn("w0", "WAYPOINT") + spawn("w1", "WAYPOINT") + spawn("f", "FLOWER") + "\r\n" +
                              light + "\r\n" + g0 + "\r\n" + g1 + "\r\n" + w0 + "\r\n" + w1 + "\r\n" + f;
    const std::vector<std::string> expected = {
        header + spawn("Light", "LIGHT") + light,
        header + spawn("g0", "START") + spawn("w0", "WAYPOINT") + spawn("g1", "START") + g0 + w0 + g1,
        header + spawn("w0", "WAYPOINT") + w0,
        header + spawn("f", "FLOWER") + f,
    };
    EXPECT_EQ(cFuzzWorldPieces::Split(world), expected);
    // A lane whose connection leads to an entity the world does not spawn ends before it, a
    // lane that turns back on itself ends where it would repeat, and a world without entities
    // has no pieces.
    const std::string dangling = spawn("g0", "START") + spawn("w1", "WAYPOINT") + g0 + w1;
    EXPECT_EQ(cFuzzWorldPieces::Split(dangling),
              (std::vector<std::string>{spawn("g0", "START") + g0, spawn("w1", "WAYPOINT") + w1}));
    const std::string back = "> \"w0\"\r\n\tConnectTo \"w1\"\r\n\t<\r\n";
    const std::string loop = spawn("g0", "START") + spawn("w0", "WAYPOINT") + spawn("w1", "WAYPOINT") + g0 + back + w1;
    EXPECT_EQ(cFuzzWorldPieces::Split(loop), (std::vector<std::string>{loop, spawn("w0", "WAYPOINT") + back}));
    EXPECT_TRUE(cFuzzWorldPieces::Split(header).empty());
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
