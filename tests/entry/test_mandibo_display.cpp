// The real program with its display, started as the end-to-end runs start it
// (own working folder, user and runtime folders, editor socket): on the
// offscreen driver it makes its OpenGL device, keeps answering while it draws
// and ends cleanly; "screensize" and "reset" make a new display at the new
// size; "quit" after seconds of unpaced frames still ends it promptly, for any
// number of rasterizer threads; on an X server of its own (Xvfb, when
// installed) it draws into a real window and ends with exit code 0, in the
// sanitizer build too; on the dummy driver, which has no OpenGL, it reports
// the failure and still runs and ends cleanly; with no display to reach (and
// no headless driver asked for) it says "No display" and fails instead of
// running unseen. Generous timeouts only; a child still running when a test
// fails is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/cGameProcessTest.h"
#include "tests/support/cXServer.h"

namespace
{
const std::string kDeviceCreated = "Screen[SCREEN]: Device successfully created.";
const std::string kDeviceInitialised = "Renderer[RENDERER]: Device initialized.";

class cMandiboDisplayTest : public cGameProcessTest
{
protected:
    void SetUp() override
    {
        cGameProcessTest::SetUp();
        MakeFolder(folder / "AppData/TovrelGames");
        MakeFolder(folder / "AppData/TovrelGames/Mandibo");
        WriteScript("Data/scripts/initeditor.qsc", {"echo ready"});
    }

    void WriteConfig(const std::vector<std::string>& lines)
    {
        WriteScript("AppData/TovrelGames/Mandibo/config.qsc", lines);
    }

    // Linked to the editor, on the given video driver; output to game.out and game.err.
    bool StartGame(const std::string& videoDriver)
    {
        if (!editor.Start())
        {
            return false;
        }
        Prepare(game, "game", folder / "AppData", videoDriver);
        return game.Start(MANDIBO_BINARY, {});
    }

    // Sends an echo and waits for it: the game still takes and runs editor lines.
    void ExpectAnswer(const std::string& word)
    {
        ASSERT_TRUE(editor.SendLine("echo " + word));
        std::vector<std::string> lines = LinesUntil(word, true);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), word);
    }

    // The rasterizer's thread count (none: its default, one per core).
    void SetRasterizerThreads(const std::optional<std::string>& threads)
    {
        if (threads)
        {
            game.SetVariable("LP_NUM_THREADS", *threads);
        }
        else
        {
            game.RemoveVariable("LP_NUM_THREADS");
        }
    }

    void QuitAndExpectCleanExit()
    {
        ASSERT_TRUE(editor.SendLine("quit"));
        ExpectCleanExit(game);
    }

    // "screensize 640 480" and "reset" from the editor; the last display of
    // the reset is made after the configuration ran again, at the new size.
    void ExpectResetAtNewSize(std::ptrdiff_t devicesInReset)
    {
        ASSERT_TRUE(StartGame("offscreen"));
        LinesUntil("start");

        ASSERT_TRUE(editor.SendLine("screensize 640 480"));
        ASSERT_TRUE(editor.SendLine("reset"));
        // The next tick runs the reset, which ends with the start script again.
        std::vector<std::string> lines = LinesUntil("ready", true);
        EXPECT_EQ(Count(lines, kDeviceCreated), devicesInReset);
        EXPECT_EQ(Count(lines, kDeviceInitialised), devicesInReset);
        std::ptrdiff_t loaded = IndexOf(lines, "Qorrin: Config loaded.");
        ASSERT_LT(loaded, std::ptrdiff_t(lines.size()));
        std::vector<std::string> last(lines.begin() + loaded, lines.end());
        EXPECT_LT(IndexOf(last, "Screen[SCREEN]: Window 640X480."), IndexOf(last, kDeviceCreated));
        EXPECT_LT(IndexOf(last, kDeviceCreated), IndexOf(last, kDeviceInitialised));
        EXPECT_LT(IndexOf(last, kDeviceInitialised), IndexOf(last, "ready"));

        ExpectAnswer("still-running");
        QuitAndExpectCleanExit();
    }

    // After the editor: killed, if still running, before the editor goes.
    cChildProcess game;
};

