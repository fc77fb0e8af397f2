// Models computed from a few numbers: the editor's line grid (the default the editor relies
// on, the single cross, refused settings), the sphere, segment and tube builders, the slot
// collection that merges sub-models, and the flat polygon cut from a skin's vertices.
#include <gtest/gtest.h>

#include "engine/graphics/ModelBuilders.h"
#include "engine/graphics/cGrid.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cSkinShape.h"
#include "engine/graphics/cSlotCollection.h"
#include "tests/engine/graphics/GeometryReading.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Checks generated geometry by reading a model's vertices and indices back from memory and
// comparing them with numbers worked out by hand. For the grid, the slot collection and the skin
// shape, a test changes settings, calls Build and then reads the result through VerticesOf and
// IndicesOf. The sphere, segment and tube builders instead fill a cModel handed to them and report
// a refusal by returning false. Much of the checking concerns limits: 16-bit indices reach only
// 65536 vertices, and unusable settings must leave an empty model. The fixture adds no state of
// its own, so each test creates its own models.
class cProceduralModelTest : public cHeapCheckedTest
{
};

// These are the colours a grid uses when no test sets others. They are compared as whole 32-bit
// values, so a change to the grid's defaults has to be repeated here.
constexpr uint32_t kLine = 0xFF303030;
constexpr uint32_t kHighlight = 0xFF505050;

// A grid line as two end points and the colour of its first end.
struct cGridLine
{
    // Only x and y are kept; a test that cares about z reads the vertices directly.
    float x0, y0, x1, y1;
    uint32_t color0, color1;
};

// Turns the index list back into lines, two indices per line, in the order the grid wrote them.
// The tests rely on that order to tell the two directions apart.
std::vector<cGridLine> LinesOf(cGrid& grid)
{
    std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(grid);
    std::vector<int> indices = IndicesOf(grid);
    std::vector<cGridLine> lines;
    // Writing the bound as i + 1 keeps an empty list from underflowing and never reads half a
    // pair.
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
    {
        // The at() call makes an index beyond the vertex list throw, rather than read past its
        // end.
        const cColorVertex& a = vertices.at(size_t(indices[i]));
        const cColorVertex& b = vertices.at(size_t(indices[i + 1]));
        lines.push_back({a.x, a.y, b.x, b.y, a.color, b.color});
    }
    return lines;
}

float Length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

TEST_F(cProceduralModelTest, DefaultGridIsTheEditorsFiveHundredUnitSquare)
{
    // There is no Build call here, so the constructor alone must have produced the geometry
    // checked below.
    cGrid grid;
    EXPECT_TRUE(grid.IsLineList());
    EXPECT_EQ(grid.GetVertexFormat(), kVertexColor);
    // A size of 25 gives 2 x 25 + 1 = 51 lines in each direction, so 102 lines. No line shares its
    // ends with another, hence 204 vertices and just as many indices.
    EXPECT_EQ(grid.GetVertexCount(), 204);
    EXPECT_EQ(grid.GetSubsetIndexCount(0), 204);
    std::vector<cGridLine> lines = LinesOf(grid);
    ASSERT_EQ(lines.size(), 102u);

    // First the 51 lines parallel to y, left to right, then the 51 parallel to x, bottom up.
    int highlighted = 0;
    for (size_t k = 0; k < 51; ++k)
    {
        // With k = 0 this is -250, with k = 25 it is 0 and with k = 50 it is 250. The middle line
        // therefore passes through the origin, and k % 5 picks it as highlighted too.
        const float at = -250.0f + 10.0f * float(k);
        const uint32_t expected = (k % 5 == 0) ? kHighlight : kLine;  // -250, -200, ... 0 ... 250
        const cGridLine& alongY = lines[k];
        const cGridLine& alongX = lines[51 + k];
        EXPECT_FLOAT_EQ(alongY.x0, at) << k;
        EXPECT_FLOAT_EQ(alongY.x1, at) << k;
        EXPECT_EQ(alongY.y0, -250.0f);
        EXPECT_EQ(alongY.y1, 250.0f);
        EXPECT_FLOAT_EQ(alongX.y0, at) << k;
        EXPECT_FLOAT_EQ(alongX.y1, at) << k;
        EXPECT_EQ(alongX.x0, -250.0f);
        EXPECT_EQ(alongX.x1, 250.0f);
        for (const cGridLine* line : {&alongY, &alongX})
        {
            EXPECT_EQ(line->color0, expected) << k;
            EXPECT_EQ(line->color1, expected) << k;
            highlighted += line->color0 == kHighlight;
        }
    }
    // Each direction highlights k = 0, 5, ... 50, which is 11 lines, so both together give 22.
    EXPECT_EQ(highlighted, 22);
    for (const cColorVertex& vertex : VerticesOf<cColorVertex>(grid))
    {
        EXPECT_EQ(vertex.z, 0.0f);
    }
}

