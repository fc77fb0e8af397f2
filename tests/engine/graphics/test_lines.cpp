#include <gtest/gtest.h>

#include "engine/graphics/cLine.h"
#include "tests/engine/graphics/GeometryReading.h"
#include "tests/support/cHeapLeakCheck.h"

#include <cmath>
#include <vector>

namespace
{
class cLineTest : public cHeapCheckedTest
{
};

struct cRowVertex
{
    float x, y;
    uint32_t color;
};

void ExpectVertices(const cLine& line, const std::vector<cRowVertex>& wanted, const char* what)
{
    std::vector<cColorVertex> got = VerticesOf<cColorVertex>(line);
    ASSERT_EQ(got.size(), wanted.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, wanted[i].x, 1e-5f) << what << " vertex " << i;
        EXPECT_NEAR(got[i].y, wanted[i].y, 1e-5f) << what << " vertex " << i;
        EXPECT_EQ(got[i].z, 0.0f) << what << " vertex " << i;
        EXPECT_EQ(got[i].color, wanted[i].color) << what << " vertex " << i;
    }
}

void Points(cLine& line, const std::vector<std::pair<float, float>>& points)
{
    line.ClearPoints();
    for (size_t i = 0; i < points.size(); ++i)
    {
        line.SetPoint(int(i), points[i].first, points[i].second, 0);
    }
}

constexpr uint32_t kCentre = 0x80000000;  // the default centre colour
constexpr uint32_t kBand = 0xFF20A040;

TEST_F(cLineTest, ModulateColorMultipliesEachChannelOver256)
{
    const uint32_t cases[][3] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFEFEFEFE},
        {0x80402010, 0xFFFFFFFF, 0x7F3F1F0F},
        {0xFF000000, 0x80808080, 0x7F000000},
        {0x12345678, 0x00000000, 0x00000000},
        {0x00FF0000, 0x00020000, 0x00010000},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(cLine::ModulateColor(c[0], c[1]), c[2]) << std::hex << c[0] << " x " << c[1];
    }
}

TEST_F(cLineTest, FewerThanTwoPointsDrawNothing)
{
    cLine line;
    line.SetBand(2, kBand);
    Points(line, {{1, 1}});
    line.MarkForRebuild();
    Build(line);
    EXPECT_EQ(line.GetVertexCount(), 0);
    EXPECT_EQ(line.GetSubsetIndexCount(0), 0);
}

TEST_F(cLineTest, StraightLineWithOneRightBand)
{
    cLine line;
    line.SetBand(2, kBand);
    Points(line, {{0, 0}, {10, 0}});
    line.SetPointColor(1, 0x80FFFFFF);
    line.MarkForRebuild();
    Build(line);
    const uint32_t white = 0xFFFFFFFF;
    ExpectVertices(line,
                   {{0, 0, cLine::ModulateColor(kCentre, white)},
                    {0, -2, cLine::ModulateColor(kBand, white)},
                    {10, 0, cLine::ModulateColor(kCentre, 0x80FFFFFF)},
                    {10, -2, cLine::ModulateColor(kBand, 0x80FFFFFF)}},
                   "straight");
    EXPECT_EQ(IndicesOf(line), (std::vector<int>{2, 0, 1, 1, 3, 2}));
}

// Left bands lie on the other side, outermost first; a band blends from its inner edge.
TEST_F(cLineTest, BandsOnBothSidesSpreadAcrossTheRow)
{
    cLine line;
    line.AddLeftBand(1, 0xFF000001);
    line.AddLeftBand(3, 0xFF000002);
    line.AddRightBand(2, 0xFF000003);
    line.AddRightBand(5, 0xFF000004);
    line.SetCenterColor(0xFFFFFFFF);
    Points(line, {{0, 0}, {0, 10}});  // travelling up: right is +x
    line.MarkForRebuild();
    Build(line);
    std::vector<cColorVertex> row = VerticesOf<cColorVertex>(line);
    ASSERT_EQ(row.size(), 10u);
    const float xs[5] = {-4, -1, 0, 2, 7};
    const uint32_t colors[5] = {0xFF000002, 0xFF000001, 0xFFFFFFFF, 0xFF000003, 0xFF000004};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(row[i].x, xs[i], 1e-5f) << i;
        EXPECT_EQ(row[i].color, cLine::ModulateColor(colors[i], 0xFFFFFFFF)) << i;
    }
    EXPECT_EQ(line.GetSubsetIndexCount(0), 6 * 4);
}

