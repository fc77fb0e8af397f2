// Axis-aligned boxes: the overlap test counts touching as overlapping.
#include "source/base/cBox.h"

#include <gtest/gtest.h>

TEST(BoxTest, CornersSizesAndReset)
{
    cBox box = cBox::FromCorners({-1, 2, 3}, {4, 2.5f, 10});
    EXPECT_EQ(box.SizeX(), 5.0f);
    EXPECT_EQ(box.SizeY(), 0.5f);
    EXPECT_EQ(box.SizeZ(), 7.0f);
    box.Reset();
    EXPECT_TRUE(box.min.IsZero());
    EXPECT_TRUE(box.max.IsZero());
}

TEST(BoxTest, DisjointOnlyWhenSeparatedOnSomeAxis)
{
    const cBox unit = cBox::FromCorners({0, 0, 0}, {1, 1, 1});
    struct Case { const char* name; cBox other; bool disjoint; };
    const Case cases[] = {
        {"touching on x", cBox::FromCorners({1, 0, 0}, {2, 1, 1}), false},
        {"touching at a corner", cBox::FromCorners({-1, -1, -1}, {0, 0, 0}), false},
        {"inside", cBox::FromCorners({0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}), false},
        {"around", cBox::FromCorners({-5, -5, -5}, {5, 5, 5}), false},
        {"beyond on +x", cBox::FromCorners({1.01f, 0, 0}, {2, 1, 1}), true},
        {"beyond on -x", cBox::FromCorners({-2, 0, 0}, {-0.01f, 1, 1}), true},
        {"beyond on +y", cBox::FromCorners({0, 3, 0}, {1, 4, 1}), true},
        {"beyond on -y", cBox::FromCorners({0, -4, 0}, {1, -3, 1}), true},
        {"beyond on +z", cBox::FromCorners({0, 0, 1.5f}, {1, 1, 2}), true},
        {"beyond on -z", cBox::FromCorners({0, 0, -2}, {1, 1, -1.5f}), true},
        {"overlapping on x and y only", cBox::FromCorners({0.5f, 0.5f, 2}, {3, 3, 3}), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cBox::IsDisjoint(unit, c.other), c.disjoint);
        EXPECT_EQ(cBox::IsDisjoint(c.other, unit), c.disjoint);
        EXPECT_EQ(cBox::Overlaps(unit, c.other), !c.disjoint);
    }
}
