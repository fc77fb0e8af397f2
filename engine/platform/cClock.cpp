#include "engine/platform/cClock.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace
{

constexpr int64_t kNanosecondsPerSecond = 1000000000;

cDateTime FromCalendar(const std::tm& calendar, long nanoseconds)
{
    cDateTime time;
    time.year = calendar.tm_year + 1900;
    time.month = calendar.tm_mon + 1;
    time.day = calendar.tm_mday;
    time.hour = calendar.tm_hour;
    time.minute = calendar.tm_min;
    time.second = calendar.tm_sec > 59 ? 59 : calendar.tm_sec;  // a leap second stays in its minute
    time.millisecond = int(nanoseconds / 1000000);
    return time;
}

}  // namespace

int64_t cClock::GetCounter()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

int64_t cClock::GetFrequency()
{
    return kNanosecondsPerSecond;
}

uint32_t cClock::GetTickCount()
{
    return uint32_t(GetCounter() / 1000000);
}

void cClock::Sleep(uint32_t milliseconds)
{
    timespec wait;
    wait.tv_sec = time_t(milliseconds / 1000);
    wait.tv_nsec = long(milliseconds % 1000) * 1000000;
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {}
}

cDateTime cClock::GetLocalTime()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm calendar{};
    localtime_r(&now.tv_sec, &calendar);
    return FromCalendar(calendar, now.tv_nsec);
}

cDateTime cClock::GetUniversalTime()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm calendar{};
    gmtime_r(&now.tv_sec, &calendar);
    return FromCalendar(calendar, now.tv_nsec);
}

void cClock::FormatStamp(const cDateTime& time, char* text, int capacity)
{
    if (!text || capacity <= 0)
    {
        return;
    }
    std::snprintf(text, size_t(capacity), "%04d%02d%02d-%02d%02d%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
}
