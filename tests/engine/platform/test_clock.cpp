// The counter never steps back, and time stamps have the backup-name form.
#include "engine/platform/cClock.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <ctime>
#include <gtest/gtest.h>

namespace
{

// Checks three parts of the clock: that counter and tick count advance together over a sleep, that
// a date turns into a fixed-width stamp, and that local time follows the TZ variable. The guard
// saves TZ at the first change and puts it back when the test ends.
TEST(ClockTest, CounterAndTickCountAgree)
{
    EXPECT_EQ(cClock::GetFrequency(), 1000000000);
    int64_t before = cClock::GetCounter();
    uint32_t tickBefore = cClock::GetTickCount();
    cClock::Sleep(20);
    int64_t after = cClock::GetCounter();
    uint32_t tickAfter = cClock::GetTickCount();
    EXPECT_GE(after - before, 20 * 1000000);
    // The unsigned subtraction stays right when the 32-bit tick wraps: from 0xFFFFFFF0 to
    // 0x00000010 it gives 32.
    EXPECT_GE(uint32_t(tickAfter - tickBefore), 20u);
    EXPECT_EQ(uint32_t(after / 1000000), tickAfter);
}

TEST(ClockTest, StampsAndTimeZones)
{
    struct Case
    {
        cDateTime time;
        const char* stamp;
    };
    const Case cases[] = {
        {{2024, 1, 2, 3, 4, 5, 0}, "20240102-030405"},
        {{1999, 12, 31, 23, 59, 59, 999}, "19991231-235959"},
    };
    for (const Case& c : cases)
    {
        char text[32];
        cClock::FormatStamp(c.time, text, sizeof text);
        EXPECT_STREQ(text, c.stamp);
    }
    // Eight bytes hold seven characters and the terminator, so the stamp is cut rather than
    // overrun.
    char small[8];
    cClock::FormatStamp(cases[0].time, small, sizeof small);
    EXPECT_STREQ(small, "2024010");

    cEnvironmentGuard environment;
    environment.Set("TZ", "UTC");
    tzset();
    cDateTime local = cClock::GetLocalTime();
    cDateTime universal = cClock::GetUniversalTime();
    if (local.minute == universal.minute)
    {
        EXPECT_EQ(local.hour, universal.hour);
    }
    environment.Set("TZ", "EST5"); // five hours behind, no summer time
    tzset();
    // Two readings; retried should an hour turn between them.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        local = cClock::GetLocalTime();
        universal = cClock::GetUniversalTime();
        if (local.minute == universal.minute)
        {
            break;
        }
    }
    // Adding 24 keeps the difference positive past midnight: universal 2 and local 21 give (2 - 21
    // + 24) % 24 = 5.
    EXPECT_EQ((universal.hour - local.hour + 24) % 24, 5);
    environment.Clear("TZ");
    tzset();
}

} // namespace