TEST_F(cProceduralModelTest, GridOfSizeZeroIsOneHighlightedCrossAtTheOrigin)
{
    cGrid grid;
    // Size counts the lines on either side of the middle one. Zero leaves 2 x 0 + 1 = 1 line per
    // direction, and its half length is zero as well, so all four vertices fall on the origin.
    grid.SetSize(0);
    grid.MarkForRebuild();
    Build(grid);
    EXPECT_EQ(IndicesOf(grid), (std::vector<int>{0, 1, 2, 3}));
    std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(grid);
    ASSERT_EQ(vertices.size(), 4u);
    for (const cColorVertex& vertex : vertices)
    {
        EXPECT_EQ(vertex.x, 0.0f);
        EXPECT_EQ(vertex.y, 0.0f);
        EXPECT_EQ(vertex.color, kHighlight);
    }
}

TEST_F(cProceduralModelTest, MarkedGridFollowsItsFieldsAtEveryUpdate)
{
    cGrid grid;
    grid.SetSize(2);
    grid.SetSpacing(3.0f);
    // Counted from the middle, the five lines are -2, -1, 0, 1 and 2. A period of 2 highlights -2,
    // 0 and 2, and the sign of the period makes no difference to which ones divide evenly.
    grid.SetHighlightEvery(-2);  // a negative period counts the same lines
    grid.SetLineColor(0xFF000001);
    grid.SetHighlightColor(0xFF000002);
    grid.MarkForRebuild();
    Build(grid);
    // Building does not clear the mark. That is why the later SetSize needs only another Build to
    // take effect, with no second call to MarkForRebuild.
    EXPECT_TRUE(grid.IsMarkedForRebuild());
    std::vector<cGridLine> lines = LinesOf(grid);
    ASSERT_EQ(lines.size(), 10u);
    const float positions[5] = {-6, -3, 0, 3, 6};
    const uint32_t colors[5] = {0xFF000002, 0xFF000001, 0xFF000002, 0xFF000001, 0xFF000002};
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(lines[size_t(k)].x0, positions[k]);
        EXPECT_EQ(lines[size_t(k)].color0, colors[k]);
    }
    // One line on either side gives 3 per direction, so 6 lines and 12 vertices. The spacing of 3
    // set earlier still holds, which puts the first line at -3.
    grid.SetSize(1);
    Build(grid);
    EXPECT_EQ(grid.GetVertexCount(), 12);
    EXPECT_EQ(LinesOf(grid).front().x0, -3.0f);
}

