// Radial polygons (rings of points around a centre, evenly spaced or along an
// outline) and the mouse pointer built from them: its arrow's tip sits on the
// mouse position, its glow behind, and the cursor image replaces both.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cMousePointer.h"
#include "engine/gui/cRadialPoly.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace
{

std::vector<cColorUvVertex> VerticesOf(const cModel& model)
{
    std::vector<cColorUvVertex> vertices;
    const auto* data = reinterpret_cast<const cColorUvVertex*>(model.GetVertexData());
    for (int i = 0; i < model.GetVertexCount() && data != nullptr; ++i)
    {
        vertices.push_back(data[i]);
    }
    return vertices;
}

std::vector<int> IndicesOf(cModel& model)
{
    std::vector<int> indices;
    const auto* data = reinterpret_cast<const uint16_t*>(model.GetSubsetIndexData(0));
    for (int i = 0; i < model.GetSubsetIndexCount(0) && data != nullptr; ++i)
    {
        indices.push_back(data[i]);
    }
    return indices;
}

float Length(const cColorUvVertex& vertex)
{
    return std::sqrt(vertex.x * vertex.x + vertex.y * vertex.y);
}

// A vertex where the model's world matrix puts it.
cVector WorldOf(const cModel& model, const cColorUvVertex& vertex)
{
    return TransformPoint(cVector{vertex.x, vertex.y, vertex.z}, model.GetWorldMatrix());
}

const cVector kArrowOutline[4] = {{0, 1, 0}, {-0.75f, -1, 0}, {0, -0.5f, 0}, {0.75f, -1, 0}};

class cRadialPolyTest : public cGuiTest
{
};

TEST_F(cRadialPolyTest, RingsGiveTheirVertexAndIndexCounts)
{
    struct cCase
    {
        int points;
        int rings;
        int vertices;
        int indices;
    };
    const cCase cases[] = {{16, 1, 32, 96}, {4, 2, 12, 48}, {3, 0, 3, 0}, {7, 3, 28, 126}, {0, 2, 0, 0},
                           {-2, 1, 0, 0},   {65536, 1, 0, 0}};
    for (const cCase& test : cases)
    {
        cRadialPoly poly;
        poly.SetPointsPerRing(test.points);
        for (int ring = 0; ring < test.rings; ++ring)
        {
            poly.SetRing(ring, 10, 0, 0xFFFFFFFF);
        }
        poly.Rebuild();
        EXPECT_EQ(poly.GetVertexCount(), test.vertices) << test.points << " points, " << test.rings << " rings";
        EXPECT_EQ(poly.GetSubsetIndexCount(0), test.indices) << test.points << " points, " << test.rings << " rings";
        EXPECT_FALSE(poly.IsMarkedForRebuild());
    }

    cRadialPoly fresh;
    EXPECT_EQ(fresh.GetVertexCount(), 3) << "built at once: the centre alone";
    EXPECT_EQ(fresh.GetVertexFormat(), int(kVertexColorUv));

    // Rings grow with zeroed records; negative indices are ignored.
    fresh.SetRing(2, 5, 1, 0xFF00FF00);
    fresh.SetRing(-1, 5, 1, 0xFF00FF00);
    ASSERT_EQ(fresh.GetRings().GetCount(), 3);
    EXPECT_EQ(fresh.GetRings()[0].radiusStep, 0.0f);
    EXPECT_EQ(fresh.GetRings()[2].color, 0xFF00FF00u);
}

TEST_F(cRadialPolyTest, DiscFadesFromTheCentreToItsRim)
{
    cRadialPoly disc;
    disc.SetPointsPerRing(16);
    disc.SetCenterColor(0xFF2040FF);
    disc.SetRing(0, 40, 0, 0x00FFFFFF);
    disc.SetYDown(true);
    disc.Rebuild();
    std::vector<cColorUvVertex> vertices = VerticesOf(disc);
    ASSERT_EQ(vertices.size(), 32u);
    for (int j = 0; j < 16; ++j)
    {
        EXPECT_EQ(vertices[j].x, 0.0f);
        EXPECT_EQ(vertices[j].color, 0xFF2040FFu);
        EXPECT_NEAR(Length(vertices[16 + j]), 40.0f, 1e-4f);
        EXPECT_EQ(vertices[16 + j].color, 0x00FFFFFFu);
    }
    // Ring points start at half a turn: (0, 40) turned by pi.
    EXPECT_NEAR(vertices[16].x, 0.0f, 1e-4f);
    EXPECT_NEAR(vertices[16].y, -40.0f, 1e-4f);
    // Each point of a band: outer j, outer j+1, inner j, outer j+1, inner j+1, inner j; the last wraps.
    std::vector<int> indices = IndicesOf(disc);
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 6), (std::vector<int>{16, 17, 0, 17, 1, 0}));
    EXPECT_EQ(std::vector<int>(indices.end() - 6, indices.end()), (std::vector<int>{31, 16, 15, 16, 0, 15}));
}

