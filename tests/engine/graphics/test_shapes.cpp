#include <gtest/gtest.h>

#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cShape.h"
#include "tests/engine/graphics/GeometryReading.h"
#include "tests/support/cHeapLeakCheck.h"

#include <vector>

namespace
{
class cShapeTest : public cHeapCheckedTest
{
};

struct cPoint
{
    float x, y;
};

void SetOutline(cShape& shape, const std::vector<cPoint>& outline)
{
    shape.ClearPoints();
    for (size_t i = 0; i < outline.size(); ++i)
    {
        shape.SetPoint(int(i), outline[i].x, outline[i].y, 5.0f);
    }
    shape.MarkForRebuild();
    Build(shape);
}

// Ears are found by convexity alone, scanning from the first position; when no corner is
// convex the last position is taken.
TEST_F(cShapeTest, EarClippingOrder)
{
    struct cCase
    {
        const char* what;
        std::vector<cPoint> outline;
        std::vector<int> indices;
    };
    const cCase cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 0, 1, 3, 1, 2}},
        {"opposite orientation", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {2, 3, 0, 1, 2, 0}},
        {"collinear corner is an ear", {{0, 0}, {1, 0}, {2, 0}, {1, 1}}, {3, 0, 1, 3, 1, 2}},
        {"pentagon", {{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 2}}, {4, 0, 1, 4, 1, 2, 4, 2, 3}},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {2, 0, 1}},
        {"two points draw nothing", {{0, 0}, {1, 0}}, {}},
    };
    for (const cCase& c : cases)
    {
        cShape shape;
        SetOutline(shape, c.outline);
        EXPECT_EQ(IndicesOf(shape), c.indices) << c.what;
        EXPECT_EQ(shape.GetVertexCount(), c.outline.size() < 3 ? 0 : int(c.outline.size())) << c.what;
    }
}

TEST_F(cShapeTest, VerticesTakeTheFillColourInThePlane)
{
    cShape shape;
    shape.SetFillColor(0x80102030);
    SetOutline(shape, {{0, 0}, {4, 0}, {4, 3}});
    std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(shape);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[2].x, 4.0f);
    EXPECT_EQ(vertices[2].y, 3.0f);
    for (const cColorVertex& vertex : vertices)
    {
        EXPECT_EQ(vertex.z, 0.0f);  // the points' z is not used
        EXPECT_EQ(vertex.color, 0x80102030u);
    }
    // Shrinking to two points empties the geometry.
    SetOutline(shape, {{0, 0}, {1, 1}});
    EXPECT_EQ(shape.GetVertexCount(), 0);
    EXPECT_EQ(shape.GetSubsetIndexCount(0), 0);
}

TEST_F(cShapeTest, SetPointGrowsWithPointsAtTheOrigin)
{
    cShape shape;
    shape.SetPoint(5, 1, 2, 3);
    ASSERT_EQ(shape.GetPointCount(), 6);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(shape.GetPoint(i), (cVector{0, 0, 0}));
    }
    EXPECT_EQ(shape.GetPoint(5), (cVector{1, 2, 3}));
    EXPECT_FALSE(shape.IsMarkedForRebuild());
    shape.SetPoint(cShape::kMaxPoints, 1, 1, 1);  // past what 16-bit indices reach: ignored
    shape.SetPoint(-1, 1, 1, 1);
    EXPECT_EQ(shape.GetPointCount(), 6);
}

TEST_F(cShapeTest, RectangleCornersAndEmptySize)
{
    cRectangle rectangle;
    rectangle.SetSize(30, 20);
    rectangle.SetColors(1, 2, 3, 4);
    EXPECT_FALSE(rectangle.IsMarkedForRebuild());
    rectangle.MarkForRebuild();
    Build(rectangle);
    std::vector<cColorUvVertex> vertices = VerticesOf<cColorUvVertex>(rectangle);
    ASSERT_EQ(vertices.size(), 4u);
    const float corners[4][4] = {{0, 0, 0, 0}, {30, 0, 1, 0}, {0, 20, 0, 1}, {30, 20, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vertices[i].x, corners[i][0]);
        EXPECT_EQ(vertices[i].y, corners[i][1]);
        EXPECT_EQ(vertices[i].u, corners[i][2]);
        EXPECT_EQ(vertices[i].v, corners[i][3]);
        EXPECT_EQ(vertices[i].color, uint32_t(i + 1));
    }
    EXPECT_EQ(IndicesOf(rectangle), (std::vector<int>{0, 1, 2, 3, 2, 1}));

    // Width 0: nothing drawn, the storage stays.
    rectangle.SetSize(0, 20);
    Build(rectangle);
    EXPECT_EQ(rectangle.GetVertexCount(), 0);
    EXPECT_EQ(rectangle.GetSubsetIndexCount(0), 0);
    EXPECT_EQ(rectangle.GetVertexCapacityBytes(), 4 * 24);
    EXPECT_EQ(rectangle.GetSubset(0)->indexCapacity, 12);
}
}  // namespace
