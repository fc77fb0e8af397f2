// Start-up and shutdown of the application root: the log it writes, the user
// folders, the configuration script, the display and the application hooks in
// their order, the modules below the root, and the teardown order.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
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

TEST_F(cQorrinStartTest, StartLogsTheBannerAndEachStepInOrder)
{
    cTestApplication application(trace);
    application.SetDisplay(&display);
    application.Start();
    ASSERT_TRUE(application.IsRunning());

    std::vector<std::string> shown = ShownLines(application.GetConsole());
    ASSERT_FALSE(shown.empty());
    // Build date and time as the compiler writes them: "Jan  1 2000 / 12:00:00".
    EXPECT_TRUE(std::regex_match(shown[0], std::regex(R"(Qorrin Engine \[[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} / [0-9]{2}:[0-9]{2}:[0-9]{2}\])")))
        << shown[0];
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
