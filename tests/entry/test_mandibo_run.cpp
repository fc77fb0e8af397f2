// The real program, started in a scratch working folder with its own start
// scripts, user folder, runtime folder and editor socket: it runs its scripts,
// talks to the (fake) editor, runs the user's configuration, refuses a second
// start without writing anything, and ends cleanly with exit code 0 when the
// editor says "quit" or the system asks it to close. Its log reaches standard
// error too; without its data folder it says which folder it looked for and
// fails. Generous timeouts only; a child still running when a test fails is killed.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/platform/cDiskFolder.h"
#include "tests/support/cGameProcessTest.h"

namespace
{
class cMandiboRunTest : public cGameProcessTest
{
protected:
    bool StartGame(cChildProcess& game, const std::string& name = "game")
    {
        Prepare(game, name, folder / "AppData");
        return game.Start(MANDIBO_BINARY, {});
    }

    // The lines of a stream's file, whatever else (driver noise) it holds.
    std::vector<std::string> LinesOf(const std::string& name)
    {
        std::vector<std::string> lines;
        std::istringstream input(ReadTextFile(folder / name));
        for (std::string line; std::getline(input, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

    // The working folder as the program sees it (the scratch path may pass a link).
    std::string RealFolder()
    {
        char real[PATH_MAX];
        return ::realpath(folder.Path().c_str(), real) != nullptr ? std::string(real) : folder.Path();
    }
};

TEST_F(cMandiboRunTest, TheLogReachesStandardErrorInTheConsolesOrder)
{
    WriteScript("Data/scripts/init.qsc", {"echo from-the-start-script", "quit"});
    cChildProcess game;
    ASSERT_TRUE(StartGame(game));
    ExpectCleanExit(game);

    std::vector<std::string> lines = LinesOf("game.err");
    std::ptrdiff_t banner = std::ptrdiff_t(lines.size());
    for (size_t i = 0; i < lines.size() && banner == std::ptrdiff_t(lines.size()); ++i)
    {
        if (lines[i].rfind("Qorrin Engine [", 0) == 0)
        {
            banner = std::ptrdiff_t(i);
        }
    }
    ASSERT_LT(banner, std::ptrdiff_t(lines.size())) << ReadTextFile(folder / "game.err");
    EXPECT_EQ(lines[size_t(banner) + 1], "Application: Mandibo");
    EXPECT_LT(banner, IndexOf(lines, "Game[GAME]: User path: " + folder / "AppData/TovrelGames/Mandibo"));
    EXPECT_LT(IndexOf(lines, "Qorrin: Initializing application..."), IndexOf(lines, "from-the-start-script"));
    EXPECT_LT(IndexOf(lines, "from-the-start-script"), std::ptrdiff_t(lines.size()));
    // The console is the one log: standard output stays empty.
    EXPECT_EQ(ReadTextFile(folder / "game.out"), "");
}

// No "Data" at all, or a file of that name: the program names the folder it
// looked for, fails, and has made and written nothing.
TEST_F(cMandiboRunTest, WithoutADataFolderItSaysWhichFolderItLookedForAndFails)
{
    for (bool dataIsAFile : {false, true})
    {
        SCOPED_TRACE(dataIsAFile ? "a file named Data" : "no Data");
        ::rmdir((folder / "Data/scripts").c_str());
        ::rmdir((folder / "Data").c_str());
        ::unlink((folder / "Data").c_str());
        if (dataIsAFile)
        {
            WriteTextFile(folder / "Data", "not a folder");
        }
        cChildProcess game;
        ASSERT_TRUE(StartGame(game));
        ASSERT_TRUE(game.Wait(kWait)) << "the game did not end";
        std::string errors = ReadTextFile(folder / "game.err");
        EXPECT_TRUE(game.ExitedNormally()) << "signal " << game.GetTermSignal() << "\n" << errors;
        EXPECT_EQ(game.GetExitCode(), 1) << errors;
        EXPECT_TRUE(Contains(LinesOf("game.err"), "Fatal Error! The data folder " + RealFolder() +
                                                       "/Data is missing. Start Mandibo in the folder "
                                                       "that holds its Data folder."))
            << errors;
        EXPECT_TRUE(cDiskFolder::List((folder / "AppData/*").c_str()).empty());
    }
}

TEST_F(cMandiboRunTest, WithoutEditorTheStartScriptRunsAndCanEndTheGame)
{
    WriteScript("Data/scripts/init.qsc", {"quit"});
    WriteScript("Data/scripts/initeditor.qsc", {"echo wrong-script"});
    cChildProcess game;
    ASSERT_TRUE(StartGame(game));
    ExpectCleanExit(game);
    // The user folders were made.
    struct stat status;
    EXPECT_EQ(::stat((folder / "AppData/TovrelGames/Mandibo").c_str(), &status), 0);
}

TEST_F(cMandiboRunTest, EditorSeesEveryLineAndDrivesTheGameUntilQuit)
{
    ASSERT_TRUE(editor.Start());
    WriteScript("Data/scripts/init.qsc", {"echo wrong-script"});
    WriteScript("Data/scripts/initeditor.qsc", {"echo editor-script-ran"});
    cChildProcess game;
    ASSERT_TRUE(StartGame(game));

    std::vector<std::string> lines = LinesUntil("start");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Qorrin Engine [", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Application: Mandibo");
    EXPECT_TRUE(Contains(lines, "JobHandler: Initialized."));
    EXPECT_TRUE(Contains(lines, "FileSystem[FILESYSTEM]: Initialized."));
    EXPECT_TRUE(Contains(lines, "Game[GAME]: User path: " + folder / "AppData/TovrelGames/Mandibo"));
    EXPECT_FALSE(Contains(lines, "wrong-script"));
    // The editor's start script runs inside the application's initialisation.
    EXPECT_LT(IndexOf(lines, "Qorrin: Initializing application..."), IndexOf(lines, "editor-script-ran"));
    EXPECT_LT(IndexOf(lines, "editor-script-ran"), IndexOf(lines, "Qorrin: Application initialized."));
    EXPECT_LT(IndexOf(lines, "Qorrin: Application initialized."), std::ptrdiff_t(lines.size()));

    ASSERT_TRUE(editor.SendLine("echo hello"));
    EXPECT_EQ(LinesUntil("hello", true).back(), "hello");
    // Script lines with their quotes, and a bad line that is only reported.
    ASSERT_TRUE(editor.SendLine("no_such_command"));
    ASSERT_TRUE(editor.SendLine("echo \"two words\""));
    std::vector<std::string> more = LinesUntil("two words", true);
    EXPECT_TRUE(Contains(more, "Interpreter[INTERPRETER]: Warning: Command 'no_such_command' is not available in "
                               "module 'Game' [GAME]."));

    ASSERT_TRUE(editor.SendLine("quit"));
    ExpectCleanExit(game);
    EXPECT_TRUE(editor.WaitForDisconnect(kWait));
    EXPECT_EQ(editor.GetConnectionCount(), 1);
}

TEST_F(cMandiboRunTest, ConfigurationInTheUserFolderRunsAtStartUp)
{
    ASSERT_TRUE(editor.Start());
    MakeFolder(folder / "AppData/TovrelGames");
    MakeFolder(folder / "AppData/TovrelGames/Mandibo");
    WriteScript("AppData/TovrelGames/Mandibo/config.qsc", {"echo config-ran", "screensize 800 600"});
    WriteScript("Data/scripts/initeditor.qsc", {"echo ready"});
    cChildProcess game;
    ASSERT_TRUE(StartGame(game));
    std::vector<std::string> lines = LinesUntil("start");
    std::ptrdiff_t found = IndexOf(lines, "Qorrin: Config file found. Loading...");
    ASSERT_LT(found, std::ptrdiff_t(lines.size()));
    EXPECT_EQ(lines[size_t(found) + 1], "config-ran");
    EXPECT_EQ(lines[size_t(found) + 2], "Qorrin: Config loaded.");
    ASSERT_TRUE(editor.SendLine("quit"));
    ExpectCleanExit(game);
    // The configuration is read, never rewritten by the start.
    EXPECT_EQ(ReadTextFile(folder / "AppData/TovrelGames/Mandibo/config.qsc"),
              "echo config-ran\r\nscreensize 800 600\r\n");
}

TEST_F(cMandiboRunTest, SecondStartExitsAtOnceWritingNothingAndRaisesTheFirst)
{
    ASSERT_TRUE(editor.Start());
    WriteScript("Data/scripts/initeditor.qsc", {"echo ready"});
    cChildProcess first;
    ASSERT_TRUE(StartGame(first, "first"));
    LinesUntil("start");

    MakeFolder(folder / "SecondData");
    cChildProcess second;
    Prepare(second, "second", folder / "SecondData");
    ASSERT_TRUE(second.Start(MANDIBO_BINARY, {}));
    ExpectCleanExit(second, "second");
    EXPECT_EQ(ReadTextFile(folder / "second.out"), "");
    EXPECT_EQ(ReadTextFile(folder / "second.err"), "");
    EXPECT_TRUE(cDiskFolder::List((folder / "SecondData/*").c_str()).empty());

    // The first was asked to come to the front; the second never linked to the editor.
    LinesUntil("System: Query Open...", true);
    EXPECT_EQ(editor.GetConnectionCount(), 1);
    ASSERT_TRUE(editor.SendLine("quit"));
    ExpectCleanExit(first, "first");
}

TEST_F(cMandiboRunTest, CloseRequestEndsTheGameAfterTheFadeToBlack)
{
    ASSERT_TRUE(editor.Start());
    WriteScript("Data/scripts/initeditor.qsc", {"echo ready"});
    cChildProcess game;
    ASSERT_TRUE(StartGame(game));
    LinesUntil("start");
    // SIGTERM reaches the game as a close request; it ends once the screen is black.
    ASSERT_TRUE(game.Signal(SIGTERM));
    LinesUntil("System: Close...", true);
    ExpectCleanExit(game);
}

TEST_F(cMandiboRunTest, ASecondCloseRequestEndsTheGameWithoutWaitingForTheFade)
{
    ASSERT_TRUE(editor.Start());
    WriteScript("Data/scripts/initeditor.qsc", {"echo ready"});
    cChildProcess game;
    ASSERT_TRUE(StartGame(game));
    LinesUntil("start");
    ASSERT_TRUE(game.Signal(SIGTERM));
    LinesUntil("System: Close...", true);
    ASSERT_TRUE(game.Signal(SIGTERM));
    ExpectCleanExit(game);
}

TEST_F(cMandiboRunTest, QuitFromTheStartScriptEndsAfterTheFadeWithTheGameBuilt)
{
    ASSERT_TRUE(editor.Start());
    WriteScript("Data/scripts/initeditor.qsc", {"echo ready", "quit"});
    cChildProcess game;
    ASSERT_TRUE(StartGame(game));
    std::vector<std::string> lines = LinesUntil("start");
    EXPECT_TRUE(Contains(lines, "ready"));
    EXPECT_LT(IndexOf(lines, "ready"), IndexOf(lines, "Qorrin: Application initialized."));
    ExpectCleanExit(game);
}
}  // namespace