TEST_F(cProceduralModelTest, GridRefusesWhatItCannotNumberAndSaysSoOnce)
{
    struct cCase
    {
        int size;
        int highlightEvery;
        const char* message;  // null: built
        // The same number serves for vertices and indices, because each grid line has two vertices
        // of its own. The limit follows from 4 x (2 x size + 1): size 8191 needs 65532 vertices,
        // while 8192 would need 65540, more than 16-bit indices can number.
        int vertices;
    };
    const cCase cases[] = {
        {25, 0, "Cannot build grid. Highlight interval is 0.", 0},
        {8192, 5, "Cannot build grid. Size is outside 0 to 8191.", 0},
        {-1, 5, "Cannot build grid. Size is outside 0 to 8191.", 0},
        {8191, 5, nullptr, 65532},
    };
    for (const cCase& c : cases)
    {
        cLogCapture log;
        cGrid grid;
        // Clearing comes after the grid is constructed, so that only messages caused by the
        // settings below are counted.
        log.Clear();
        grid.SetSize(c.size);
        grid.SetHighlightEvery(c.highlightEvery);
        grid.MarkForRebuild();
        Build(grid);
        Build(grid);  // marked: rebuilt again, without a second message
        EXPECT_EQ(grid.GetVertexCount(), c.vertices) << c.size;
        EXPECT_EQ(grid.GetSubsetIndexCount(0), c.vertices) << c.size;
        std::vector<cLoggedLine> lines = log.Lines();
        if (c.message == nullptr)
        {
            EXPECT_TRUE(lines.empty());
            // The last of 65532 vertices has number 65531, which shows that the largest allowed
            // grid is indexed to its end without wrapping.
            EXPECT_EQ(IndicesOf(grid).back(), 65531);
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.size;
        EXPECT_EQ(lines[0].text, c.message);
        EXPECT_EQ(lines[0].level, 2);
        // Good settings build again.
        grid.SetSize(25);
        // Both fields are restored, since each refused case spoiled one of them. The grid is still
        // marked, so Build alone must recover from the empty state.
        grid.SetHighlightEvery(5);
        Build(grid);
        EXPECT_EQ(grid.GetVertexCount(), 204);
    }
}

TEST_F(cProceduralModelTest, SphereRingsRunFromPoleToPole)
{
    struct cCase
    {
        int slices, rings;
        int vertices, indices;
    };
    // Vertices are (slices + 1) x (rings + 1) and indices 6 x slices x rings. For 4 slices and 2
    // rings that is 5 x 3 = 15 vertices and 6 x 8 = 48 indices.
    const cCase cases[] = {{4, 2, 15, 48}, {8, 4, 45, 192}, {3, 1, 8, 18}};
    const float radius = 2.0f;
    for (const cCase& c : cases)
    {
        cModel model;
        ASSERT_TRUE(BuildSphere(model, radius, c.slices, c.rings, 0xFF112233));
        EXPECT_EQ(model.GetVertexFormat(), kVertexNormalColorUv);
        std::vector<cNormalColorUvVertex> vertices = VerticesOf<cNormalColorUvVertex>(model);
        std::vector<int> indices = IndicesOf(model);
        ASSERT_EQ(int(vertices.size()), c.vertices);
        ASSERT_EQ(int(indices.size()), c.indices);
        for (int index : indices)
        {
            EXPECT_LT(index, c.vertices);
        }
        for (int i = 0; i <= c.rings; ++i)
        {
            // Ring i: a circle at height r cos(polar) of radius r |sin(polar)|.
            const double polar = M_PI * i / c.rings;
            // The loop includes j = slices, whose vertex lies where j = 0 does but carries u = 1
            // instead of 0. Without this repeated column the texture could not run once round and
            // end cleanly at the seam.
            for (int j = 0; j <= c.slices; ++j)
            {
                const cNormalColorUvVertex& v = vertices[size_t(i * (c.slices + 1) + j)];
                EXPECT_NEAR(v.z, radius * std::cos(polar), 1e-5) << i << "," << j;
                EXPECT_NEAR(std::hypot(v.x, v.y), radius * std::abs(std::sin(polar)), 1e-5) << i << "," << j;
                // The sphere is centred on the origin, so a unit normal times the radius must give
                // back the position itself.
                EXPECT_NEAR(v.nx * radius, v.x, 1e-5);
                EXPECT_NEAR(v.ny * radius, v.y, 1e-5);
                EXPECT_NEAR(v.nz * radius, v.z, 1e-5);
                EXPECT_EQ(v.color, 0xFF112233u);
                EXPECT_FLOAT_EQ(v.u, float(j) / float(c.slices));
                EXPECT_FLOAT_EQ(v.v, float(i) / float(c.rings));
            }
            // Slices are spread round the ring: the first two of a middle ring are apart.
            if (i > 0 && i < c.rings)
            {
                const cNormalColorUvVertex& a = vertices[size_t(i * (c.slices + 1))];
                const cNormalColorUvVertex& b = vertices[size_t(i * (c.slices + 1) + 1)];
                // Neighbours on a circle of radius R, with n steps round it, are 2 R sin(pi / n)
                // apart. For the middle ring of the 4 x 2 case R is 2, so the distance is 4 x
                // sin(45 degrees), about 2.83.
                const double chord = 2 * radius * std::sin(polar) * std::sin(M_PI / c.slices);
                EXPECT_NEAR(Length(a.x - b.x, a.y - b.y, a.z - b.z), chord, 1e-4);
            }
        }
        // The pole is one point.
        EXPECT_EQ(vertices[0].x, 0.0f);
        EXPECT_EQ(vertices[0].y, 0.0f);
        EXPECT_EQ(vertices[0].z, radius);
    }
    // The first quad of the 4 x 2 sphere.
    cModel model;
    BuildSphere(model, 1.0f, 4, 2, 0);
    std::vector<int> indices = IndicesOf(model);
    // Each ring has 4 + 1 = 5 vertices, so 5 is the first vertex of the second ring and sits below
    // vertex 0. The two triangles share the diagonal from 1 to 5.
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 6), (std::vector<int>{0, 5, 1, 6, 1, 5}));
}