TEST_F(cMandiboDisplayTest, OffscreenMakesTheDeviceAndKeepsRunningUntilQuit)
{
    ASSERT_TRUE(StartGame("offscreen"));
    std::vector<std::string> lines = LinesUntil("start");
    EXPECT_EQ(Count(lines, kDeviceCreated), 1);
    // The display is made during the start-up, before the application.
    std::ptrdiff_t created = IndexOf(lines, kDeviceCreated);
    EXPECT_LT(IndexOf(lines, "Renderer[RENDERER]: Creating OpenGL renderer..."), created);
    EXPECT_LT(created, IndexOf(lines, kDeviceInitialised));
    EXPECT_LT(IndexOf(lines, kDeviceInitialised), IndexOf(lines, "Qorrin: Initialization completed."));
    EXPECT_LT(IndexOf(lines, "Qorrin: Initialization completed."), IndexOf(lines, "ready"));
    EXPECT_LT(IndexOf(lines, "ready"), std::ptrdiff_t(lines.size()));

    // Frames run between the lines; the game answers every one of them.
    for (const char* word : {"first", "second", "third"})
    {
        ExpectAnswer(word);
    }
    QuitAndExpectCleanExit();
    EXPECT_EQ(ReadTextFile(folder / "game.err").find("Fatal Error!"), std::string::npos);
}

// "screensize 640 480" and "reset" from the editor, then a line and "quit".
// A full-screen reset makes and releases a windowed display first, so the
// reset makes devicesInReset devices.
TEST_F(cMandiboDisplayTest, ScreenSizeAndResetMakeANewWindowedDisplayAtTheNewSize)
{
    WriteConfig({"fullscreen 0"});
    ExpectResetAtNewSize(1);
}

TEST_F(cMandiboDisplayTest, ScreenSizeAndResetMakeANewDisplayAfterFullScreen)
{
    WriteConfig({"fullscreen 1"});
    ExpectResetAtNewSize(2);
}

TEST_F(cMandiboDisplayTest, WithoutOpenGLTheFailureIsReportedAndTheGameStillRuns)
{
    ASSERT_TRUE(StartGame("dummy"));
    std::vector<std::string> lines = LinesUntil("start");
    EXPECT_LT(IndexOf(lines, "Renderer[RENDERER]: Creating OpenGL renderer..."), std::ptrdiff_t(lines.size()));
    EXPECT_EQ(Count(lines, kDeviceCreated), 0);
    EXPECT_EQ(Count(lines, kDeviceInitialised), 0);
    EXPECT_LT(IndexOf(lines, "ready"), std::ptrdiff_t(lines.size()));

    ExpectAnswer("no-device");
    // A reset tries again, fails again and leaves the game running.
    ASSERT_TRUE(editor.SendLine("reset"));
    std::vector<std::string> reset = LinesUntil("ready", true);
    EXPECT_LT(IndexOf(reset, "Renderer[RENDERER]: Creating OpenGL renderer..."), IndexOf(reset, "ready"));
    EXPECT_EQ(Count(reset, kDeviceCreated), 0);
    ExpectAnswer("after-reset");
    QuitAndExpectCleanExit();
    // The failure reaches the error stream as the text of its message box.
    EXPECT_NE(ReadTextFile(folder / "game.err").find("Fatal Error! Cannot create window."), std::string::npos)
        << ReadTextFile(folder / "game.err");
}

