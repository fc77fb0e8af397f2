// The main-loop tick of the application root: the time step from the counter
// (or, after the counter stepped back, from the wrapping tick count), zero
// while the window is minimised or behind another, the reset tick, and ticks
// before start and after a refused second start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundDevice.h"
#include "engine/platform/cClock.h"
#include "engine/platform/cDiskFolder.h"
#include "engine/platform/cSingleInstance.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cTestApplication.h"

namespace
{
class cQorrinFrameTest : public cApplicationTest
{
protected:
    void Prepare(cTestApplication& application)
    {
        application.SetDisplay(&display);
        application.SetTimeSource(&time);
        application.SetWindowStatus(&window);
    }

    std::vector<std::string> trace;
    cFakeDisplay display{trace};
    cFakeTimeSource time;
    cFakeWindowStatus window;
};

struct cStep
{
    int64_t counterStep;  // counter ticks (1 MHz)
    uint32_t tickStep;    // milliseconds, added modulo 2^32
    bool focus;
    bool minimised;
    float expected;       // the step UpdateApplication gets
    bool tickCountMode;   // after this tick
};

struct cTimeCase
{
    const char* name;
    uint32_t startTick;
    std::vector<cStep> steps;
};

TEST_F(cQorrinFrameTest, TimeStepComesFromTheCounterUntilItStepsBack)
{
    const std::vector<cTimeCase> cases = {
        {"counter steps", 1000, {{16000, 16, true, false, 0.016f, false}, {0, 0, true, false, 0.0f, false}}},
        {"minimised ticks still pass their time on",
         1000,
         {{16000, 16, true, true, 0.0f, false}, {10000, 10, true, false, 0.010f, false}}},
        {"behind another window", 1000, {{16000, 16, false, false, 0.0f, false}}},
        {"backwards counter switches to the tick count",
         1000,
         {{-5000, 5, true, false, 0.0f, true}, {1000000, 20, true, false, 0.020f, true}}},
        {"tick count wraps as an unsigned difference",
         0xFFFFFFF0u,
         {{-1, 0, true, false, 0.0f, true}, {0, 0x20, true, false, 0.032f, true}}},
        {"tick count mode with the window minimised", 1000, {{-1, 0, true, false, 0.0f, true}, {0, 50, true, true, 0.0f, true}}},
    };
    for (const cTimeCase& timeCase : cases)
    {
        SCOPED_TRACE(timeCase.name);
        time.tick = timeCase.startTick;
        cTestApplication application(trace);
        Prepare(application);
        application.Start();
        ASSERT_TRUE(application.IsRunning());
        for (const cStep& step : timeCase.steps)
        {
            time.counter += step.counterStep;
            time.tick += step.tickStep;
            window.focus = step.focus;
            window.minimised = step.minimised;
            EXPECT_FALSE(application.Frame());
            ASSERT_FALSE(application.updates.empty());
            EXPECT_FLOAT_EQ(application.updates.back(), step.expected);
            EXPECT_EQ(application.IsTickCountMode(), step.tickCountMode);
        }
        // Drawing runs on every tick, with the same step.
        EXPECT_EQ(display.rendered, application.updates);
        display.rendered.clear();
        window = cFakeWindowStatus();
    }
}

TEST_F(cQorrinFrameTest, ResetTickIsServedFirstAndReturnsFalseWithoutUpdating)
{
    cTestApplication application(trace);
    Prepare(application);
    application.Start();
    trace.clear();

    application.Execute("quit");
    application.resetPending = true;
    time.Advance(10);
    EXPECT_FALSE(application.Frame());
    EXPECT_TRUE(application.updates.empty());
    EXPECT_TRUE(display.rendered.empty());
    EXPECT_FALSE(application.resetPending);
    EXPECT_EQ(trace.front(), "ShutdownApplication");
    EXPECT_EQ(trace.back(), "InitApplication");

    // The readings of the reset tick were not kept: this step spans both.
    time.Advance(20);
    EXPECT_TRUE(application.Frame());
    ASSERT_EQ(application.updates.size(), 1u);
    EXPECT_FLOAT_EQ(application.updates[0], 0.030f);
}

TEST_F(cQorrinFrameTest, SoundChannelsRunOnEveryTickWithItsStep)
{
    cSoundDevice device;
    device.OpenFake();
    cTestApplication application(trace);
    Prepare(application);
    application.SetSoundDevice(&device);
    application.Start();
    cSoundChannel* channel = application.GetSoundManager()->GetChannel(1);
    ASSERT_NE(channel, nullptr);
    channel->SetOwnVolume(1.0f);
    channel->StartFade(0.0f, 1.0f);
    time.Advance(250);
    application.Frame();
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.75f);
    // Minimised: the channels still update, with no time.
    window.minimised = true;
    time.Advance(250);
    application.Frame();
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.75f);
    window.minimised = false;
    time.Advance(250);
    application.Frame();
    EXPECT_FLOAT_EQ(channel->GetOwnVolume(), 0.5f);
    application.Shutdown();
    EXPECT_EQ(application.GetSoundManager(), nullptr);
    EXPECT_EQ(cSoundManager::Get(), nullptr);
}