TEST_F(cProceduralModelTest, BuildersRefuseWhatWouldDivideByZeroOrOutnumberTheIndices)
{
    cModel model;
    // The model is filled first, so that the zero counts after the next call prove a refusal
    // empties it instead of leaving the old sphere behind.
    ASSERT_TRUE(BuildSphere(model, 1.0f, 4, 2, 0));
    EXPECT_FALSE(BuildSphere(model, 1.0f, 0, 2, 0));
    EXPECT_EQ(model.GetVertexCount(), 0);
    EXPECT_EQ(model.GetSubsetIndexCount(0), 0);
    EXPECT_FALSE(BuildSphere(model, 1.0f, 4, 0, 0));
    EXPECT_FALSE(BuildSphere(model, 1.0f, 256, 256, 0));  // 257 x 257 vertices
    EXPECT_FALSE(BuildSphere(model, 1.0f, INT_MAX, INT_MAX, 0));  // counts beyond an int
    EXPECT_TRUE(BuildSphere(model, 1.0f, 255, 255, 0));   // 65536: the last number is 65535
    EXPECT_EQ(model.GetVertexCount(), 65536);
    // The model still holds 65536 vertices from the sphere here, so the count of zero below shows
    // that a refused tube clears it too.
    EXPECT_FALSE(BuildTube(model, 0, 1.0f, 0, 0, 0, 1, 0, 0, 0, false));
    EXPECT_EQ(model.GetVertexCount(), 0);
    // A tube needs 2 x (segments + 1) vertices. With 32768 segments that is 65538, two more than
    // 16-bit indices can number.
    EXPECT_FALSE(BuildTube(model, 32768, 1.0f, 0, 0, 0, 1, 0, 0, 0, false));
}

