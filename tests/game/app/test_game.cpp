// The game's application object as the engine drives it: its names, the
// commands it adds under "GAME" beside the engine's, the quit request behind
// the one-second fade to black, the start script it picks with and without the
// editor, and the "LastProfile" line of the configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/platform/cDiskFolder.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "tests/game/app/GameTestSupport.h"
#include "tests/support/cFakeEditor.h"

namespace
{

TEST_F(cGameTest, ConstructionNamesTheGameAndCreatesNothing)
{
    cGame game;
    EXPECT_EQ(cQorrin::Get(), &game);
    EXPECT_EQ(game.GetName(), "Game");
    EXPECT_EQ(game.GetTag(), "GAME");
    EXPECT_EQ(game.GetApplicationName(), "Mandibo");
    EXPECT_EQ(game.GetState(), cGame::kStateStart);
    EXPECT_EQ(game.GetRequestedState(), cGame::kStateStart);
    EXPECT_FALSE(game.IsLoadPending());
    EXPECT_EQ(cGameContext::Get(), &game);
    EXPECT_EQ(game.GetWorld(), nullptr);
    EXPECT_EQ(game.GetMenu(), nullptr);
    EXPECT_EQ(game.GetLevel(), nullptr);
    EXPECT_EQ(game.GetProfile(0), nullptr);
    EXPECT_EQ(game.GetFramesPerSecond(), 0.0f);
    EXPECT_EQ(game.GetInterpreter(), nullptr);
    EXPECT_EQ(game.GetConsole(), nullptr);
    EXPECT_FALSE(game.IsRunning());
}

TEST_F(cGameTest, GameCommandsAreRegisteredUnderGameBesideTheEngineCommands)
{
    cGame game;
    Prepare(game, false);
    game.Start();
    cInterpreter* interpreter = game.GetInterpreter();
    const struct
    {
        const char* line;
        int id;
        std::vector<std::string> defaults;
    } cases[] = {
        {"LoadWorld", 0, {"default"}},     {"LoadWorldSave", 1, {"default"}},
        {"SaveWorld", 2, {"default"}},     {"LoadLevel", 3, {"default"}},
        {"LastProfile", 4, {"null"}},      {"HighScore", 5, {"null", "null", "0"}},
        {"quit", 101, {}},                 {"screensize", 102, {"1024", "768"}},
        {"fullscreen", 103, {"1"}},        {"reset", 104, {}},
        {"hide", 105, {}},                 {"show", 106, {}},
        {"SFXVolume", 107, {"1"}},         {"MusicVolume", 108, {"1"}},
        {"customcursors", 109, {"1"}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.line);
        cCommand command;
        command.Parse(testCase.line, "GAME", 0, false);
        const cCommand* prototype = interpreter->FindCommand(command);
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->GetId(), testCase.id);
        std::vector<std::string> defaults;
        for (int index = 0; index < prototype->GetArgCount(); ++index)
        {
            defaults.push_back(prototype->GetArg(index).GetText().GetText());
        }
        EXPECT_EQ(defaults, testCase.defaults);
    }
    // The game's own lines are accepted; the engine's still work through the game.
    game.Execute("HighScore");
    game.Execute("LoadWorld somewhere");
    game.Execute("screensize 640 480");
    EXPECT_EQ(game.width, 640);
    EXPECT_FALSE(ConsoleHas(game, "Interpreter[INTERPRETER]: Warning: Command 'HighScore' is not available in module "
                                  "'Game' [GAME]."));
}

TEST_F(cGameTest, QuitRequestClosesAfterTheFadeToBlackOrAtOnceWhenAlreadyClosing)
{
    {
        cGame game;
        Prepare(game);
        game.Start();
        // Past the start's fade from black, so the fade to black starts from clear.
        for (int tick = 0; tick < 41; ++tick)
        {
            Tick(game, 50);
        }
        ASSERT_EQ(Top()->GetState(), cFader::kClear);
        game.RequestQuit();
        // The menu goes at once; the screen then fades to black for 1 s.
        EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kHiddenPage);
        int elapsed = 0;
        while (!Tick(game, 50) && elapsed < 3000)
        {
            elapsed += 50;
        }
        EXPECT_GE(elapsed, 950);
        EXPECT_LE(elapsed, 1100);
        EXPECT_EQ(game.GetState(), cGame::kStateQuitting);
        EXPECT_EQ(Top()->GetState(), cFader::kFull);
        EXPECT_EQ(Top()->GetColor(), cGame::kBlack);
    }
    {
        cGame game;
        Prepare(game);
        game.Start();
        game.RequestQuit();
        EXPECT_FALSE(Tick(game, 50));
        game.RequestQuit();
        EXPECT_TRUE(game.IsQuitRequested());
        EXPECT_TRUE(Tick(game, 50));
    }
}