// No display to reach, whether none is named or the named one does not answer:
// with SDL_VIDEODRIVER unset SDL would fall back to its offscreen driver, and a
// driver asked for by name that cannot start would leave the game windowless.
TEST_F(cMandiboDisplayTest, WithNoDisplayToReachItSaysNoDisplayAndFails)
{
    const std::string noneAnswers = "neither DISPLAY nor WAYLAND_DISPLAY names one that answers";
    struct Case
    {
        const char* name;
        const char* display;
        const char* waylandDisplay;
        const char* videoDriver;
        std::string reason;
    };
    const Case cases[] = {
        {"none named", nullptr, nullptr, nullptr, noneAnswers},
        {"X11 display that does not answer", ":987", nullptr, nullptr, noneAnswers},
        {"Wayland display that does not answer", nullptr, "qorrin-no-such-display", nullptr, noneAnswers},
        {"x11 asked for", nullptr, nullptr, "x11", "the video driver 'x11' that SDL_VIDEODRIVER asks for does not start ("},
    };
    ASSERT_TRUE(editor.Start());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cChildProcess run;
        Prepare(run, "game", folder / "AppData");
        c.videoDriver != nullptr ? run.SetVariable("SDL_VIDEODRIVER", c.videoDriver)
                                 : run.RemoveVariable("SDL_VIDEODRIVER");
        c.display != nullptr ? run.SetVariable("DISPLAY", c.display) : run.RemoveVariable("DISPLAY");
        c.waylandDisplay != nullptr ? run.SetVariable("WAYLAND_DISPLAY", c.waylandDisplay)
                                    : run.RemoveVariable("WAYLAND_DISPLAY");
        // A text console's display (KMSDRM) only when the test owns the screen.
        run.SetVariable("SDL_KMSDRM_REQUIRE_DRM_MASTER", "1");
        ASSERT_TRUE(run.Start(MANDIBO_BINARY, {}));
        ASSERT_TRUE(run.Wait(kWait)) << "the game did not end";
        std::string errors = ReadTextFile(folder / "game.err");
        EXPECT_TRUE(run.ExitedNormally()) << "signal " << run.GetTermSignal() << "\n" << errors;
        EXPECT_EQ(run.GetExitCode(), 1) << errors;
        std::string box = "Fatal Error! No display: " + c.reason;
        EXPECT_NE(errors.find(box), std::string::npos) << errors;
        EXPECT_NE(errors.find(". To run without showing anything, set SDL_VIDEODRIVER=offscreen.\n"), std::string::npos)
            << errors;
        // It ended before the engine started: no log, no editor link.
        EXPECT_EQ(errors.find("Qorrin Engine ["), std::string::npos) << errors;
        EXPECT_FALSE(editor.IsConnected());
        EXPECT_EQ(editor.GetConnectionCount(), 0);
    }
}

// Presented without vertical sync, frames come far faster than one software
// rasterizer thread draws them; were they let pile up, "quit" would wait for
// all of them to be drawn (more than a minute after a few seconds of frames).
class cMandiboQuitTest : public cMandiboDisplayTest, public ::testing::WithParamInterface<std::optional<std::string>>
{
};

TEST_P(cMandiboQuitTest, QuitAfterSecondsOfFramesEndsTheGame)
{
    ASSERT_TRUE(editor.Start());
    Prepare(game, "game", folder / "AppData");
    SetRasterizerThreads(GetParam());
    ASSERT_TRUE(game.Start(MANDIBO_BINARY, {}));
    LinesUntil("start");
    ExpectAnswer("drawing");
    std::this_thread::sleep_for(std::chrono::seconds(3));  // frames pile up meanwhile; nothing is timed
    ExpectAnswer("still-drawing");

    ASSERT_TRUE(editor.SendLine("quit"));
    // Bounds only the hang: an ended game ends within about a second.
    ASSERT_TRUE(game.Wait(20000)) << "the game did not end after quit";
    EXPECT_TRUE(game.ExitedNormally()) << ReadTextFile(folder / "game.err");
    EXPECT_EQ(game.GetExitCode(), 0) << ReadTextFile(folder / "game.err");
}

// An X server of the test's own, so the game runs on SDL's X11 driver as on a
// desktop (and SDL opens the session bus, as it does wherever a display is named).
class cMandiboX11Test : public cMandiboDisplayTest
{
protected:
    void TearDown() override
    {
        game.Kill();  // before its display goes
        xserver.Stop();
    }

    cXServer xserver;
};

TEST_F(cMandiboX11Test, OnAnXServerTheGameDrawsInAWindowAndEndsWithExitCodeZero)
{
    std::string program = cXServer::Find();
    if (program.empty())
    {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    std::string display = xserver.Start(program, folder.Path());
    ASSERT_FALSE(display.empty()) << ReadTextFile(folder / "xvfb.err");
    ASSERT_TRUE(editor.Start());
    Prepare(game, "game", folder / "AppData", "x11");
    game.SetVariable("DISPLAY", display);
    ASSERT_TRUE(game.Start(MANDIBO_BINARY, {}));

    std::vector<std::string> lines = LinesUntil("start");
    EXPECT_EQ(Count(lines, kDeviceCreated), 1) << ReadTextFile(folder / "game.err");
    EXPECT_EQ(Count(lines, kDeviceInitialised), 1);
    ExpectAnswer("on-x11");
    // In the sanitizer build a leak report would end the game with exit code 1 here.
    QuitAndExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(RasterizerThreads, cMandiboQuitTest,
                         ::testing::Values(std::optional<std::string>("1"), std::optional<std::string>("0"),
                                           std::optional<std::string>()),
                         [](const ::testing::TestParamInfo<std::optional<std::string>>& info) {
                             return info.param ? "Threads" + *info.param : std::string("DefaultThreads");
                         });
}  // namespace
