// Playtests of the real program: it runs on an X server of the test's own,
// from a scratch working folder that links the shipped Data/, with private
// user, config and runtime folders, and is driven only by real X input
// (XTest) while the test reads its log and takes screenshots. Every wait is
// for a condition (a page the menu says it shows, a file written), bounded
// only to catch a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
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
// A whole battle, bounded only to catch one that never ends.
constexpr int kBattleHang = 600000;  // ms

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
        // The game's log stays beside the pictures, for a person to read what a run did.
        if (!output.empty())
        {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            WriteTextFile(output + "/" + test->name() + ".log", ReadTextFile(folder / "game.err"));
        }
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

    // Opens the console, types the line, runs it and closes the console, until the log shows the
    // line run. The console's key keeps every character of the frame it is pressed in, so keys
    // sent apart that a slow game takes in one frame are lost; the sequence leaves the console
    // closed and empty whatever was lost, so it is simply made again.
    ::testing::AssertionResult RunInConsole(const std::string& line)
    {
        const auto pause = std::chrono::milliseconds(300);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHang);
        const std::string ran = ">" + line + "\n";
        while (std::chrono::steady_clock::now() < deadline && game.IsRunning())
        {
            // A line that ran late is not typed again.
            if (WaitForLogFor(ran, 0))
            {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(pause);
            if (!input.Key("grave"))
            {
                return ::testing::AssertionFailure() << input.GetError();
            }
            std::this_thread::sleep_for(pause);
            if (!input.Type(line))
            {
                return ::testing::AssertionFailure() << input.GetError();
            }
            std::this_thread::sleep_for(pause);
            input.Key("Return");
            // The closing key only once the line ran, or the line could be lost with it.
            const bool done = WaitForLogFor(ran, 2000);
            input.Key("grave");
            if (done)
            {
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "the console never ran " << line << "\n" << ReadTextFile(folder / "game.err");
    }

    // Keeps only the lines of a saved file that start with one of the keys.
    static std::string LinesStarting(const std::string& text, const std::vector<std::string>& keys)
    {
        std::istringstream in(text);
        std::string line;
        std::string kept;
        while (std::getline(in, line))
        {
            size_t first = line.find_first_not_of(" \t");
            for (const std::string& key : keys)
            {
                if (first != std::string::npos && line.compare(first, key.size(), key) == 0)
                {
                    kept += line.substr(first) + "\n";
                    break;
                }
            }
        }
        return kept;
    }

    std::string UserFile(const std::string& name) const
    {
        return folder / ("data/TovrelGames/Mandibo/" + name);
    }

    // From the first start (no player yet) into the first mission.
    void NewPlayerStartsTheFirstMission()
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
    }

    // The in-game Menu button (centre of its 256 x 80 image) pauses; the pause panel's
    // save-and-quit button (centre of its 448 x 72 image) leaves for the menu. True when the game
    // was saved. Before the battle has begun there is nothing to save and the button is greyed,
    // so the pause waits for the battle's beginning.
    bool SaveAndQuit()
    {
        EXPECT_TRUE(WaitForLog("Battle begins.")) << ReadTextFile(folder / "game.err");
        const size_t begun = errorStart;
        EXPECT_TRUE(ClickOnPausePage(VirtualWidth() / 2.0f - 248.0f + 24.0f + 224.0f, 256.0f + 448.0f + 36.0f, 6));
        const bool saved = ReadTextFile(folder / "game.err").find("Game saved.", begun) != std::string::npos;
        EXPECT_TRUE(WaitForPage(7));
        return saved;
    }

    // The page the log last names after from; the battle page when it names none (every caller
    // starts on it).
    static int LastPageSince(const std::string& log, size_t from)
    {
        const std::string key = "]: Page ";
        size_t at = log.rfind(key);
        if (at == std::string::npos || at < from)
        {
            return kBattlePage;
        }
        return std::atoi(log.c_str() + at + key.size());
    }

    static constexpr int kBattlePage = 17;
    static constexpr int kPausePage = 18;

    // From the battle page, clicks the pause panel's button at the point until the menu shows
    // page (the pause page itself with the Menu button's point unused), pausing with the Menu
    // button first and again whenever the log shows the pause closed. The Menu button toggles:
    // a click made again before a slow frame took the first one closes the pause the first one
    // opened. So a click is made again only when the log shows no page since it for a while, and
    // that while doubles each time the pause is seen closed, until it outlasts the game's frames.
    // The pointer rests on the point before each click, so what lies under it is found whatever
    // the frame rate.
    ::testing::AssertionResult ClickOnPausePage(float x, float y, int page)
    {
        const std::string line = "]: Page " + std::to_string(page) + ".";
        const float menu[2] = {VirtualWidth() - 283.0f + 128.0f, 16.0f + 40.0f};
        const std::string resumed = "]: Page " + std::to_string(kBattlePage) + ".";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHang);
        while (std::chrono::steady_clock::now() < deadline && game.IsRunning())
        {
            std::string log = ReadTextFile(folder / "game.err");
            const int shown = LastPageSince(log, errorStart);
            // Every battle page named since the start is a pause closed again.
            int closed = 0;
            for (size_t at = log.find(resumed, errorStart); at != std::string::npos; at = log.find(resumed, at + 1))
            {
                ++closed;
            }
            const auto interval = std::chrono::milliseconds(1000) * (1 << std::min(closed, 6));
            // The pause page as the goal is reached only while it stands, and only once no click
            // made too soon closes it again.
            const size_t at = page == kPausePage ? (shown == kPausePage ? log.rfind(line) : std::string::npos)
                                                 : log.find(line, errorStart);
            if (at != std::string::npos)
            {
                if (page != kPausePage || PageStaysFor(log.size(), interval))
                {
                    errorStart = at + line.size();
                    return ::testing::AssertionSuccess();
                }
                continue;
            }
            if (shown != kBattlePage && shown != kPausePage)
            {
                return ::testing::AssertionFailure() << "page " << shown << " shown on the way to page " << page << "\n" << log;
            }
            const float pointX = shown == kPausePage ? x : menu[0];
            const float pointY = shown == kPausePage ? y : menu[1];
            input.MoveTo(ScreenX(pointX), ScreenY(pointY));
            input.Click(ScreenX(pointX), ScreenY(pointY));
            PageStaysFor(log.size(), interval);
        }
        return ::testing::AssertionFailure() << "page " << page << " never shown\n" << ReadTextFile(folder / "game.err");
    }

    // Waits up to ms for a page line in the log after from; true when none came.
    bool PageStaysFor(size_t from, std::chrono::milliseconds ms)
    {
        auto until = std::chrono::steady_clock::now() + ms;
        do
        {
            if (ReadTextFile(folder / "game.err").find("]: Page ", from) != std::string::npos)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < until && game.IsRunning());
        return true;
    }

    void Quit()
    {
        ASSERT_TRUE(game.Signal(SIGTERM));
        ASSERT_TRUE(game.Wait(kHang)) << "the game did not end";
        EXPECT_TRUE(game.ExitedNormally()) << ReadTextFile(folder / "game.err");
        EXPECT_EQ(game.GetExitCode(), 0) << ReadTextFile(folder / "game.err");
    }

    // The HUD's bug slots (120 x 120 at x 16, one every 120 from y 96) hold these types for a
    // new player.
    static constexpr const char* kSlotTypes[] = {"ant", "bee", "littlebeetle"};

    // One launch of the fixed strategy: the slot's type is chosen, then sent through the arrow
    // over an own gate. Every click is made again until the game's log says it took it: a click
    // before the slots have come in, while the type reloads or the player is short of nectar,
    // before the arrow is found under the pointer or while its gate waits or burns is lost, and
    // a slow game only takes more clicks. False when the results page came first, or at the
    // deadline.
    bool SendBug(int slot, int firstGate, std::chrono::steady_clock::time_point deadline)
    {
        // Where the battle's camera, pulled back while a type is chosen, shows the arrows over
        // the own three gates on a 4:3 screen.
        const float arrows[][2] = {{508.0f, 812.0f}, {809.0f, 805.0f}, {1078.0f, 812.0f}};
        const std::string type = kSlotTypes[slot];
        const float slotY = 96.0f + 120.0f * float(slot) + 60.0f;
        if (!ClickUntilLogged(76.0f, slotY, "Side 0 chooses '" + type + "'.", deadline))
        {
            return false;
        }
        // A gate that waits after a launch or burns takes nothing: the next one is tried a while later.
        for (int gate = firstGate;; ++gate)
        {
            const float* arrow = arrows[gate % 3];
            const auto nextGate = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(2));
            if (ClickUntilLogged(arrow[0], arrow[1], "Side 0 sends '" + type + "' from gate ", nextGate))
            {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline || !game.IsRunning() || LogHasSince("Page 9."))
            {
                return false;
            }
        }
    }

    // Clicks the point until the log (after the last line waited for) holds text; false when
    // the results page shows first, the game ends or the deadline passes. The pointer rests on
    // the point between clicks, so what lies under it is found whatever the frame rate.
    bool ClickUntilLogged(float x, float y, const std::string& text, std::chrono::steady_clock::time_point deadline)
    {
        input.MoveTo(ScreenX(x), ScreenY(y));
        while (std::chrono::steady_clock::now() < deadline && game.IsRunning())
        {
            input.Click(ScreenX(x), ScreenY(y));
            if (WaitForLogFor(text, 300))
            {
                return true;
            }
            if (LogHasSince("Page 9."))
            {
                return false;
            }
        }
        return false;
    }

    bool LogHasSince(const std::string& text) const
    {
        return ReadTextFile(folder / "game.err").find(text, errorStart) != std::string::npos;
    }

    // Plays the first mission until its results page shows: with sendBugs the fixed strategy,
    // otherwise nothing at all. Bounded only to catch a battle that never ends.
    ::testing::AssertionResult PlayUntilResults(bool sendBugs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBattleHang);
        if (sendBugs && !WaitForLog("Battle begins."))
        {
            return ::testing::AssertionFailure() << "the battle did not begin\n" << ReadTextFile(folder / "game.err");
        }
        // A few gatherers first, ants and bees in turn, whose nectar keeps paying for fighters;
        // then only the fighter: the field holds twenty of a side's bugs, and every gatherer
        // takes a fighter's place.
        constexpr int kGatherers = 4;
        int sent[3] = {0, 0, 0};
        for (int launches = 0; std::chrono::steady_clock::now() < deadline && game.IsRunning();)
        {
            if (WaitForLogFor("Page 9.", sendBugs ? 0 : 1000))
            {
                std::printf("the strategy sent %d ants, %d bees and %d littlebeetles\n", sent[0], sent[1], sent[2]);
                return ::testing::AssertionSuccess();
            }
            if (!sendBugs)
            {
                continue;
            }
            const int slot = launches < kGatherers ? launches % 2 : 2;
            if (SendBug(slot, launches % 3, deadline))
            {
                ++sent[slot];
                ++launches;
            }
        }
        return ::testing::AssertionFailure() << "the battle did not end\n" << ReadTextFile(folder / "game.err");
    }

    // The results page slides in, counts up and uncovers its medals and roster before it
    // stands; the picture is taken then (only the picture waits for it, no check does).
    void ShotOfTheResults(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::seconds(6));
        Shot(name);
    }

    // The status panel's OK button (centre of its 256 x 80 image) leads from the results to the map.
    ::testing::AssertionResult LeaveTheResults()
    {
        return ClickUntilPage(VirtualWidth() / 2.0f - 512.0f + 740.0f + 128.0f, 128.0f + 845.0f + 40.0f, 8);
    }

    // Looks for text in the log for up to ms milliseconds (0: once), from the last line waited for.
    bool WaitForLogFor(const std::string& text, int ms)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do
        {
            std::string log = ReadTextFile(folder / "game.err");
            size_t at = log.find(text, errorStart);
            if (at != std::string::npos)
            {
                errorStart = at + text.size();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // A number the profile file holds as a property ("sp "Name" value"); -1 when absent.
    static float ProfileNumber(const std::string& profile, const std::string& name)
    {
        const std::string key = "sp \"" + name + "\" ";
        const size_t at = profile.find(key);
        return at == std::string::npos ? -1.0f : std::stof(profile.substr(at + key.size()));
    }

    static int Occurrences(const std::string& text, const std::string& what)
    {
        int count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        {
            ++count;
        }
        return count;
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
    NewPlayerStartsTheFirstMission();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHang);
    for (int slot = 0; slot < 3; ++slot)
    {
        ASSERT_TRUE(SendBug(slot, slot, deadline)) << kSlotTypes[slot] << "\n" << ReadTextFile(folder / "game.err");
    }
    Shot("battle");
    // The system asks it to close in the middle of the mission: it ends cleanly, the profile kept.
    Quit();
    std::string profile = ReadTextFile(UserFile("profile0.qsc"));
    EXPECT_NE(profile.find("tester"), std::string::npos) << profile;
}

// Two players: the second is made from the two-player button, and their duel is typed in the
// console on the menu: the battle leaves the menu's pages (Escape pauses it), and the field shows
// its ground, paths and the mouse player's arrows whichever side was drawn.
TEST_F(cPlaytest, ADuelTypedInTheConsoleLeavesTheMenuAndShowsItsField)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(WaitForPage(16));
    ASSERT_TRUE(input.Type("tester")) << input.GetError();
    const float ok[2] = {VirtualWidth() - 600.0f + 48.0f + 88.0f, 400.0f + 192.0f + 30.0f};
    ASSERT_TRUE(ClickUntilPage(ok[0], ok[1], 7));
    // The two-player button asks who the second player is; its new-player button makes one.
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 280.0f, 625.0f, 15));
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 350.0f, 578.0f, 16));
    ASSERT_TRUE(input.Type("rival")) << input.GetError();
    ASSERT_TRUE(ClickUntilPage(ok[0], ok[1], 8));
    ASSERT_TRUE(RunInConsole("LoadLevel multi_01"));
    ASSERT_TRUE(WaitForPage(17));
    ASSERT_TRUE(WaitForLog("Battle begins.")) << ReadTextFile(folder / "game.err");
    // Once the title and the objective have passed and the slots have come in, the mouse
    // player's first bug button (the right column's top slot) chooses and shows that player's
    // arrows; the picture waits a little more for the hive bars.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHang);
    ASSERT_TRUE(ClickUntilLogged(VirtualWidth() - 136.0f + 60.0f, 156.0f, "Side 1 chooses '", deadline))
        << ReadTextFile(folder / "game.err");
    input.MoveTo(ScreenX(VirtualWidth() / 2.0f), ScreenY(500.0f));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shot("duel");
    ASSERT_TRUE(input.Key("Escape")) << input.GetError();
    ASSERT_TRUE(WaitForPage(18));
    Quit();
}