TEST_F(cGameTest, StartScriptIsInitWithoutTheEditor)
{
    MakeFolder(folder / "Data/scripts");
    WriteScript("Data/scripts/init.qsc", {"echo init-ran"});
    WriteScript("Data/scripts/initeditor.qsc", {"echo initeditor-ran"});
    cGame game;
    Prepare(game, false);
    game.Start();
    EXPECT_TRUE(ConsoleHas(game, "init-ran"));
    EXPECT_FALSE(ConsoleHas(game, "initeditor-ran"));
    EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kNoPage);
    EXPECT_TRUE(game.GetMenu()->IsActive());
}

TEST_F(cGameTest, StartScriptIsInitEditorWhileTheEditorIsLinked)
{
    cFakeEditor editor(folder / "editor.sock");
    ASSERT_TRUE(editor.Start());
    MakeFolder(folder / "Data/scripts");
    WriteScript("Data/scripts/init.qsc", {"echo init-ran"});
    WriteScript("Data/scripts/initeditor.qsc", {"echo initeditor-ran"});
    cGame game;
    Prepare(game, false);
    game.Start();
    ASSERT_TRUE(game.IsEditorRunning());
    EXPECT_TRUE(ConsoleHas(game, "initeditor-ran"));
    EXPECT_FALSE(ConsoleHas(game, "init-ran"));
    // The editor shows the world alone: the menu is on its hidden page and not drawn.
    EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kHiddenPage);
    EXPECT_FALSE(game.GetMenu()->IsActive());
}

TEST_F(cGameTest, MissingStartScriptIsReportedAndTheGameRuns)
{
    cGame game;
    Prepare(game, false);
    game.Start();
    EXPECT_TRUE(ConsoleHas(game, "Interpreter[INTERPRETER]: Warning: File 'scripts/init.qsc' not found."));
    EXPECT_TRUE(game.IsRunning());
    EXPECT_FALSE(game.Frame());
}
// "LastProfile" loads slot 0 only for a profile file that exists in the user
// folder; names that would leave it are refused before the disk is asked.
TEST_F(cGameTest, LastProfileLoadsAnExistingProfileAndRefusesPathNames)
{
    MakeUserFolder();
    WriteScript("AppData/TovrelGames/Mandibo/profile3.qsc", {});
    WriteScript("AppData/TovrelGames/x.qsc", {});
    WriteScript("AppData/TovrelGames/profile0.qsc", {});
    MakeFolder(UserFolder() + "/a");
    WriteScript("AppData/TovrelGames/Mandibo/a/b.qsc", {});
    const struct
    {
        const char* line;
        const char* loaded;  // the slot's file name, or null
        const char* logged;  // a warning, or null
    } cases[] = {
        {"LastProfile profile3", "profile3", nullptr},
        {"LastProfile profile4", nullptr, nullptr},
        {"LastProfile ../x", nullptr, "Game[GAME]: Warning: Cannot use profile name '../x'. Name not allowed."},
        {"LastProfile ../profile0", nullptr,
         "Game[GAME]: Warning: Cannot use profile name '../profile0'. Name not allowed."},
        {"LastProfile a/b", nullptr, "Game[GAME]: Warning: Cannot use profile name 'a/b'. Name not allowed."},
        {"LastProfile C:x", nullptr, "Game[GAME]: Warning: Cannot use profile name 'C:x'. Name not allowed."},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.line);
        WriteConfig({testCase.line});
        {
            cGame game;
            Prepare(game, false);
            game.Start();
            cProfile* profile = game.GetProfile(0);
            if (testCase.loaded != nullptr)
            {
                ASSERT_NE(profile, nullptr);
                EXPECT_EQ(profile->GetFileName(), testCase.loaded);
                EXPECT_TRUE(ConsoleHas(game, std::string("Game[GAME]: Setting profile0 to '") + testCase.loaded + "'."));
            }
            else
            {
                EXPECT_EQ(profile, nullptr);
            }
            if (testCase.logged != nullptr)
            {
                EXPECT_TRUE(ConsoleHas(game, testCase.logged));
            }
            EXPECT_EQ(game.GetProfile(1), nullptr);
        }
        // A loaded profile rewrites the configuration, ending in its own line;
        // otherwise nothing was written. No file appears beside the ones made here.
        std::string config = ReadTextFile(folder / "AppData/TovrelGames/Mandibo/config.qsc");
        if (testCase.loaded != nullptr)
        {
            EXPECT_EQ(config.rfind("screensize ", 0), 0u);
            EXPECT_TRUE(config.ends_with("\r\nLastProfile profile3\r\n")) << config;
        }
        else
        {
            EXPECT_EQ(config, std::string(testCase.line) + "\r\n");
        }
        std::vector<std::string> names;
        for (const cDiskEntry& entry : cDiskFolder::List((folder / "AppData/TovrelGames/Mandibo/*").c_str()))
        {
            names.push_back(entry.name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"a", "config.qsc", "profile3.qsc"}));
    }
}
}  // namespace
