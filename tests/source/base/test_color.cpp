// ARGB colour routines: exact integer results per channel, channels never
// spilling into each other.
#include "source/base/Color.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(ColorTest, LerpColorTruncatesItsStepAndReachesBothEnds)
{
    struct Case { uint32_t from, to; float t; uint32_t expected; };
    const Case cases[] = {
        // Both ends exactly: a finished fade shows its colour, not one step short of it.
        {0xFFFFFFFFu, 0x00000000u, 0.0f, 0xFFFFFFFFu},
        {0x00000000u, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
        {0x80102030u, 0xC0FF0000u, 1.0f, 0xC0FF0000u},
        {0x12345678u, 0x12345678u, 0.0f, 0x12345678u},
        {0x12345678u, 0x12345678u, 0.5f, 0x12345678u},
        {0x00000000u, 0xFFFFFFFFu, 0.5f, 0x7F7F7F7Fu}, // k = 127: 127.5 rounds to 127
        {0xFF00FF00u, 0x00FF00FFu, 0.5f, 0x807F807Fu}, // 128.5 rounds to 128
        {0x00000000u, 0xFFFFFFFFu, 0.999f, 0xFEFEFEFEu}, // k = 254: truncated, not rounded
        // Out of range t is clamped instead of carrying into the next channel.
        {0x00000000u, 0xFFFFFFFFu, 2.0f, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 0x00000000u, -1.0f, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 0x00000000u, std::numeric_limits<float>::quiet_NaN(), 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LerpColor(c.from, c.to, c.t), c.expected)
            << std::hex << c.from << " -> " << c.to << " by " << c.t;
    }
}

TEST(ColorTest, GreyColorDrawsTowardsTheMeanAndKeepsAlpha)
{
    struct Case { uint32_t color, expected; };
    const Case cases[] = {
        {0xFFFF0000u, 0xFF7E3F3Fu}, // m = 85
        {0xFFFFFFFFu, 0xFFFEFEFEu},
        {0x80000000u, 0x80000000u},
        {0x00102030u, 0x001B1F23u}, // m = 32
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GreyColor(c.color), c.expected) << std::hex << c.color;
    }
}

TEST(ColorTest, SetColorAlphaReplacesOnlyAlpha)
{
    struct Case { int alpha; uint32_t color, expected; };
    const Case cases[] = {
        {0x80, 0x12345678u, 0x80345678u},
        {0, 0xFFFFFFFFu, 0x00FFFFFFu},
        {255, 0x00000000u, 0xFF000000u},
        {300, 0x00ABCDEFu, 0xFFABCDEFu},
        {-5, 0xFFABCDEFu, 0x00ABCDEFu},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SetColorAlpha(c.alpha, c.color), c.expected) << c.alpha;
    }
}

TEST(ColorTest, ScaleColorAlphaTruncatesClampsAndKeepsTheRest)
{
    struct Case { uint32_t color; float factor; uint32_t expected; };
    const Case cases[] = {
        {0xFF123456u, 0.75f, 0xBF123456u},  // 191.25
        {0xFF123456u, 0.5f, 0x7F123456u},   // 127.5
        {0x81123456u, 0.375f, 0x30123456u}, // 48.375
        {0x80ABCDEFu, 1.0f, 0x80ABCDEFu},
        {0x80ABCDEFu, 0.0f, 0x00ABCDEFu},
        {0x80ABCDEFu, 3.0f, 0xFFABCDEFu},
        {0x80ABCDEFu, -1.0f, 0x00ABCDEFu},
        {0x80ABCDEFu, std::numeric_limits<float>::infinity(), 0xFFABCDEFu},
        {0x80ABCDEFu, std::numeric_limits<float>::quiet_NaN(), 0x00ABCDEFu},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ScaleColorAlpha(c.color, c.factor), c.expected) << std::hex << c.color << " by " << c.factor;
    }
    // The truncated product equals the integer one for every alpha at the factors the widgets use.
    for (int alpha = 0; alpha < 256; ++alpha)
    {
        const uint32_t color = SetColorAlpha(alpha, 0x00445566u);
        EXPECT_EQ(GetColorAlpha(color), alpha);
        for (int numerator : {96, 128, 192})
        {
            EXPECT_EQ(ScaleColorAlpha(color, float(numerator) / 256.0f), SetColorAlpha(alpha * numerator / 256, color))
                << alpha << " x " << numerator << "/256";
        }
    }
}

TEST(ColorTest, BrightenColorClampsEachChannelAndKeepsAlpha)
{
    struct Case { uint32_t color; int delta; uint32_t expected; };
    const Case cases[] = {
        {0x80FFFF10u, 32, 0x80FFFF30u},
        {0x80FFFF10u, -32, 0x80DFDF00u},
        {0xFF102030u, -32, 0xFF000010u},
        {0x00000000u, 300, 0x00FFFFFFu},
        {0x7F123456u, 0, 0x7F123456u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BrightenColor(c.color, c.delta), c.expected) << std::hex << c.color << " " << std::dec << c.delta;
    }
}