// The screens a new player reads on the way in, for a person to look at: the name prompt, the
// main menu's welcome, the choose-player page (choosing the player goes back to the main menu),
// and help pages 4 and 5 opened from the first mission.
TEST_F(cPlaytest, ANewPlayerSeesTheNamePromptThePlayersAndTheHelp)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(WaitForPage(16));
    ASSERT_TRUE(input.Type("tester")) << input.GetError();
    // Only the pictures wait for the panels to stand.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shot("name_prompt");
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 600.0f + 48.0f + 88.0f, 400.0f + 192.0f + 30.0f, 7));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Shot("welcome");
    // The change-player button (416 x 64 at (340, 900)), then the player's own button.
    ASSERT_TRUE(ClickUntilPage(340.0f + 208.0f, 900.0f + 32.0f, 15));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shot("choose_player");
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 600.0f + 48.0f + 150.0f, 360.0f + 120.0f + 32.0f, 7));
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 600.0f + 80.0f, 580.0f + 45.0f, 8));
    ASSERT_TRUE(ClickUntilPage(311.0f, 1012.0f, 17));
    // The in-game Help button (256 x 80 at (W/2 - 127, 1120)) opens the help on its first page;
    // its Next button (at (740, 208) on the panel at (W/2 - 512, 128)) turns the pages.
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() / 2.0f + 1.0f, 1160.0f, 24));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (int page = 2; page <= 5; ++page)
    {
        input.Click(ScreenX(VirtualWidth() / 2.0f + 356.0f), ScreenY(376.0f));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (page >= 4)
        {
            Shot("help_" + std::to_string(page));
        }
    }
    Quit();
    EXPECT_EQ(ReadTextFile(folder / "game.err").find("0074 = "), std::string::npos) << "typed keys stay out of the log";
}

