#pragma once
// Paces the main loop to a steady frame rate where nothing else does. A
// window whose swaps wait for the display's vertical sync is paced by the
// display; without it (the driver refuses a swap interval, as Xvfb's does)
// the loop would draw as fast as it can and keep every core busy, so the
// pacer sleeps until the next frame's time instead. Frame times are kept even
// by aiming at a fixed schedule (frame n at start + n × interval); a frame that
// came too late starts the schedule afresh rather than racing to catch up.
// Windows nobody sees (offscreen, the tests) are never paced. The clock and
// the sleep are injected, so tests step time by hand.
#include <cstdint>
#include <functional>

class cFramePacer
{
public:
    static constexpr int kFramesPerSecond = 60;

    using Clock = std::function<int64_t()>;       // nanoseconds, never stepping back
    using Sleep = std::function<void(int64_t)>;   // nanoseconds

    // The steady clock and the thread's sleep.
    cFramePacer();
    cFramePacer(Clock clock, Sleep sleep, int framesPerSecond = kFramesPerSecond);

    // Whether a loop on this video driver with this swap interval (SDL's: 0 none,
    // 1 vertical sync, -1 adaptive) needs pacing: shown windows without sync.
    static bool IsNeeded(const char* videoDriver, int swapInterval);

    // At the end of each frame: when paced, sleeps until the next frame's time;
    // otherwise only forgets the schedule, so pacing later starts from then.
    void EndFrame(bool paced);
    int64_t GetInterval() const { return interval; }

private:
    Clock clock;
    Sleep sleep;
    int64_t interval;
    int64_t nextFrame = 0;
    bool scheduled = false;
};