TEST_F(cProceduralModelTest, SegmentIsAQuadAcrossTheLine)
{
    struct cCase
    {
        float x0, y0, x1, y1, halfWidth;
        // Corners come in the order start, end on one side and then start, end on the other. The
        // first side is the direction (dx, dy) turned to (-dy, dx): a line along x with half width
        // 2 begins at y = 2, and one along y with half width 0.5 begins at x = 1 - 0.5.
        float corners[4][2];
    };
    const cCase cases[] = {
        {0, 0, 10, 0, 2, {{0, 2}, {10, 2}, {0, -2}, {10, -2}}},
        {1, 1, 1, 5, 0.5f, {{0.5f, 1}, {0.5f, 5}, {1.5f, 1}, {1.5f, 5}}},
        {3, 4, 3, 4, 1, {{3, 4}, {3, 4}, {3, 4}, {3, 4}}},  // no length: no side either
    };
    for (const cCase& c : cases)
    {
        cModel model;
        // The heights 7 and 9 are passed only to show that they are dropped: every corner must
        // come out at z = 0.
        ASSERT_TRUE(BuildSegment(model, c.x0, c.y0, 7.0f, c.x1, c.y1, 9.0f, 0xFF0000AA, 0xFF0000BB, c.halfWidth));
        std::vector<cColorUvVertex> vertices = VerticesOf<cColorUvVertex>(model);
        ASSERT_EQ(vertices.size(), 4u);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(vertices[size_t(k)].x, c.corners[k][0]) << k;
            EXPECT_FLOAT_EQ(vertices[size_t(k)].y, c.corners[k][1]) << k;
            EXPECT_EQ(vertices[size_t(k)].z, 0.0f);
            // Even corners belong to the start of the line and take the first colour, odd ones to
            // its end and take the second, so the colour blends along the line and not across it.
            EXPECT_EQ(vertices[size_t(k)].color, k % 2 == 0 ? 0xFF0000AAu : 0xFF0000BBu);
            EXPECT_EQ(vertices[size_t(k)].u, 0.0f);
        }
        EXPECT_EQ(IndicesOf(model), (std::vector<int>{0, 1, 2, 3, 2, 1}));
    }
}