TEST_F(cQorrinFrameTest, LostBackBufferSkipsTheUpdateButNotTheDrawing)
{
    cTestApplication application(trace);
    Prepare(application);
    application.Start();
    display.backBuffer = false;
    time.Advance(10);
    application.Frame();
    EXPECT_TRUE(application.updates.empty());
    EXPECT_EQ(display.rendered.size(), 1u);
    display.backBuffer = true;
    time.Advance(10);
    application.Frame();
    EXPECT_EQ(application.updates.size(), 1u);
}

TEST_F(cQorrinFrameTest, WithoutAnyDisplayTheApplicationStillUpdates)
{
    cTestApplication application(trace);
    application.SetTimeSource(&time);
    application.Start();
    EXPECT_TRUE(application.IsDisplayCreated());
    // No window yet: in front, not minimised.
    time.Advance(10);
    application.Frame();
    ASSERT_EQ(application.updates.size(), 1u);
    EXPECT_FLOAT_EQ(application.updates[0], 0.010f);
}

TEST_F(cQorrinFrameTest, TicksBeforeStartOnlyReturnTheQuitFlag)
{
    cTestApplication application(trace);
    Prepare(application);
    EXPECT_FALSE(application.Frame());
    application.Execute("quit");  // no interpreter: nothing happens
    EXPECT_FALSE(application.Frame());
    application.RequestQuit();
    EXPECT_TRUE(application.Frame());
    EXPECT_TRUE(application.updates.empty());
    EXPECT_TRUE(trace.empty());
}

TEST_F(cQorrinFrameTest, SecondStartCreatesAndWritesNothingAndQuitsAtItsFirstTick)
{
    cSingleInstance first;
    ASSERT_EQ(first.Acquire(), cSingleInstance::eResult::First);
    {
        cTestApplication application(trace);
        Prepare(application);
        application.Start();
        EXPECT_FALSE(application.IsRunning());
        EXPECT_EQ(application.GetConsole(), nullptr);
        EXPECT_EQ(cConsole::GetLogTarget(), nullptr);
        EXPECT_EQ(application.GetJobHandler(), nullptr);
        EXPECT_EQ(application.GetEditorSource(), nullptr);
        EXPECT_EQ(application.GetInstanceSource(), nullptr);
        EXPECT_TRUE(application.Frame());
        EXPECT_TRUE(application.updates.empty());
        application.Shutdown();
        EXPECT_FALSE(application.IsShutDown());
    }
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(cDiskFolder::List((folder / "AppData/*").c_str()).empty());
    // The first was asked to come to the front.
    EXPECT_TRUE(first.TakeRaiseRequest());
}

TEST_F(cQorrinFrameTest, ShutdownTwiceOrBeforeStartDoesNothing)
{
    cTestApplication application(trace);
    Prepare(application);
    application.Shutdown();
    EXPECT_FALSE(application.IsShutDown());
    EXPECT_TRUE(trace.empty());

    application.Start();
    application.Shutdown();
    EXPECT_TRUE(application.IsShutDown());
    std::vector<std::string> afterFirst = trace;
    application.Shutdown();
    EXPECT_EQ(trace, afterFirst);
    // A tick after the shutdown draws and updates nothing.
    time.Advance(10);
    application.Frame();
    EXPECT_TRUE(application.updates.empty());
}
}  // namespace

// Game seeds read the tick count through the root, so a test's time source makes them
// deterministic; without one (or without an application) it is the system's clock.
TEST_F(cQorrinFrameTest, TickCountForSeedsComesFromTheInstalledTimeSource)
{
    {
        cTestApplication application(trace);
        time.tick = 0xFFFFFFF0u;
        application.SetTimeSource(&time);
        EXPECT_EQ(cQorrin::GetTickCount(), 0xFFFFFFF0u);
        time.Advance(32);  // wraps as the system's does
        EXPECT_EQ(cQorrin::GetTickCount(), 0x10u);
        application.SetTimeSource(nullptr);
        uint32_t before = cClock::GetTickCount();
        uint32_t read = cQorrin::GetTickCount();
        EXPECT_LE(read - before, 1000u);
    }
    uint32_t before = cClock::GetTickCount();
    EXPECT_LE(cQorrin::GetTickCount() - before, 1000u);
}
