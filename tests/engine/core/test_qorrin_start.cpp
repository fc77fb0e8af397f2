// Start-up and shutdown of the application root: the log it writes, the user
// folders, the configuration script, the display and the application hooks in
// their order, the modules below the root, and the teardown order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cctype>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
#include "engine/core/cWorker.h"
#include "engine/platform/cSoundDevice.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cTestApplication.h"

namespace
{
class cQorrinStartTest : public cApplicationTest
{
protected:
    std::vector<std::string> trace;
    cFakeDisplay display{trace};
};

bool IsFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

const std::string kRule = std::string(53, '-') + " ";

// Digits as '9', capitals as 'A', small letters as 'a'.
std::string Shape(const std::string& text)
{
    std::string shape = text;
    for (char& c : shape)
    {
        c = std::isdigit(static_cast<unsigned char>(c)) ? '9'
            : std::isupper(static_cast<unsigned char>(c)) ? 'A'
            : std::islower(static_cast<unsigned char>(c)) ? 'a'
                                                           : c;
    }
    return shape;
}

TEST_F(cQorrinStartTest, StartLogsTheBannerAndEachStepInOrder)
{
    cSoundDevice device;  // a sound device is there, so no warning about it
    device.OpenFake();
    cTestApplication application(trace);
    application.SetSoundDevice(&device);
    application.SetDisplay(&display);
    application.Start();
    ASSERT_TRUE(application.IsRunning());

    std::vector<std::string> shown = ShownLines(application.GetConsole());
    ASSERT_FALSE(shown.empty());
    // Build date and time as the compiler writes them: "Jan  1 2000 / 12:00:00".
    const std::string shape = Shape(shown[0]);
    EXPECT_TRUE(shape == "Aaaaaa Aaaaaa [Aaa 99 9999 / 99:99:99]" || shape == "Aaaaaa Aaaaaa [Aaa  9 9999 / 99:99:99]")
        << shown[0];
    EXPECT_EQ(shown[0].rfind("Qorrin Engine [", 0), 0u);
    shown.erase(shown.begin());
    const std::vector<std::string> expected = {
        "Application: Qorrin",
        " ",
        " ",
        kRule,
        "Qorrin: Initializing...",
        "JobHandler: Initialized.",
        "Interpreter[INTERPRETER]: Initialized.",
        "FileSystem[FILESYSTEM]: Initialized.",
        "TestApp[TESTAPP]: User path: " + UserFolder(),
        "Interpreter[INTERPRETER]: Warning: File 'Scripts/lang0_chars.qsc' not found.",
        "Interpreter[INTERPRETER]: Warning: File 'Scripts/lang0.qln' not found.",
        "Qorrin: Config loaded.",
        "Qorrin: Initialization completed.",
        " ",
        "Qorrin: Initializing application...",
        "Qorrin: Application initialized.",
        kRule,
        " ",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(trace, (std::vector<std::string>{"display create 0x0 fullscreen", "InitApplication"}));
    EXPECT_EQ(application.registrations, 1);
    EXPECT_TRUE(IsFolder(folder / "AppData/TovrelGames"));
    EXPECT_TRUE(IsFolder(UserFolder()));
}

TEST_F(cQorrinStartTest, WithoutSoundDeviceStartUpWarnsOnceAndGoesOn)
{
    cSoundDevice silent;  // never opened: no output
    cTestApplication application(trace);
    application.SetSoundDevice(&silent);
    application.Start();
    std::vector<std::string> shown = ShownLines(application.GetConsole());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Warning! No sound device!"), 1);
    // Made after the configuration, before the application.
    auto warning = std::find(shown.begin(), shown.end(), "Warning! No sound device!");
    EXPECT_LT(std::find(shown.begin(), shown.end(), "Qorrin: Config loaded."), warning);
    EXPECT_GT(std::find(shown.begin(), shown.end(), "Qorrin: Initializing application..."), warning);
    EXPECT_EQ(trace, (std::vector<std::string>{"InitApplication"}));
    EXPECT_FALSE(application.Frame());
}

TEST_F(cQorrinStartTest, WithoutConfigurationTheDefaultsHold)
{
    cTestApplication application(trace);
    application.Start();
    EXPECT_FALSE(application.windowed);
    EXPECT_EQ(application.width, 0);
    EXPECT_EQ(application.height, 0);
    EXPECT_FLOAT_EQ(application.effectsVolume, 1.0f);
    EXPECT_FLOAT_EQ(application.musicVolume, 0.6f);
    EXPECT_TRUE(application.customCursors);
    EXPECT_TRUE(application.windowShown);
    EXPECT_FALSE(application.resetPending);
    EXPECT_FALSE(application.IsQuitRequested());
    EXPECT_EQ(application.GetRandom()->state, 0u);
    EXPECT_EQ(application.GetApplicationName(), "Qorrin");
}

TEST_F(cQorrinStartTest, ConfigurationInTheUserFolderRunsBeforeTheDisplayIsMade)
{
    MakeUserFolder();
    WriteConfig({"note config", "screensize 800.9 600.9", "fullscreen 0", "no_such_command 1", "customcursors 0",
                 "SFXVolume 0.25", "MusicVolume 0.5"});
    cTestApplication application(trace);
    application.SetDisplay(&display);
    application.Start();

    EXPECT_EQ(trace, (std::vector<std::string>{"note config", "display create 800x600 windowed", "InitApplication"}));
    EXPECT_FALSE(application.customCursors);
    EXPECT_FLOAT_EQ(application.effectsVolume, 0.25f);
    EXPECT_FLOAT_EQ(application.musicVolume, 0.5f);
    std::vector<std::string> shown = ShownLines(application.GetConsole());
    auto found = std::find(shown.begin(), shown.end(), "Qorrin: Config file found. Loading...");
    ASSERT_NE(found, shown.end());
    // A bad line is reported and skipped; the rest of the script still runs.
    EXPECT_NE(std::find(found, shown.end(),
                        "Interpreter[INTERPRETER]: Warning: Command 'no_such_command' is not available in module "
                        "'TestApp' [TESTAPP]."),
              shown.end());
    EXPECT_NE(std::find(found, shown.end(), "Qorrin: Config loaded."), shown.end());
}

TEST_F(cQorrinStartTest, ServicesHangBelowTheRootWhileRunning)
{
    cTestApplication application(trace);
    application.Start();
    EXPECT_EQ(application.FindChild("FileSystem"), application.GetFileSystem());
    EXPECT_EQ(application.FindChild("Interpreter"), application.GetInterpreter());
    EXPECT_EQ(cInterpreter::Get()->GetRootModule(), &application);
    EXPECT_EQ(cJobHandler::Get(), application.GetJobHandler());
    EXPECT_TRUE(application.GetJobHandler()->HasThread());
    EXPECT_EQ(cConsole::GetLogTarget(), application.GetConsole());
    EXPECT_NE(application.GetEditorSource(), nullptr);
    EXPECT_NE(application.GetInstanceSource(), nullptr);
}

TEST_F(cQorrinStartTest, ShutdownStopsTheJobsBeforeTheApplicationAndTheDisplayAfterIt)
{
    cTestApplication application(trace);
    application.SetDisplay(&display);
    application.Start();
    cFileSystem* fileSystem = application.GetFileSystem();
    bool checked = false;
    application.onShutdown = [&] {
        EXPECT_EQ(cJobHandler::Get(), nullptr);
        EXPECT_EQ(application.GetJobHandler(), nullptr);
        EXPECT_NE(cInterpreter::Get(), nullptr);
        EXPECT_EQ(cFileSystem::Get(), fileSystem);
        EXPECT_TRUE(application.IsDisplayCreated());
        EXPECT_NE(cConsole::GetLogTarget(), nullptr);
        // Detached first, deleted last.
        EXPECT_EQ(application.FindChild("FileSystem"), nullptr);
        EXPECT_EQ(fileSystem->GetParent(), nullptr);
        checked = true;
    };
    trace.clear();
    application.Shutdown();
    EXPECT_TRUE(checked);
    EXPECT_EQ(trace, (std::vector<std::string>{"ShutdownApplication", "display destroy"}));
    EXPECT_TRUE(application.IsShutDown());
    EXPECT_FALSE(application.IsRunning());
    EXPECT_FALSE(application.IsDisplayCreated());
    EXPECT_EQ(cInterpreter::Get(), nullptr);
    EXPECT_EQ(cFileSystem::Get(), nullptr);
    EXPECT_EQ(cConsole::GetLogTarget(), nullptr);
    EXPECT_EQ(application.GetConsole(), nullptr);
    EXPECT_EQ(application.GetEditorSource(), nullptr);
    EXPECT_EQ(application.GetChildCount(), 0);
    // Later log lines are dropped, not stored anywhere freed.
    Log("after the end", 0, "", "");
}

TEST_F(cQorrinStartTest, UserPathKeepsItsUtf8Bytes)
{
    const std::string home = folder / "D\xC3\xA9j\xC3\xA0 \xE2\x82\xAC";
    MakeFolder(home);
    environment.Set("XDG_DATA_HOME", home);
    cTestApplication application(trace);
    application.Start();
    EXPECT_EQ(std::string(cQorrin::GetAppDataPath().GetText()), home);
    EXPECT_TRUE(IsFolder(home + "/TovrelGames/Mandibo"));
    std::vector<std::string> shown = ShownLines(application.GetConsole());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "TestApp[TESTAPP]: User path: " + home + "/TovrelGames/Mandibo"),
              shown.end());
}

// A job that waits for the main loop gives up when the job handler stops.
class cWaitingWorker : public cWorker
{
public:
    ~cWaitingWorker() override { CancelJobs(); }
    void DoJob(cJob*) override
    {
        started.store(true);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!cJobHandler::Get()->IsStopping() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawStopping.store(cJobHandler::Get()->IsStopping());
    }
    std::atomic<bool> started{false};
    std::atomic<bool> sawStopping{false};
};

TEST_F(cQorrinStartTest, ShutdownTellsAWaitingJobToStopBeforeJoiningItsThread)
{
    cWaitingWorker worker;
    cTestApplication application(trace);
    application.Start();
    application.GetJobHandler()->AddJob(&worker, 0, "wait");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!worker.started.load() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(worker.started.load());
    application.Shutdown();
    EXPECT_TRUE(worker.sawStopping.load());
    EXPECT_EQ(worker.GetPendingJobs(), 0);
}

TEST_F(cQorrinStartTest, SecondRunOfTheSameProcessStartsAfresh)
{
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        cTestApplication application(trace);
        application.Start();
        EXPECT_TRUE(application.IsRunning());
        EXPECT_FALSE(application.IsQuitRequested());
    }
}
}  // namespace
