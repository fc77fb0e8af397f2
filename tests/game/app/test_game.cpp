// The game's application object as the engine drives it: its names, the
// commands it adds under "GAME" beside the engine's, the quit request in two
// steps, and the start script it picks with and without the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "game/app/cGame.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cFakeEditor.h"

namespace
{
class cGameTest : public cApplicationTest
{
protected:
    bool ConsoleHas(cGame& game, const std::string& line)
    {
        std::vector<std::string> shown = ShownLines(game.GetConsole());
        return std::find(shown.begin(), shown.end(), line) != shown.end();
    }
};

TEST_F(cGameTest, ConstructionNamesTheGameAndCreatesNothing)
{
    cGame game;
    EXPECT_EQ(cQorrin::Get(), &game);
    EXPECT_EQ(game.GetName(), "Game");
    EXPECT_EQ(game.GetTag(), "GAME");
    EXPECT_EQ(game.GetApplicationName(), "Mandibo");
    EXPECT_EQ(game.GetState(), cGame::kStateStart);
    EXPECT_EQ(game.GetInterpreter(), nullptr);
    EXPECT_EQ(game.GetConsole(), nullptr);
    EXPECT_FALSE(game.IsRunning());
}

TEST_F(cGameTest, GameCommandsAreRegisteredUnderGameBesideTheEngineCommands)
{
    cGame game;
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

TEST_F(cGameTest, QuitRequestClosesAtTheNextTickOrAtOnceWhenAlreadyClosing)
{
    {
        cGame game;
        game.Start();
        game.RequestQuit();
        EXPECT_FALSE(game.IsQuitRequested());
        EXPECT_TRUE(game.Frame());  // the closing state ends the game at its next tick
        EXPECT_EQ(game.GetState(), cGame::kStateQuitting);
    }
    {
        cGame game;
        game.Start();
        game.RequestQuit();
        game.RequestQuit();
        EXPECT_TRUE(game.IsQuitRequested());
    }
}

TEST_F(cGameTest, StartScriptIsInitWithoutTheEditor)
{
    MakeFolder(folder / "Data/scripts");
    WriteScript("Data/scripts/init.qsc", {"echo init-ran"});
    WriteScript("Data/scripts/initeditor.qsc", {"echo initeditor-ran"});
    cGame game;
    game.Start();
    EXPECT_TRUE(ConsoleHas(game, "init-ran"));
    EXPECT_FALSE(ConsoleHas(game, "initeditor-ran"));
}

TEST_F(cGameTest, StartScriptIsInitEditorWhileTheEditorIsLinked)
{
    cFakeEditor editor(folder / "editor.sock");
    ASSERT_TRUE(editor.Start());
    MakeFolder(folder / "Data/scripts");
    WriteScript("Data/scripts/init.qsc", {"echo init-ran"});
    WriteScript("Data/scripts/initeditor.qsc", {"echo initeditor-ran"});
    cGame game;
    game.Start();
    ASSERT_TRUE(game.IsEditorRunning());
    EXPECT_TRUE(ConsoleHas(game, "initeditor-ran"));
    EXPECT_FALSE(ConsoleHas(game, "init-ran"));
}

TEST_F(cGameTest, MissingStartScriptIsReportedAndTheGameRuns)
{
    cGame game;
    game.Start();
    EXPECT_TRUE(ConsoleHas(game, "Interpreter[INTERPRETER]: Warning: File 'scripts/init.qsc' not found."));
    EXPECT_TRUE(game.IsRunning());
    EXPECT_FALSE(game.Frame());
}
}  // namespace