TEST_F(cProceduralModelTest, TubeRingsSurroundTheLineAlsoAlongZ)
{
    struct cCase
    {
        const char* what;
        float start[3], end[3];
        bool flipU;
    };
    // The cases along z matter because a side direction found by crossing the line with a fixed z
    // axis would have zero length there, and normalising it would give values that are not finite.
    const cCase cases[] = {
        {"along x", {0, 0, 0}, {10, 0, 0}, false},
        {"diagonal in xy", {1, 2, 3}, {4, 6, 3}, true},
        {"along z", {0, 0, 0}, {0, 0, 10}, false},
        {"along -z", {2, 3, 5}, {2, 3, -5}, true},
    };
    const int segments = 6;
    const float radius = 1.5f;
    for (const cCase& c : cases)
    {
        cModel model;
        ASSERT_TRUE(BuildTube(model, segments, radius, c.start[0], c.start[1], c.start[2], c.end[0], c.end[1],
                              c.end[2], 0xFF445566, c.flipU))
            << c.what;
        std::vector<cNormalColorUvVertex> vertices = VerticesOf<cNormalColorUvVertex>(model);
        // Six segments need seven pairs, 14 vertices in all, because the closing pair repeats the
        // first position with its own u.
        ASSERT_EQ(vertices.size(), size_t(2 * (segments + 1))) << c.what;
        const double axis[3] = {c.end[0] - c.start[0], c.end[1] - c.start[1], c.end[2] - c.start[2]};
        const double axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (int j = 0; j <= segments; ++j)
        {
            for (int end = 0; end < 2; ++end)
            {
                // Vertices alternate between the two ends: 2j lies on the ring round the start and
                // 2j + 1 on the ring round the end.
                const cNormalColorUvVertex& v = vertices[size_t(2 * j + end)];
                const float* base = end == 0 ? c.start : c.end;
                const double offset[3] = {v.x - base[0], v.y - base[1], v.z - base[2]};
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.what;
                // On the ring: radius away from its end point, square to the line.
                EXPECT_NEAR(Length(float(offset[0]), float(offset[1]), float(offset[2])), radius, 1e-4) << c.what;
                // The dot product with the unit axis measures how far the vertex has slid along
                // the line. Zero means its ring is square to the line, whichever way the line
                // points.
                const double along = (offset[0] * axis[0] + offset[1] * axis[1] + offset[2] * axis[2]) / axisLength;
                EXPECT_NEAR(along, 0.0, 1e-4) << c.what << " " << j;
                EXPECT_NEAR(v.nx * radius, offset[0], 1e-4) << c.what;
                EXPECT_NEAR(v.nz * radius, offset[2], 1e-4) << c.what;
                // Flipping negates u, so it runs from 0 down to -1 rather than from 1 to 0.
                EXPECT_FLOAT_EQ(v.u, (c.flipU ? -1.0f : 1.0f) * float(j) / float(segments)) << c.what;
                EXPECT_EQ(v.v, float(end));
                EXPECT_EQ(v.color, 0xFF445566u);
            }
        }
        // The ring closes: the last pair lies on the first.
        EXPECT_NEAR(vertices.back().x, vertices[1].x, 1e-4) << c.what;
        EXPECT_NEAR(vertices.back().y, vertices[1].y, 1e-4) << c.what;
        EXPECT_NEAR(vertices.back().z, vertices[1].z, 1e-4) << c.what;
        // Neighbouring pairs are a sixth of the way round apart.
        const cNormalColorUvVertex& a = vertices[0];
        const cNormalColorUvVertex& b = vertices[2];
        EXPECT_NEAR(Length(a.x - b.x, a.y - b.y, a.z - b.z), 2 * radius * std::sin(M_PI / segments), 1e-4) << c.what;
    }
    cModel model;
    BuildTube(model, 2, 1.0f, 0, 0, 0, 1, 0, 0, 0, false);
    // Segment j uses the triangles 2j, 2j+1, 2j+2 and 2j+1, 2j+3, 2j+2. For j = 1 these are 2, 3,
    // 4 and 3, 5, 4, and the last pair is addressed by its own numbers, not by wrapping back to 0.
    EXPECT_EQ(IndicesOf(model), (std::vector<int>{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}));
}

// ---- Slot collection ------------------------------------------------------------------------

// A triangle with 32-bit indices in the collection's layout.
class cTriangle32 : public cModel
{
public:
    // The two formats must agree with what is written below: cColorUvVertex records and 32-bit
    // numbers. The reversed order 2, 1, 0 makes it visible that the collection copies indices as
    // given and does not simply count upwards.
    cTriangle32()
    {
        vertexFormat = kVertexColorUv;
        indexFormat = kIndex32;
        ReserveGeometry(3, 0, 3);
        auto* vertices = reinterpret_cast<cColorUvVertex*>(vertexData);
        vertices[0] = {0, 0, 0, 0xFF000001, 0, 0};
        vertices[1] = {1, 0, 0, 0xFF000002, 1, 0};
        vertices[2] = {0, 1, 0, 0xFF000003, 0, 1};
        const uint32_t order[3] = {2, 1, 0};
        std::memcpy(subsets[0]->indexData, order, sizeof(order));
    }
};

