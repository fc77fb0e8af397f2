#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/cCharacteristic.h"
#include "engine/core/cColorGradient.h"
#include "engine/core/cInterpreter.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cCurvesTest : public cHeapCheckedTest
{
protected:
    static std::vector<float> PositionsOf(const cColorGradient& gradient)
    {
        std::vector<float> positions;
        for (int i = 0; i < gradient.GetKeyCount(); ++i)
        {
            positions.push_back(gradient.GetKey(i).position);
        }
        return positions;
    }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(cCurvesTest, GradientInterpolatesEachChannelAndHoldsTheEnds)
{
    cColorGradient empty;
    EXPECT_EQ(empty.FindKey(0.5f), -1);
    EXPECT_EQ(empty.GetColor(0.5f), 0u);

    cColorGradient gradient;
    gradient.AddColor(0xFF000000, 0.0f);
    gradient.AddColor(0xFFFFFFFF, 1.0f);
    struct Case
    {
        float position;
        uint32_t color;
    };
    const Case cases[] = {
        {-1.0f, 0xFF000000}, {0.0f, 0xFF000000}, {0.25f, 0xFF3F3F3F}, {0.5f, 0xFF7F7F7F},
        {1.0f, 0xFFFFFFFF},  {2.0f, 0xFFFFFFFF}, {kNaN, 0xFF000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(gradient.GetColor(c.position), c.color);
    }

    // Channels move independently, alpha included.
    cColorGradient mixed;
    mixed.AddColor(0x80FF0000, 0.0f);
    mixed.AddColor(0x0000FF40, 2.0f);
    EXPECT_EQ(mixed.GetColor(1.0f), 0x407F7F20u);
}

TEST_F(cCurvesTest, FindKeyGivesTheExactKeyOrTheFirstAbove)
{
    cColorGradient gradient;
    cCharacteristic characteristic;
    for (float position : {2.0f, 0.0f, 1.0f})
    {
        gradient.AddColor(0xFF000000, position);
        characteristic.AddValue(position, 0.0f);
    }
    struct Case
    {
        float position;
        int index;
    };
    const Case cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 1}, {1.0f, 1}, {1.5f, 2}, {2.0f, 2}, {3.0f, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(gradient.FindKey(c.position), c.index);
        EXPECT_EQ(characteristic.FindKey(c.position), c.index);
    }
}

TEST_F(cCurvesTest, AddingKeepsKeysAscendingAndReplacesAtAnEqualPosition)
{
    cColorGradient gradient;
    gradient.AddColor(0xFF000000, 0.0f);
    gradient.AddColor(0xFFFFFFFF, 1.0f);
    gradient.AddColor(0xFF00FF00, 0.5f);
    gradient.AddColor(0xFF0000FF, 0.5f);  // replaces
    gradient.AddColor(0x11111111, -1.0f);  // first
    gradient.AddColor(0x22222222, 5.0f);   // last
    gradient.AddColor(0x33333333, kNaN);   // refused
    EXPECT_EQ(PositionsOf(gradient), (std::vector<float>{-1.0f, 0.0f, 0.5f, 1.0f, 5.0f}));
    EXPECT_EQ(gradient.GetKey(2).color, 0xFF0000FFu);
    EXPECT_EQ(gradient.GetKey(0).color, 0x11111111u);

    gradient.Clear();
    EXPECT_EQ(gradient.GetKeyCount(), 0);
    EXPECT_EQ(gradient.GetColor(0.0f), 0u);
}

TEST_F(cCurvesTest, CharacteristicInterpolatesAndHoldsTheEnds)
{
    cCharacteristic characteristic;
    EXPECT_EQ(characteristic.GetValue(1.0f), 0.0f);
    characteristic.AddValue(3.0f, 30.0f);
    characteristic.AddValue(0.0f, 0.0f);
    characteristic.AddValue(1.0f, 10.0f);
    characteristic.AddValue(1.0f, 12.0f);  // replaces
    struct Case
    {
        float x;
        float y;
    };
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 6.0f}, {1.0f, 12.0f},
                          {2.0f, 21.0f}, {3.0f, 30.0f}, {4.0f, 30.0f}, {kNaN, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(characteristic.GetValue(c.x), c.y);
    }
    EXPECT_EQ(characteristic.GetKeyCount(), 3);
}

TEST_F(cCurvesTest, ScriptsFillTheCurvesThroughTheirCommands)
{
    cInterpreter interpreter;
    cColorGradient gradient;
    cCharacteristic characteristic;
    int registered = interpreter.GetCommandCount();
    cColorGradient second;  // the commands are registered once per class
    cCharacteristic secondCharacteristic;
    EXPECT_EQ(interpreter.GetCommandCount(), registered);

    gradient.Execute("addcolor 0 FF000000");
    gradient.Execute("addcolor 1 FFFFFFFF");
    gradient.Execute("addcolor 0.5 FF00FF00");
    gradient.Execute("addcolor 0.5 FF0000FF");  // replaces the key at 0.5
    gradient.Execute("addcolor -1 80000000");
    EXPECT_EQ(PositionsOf(gradient), (std::vector<float>{-1.0f, 0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(gradient.GetColor(0.5f), 0xFF0000FFu);
    EXPECT_EQ(gradient.GetColor(-5.0f), 0x80000000u);

    second.Execute("addcolor");  // defaults: opaque white at 0
    ASSERT_EQ(second.GetKeyCount(), 1);
    EXPECT_EQ(second.GetKey(0).position, 0.0f);
    EXPECT_EQ(second.GetKey(0).color, 0xFFFFFFFFu);

    gradient.Execute("clear");
    EXPECT_EQ(gradient.GetKeyCount(), 0);

    characteristic.Execute("addvalue 5 7");
    characteristic.Execute("clear");
    characteristic.Execute("addvalue 1 2");
    ASSERT_EQ(characteristic.GetKeyCount(), 1);
    for (float x : {-10.0f, 1.0f, 100.0f})
    {
        EXPECT_EQ(characteristic.GetValue(x), 2.0f);
    }
    secondCharacteristic.Execute("addvalue");
    ASSERT_EQ(secondCharacteristic.GetKeyCount(), 1);
    EXPECT_EQ(secondCharacteristic.GetKey(0).x, 0.0f);
    EXPECT_EQ(secondCharacteristic.GetKey(0).y, 0.0f);

    // Each curve answers only its own commands.
    characteristic.Execute("addcolor 0.5 FF00FF00");
    EXPECT_EQ(characteristic.GetKeyCount(), 1);
}
}  // namespace
