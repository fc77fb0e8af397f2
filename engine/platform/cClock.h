#pragma once
// Time in place of the Windows calls: the performance counter is
// CLOCK_MONOTONIC in nanoseconds (so it never steps back), the tick count is
// its milliseconds cut to 32 bits (wrapping like GetTickCount), and the calendar
// time comes in local or universal form for time stamps in file names.
#include <cstdint>

struct cDateTime
{
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class cClock
{
public:
    static int64_t GetCounter();
    static int64_t GetFrequency();  // counter ticks per second
    static uint32_t GetTickCount();
    static void Sleep(uint32_t milliseconds);

    static cDateTime GetLocalTime();
    static cDateTime GetUniversalTime();
    // "%04d%02d%02d-%02d%02d%02d" into text (at least 16 bytes).
    static void FormatStamp(const cDateTime& time, char* text, int capacity);
};