TEST_F(cProceduralModelTest, SlotCollectionPlacesEachSubModelInItsRanges)
{
    cSlotCollection collection(kVertexColorUv);
    // The arguments are slots, vertices per slot and indices per slot. The ranges are fixed from
    // here on: slot s owns vertices from 4s and indices from 8s, however few of them its model
    // uses.
    ASSERT_TRUE(collection.SetLayout(4, 4, 8));
    EXPECT_EQ(collection.GetVertexCount(), 16);
    EXPECT_EQ(collection.GetSubsetIndexCount(0), 32);
    // Marks every vertex, so that what a slot leaves alone shows.
    std::memset(collection.GetVertexData(), 0xAB, size_t(collection.GetVertexBytes()));
    const uint32_t untouched = 0xABABABABu;

    cRectangle quad;  // four vertices, six indices
    quad.SetSize(2.0f, 2.0f);
    quad.MarkForRebuild();
    Build(quad);
    // The quad's own vertices are already built and stay local, so the shift can only reach the
    // collection through the quad's matrix. The corner (2, 2) should arrive as (12, 22).
    quad.SetTranslation(10.0f, 20.0f, 0.0f);
    cTriangle32 triangle;
    cModel otherLayout;  // position and colour only: its vertices cannot be copied
    otherLayout.SetVertexCount(2, true);
    otherLayout.SetSubsetIndexCount(0, 2, true);
    // The indices 1, 0 are in reverse, so that slot 3, whose vertices start at 3 x 4 = 12, must
    // show 13, 12.
    reinterpret_cast<uint16_t*>(otherLayout.GetSubsetIndexData(0))[0] = 1;
    reinterpret_cast<uint16_t*>(otherLayout.GetSubsetIndexData(0))[1] = 0;

    collection.SetSlot(0, &quad);
    collection.SetSlot(2, &triangle);
    collection.SetSlot(3, &otherLayout);
    collection.SetSlot(4, &quad);        // out of range: ignored
    // Accepting itself would make the collection copy from the buffers it is filling.
    collection.SetSlot(1, &collection);  // itself: ignored
    EXPECT_EQ(collection.GetSlot(1), nullptr);
    Build(collection);
    // The test never marks the collection, yet it reports itself marked. Later slot changes
    // therefore need nothing but a Build to show up.
    EXPECT_TRUE(collection.IsMarkedForRebuild());

    std::vector<int> indices = IndicesOf(collection);
    const std::vector<int> expected = {
        0, 1, 2, 3, 2, 1, 0, 0,     // the quad, then zeros
        0, 0, 0, 0, 0, 0, 0, 0,     // an empty slot
        10, 9, 8, 0, 0, 0, 0, 0,    // 32-bit indices made 16-bit, offset by 2 x 4
        13, 12, 0, 0, 0, 0, 0, 0};  // indices are taken even when vertices are not
    EXPECT_EQ(indices, expected);

    std::vector<cColorUvVertex> vertices = VerticesOf<cColorUvVertex>(collection);
    // The quad's corners moved by its local matrix, colours and uv as they were.
    const float quadCorners[4][2] = {{10, 20}, {12, 20}, {10, 22}, {12, 22}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(vertices[size_t(k)].x, quadCorners[k][0]);
        EXPECT_EQ(vertices[size_t(k)].y, quadCorners[k][1]);
        EXPECT_EQ(vertices[size_t(k)].u, k % 2 == 0 ? 0.0f : 1.0f);
    }
    // Slot 2 starts at vertex 2 x 4 = 8, so 8 to 10 are the triangle's vertices and 11 is the
    // unused fourth place.
    EXPECT_EQ(vertices[8].color, 0xFF000001u);
    EXPECT_EQ(vertices[10].y, 1.0f);
    EXPECT_EQ(vertices[11].color, untouched);  // past the triangle's three: left alone
    EXPECT_EQ(vertices[12].color, untouched);  // the other layout's slot: left alone

    // A slot emptied again zeroes its indices, keeps its vertices.
    collection.SetSlot(0, nullptr);
    Build(collection);
    indices = IndicesOf(collection);
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 8), std::vector<int>(8, 0));
    // Vertex 1 still holds the moved quad corner. Zeroed indices give triangles with all corners
    // on one vertex, which cover no area, so the stale vertices do not show.
    EXPECT_EQ(VerticesOf<cColorUvVertex>(collection)[1].x, 12.0f);
}

