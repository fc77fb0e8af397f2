// The frame's part timer: nothing without a sink (also for a scope that outlives the sink's
// setting), a scope inside another of the same part counted once, and parts nested in other
// parts counted each. The times are only compared with a span measured around them.
#include "engine/platform/cFrameParts.h"

#include <chrono>
#include <gtest/gtest.h>

namespace
{
using Clock = std::chrono::steady_clock;

// Work the clock can see, with a result the compiler must keep.
volatile uint64_t sink;
void Work()
{
    uint64_t value = 1;
    for (int i = 0; i < 200000; ++i)
    {
        value = value * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    sink = value;
}

int64_t Nanoseconds(Clock::duration span)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
}

class cFramePartsTest : public ::testing::Test
{
protected:
    ~cFramePartsTest() override { cFrameParts::SetSink(nullptr); }
    cFrameParts::cSums sums;
};

TEST_F(cFramePartsTest, NothingIsMeasuredWithoutASinkNotEvenByAScopeOpenedBeforeOneWasSet)
{
    {
        const cFrameParts::cScope timed(cFrameParts::kAnimation);
        Work();
        cFrameParts::SetSink(&sums);
    }
    EXPECT_EQ(sums.nanoseconds[cFrameParts::kAnimation], 0);
    EXPECT_EQ(sums.depth[cFrameParts::kAnimation], 0);

    // The sink still counts the next scope from its start.
    {
        const cFrameParts::cScope timed(cFrameParts::kAnimation);
        Work();
    }
    EXPECT_GT(sums.nanoseconds[cFrameParts::kAnimation], 0);
    EXPECT_EQ(sums.depth[cFrameParts::kAnimation], 0);
}

TEST_F(cFramePartsTest, AScopeInsideAnotherOfThePartIsCountedOnceAndOtherPartsEach)
{
    cFrameParts::SetSink(&sums);
    const Clock::time_point before = Clock::now();
    {
        const cFrameParts::cScope world(cFrameParts::kWorld);
        const cFrameParts::cScope outer(cFrameParts::kAnimation);
        {
            // An animated object inside another's tree.
            const cFrameParts::cScope inner(cFrameParts::kAnimation);
            Work();
        }
        Work();
    }
    const int64_t span = Nanoseconds(Clock::now() - before);
    const int64_t animation = sums.nanoseconds[cFrameParts::kAnimation];
    const int64_t world = sums.nanoseconds[cFrameParts::kWorld];
    // Counted twice, the inner work would make the sum exceed the span around both.
    EXPECT_GT(animation, 0);
    EXPECT_LE(animation, span);
    EXPECT_GE(world, animation);
    EXPECT_LE(world, span);
    EXPECT_EQ(sums.depth[cFrameParts::kAnimation], 0);
    EXPECT_EQ(sums.depth[cFrameParts::kWorld], 0);
}
}  // namespace