// The side vector at a corner is mitred: band widths stay constant across each segment, so the
// outer vertex of a right-angle corner sits on the diagonal at the square root of 2 times the
// width.
TEST_F(cLineTest, RightAngleCornerLiesOnTheMitre)
{
    cLine line;
    line.SetBand(2, kBand);
    Points(line, {{0, 0}, {10, 0}, {10, 10}});
    line.MarkForRebuild();
    Build(line);
    std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(line);
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_NEAR(vertices[3].x, 12.0f, 1e-5f);
    EXPECT_NEAR(vertices[3].y, -2.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(vertices[3].x - 10, vertices[3].y), 2 * std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(vertices[5].x, 12.0f, 1e-5f);  // the last point follows its incoming segment
    EXPECT_NEAR(vertices[5].y, 10.0f, 1e-5f);
    EXPECT_EQ(IndicesOf(line), (std::vector<int>{2, 0, 1, 1, 3, 2, 4, 2, 3, 3, 5, 4}));
}

TEST_F(cLineTest, TurningBackCollapsesTheRow)
{
    cLine line;
    line.SetBand(2, kBand);
    Points(line, {{0, 0}, {10, 0}, {0, 0}});
    line.MarkForRebuild();
    Build(line);
    std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(line);
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(vertices[3].x, 10.0f);
    EXPECT_EQ(vertices[3].y, 0.0f);
}

TEST_F(cLineTest, ClosedSquareJoinsTheLastPointToTheFirst)
{
    cLine line;
    line.SetBand(1, kBand);
    line.SetClosed(true);
    Points(line, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    line.MarkForRebuild();
    Build(line);
    EXPECT_EQ(line.GetVertexCount(), 8);
    std::vector<int> indices = IndicesOf(line);
    ASSERT_EQ(indices.size(), 24u);
    EXPECT_EQ(std::vector<int>(indices.begin() + 18, indices.end()), (std::vector<int>{0, 6, 1, 7, 1, 6}));
    // Every corner of a closed square is mitred, the first one too.
    std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(line);
    const float outer[4][2] = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(vertices[2 * i + 1].x, outer[i][0], 1e-5f) << i;
        EXPECT_NEAR(vertices[2 * i + 1].y, outer[i][1], 1e-5f) << i;
    }
}

// Flat segments: two rows per point, so each segment carries its first point's colour.
TEST_F(cLineTest, FlatSegmentsDoubleTheRowsAndColourEachSegmentByItsFirstPoint)
{
    cLine line;
    line.SetBand(2, kBand);
    line.SetCenterColor(0xFFFFFFFF);
    line.SetFlatSegments(true);
    Points(line, {{0, 0}, {10, 0}, {20, 0}});
    const uint32_t pointColors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 3; ++i)
    {
        line.SetPointColor(i, pointColors[i]);
    }
    line.MarkForRebuild();
    Build(line);
    std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(line);
    ASSERT_EQ(vertices.size(), 12u);
    std::vector<int> indices = IndicesOf(line);
    ASSERT_EQ(indices.size(), 12u);
    for (int segment = 0; segment < 2; ++segment)
    {
        for (int k = 0; k < 6; ++k)
        {
            const cColorVertex& corner = vertices[indices[segment * 6 + k]];
            uint32_t expected = cLine::ModulateColor(corner.y == 0.0f ? 0xFFFFFFFF : kBand, pointColors[segment]);
            EXPECT_EQ(corner.color, expected) << "segment " << segment << " corner " << k;
        }
    }
}

// Mended: after the points shrank, the closing segment of a flat closed line takes the last
// point's colour, not a leftover entry of the colour list.
TEST_F(cLineTest, ClosedFlatLineThatShrankClosesInItsLastPointsColour)
{
    cLine line;
    line.SetBand(2, kBand);
    line.SetCenterColor(0xFFFFFFFF);
    line.SetFlatSegments(true);
    line.SetClosed(true);
    Points(line, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}});
    line.SetPointColor(4, 0xFF123456);  // the stale entry
    Points(line, {{0, 0}, {10, 0}, {10, 10}});
    line.SetPointColor(2, 0xFF00FF00);
    line.MarkForRebuild();
    Build(line);
    std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(line);
    std::vector<int> indices = IndicesOf(line);
    ASSERT_EQ(indices.size(), 18u);
    for (int k = 12; k < 18; ++k)
    {
        const cColorVertex& corner = vertices[indices[k]];
        // Column 0 of a row is the centre, column 1 the band's outer edge.
        uint32_t expected = cLine::ModulateColor(indices[k] % 2 == 0 ? 0xFFFFFFFF : kBand, 0xFF00FF00);
        EXPECT_EQ(corner.color, expected) << "closing corner " << k;
    }
}

