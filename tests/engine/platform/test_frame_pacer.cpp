// The main loop's frame pacing, on a clock the test steps by hand: frames end
// on an even schedule at 60 a second whatever each one took, a late frame
// starts the schedule afresh, and nothing is paced where the display does it or
// where nobody sees the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/cFramePacer.h"

namespace
{
class cFakeFrameClock
{
public:
    int64_t now = 1000;
    std::vector<int64_t> sleeps;

    cFramePacer MakePacer()
    {
        return cFramePacer([this] { return now; },
                           [this](int64_t nanoseconds) {
                               sleeps.push_back(nanoseconds);
                               now += nanoseconds;
                           });
    }
};

constexpr int64_t kMs = 1000000;
}  // namespace

TEST(FramePacer, FramesOfAnyLengthEndOnAnEvenScheduleAtSixtyASecond)
{
    cFakeFrameClock clock;
    cFramePacer pacer = clock.MakePacer();
    ASSERT_EQ(pacer.GetInterval(), 1000000000 / 60);
    pacer.EndFrame(true);
    const int64_t start = clock.now;
    // The work each frame takes: short, long, none, nearly a whole frame.
    const int64_t work[] = {2 * kMs, 9 * kMs, 0, 16 * kMs, 1 * kMs, 12 * kMs};
    for (int frame = 1; frame <= 60; ++frame)
    {
        clock.now += work[frame % 6];
        pacer.EndFrame(true);
        ASSERT_EQ(clock.now, start + frame * pacer.GetInterval()) << "frame " << frame;
    }
    EXPECT_EQ(clock.sleeps.size(), 60u) << "every frame shorter than the interval waits for its time";
}

TEST(FramePacer, ALateFrameStartsTheScheduleAfreshInsteadOfRacingToCatchUp)
{
    cFakeFrameClock clock;
    cFramePacer pacer = clock.MakePacer();
    pacer.EndFrame(true);
    clock.now += 5 * kMs;
    pacer.EndFrame(true);
    clock.sleeps.clear();

    clock.now += 100 * kMs;  // a load, say
    pacer.EndFrame(true);
    EXPECT_TRUE(clock.sleeps.empty());
    const int64_t restart = clock.now;
    for (int frame = 1; frame <= 5; ++frame)
    {
        clock.now += 1 * kMs;
        pacer.EndFrame(true);
        EXPECT_EQ(clock.now, restart + frame * pacer.GetInterval()) << "frame " << frame;
    }
    EXPECT_EQ(clock.sleeps.size(), 5u) << "every frame after the late one waits its turn";

    // Late by less than a frame: that frame does not wait, and the next is back on the schedule.
    clock.now += pacer.GetInterval() + 4 * kMs;
    pacer.EndFrame(true);
    clock.now += 1 * kMs;
    pacer.EndFrame(true);
    EXPECT_EQ(clock.now, restart + 7 * pacer.GetInterval());
}

TEST(FramePacer, AnUnpacedLoopNeverSleepsAndPacingLaterStartsFromThen)
{
    cFakeFrameClock clock;
    cFramePacer pacer = clock.MakePacer();
    for (int frame = 0; frame < 100; ++frame)
    {
        clock.now += 1 * kMs;
        pacer.EndFrame(false);
    }
    EXPECT_TRUE(clock.sleeps.empty());
    pacer.EndFrame(true);
    const int64_t start = clock.now;
    clock.now += 1 * kMs;
    pacer.EndFrame(true);
    EXPECT_EQ(clock.now, start + pacer.GetInterval());
}

TEST(FramePacer, OnlyShownWindowsWithoutVerticalSyncArePaced)
{
    const struct
    {
        const char* driver;
        int swapInterval;
        bool paced;
    } cases[] = {
        {"x11", 0, true},        {"wayland", 0, true},  {"x11", 1, false},      {"x11", -1, false},
        {"offscreen", 0, false}, {"dummy", 0, false},   {"OFFSCREEN", 0, false}, {"evdev", 0, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(cFramePacer::IsNeeded(c.driver, c.swapInterval), c.paced) << c.driver << " " << c.swapInterval;
    }
}
