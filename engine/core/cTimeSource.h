#pragma once
// Where the application root reads time each tick: the performance counter,
// its frequency and the 32-bit millisecond tick count. The system source is
// cClock; tests install their own to step time by hand (a counter that runs
// backwards, a tick count that wraps).
#include <cstdint>

class cTimeSource
{
public:
    virtual ~cTimeSource() = default;
    virtual int64_t GetCounter() = 0;
    // Counter ticks per second.
    virtual int64_t GetFrequency() = 0;
    virtual uint32_t GetTickCount() = 0;

    // The process-wide source backed by cClock.
    static cTimeSource& System();
};
