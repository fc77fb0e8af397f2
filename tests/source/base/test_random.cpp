// The generator's sequence and its scalings are golden: particle layouts,
// terrain and game decisions replay from a seed.
#include "source/base/cRandom.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

// States whose next step gives exactly 2^31 and 2^30, so u is 0.5 and 0.25.
constexpr uint32_t kBeforeHalf = 0xDA1D58FBu;
constexpr uint32_t kBeforeQuarter = 0x9A1D58FBu;

} // namespace

TEST(RandomTest, SequenceFromZero)
{
    cRandom random{0};
    const uint32_t expected[] = {1u, 69070u, 475628535u, 3277404108u};
    for (uint32_t value : expected)
    {
        EXPECT_EQ(random.Next(), value);
        EXPECT_EQ(random.state, value);
    }
}

TEST(RandomTest, OwnersStartFromTheCommonSeed)
{
    cRandom random;
    EXPECT_EQ(random.state, 0xEA38A250u);
    // The first draw uses the stepped state 0x11E80A11.
    EXPECT_EQ(random.Range(0.0f, 1.0f), static_cast<float>(0x11E80A11u) / 4294967296.0f);
    EXPECT_EQ(random.state, 0x11E80A11u);
}

TEST(RandomTest, RangeAndFloatScaleTheSteppedState)
{
    struct Case { uint32_t before; float lo, hi, range; float x, scaled; };
    const Case cases[] = {
        {kBeforeHalf, 2.0f, 6.0f, 4.0f, 6.0f, 3.0f},
        {kBeforeHalf, -1.0f, 1.0f, 0.0f, 1.0f, 0.5f},
        {kBeforeQuarter, 10.0f, 30.0f, 15.0f, 30.0f, 7.5f},
        {kBeforeQuarter, 5.0f, -3.0f, 3.0f, -3.0f, -0.75f},
        // Next state 1: u = 2^-32, the smallest step above lo.
        {0u, 0.0f, 4294967296.0f, 1.0f, 4294967296.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        cRandom ranged{c.before};
        EXPECT_EQ(ranged.Range(c.lo, c.hi), c.range);
        cRandom scaled{c.before};
        EXPECT_EQ(scaled.Float(c.x), c.scaled);
        EXPECT_EQ(ranged.state, c.before * 69069u + 1u);
        EXPECT_EQ(scaled.state, ranged.state);
    }
}

TEST(RandomTest, IndexDropsTheLowBit)
{
    struct Case { uint32_t before; int n; int expected; };
    const Case cases[] = {
        {0u, 10, 0},               // next 1 >> 1 = 0
        {1u, 10, 5},               // next 69070 >> 1 = 34535
        {69070u, 1000, 267},       // next 475628535 >> 1 = 237814267
        {kBeforeHalf, 3, 1},       // 2^30 mod 3
        {kBeforeHalf, 1 << 30, 0}, // 2^30 mod 2^30
    };
    for (const Case& c : cases)
    {
        cRandom random{c.before};
        EXPECT_EQ(random.Index(c.n), c.expected);
    }
}

TEST(RandomTest, IndexOfOneIsZeroAndStillAdvances)
{
    cRandom random{0};
    for (uint32_t expected : {1u, 69070u, 475628535u})
    {
        EXPECT_EQ(random.Index(1), 0);
        EXPECT_EQ(random.state, expected);
    }
}

TEST(RandomTest, IndexOfAnEmptyRangeIsZeroInsteadOfDividingByZero)
{
    for (int n : {0, -5})
    {
        cRandom random{1};
        EXPECT_EQ(random.Index(n), 0);
        EXPECT_EQ(random.state, 69070u);
    }
}

TEST(RandomTest, CountLiesInThreeToN)
{
    struct Case { uint32_t before; int n; int expected; uint32_t after; };
    const Case cases[] = {
        {0u, 10, 4, 1u},          // 3 + 1 mod 8
        {1u, 10, 9, 69070u},      // 3 + 69070 mod 8
        {1u, 4, 3, 69070u},       // 3 + 69070 mod 2
        {77u, 3, 3, 77u},         // no step at all
        {77u, 2, 3, 77u},         // below 3: nothing to draw, and no division by zero
        {77u, -1, 3, 77u},
    };
    for (const Case& c : cases)
    {
        cRandom random{c.before};
        EXPECT_EQ(random.Count(c.n), c.expected);
        EXPECT_EQ(random.state, c.after);
    }
}
