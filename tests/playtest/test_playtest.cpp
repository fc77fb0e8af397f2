// Playtests of the real program: it runs on an X server of the test's own,
// from a scratch working folder that links the shipped Data/, with private
// user, config and runtime folders, and is driven only by real X input
// (XTest) while the test reads its log and takes screenshots. Every wait is
// for a condition (a page the menu says it shows, a file written), bounded
// only to catch a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cChildProcess.h"
#include "tests/support/cTestImage.h"
#include "tests/support/cXInput.h"
#include "tests/support/cXServer.h"

namespace
{
// Hangs only: a loaded machine and the sanitizer build take far less.
constexpr int kHang = 240000;  // ms

class cPlaytest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        std::string program = cXServer::Find();
        if (program.empty())
        {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        std::filesystem::create_symlink(std::string(QORRIN_SOURCE_DIR) + "/Data", folder / "Data");
        for (const char* sub : {"home", "data", "config", "cache"})
        {
            MakeFolder(folder / sub);
        }
        ::mkdir((folder / "run").c_str(), 0700);
        display = server.Start(program, folder.Path());
        ASSERT_FALSE(display.empty()) << ReadTextFile(folder / "xvfb.err");
        ASSERT_TRUE(input.Open(display)) << input.GetError();
        output = std::string(QORRIN_TEST_OUTPUT_DIR) + "/playtest";
        std::filesystem::create_directories(output);
    }

    void TearDown() override
    {
        game.Kill();  // before its display goes
        input.Close();
        server.Stop();
    }

    bool StartGame()
    {
        game.SetWorkingFolder(folder.Path());
        game.SetVariable("HOME", folder / "home");
        game.SetVariable("XDG_DATA_HOME", folder / "data");
        game.SetVariable("XDG_CONFIG_HOME", folder / "config");
        game.SetVariable("XDG_CACHE_HOME", folder / "cache");
        game.SetVariable("XDG_RUNTIME_DIR", folder / "run");
        game.RemoveVariable("QORRIN_EDITOR_SOCKET");
        game.RemoveVariable("WAYLAND_DISPLAY");
        game.SetVariable("DISPLAY", display);
        game.SetVariable("SDL_VIDEODRIVER", "x11");
        game.SetVariable("SDL_AUDIODRIVER", "dummy");
        // Its exit leak check costs seconds under load in the sanitizer build.
        game.SetVariable("ASAN_OPTIONS", "detect_leaks=0");
        errorStart = 0;
        game.SetOutputFiles(folder / "game.out", folder / "game.err");
        return game.Start(MANDIBO_BINARY, {});
    }

    // Waits until the game's log (after the last line waited for) holds text.
    bool WaitForLog(const std::string& text)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHang);
        while (std::chrono::steady_clock::now() < deadline)
        {
            std::string log = ReadTextFile(folder / "game.err");
            size_t at = log.find(text, errorStart);
            if (at != std::string::npos)
            {
                errorStart = at + text.size();
                return true;
            }
            if (!game.IsRunning())
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    ::testing::AssertionResult WaitForPage(int page)
    {
        if (WaitForLog("Page " + std::to_string(page) + "."))
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "page " << page << " never shown\n" << ReadTextFile(folder / "game.err");
    }

    void Shot(const std::string& name)
    {
        cTestImage image;
        ASSERT_TRUE(input.Grab(image)) << input.GetError();
        ASSERT_TRUE(image.WritePng(output + "/" + name + ".png"));
    }

    // Screen pixels of a point in the menu's virtual units (1200 high, as wide as the screen's shape).
    int ScreenX(float x) const { return int(x * float(input.GetScreenHeight()) / 1200.0f); }
    int ScreenY(float y) const { return int(y * float(input.GetScreenHeight()) / 1200.0f); }
    float VirtualWidth() const { return 1200.0f * float(input.GetScreenWidth()) / float(input.GetScreenHeight()); }

    // Clicks the point until the menu shows page: a widget still sliding in misses a click.
    ::testing::AssertionResult ClickUntilPage(float x, float y, int page)
    {
        const std::string line = "Page " + std::to_string(page) + ".";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHang);
        while (std::chrono::steady_clock::now() < deadline && game.IsRunning())
        {
            input.Click(ScreenX(x), ScreenY(y));
            for (int i = 0; i < 25; ++i)
            {
                std::string log = ReadTextFile(folder / "game.err");
                size_t at = log.find(line, errorStart);
                if (at != std::string::npos)
                {
                    errorStart = at + line.size();
                    return ::testing::AssertionSuccess();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        }
        return ::testing::AssertionFailure() << "page " << page << " never shown\n" << ReadTextFile(folder / "game.err");
    }

    cScratchFolder folder;
    cXServer server;
    std::string display;
    cXInput input;
    std::string output;
    size_t errorStart = 0;
    cChildProcess game;  // last: killed first
};

// A new player: a profile is created from the keyboard, the story map opens, the first mission
// starts and bugs are sent under a fixed strategy; asked to close in the middle, the game ends
// cleanly and the profile stays on disk.
TEST_F(cPlaytest, ANewPlayerCreatesAProfileAndPlaysTheFirstMission)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(WaitForPage(16));
    ASSERT_TRUE(input.Type("tester")) << input.GetError();
    // The create panel's OK button, as the menu places the panel.
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 600.0f + 48.0f + 88.0f, 400.0f + 192.0f + 30.0f, 7));
    Shot("menu");
    // The story button, left of where the two-player button overlaps it.
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 600.0f + 80.0f, 580.0f + 45.0f, 8));
    // The first mission's button. The map slides against the pointer (it is wider than the
    // screen), so this is the one point where the pointer and the button's centre meet.
    ASSERT_TRUE(ClickUntilPage(311.0f, 1012.0f, 17));
    Shot("map");
    // The fixed strategy: the HUD's first three bug buttons in turn, each sent through a gate's
    // arrow (where the battle's camera shows the arrows at this screen size).
    const float buttons[][2] = {{75.0f, 156.0f}, {75.0f, 278.0f}, {75.0f, 398.0f}};
    const float arrows[][2] = {{508.0f, 812.0f}, {809.0f, 805.0f}, {1075.0f, 812.0f}};
    for (int clicks = 0; clicks < 60 && game.IsRunning(); ++clicks)
    {
        const float* button = buttons[clicks % 3];
        input.Click(ScreenX(button[0]), ScreenY(button[1]));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const float* arrow = arrows[(clicks / 3) % 3];
        input.Click(ScreenX(arrow[0]), ScreenY(arrow[1]));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    Shot("battle");
    // The system asks it to close in the middle of the mission: it ends cleanly, the profile kept.
    ASSERT_TRUE(game.Signal(SIGTERM));
    ASSERT_TRUE(game.Wait(kHang)) << "the game did not end";
    EXPECT_TRUE(game.ExitedNormally()) << ReadTextFile(folder / "game.err");
    EXPECT_EQ(game.GetExitCode(), 0) << ReadTextFile(folder / "game.err");
    std::string profile = ReadTextFile(folder / "data/TovrelGames/Mandibo/profile0.qsc");
    EXPECT_NE(profile.find("tester"), std::string::npos) << profile;
}
}  // namespace