TEST_F(cRadialPolyTest, OffsetsDrawAnOutlineScaledByTheRadius)
{
    cRadialPoly arrow;
    arrow.SetYDown(true);
    arrow.SetPointsPerRing(4);
    for (int i = 0; i < 4; ++i)
    {
        arrow.SetPointOffset(i, kArrowOutline[i]);
    }
    arrow.SetPointOffset(4, cVector{9, 9, 9});  // beyond the point count: ignored
    arrow.SetRing(0, 16, 0, 0xC0FFFFFF);
    arrow.SetRing(1, 4, 0, 0x00FFFFFF);
    arrow.Rebuild();
    std::vector<cColorUvVertex> vertices = VerticesOf(arrow);
    ASSERT_EQ(vertices.size(), 12u);
    // Ring 0: the outline 16 long from the centre to the tip, turned by pi.
    EXPECT_NEAR(vertices[4].x, 0.0f, 1e-4f);
    EXPECT_NEAR(vertices[4].y, -16.0f, 1e-4f);
    EXPECT_NEAR(vertices[5].x, 12.0f, 1e-4f);
    EXPECT_NEAR(vertices[5].y, 16.0f, 1e-4f);
    // Ring 1: the same outline at 20, a 4-unit band fading to the outer colour.
    EXPECT_NEAR(vertices[8].y, -20.0f, 1e-4f);
    EXPECT_EQ(vertices[8].color, 0x00FFFFFFu);
    EXPECT_EQ(vertices[4].color, 0xC0FFFFFFu);

    // Without y down every ring is mirrored vertically; the centre stays at the origin.
    arrow.SetYDown(false);
    arrow.Rebuild();
    std::vector<cColorUvVertex> mirrored = VerticesOf(arrow);
    ASSERT_EQ(mirrored.size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_EQ(mirrored[i].x, vertices[i].x);
        EXPECT_EQ(mirrored[i].y, -vertices[i].y);
    }
    EXPECT_EQ(mirrored[0].y, 0.0f);

    // A new point count resets the offsets to as many zero vectors.
    arrow.SetPointsPerRing(6);
    ASSERT_EQ(arrow.GetOffsets().GetCount(), 6);
    EXPECT_EQ(arrow.GetOffsets()[0], (cVector{0, 0, 0}));
}

TEST_F(cRadialPolyTest, PointerArrowTipSitsOnTheMousePosition)
{
    cMousePointer pointer;
    pointer.CreateGraphics();
    pointer.CreateGraphics();
    EXPECT_EQ(pointer.GetModelCount(), 3) << "each model added once";
    pointer.SetIPosition(300, 200);
    pointer.UpdateTransform(cMatrix(), true);

    ASSERT_EQ(pointer.GetLook(), int(cMousePointer::kLookArrow));
    EXPECT_TRUE(pointer.GetArrow()->FollowsTransform());
    EXPECT_TRUE(pointer.GetGlow()->FollowsTransform());
    EXPECT_FALSE(pointer.GetImage()->FollowsTransform());

    std::vector<cColorUvVertex> arrow = VerticesOf(*pointer.GetArrow());
    ASSERT_EQ(arrow.size(), 12u);
    cVector tip = WorldOf(*pointer.GetArrow(), arrow[4]);
    EXPECT_NEAR(tip.x, 300.0f, 1e-3f);
    EXPECT_NEAR(tip.y, 200.0f, 1e-3f);
    // The arrow points up and to the left: every other vertex lies below and right of the tip.
    for (size_t i = 5; i < 8; ++i)
    {
        cVector corner = WorldOf(*pointer.GetArrow(), arrow[i]);
        EXPECT_GT(corner.x, tip.x - 1e-3f);
        EXPECT_GT(corner.y, tip.y - 1e-3f);
    }
    EXPECT_EQ(arrow[0].color, 0x408080FFu) << "the centre in the pointer's tint";

    // The glow: a disc of 40 centred 20 units behind the tip along the arrow's axis.
    std::vector<cColorUvVertex> glow = VerticesOf(*pointer.GetGlow());
    ASSERT_EQ(glow.size(), 32u);
    cVector centre = WorldOf(*pointer.GetGlow(), glow[0]);
    EXPECT_NEAR(centre.x, 300.0f + 20.0f * 0.8660254f, 1e-3f);
    EXPECT_NEAR(centre.y, 200.0f + 10.0f, 1e-3f);
    EXPECT_EQ(glow[0].color, 0x608080FFu);
}

TEST_F(cRadialPolyTest, CursorImageReplacesTheArrow)
{
    WriteDataFile("Data/Textures/GUI/cursor.qtx", QtxBytes(32, 32, 32, 32));
    cMousePointer pointer;
    pointer.CreateGraphics();
    pointer.SetCursorTexture("GUI/cursor");
    pointer.SetIPosition(100, 100);
    pointer.UpdateTransform(cMatrix(), true);

    EXPECT_EQ(pointer.GetLook(), int(cMousePointer::kLookImage));
    EXPECT_FALSE(pointer.GetArrow()->FollowsTransform());
    EXPECT_FALSE(pointer.GetGlow()->FollowsTransform());
    cSprite* image = pointer.GetImage();
    EXPECT_TRUE(image->FollowsTransform());
    EXPECT_FLOAT_EQ(image->GetWidth(), 41.6f);
    EXPECT_FLOAT_EQ(image->GetHeight(), 41.6f);
    EXPECT_TRUE(image->IsCornerPivot());
    EXPECT_EQ(image->GetLocalMatrix().GetTranslation(), (cVector{-16, -26, 0}));
    EXPECT_EQ(image->GetWorldMatrix().GetTranslation(), (cVector{84, 74, 0}));

    // The image look stays whatever texture is asked for next.
    cMousePointer other;
    other.CreateGraphics();
    other.SetCursorTexture("GUI/nothing_here");
    other.UpdateTransform(cMatrix(), true);
    EXPECT_EQ(other.GetLook(), int(cMousePointer::kLookImage));
    EXPECT_FALSE(other.GetArrow()->FollowsTransform());
}
}  // namespace