// Save and quit early in the first mission (before its first enemy wave), start again and
// continue it: saving the continued mission at once writes back the same player values (nectar,
// hive, chosen bugs, counts), every saved bug again, and the mission clock from where it stood.
TEST_F(cPlaytest, ASavedMissionContinuesWhereItWasLeft)
{
    NewPlayerStartsTheFirstMission();
    const float story[2] = {VirtualWidth() - 600.0f + 80.0f, 580.0f + 45.0f};
    ASSERT_TRUE(SaveAndQuit()) << ReadTextFile(folder / "game.err");
    const std::string level = ReadTextFile(UserFile("profile0_level.qsc"));
    const std::string world = ReadTextFile(UserFile("profile0_world.qsc"));
    Quit();
    ASSERT_NE(level.find("Save_PlayerNectar"), std::string::npos) << level;

    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(WaitForPage(7));
    // The story button now asks whether to continue the saved mission; Yes (centre of its
    // 256 x 80 image on the popup panel) continues it.
    const float yes[2] = {VirtualWidth() / 2.0f - 315.0f + 48.0f + 128.0f, 256.0f + 256.0f + 40.0f};
    ASSERT_TRUE(ClickUntilPage(story[0], story[1], 21));
    ASSERT_TRUE(ClickUntilPage(yes[0], yes[1], 17));
    Shot("continued");
    ASSERT_TRUE(SaveAndQuit()) << ReadTextFile(folder / "game.err");
    const std::string levelAgain = ReadTextFile(UserFile("profile0_level.qsc"));
    const std::string worldAgain = ReadTextFile(UserFile("profile0_world.qsc"));
    Quit();

    EXPECT_EQ(LinesStarting(levelAgain, {"sp \"Save_"}), LinesStarting(level, {"sp \"Save_"}));
    // Bugs only come in this early (the own side's flow): every saved one is back.
    std::istringstream bugs(LinesStarting(world, {"SpawnEntity"}));
    std::string line;
    while (std::getline(bugs, line))
    {
        if (line.find("\"BUG\"") != std::string::npos)
        {
            EXPECT_NE(worldAgain.find(line), std::string::npos) << line << "\n" << worldAgain;
        }
    }
    // The clock's pending wait goes on from where it stood, it does not start again.
    const std::string wait = LinesStarting(level, {"wait "});
    const std::string waitAgain = LinesStarting(levelAgain, {"wait "});
    ASSERT_FALSE(wait.empty()) << level;
    ASSERT_FALSE(waitAgain.empty()) << levelAgain;
    const float left = std::stof(wait.substr(wait.find("wait") + 5));
    const float leftAgain = std::stof(waitAgain.substr(waitAgain.find("wait") + 5));
    EXPECT_LE(leftAgain, left);
    EXPECT_GT(leftAgain, left - 20.0f);
}