TEST_F(cLineTest, PointsAndColoursGrowWithWhite)
{
    cLine line;
    line.SetPointColor(3, 0xFF000000);
    EXPECT_EQ(line.GetPointColorCount(), 4);
    EXPECT_EQ(line.GetPointColor(2), 0xFFFFFFFFu);
    line.SetPoint(3, 1, 1, 1);
    EXPECT_EQ(line.GetPointColor(3), 0xFFFFFFFFu);  // a new point is white again
    EXPECT_EQ(line.GetPointCount(), 4);
    line.ClearPoints();
    EXPECT_EQ(line.GetPointColorCount(), 4);  // colours stay
}

// The light along the side normal darkens; facing away it lights fully. The last point looks
// back to the first.
TEST_F(cLineTest, ApplyLightingShadesPointsFromTheSideNormal)
{
    cLine line;
    Points(line, {{0, 0}, {10, 0}, {10, 10}});
    // Segment 0 runs along +x: its side normal (e.y, -e.x) is (0, -10) -> (0, -1).
    line.ApplyLighting(0.0f, 0, -5, 0, false);
    EXPECT_EQ(line.GetPointColor(0), 0xFF000000u);
    // Point 1 runs along +y: normal (1, 0); the light is across it: (0 . N) = 0.
    EXPECT_EQ(line.GetPointColor(1), 0xFF000000u);
    // Point 2 looks back to (0, 0): e = (-10, -10), normal (-1, 1) / sqrt 2.
    EXPECT_EQ(line.GetPointColor(2), 0xFFB4B4B4u);  // 255 / sqrt 2 = 180.3

    line.ApplyLighting(0.0f, 0, 1, 0, false);
    EXPECT_EQ(line.GetPointColor(0), 0xFFFFFFFFu);
    line.ApplyLighting(0.0f, 0, 1, 0, true);  // flipped normals
    EXPECT_EQ(line.GetPointColor(0), 0xFF000000u);
    // A tilt leans the normal out of the plane.
    line.ApplyLighting(1.0f, 0, 0, -1, false);
    EXPECT_EQ(line.GetPointColor(0), 0xFFB4B4B4u);
}
// Mended: a long ribbon has more vertices than 16-bit indices reach (each point has a row per
// band edge, two with flat segments); its far end must still join its own points instead of
// wrapping round to vertices near the start. Every triangle of segment a lies on points a and
// a + 1 (the closing segment on the last point and the first).
TEST_F(cLineTest, LongRibbonsJoinTheirFarEndToTheirOwnPoints)
{
    struct Case
    {
        const char* name;
        int points;
        bool flat, closed;
    };
    const Case cases[] = {
        {"largest that fits 16-bit indices", 32768, false, false},
        {"one vertex past them", 32769, false, false},
        {"40,000 points", 40000, false, false},
        {"40,000 points, flat", 40000, true, false},
        {"40,000 points, closed", 40000, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cLine line;
        line.SetBand(1, kBand);
        line.SetFlatSegments(c.flat);
        line.SetClosed(c.closed);
        for (int i = 0; i < c.points; ++i)
        {
            line.SetPoint(i, float(i), 0, 0);
        }
        line.MarkForRebuild();
        Build(line);
        std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(line);
        ASSERT_EQ(int(vertices.size()), c.points * 2 * (c.flat ? 2 : 1));
        std::vector<int> indices = IndicesOf(line);
        const int segments = c.closed ? c.points : c.points - 1;
        ASSERT_EQ(int(indices.size()), 6 * segments);
        int wrong = 0;
        int firstWrong = -1;
        for (int segment = 0; segment < segments; ++segment)
        {
            const float from = float(segment);
            const float to = float((segment + 1) % c.points);
            for (int k = 0; k < 6; ++k)
            {
                int index = indices[6 * segment + k];
                bool onSegment = index >= 0 && index < int(vertices.size()) &&
                                 (vertices[index].x == from || vertices[index].x == to);
                if (!onSegment && wrong++ == 0)
                {
                    firstWrong = segment;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first off its segment: segment " << firstWrong;
        if (c.points * 2 <= 65536 && !c.flat)
        {
            EXPECT_EQ(line.GetIndexFormat(), int(kIndex16)) << "a ribbon that fits keeps 16-bit indices";
        }
    }
}

}  // namespace