TEST_F(cProceduralModelTest, SlotLayoutsMustFitTheIndexFormat)
{
    cSlotCollection collection(kVertexColor);
    EXPECT_FALSE(collection.SetLayout(-1, 4, 4));
    EXPECT_FALSE(collection.SetLayout(2, 40000, 6));  // 80000 vertices: past 16-bit numbers
    EXPECT_EQ(collection.GetSlotCount(), 0);
    // The limit is on all slots together: 2 x 32768 = 65536 vertices just fit, since the last has
    // number 65535.
    EXPECT_TRUE(collection.SetLayout(2, 32768, 6));
    EXPECT_EQ(collection.GetVertexCount(), 65536);
    // With 32-bit indices the layout of 80000 vertices refused above is accepted.
    collection.SetIndexFormat(kIndex32);
    EXPECT_TRUE(collection.SetLayout(2, 40000, 6));
    EXPECT_EQ(collection.GetSlotCount(), 2);
}
// ---- Skin shape -----------------------------------------------------------------------------

TEST_F(cProceduralModelTest, SkinShapeCutsTheSkinOutlineIntoEars)
{
    struct cCase
    {
        const char* what;
        std::vector<cVector> outline;
        std::vector<int> indices;
    };
    // Each ear is written as the corner before it, the ear and the corner after it, so n corners
    // give n - 2 triangles. In the first square corner 0 is cut as 3, 0, 1, leaving 1, 2, 3, and
    // then corner 1 as 3, 1, 2. In the reversed square corner 3 goes first as 2, 3, 0, then corner
    // 2 as 1, 2, 0.
    const cCase cases[] = {
        {"square in the expected direction", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {3, 0, 1, 3, 1, 2}},
        {"square the other way round: always the last corner", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
         {2, 3, 0, 1, 2, 0}},
        {"mildly concave: the last three by the last corner", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1.5f, 0}, {0, 2, 0}},
         {4, 0, 1, 4, 1, 2, 3, 4, 2}},
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2, 0, 1}},
        {"two vertices draw nothing", {{0, 0, 0}, {1, 0, 0}}, {}},
        {"no vertices draw nothing", {}, {}},
    };
    for (const cCase& c : cases)
    {
        cSkinShape shape;
        for (const cVector& corner : c.outline)
        {
            shape.AddVertex(cVector{corner.x, corner.y, 9.0f});  // z is dropped
        }
        shape.MarkForRebuild();
        Build(shape);
        EXPECT_EQ(IndicesOf(shape), c.indices) << c.what;
        std::vector<cColorVertex> vertices = VerticesOf<cColorVertex>(shape);
        // Below three corners there is no triangle to cut, and the shape then keeps no vertices at
        // all, not even the one or two it was given.
        ASSERT_EQ(vertices.size(), c.outline.size() < 3 ? 0u : c.outline.size()) << c.what;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_EQ(vertices[i].x, c.outline[i].x) << c.what;
            EXPECT_EQ(vertices[i].y, c.outline[i].y) << c.what;
            EXPECT_EQ(vertices[i].z, 0.0f) << c.what;
            EXPECT_EQ(vertices[i].color, 0xFFFFFFFFu) << c.what;
        }
    }
    // Marked, it follows its skin: a fifth vertex makes a third triangle at the next update.
    cSkinShape shape;
    for (const cVector& corner : {cVector{0, 0, 0}, cVector{1, 0, 0}, cVector{1, 1, 0}, cVector{0, 1, 0}})
    {
        shape.AddVertex(corner);
    }
    shape.MarkForRebuild();
    Build(shape);
    // The new corner lies left of the edge from the last corner to the first. Five corners make 5
    // - 2 = 3 triangles, hence the 9 indices expected below.
    shape.AddVertex(cVector{-1, 0.5f, 0});
    Build(shape);
    EXPECT_TRUE(shape.IsMarkedForRebuild());
    EXPECT_EQ(shape.GetSubsetIndexCount(0), 9);
    // Building, even repeatedly, only fills memory here and creates no device buffers.
    EXPECT_FALSE(shape.HasDeviceBuffers());
}
}  // namespace