// The first mission played to victory under the fixed strategy: the results page shows, its OK
// leads back to the map, and the profile on disk counts the battle once: one win, no loss, the
// mission completed once, its play time no longer than the battle took, each medal once at most.
TEST_F(cPlaytest, TheFirstMissionIsWonAndCountedOnce)
{
    // Started before the menus, so the battle's play time stays within it however the
    // loading and the intro fall.
    const auto started = std::chrono::steady_clock::now();
    NewPlayerStartsTheFirstMission();
    ASSERT_TRUE(PlayUntilResults(true));
    const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    std::printf("the game ran %.0f s until the results\n", double(seconds));
    ShotOfTheResults("results");
    ASSERT_TRUE(LeaveTheResults());
    Quit();
    const std::string profile = ReadTextFile(UserFile("profile0.qsc"));
    EXPECT_EQ(ProfileNumber(profile, "TotalWins"), 1.0f) << profile;
    EXPECT_EQ(ProfileNumber(profile, "TotalLosses"), 0.0f) << profile;
    EXPECT_EQ(Occurrences(profile, "CompleteLevel \"level_01\""), 1) << profile;
    EXPECT_GT(ProfileNumber(profile, "PlayTime"), 0.0f) << profile;
    EXPECT_LE(ProfileNumber(profile, "PlayTime"), seconds + 1.0f) << profile;
    std::istringstream lines(LinesStarting(profile, {"AddMedal"}));
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_EQ(std::stoi(line.substr(line.rfind(' ') + 1)), 1) << line;
    }
}

