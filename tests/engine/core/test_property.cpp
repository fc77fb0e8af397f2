#include <gtest/gtest.h>

#include "engine/core/cProperty.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cPropertyTest : public cHeapCheckedTest
{
};

TEST_F(cPropertyTest, FreshPropertyHasDefaultsUntilRegistrationNamesIt)
{
    cProperty numeric(false);
    EXPECT_STREQ(numeric.GetName().GetText(), "Property");
    EXPECT_EQ(numeric.GetId(), 0);
    EXPECT_EQ(numeric.GetCount(), 0);
    EXPECT_FALSE(numeric.IsString());
    EXPECT_FALSE(numeric.IsLocked());
    EXPECT_EQ(numeric.GetPriority(), 0);
    numeric.SetNameAndId("Speed", 4);
    EXPECT_STREQ(numeric.GetName().GetText(), "Speed");
    EXPECT_EQ(numeric.GetId(), 4);

    cProperty text(true);
    EXPECT_TRUE(text.IsString());
    EXPECT_STREQ(text.GetText().GetText(), "");
    text.SetText("Hello");
    EXPECT_STREQ(text.GetText().GetText(), "Hello");
    text.Lock();
    EXPECT_TRUE(text.IsLocked());
}

TEST_F(cPropertyTest, ValuesGrowOnWriteAndReadZeroPastTheEnd)
{
    cProperty property(false);
    property.SetVector(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(property.GetValue(5), 0.0f);
    EXPECT_EQ(property.GetCount(), 3);  // reading never grows
    EXPECT_EQ(property.GetValue(-1), 0.0f);

    property.SetValue(5, 2.0f);
    ASSERT_EQ(property.GetCount(), 6);
    const float expected[] = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 2.0f};
    for (int index = 0; index < 6; ++index)
    {
        EXPECT_EQ(property.GetValue(index), expected[index]) << index;
    }
    property.SetValue(-3, 9.0f);  // ignored, no write before the values
    EXPECT_EQ(property.GetCount(), 6);
}

TEST_F(cPropertyTest, VectorReadsMissingValuesAsZeroAndSetsAtLeastThree)
{
    cProperty property(false);
    property.SetValue(0, 7.0f);
    cVector vector = property.GetVector();
    EXPECT_EQ(vector.x, 7.0f);
    EXPECT_EQ(vector.y, 0.0f);
    EXPECT_EQ(vector.z, 0.0f);
    EXPECT_EQ(property.GetCount(), 1);

    property.SetVector(cVector{4.0f, 5.0f, 6.0f});
    EXPECT_EQ(property.GetCount(), 3);
    property.SetValue(4, 1.0f);
    property.SetVector(-1.0f, -2.0f, -3.0f);
    EXPECT_EQ(property.GetCount(), 5);  // longer lists keep their tail
    EXPECT_EQ(property.GetValue(2), -3.0f);
    EXPECT_EQ(property.GetValue(4), 1.0f);
}

// Lists of every length about the four values a property holds itself: growing past them
// keeps what was written, and a shorter list after a clear reads only its own values.
TEST_F(cPropertyTest, ValuesKeepTheirOrderWhetherHeldInlineOrSpilled)
{
    for (int length : {1, 3, 4, 5, 9, 40})
    {
        cProperty property(false);
        for (int index = 0; index < length; ++index)
        {
            property.SetValue(index, float(index + 1));
        }
        ASSERT_EQ(property.GetCount(), length);
        for (int index = 0; index < length; ++index)
        {
            EXPECT_EQ(property.GetValue(index), float(index + 1)) << length << " " << index;
        }
        EXPECT_EQ(property.GetValue(length), 0.0f) << length;

        property.ClearValues();
        EXPECT_EQ(property.GetCount(), 0) << length;
        property.SetValue(1, -2.0f);  // the gap before it reads 0, not the older list's value
        EXPECT_EQ(property.GetCount(), 2) << length;
        EXPECT_EQ(property.GetValue(0), 0.0f) << length;
        EXPECT_EQ(property.GetValue(1), -2.0f) << length;
        EXPECT_EQ(property.GetValue(2), 0.0f) << length;
        property.SetVector(7.0f, 8.0f, 9.0f);
        EXPECT_EQ(property.GetCount(), 3) << length;
        EXPECT_EQ(property.GetVector().z, 9.0f) << length;
    }
}
}  // namespace
