/*
 * Holds a single deadline, nextFrame, which EndFrame sleeps up to and then moves on by one
 * interval.
 */
#include "engine/platform/cFramePacer.h"

#include <chrono>
#include <thread>
#include <utility>

#include "engine/platform/cVideoDriver.h"

cFramePacer::cFramePacer()
    : cFramePacer(
          [] {
              return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
          },
          [](int64_t nanoseconds) { std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds)); })
{
}

// A rate of zero or less falls back to the default. The division truncates: 60 frames give
// 16666666 nanoseconds.
cFramePacer::cFramePacer(Clock clock, Sleep sleep, int framesPerSecond)
    : clock(std::move(clock)), sleep(std::move(sleep)),
      interval(1000000000 / (framesPerSecond > 0 ? framesPerSecond : kFramesPerSecond))
{
}

bool cFramePacer::IsNeeded(const char* videoDriver, int swapInterval)
{
    return !cVideoDriver::IsHeadless(videoDriver) && swapInterval == 0;
}

void cFramePacer::EndFrame(bool paced)
{
    if (!paced)
    {
        scheduled = false;
        return;
    }
    const int64_t now = clock();
    if (!scheduled || now - nextFrame > interval)
    {
        // The first paced frame, or one a whole frame late: the schedule starts from now.
        nextFrame = now + interval;
        scheduled = true;
        return;
    }
    // A frame late by no more than one interval skips the sleep but keeps its place in the
    // schedule.
    if (nextFrame > now)
    {
        sleep(nextFrame - now);
    }
    // Counted from the planned time, not from now, so oversleeping shortens the next wait.
    nextFrame += interval;
}