// A player who starts the first mission and then does nothing loses it: the results page shows,
// and the profile counts one loss and no win, the mission not completed.
TEST_F(cPlaytest, TheFirstMissionIsLostByDoingNothing)
{
    const auto started = std::chrono::steady_clock::now();
    NewPlayerStartsTheFirstMission();
    ASSERT_TRUE(PlayUntilResults(false));
    const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    std::printf("the game ran %.0f s until the results\n", double(seconds));
    ShotOfTheResults("defeat");
    ASSERT_TRUE(LeaveTheResults());
    Quit();
    const std::string profile = ReadTextFile(UserFile("profile0.qsc"));
    EXPECT_EQ(ProfileNumber(profile, "TotalLosses"), 1.0f) << profile;
    EXPECT_EQ(ProfileNumber(profile, "TotalWins"), 0.0f) << profile;
    EXPECT_EQ(Occurrences(profile, "CompleteLevel"), 0) << profile;
    EXPECT_GT(ProfileNumber(profile, "PlayTime"), 0.0f) << profile;
    EXPECT_LE(ProfileNumber(profile, "PlayTime"), seconds + 1.0f) << profile;
}

// A returning player whose essence stands at the first hero's threshold gives the first mission
// up at once (pause, abort, yes): the results page opens the hero offer, the beetle hero is
// taken, and the results page is left the moment it is back. The profile on disk has the hero
// and counts the battle all the same: one loss and its play time.
TEST_F(cPlaytest, TheHeroOfferIsTakenAndResultsLeftAtOnceStillCountTheBattle)
{
    MakeFolder(folder / "data/TovrelGames");
    MakeFolder(folder / "data/TovrelGames/Mandibo");
    WriteTextFile(UserFile("profile0.qsc"), "sp \"PlayerName\" \"tester\"\r\nsp \"TotalEssence\" 1000\r\n"
                                            "UnlockBug \"ant\"\r\nUnlockBug \"bee\"\r\n"
                                            "UnlockBug \"littlebeetle\"\r\nUnlockLevel \"level_01\"\r\n");
    WriteTextFile(UserFile("config.qsc"), "LastProfile profile0\r\n");
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(WaitForPage(7));
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 600.0f + 80.0f, 580.0f + 45.0f, 8));
    ASSERT_TRUE(ClickUntilPage(311.0f, 1012.0f, 17));
    ASSERT_TRUE(WaitForLog("Battle begins.")) << ReadTextFile(folder / "game.err");
    // The in-game Menu button, the pause panel's Abort button, the question's Yes.
    ASSERT_TRUE(ClickOnPausePage(VirtualWidth() / 2.0f - 248.0f + 24.0f + 224.0f, 256.0f + 368.0f + 36.0f, 19));
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() / 2.0f - 315.0f + 48.0f + 128.0f, 256.0f + 256.0f + 40.0f, 9));
    // The count-up stands at 1000 with no hero owned: the offer opens at once.
    ASSERT_TRUE(WaitForPage(22));
    // Only the picture waits for the panel to come in.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Shot("hero-offer");
    // The first of the three hero buttons (120 x 120 at (100, 160) on the popup panel).
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() / 2.0f - 315.0f + 100.0f + 60.0f, 256.0f + 160.0f + 60.0f, 9));
    ASSERT_TRUE(LeaveTheResults());
    Quit();
    const std::string profile = ReadTextFile(UserFile("profile0.qsc"));
    EXPECT_NE(profile.find("UnlockBug \"beetlehero\""), std::string::npos) << profile;
    EXPECT_EQ(ProfileNumber(profile, "TotalLosses"), 1.0f) << profile;
    EXPECT_EQ(ProfileNumber(profile, "TotalWins"), 0.0f) << profile;
    EXPECT_GT(ProfileNumber(profile, "PlayTime"), 0.0f) << profile;
    EXPECT_GE(ProfileNumber(profile, "TotalEssence"), 1000.0f) << profile;
}

