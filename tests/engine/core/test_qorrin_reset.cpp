// The display reset: its order (application shut down, display rebuilt, once
// windowed first when full screen, configuration rerun, application
// initialised again), what survives it, and when it runs: at the next tick
// with no job queued, never inside the line or script that asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cJobHandler.h"
#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundDevice.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cGatedWorker.h"
#include "tests/support/cTestApplication.h"

namespace
{
class cQorrinResetTest : public cApplicationTest
{
protected:
    void Begin(cTestApplication& application)
    {
        application.SetDisplay(&display);
        application.SetTimeSource(&time);
        application.Start();
        ASSERT_TRUE(application.IsRunning());
        trace.clear();
    }
    // One tick with 10 ms of time.
    bool Tick(cTestApplication& application)
    {
        time.Advance(10);
        return application.Frame();
    }

    std::vector<std::string> trace;
    cFakeDisplay display{trace};
    cFakeTimeSource time;
};

void WaitForEmptyQueue(cJobHandler* jobs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (jobs->GetQueuedJobCount() > 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(cQorrinResetTest, OrderFromFullScreenPassesThroughAWindowedDisplay)
{
    MakeUserFolder();
    WriteConfig({"note config"});
    cTestApplication application(trace);
    Begin(application);
    application.Execute("reset");
    EXPECT_FALSE(Tick(application));
    // The sound manager goes after ShutdownApplication, before the display, and
    // comes back after it, before InitApplication (the trace marks any other order).
    EXPECT_EQ(trace, (std::vector<std::string>{"ShutdownApplication", "display destroy",
                                               "display create 0x0 windowed", "display destroy", "note config",
                                               "display create 0x0 fullscreen", "InitApplication"}));
    EXPECT_FALSE(application.windowed);
}

TEST_F(cQorrinResetTest, WindowedDisplayIsMadeOnceWithTheSettingsTheConfigurationLeaves)
{
    MakeUserFolder();
    WriteConfig({"note config", "fullscreen 0", "screensize 800 600"});
    cTestApplication application(trace);
    Begin(application);
    application.Execute("screensize 1024 768");  // the configuration wins at the reset
    trace.clear();
    application.resetPending = true;
    Tick(application);
    EXPECT_EQ(trace, (std::vector<std::string>{"ShutdownApplication", "display destroy", "note config",
                                               "display create 800x600 windowed", "InitApplication"}));
}

TEST_F(cQorrinResetTest, WithoutConfigurationTheSettingsAndVolumesStay)
{
    cTestApplication application(trace);
    Begin(application);
    application.Execute("fullscreen 0");
    application.Execute("screensize 640 480");
    application.Execute("SFXVolume 0.25");
    application.Execute("MusicVolume 0.5");
    application.Execute("customcursors 0");
    trace.clear();
    application.Execute("reset");
    Tick(application);
    EXPECT_EQ(trace, (std::vector<std::string>{"ShutdownApplication", "display destroy",
                                               "display create 640x480 windowed", "InitApplication"}));
    EXPECT_TRUE(application.windowed);
    // No sound device: the stored volumes are kept, not zeroed.
    EXPECT_FLOAT_EQ(application.effectsVolume, 0.25f);
    EXPECT_FLOAT_EQ(application.musicVolume, 0.5f);
    EXPECT_FALSE(application.customCursors);
}

TEST_F(cQorrinResetTest, VolumesAreTakenBackFromTheSoundManagerAndHandedToTheNewOne)
{
    cSoundDevice device;
    device.OpenFake();
    cTestApplication application(trace);
    application.SetSoundDevice(&device);
    Begin(application);
    cSoundManager* first = application.GetSoundManager();
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->HasNoDevice());
    // As the options page would: straight on the manager.
    first->SetSoundVolume(0.7f);
    first->SetMusicVolume(0.4f);
    application.resetPending = true;
    Tick(application);
    EXPECT_FLOAT_EQ(application.effectsVolume, 0.7f);
    EXPECT_FLOAT_EQ(application.musicVolume, 0.4f);
    cSoundManager* second = application.GetSoundManager();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cSoundManager::Get(), second);
    EXPECT_FLOAT_EQ(second->GetSoundVolume(), 0.7f);
    EXPECT_FLOAT_EQ(second->GetMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(second->GetMusicChannel()->GetMasterVolume(), 0.4f * cSoundManager::kMusicVolumeScale);
}

TEST_F(cQorrinResetTest, WithoutSoundDeviceTheStoredVolumesAreKept)
{
    cSoundDevice silent;  // never opened: no output
    cTestApplication application(trace);
    application.SetSoundDevice(&silent);
    Begin(application);
    application.Execute("SFXVolume 0.25");
    application.Execute("MusicVolume 0.5");
    ASSERT_TRUE(application.GetSoundManager()->HasNoDevice());
    application.resetPending = true;
    Tick(application);
    EXPECT_FLOAT_EQ(application.effectsVolume, 0.25f);
    EXPECT_FLOAT_EQ(application.musicVolume, 0.5f);
    // The tick after it runs with the silent manager.
    EXPECT_FALSE(Tick(application));
}

TEST_F(cQorrinResetTest, EngineServicesAndCommandsSurviveAndStartUpIsNotRepeated)
{
    cTestApplication application(trace);
    Begin(application);
    cJobHandler* jobs = application.GetJobHandler();
    cInterpreter* interpreter = application.GetInterpreter();
    cFileSystem* fileSystem = application.GetFileSystem();
    auto countInitializing = [&] {
        std::vector<std::string> shown = ShownLines(application.GetConsole());
        return std::count(shown.begin(), shown.end(), "Qorrin: Initializing...");
    };
    EXPECT_EQ(countInitializing(), 1);
    application.Execute("reset");
    Tick(application);
    EXPECT_TRUE(application.IsRunning());
    EXPECT_EQ(application.GetJobHandler(), jobs);
    EXPECT_EQ(application.GetInterpreter(), interpreter);
    EXPECT_EQ(application.GetFileSystem(), fileSystem);
    EXPECT_EQ(application.FindChild("Interpreter"), interpreter);
    EXPECT_EQ(application.registrations, 1);
    EXPECT_EQ(countInitializing(), 1);
    application.Execute("note still-registered");
    EXPECT_EQ(trace.back(), "note still-registered");
    // Ordinary ticks follow.
    EXPECT_FALSE(Tick(application));
    EXPECT_EQ(application.updates.size(), 1u);
}

TEST_F(cQorrinResetTest, ResetWaitsForTheJobQueueWhileFramesTickOn)
{
    cTestApplication application(trace);
    Begin(application);
    cGatedWorker worker;
    application.GetJobHandler()->AddJob(&worker, 0, "hold");
    application.Execute("reset");
    for (int tick = 0; tick < 3; ++tick)
    {
        EXPECT_FALSE(Tick(application));
    }
    EXPECT_TRUE(application.resetPending);
    EXPECT_EQ(application.updates.size(), 3u);
    EXPECT_TRUE(trace.empty());

    worker.Open();
    WaitForEmptyQueue(application.GetJobHandler());
    Tick(application);
    EXPECT_FALSE(application.resetPending);
    EXPECT_EQ(trace.front(), "ShutdownApplication");
    EXPECT_EQ(application.updates.size(), 3u);  // the reset tick does not update
}

TEST_F(cQorrinResetTest, ResetInTheStartUpConfigurationRunsOnceAtTheFirstTick)
{
    MakeUserFolder();
    WriteConfig({"note config", "reset"});
    cTestApplication application(trace);
    application.SetDisplay(&display);
    application.SetTimeSource(&time);
    application.Start();
    EXPECT_EQ(trace, (std::vector<std::string>{"note config", "display create 0x0 fullscreen", "InitApplication"}));
    EXPECT_TRUE(application.resetPending);
    trace.clear();

    Tick(application);
    // The configuration asks again inside the reset: served by this very reset.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "ShutdownApplication"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "note config"), 1);
    EXPECT_FALSE(application.resetPending);
    trace.clear();
    Tick(application);
    Tick(application);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(application.updates.size(), 2u);
}

TEST_F(cQorrinResetTest, ResetAskedForWhileOneRunsFollowsAtTheNextTick)
{
    cTestApplication application(trace);
    Begin(application);
    int inits = 0;
    application.onInit = [&] {
        if (inits++ == 0)
        {
            application.Execute("reset");
            trace.push_back("asked");
        }
    };
    application.resetPending = true;
    Tick(application);
    // Not nested: the first reset ran to its end.
    EXPECT_EQ(trace.back(), "asked");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "ShutdownApplication"), 1);
    EXPECT_TRUE(application.resetPending);
    trace.clear();
    Tick(application);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "ShutdownApplication"), 1);
    EXPECT_FALSE(application.resetPending);
}

TEST_F(cQorrinResetTest, ConfigurationFindsTheCommandsWhateverModuleTheConsoleEntered)
{
    MakeUserFolder();
    WriteConfig({"note config", "screensize 800 600"});
    cTestApplication application(trace);
    Begin(application);
    cInterpreter* interpreter = application.GetInterpreter();
    interpreter->Execute(nullptr, "enter FileSystem");
    ASSERT_EQ(interpreter->GetCurrentModule(), application.GetFileSystem());
    application.resetPending = true;
    Tick(application);
    EXPECT_EQ(application.width, 800);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "note config"), trace.end());
    // The console's place is given back afterwards.
    EXPECT_EQ(interpreter->GetCurrentModule(), application.GetFileSystem());
}
}  // namespace