// The window is closed while the first mission stands paused: the running mission is saved as
// Save-and-quit would save it, and on the next start the story button offers to continue it.
TEST_F(cPlaytest, ASavedMissionSurvivesAWindowClosedOnThePausePage)
{
    NewPlayerStartsTheFirstMission();
    ASSERT_TRUE(WaitForLog("Battle begins.")) << ReadTextFile(folder / "game.err");
    const size_t begun = errorStart;
    ASSERT_TRUE(ClickOnPausePage(0.0f, 0.0f, kPausePage));
    Quit();
    EXPECT_NE(ReadTextFile(folder / "game.err").find("Game saved.", begun), std::string::npos)
        << ReadTextFile(folder / "game.err");
    const std::string level = ReadTextFile(UserFile("profile0_level.qsc"));
    EXPECT_NE(level.find("Save_PlayerNectar"), std::string::npos) << level;
    EXPECT_NE(ReadTextFile(UserFile("profile0.qsc")).find("MissionInProgress 1"), std::string::npos)
        << ReadTextFile(UserFile("profile0.qsc"));

    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(WaitForPage(7));
    // The story button asks whether to continue the saved mission.
    ASSERT_TRUE(ClickUntilPage(VirtualWidth() - 600.0f + 80.0f, 580.0f + 45.0f, 21));
    Quit();
}
}  // namespace
