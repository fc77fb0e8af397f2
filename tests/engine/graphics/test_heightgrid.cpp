// The height-grid mesh: a window of columns x rows vertices onto a tiling height map, its
// first vertex, scrolls by whole cells (wrapping round the map however far), the half-cell
// scroll that builds one column fewer, its indices, and the settings it cannot build.
#include <gtest/gtest.h>

#include "engine/graphics/cTerrain.h"
#include "tests/engine/graphics/GeometryReading.h"
#include "tests/support/cHeapLeakCheck.h"

#include <cmath>
#include <vector>

namespace
{
class cHeightGridTest : public cHeapCheckedTest
{
protected:
    // A 4 x 4 map whose sample k (column + 4 x row) is k, under a 3 x 2 grid of unit cells:
    // a vertex's depth is -4k, so it names the sample it read.
    cHeightGridTest()
    {
        for (int k = 0; k < 16; ++k)
        {
            heights[k] = float(k);
        }
        // Depth is -sample x cell size x map width; cell size 1 and width 4 give the -4k.
        terrain.SetHeightMap(heights, 4, 4);
        terrain.SetGridSize(3, 2);
        terrain.SetCellSize(1.0f);
    }

    // Builds on the same terrain each time, so vertices a build does not write still hold what the
    // previous call left; the half-cell test depends on that.
    std::vector<cColorUvVertex> BuildAt(float scrollX, float scrollY)
    {
        terrain.SetScroll(scrollX, scrollY);
        terrain.Build();
        return VerticesOf<cColorUvVertex>(terrain);
    }

    // Declared before terrain, so the samples outlive it.
    float heights[16];
    cTerrain terrain;
};

// index is column + 3 x row in the grid, sample is column + 4 x row in the map; u and v are the
// unwrapped map column and row over 4.
struct cExpectedVertex
{
    int index;
    float x, y;
    int sample;
    float u, v;
};

TEST_F(cHeightGridTest, ScrollsMoveTheWindowByWholeCellsAndWrapRoundTheMap)
{
    struct cCase
    {
        const char* what;
        float scrollX, scrollY;
        std::vector<cExpectedVertex> vertices;
    };
    // A vertex at x reads map column x + 2, wrapped into 0 to 3, and rows go likewise; scrolling
    // by one cell takes 1 from x. Two cells in x: vertex 0 lies at -1 - 2 = -3, column -1 wraps to
    // 3, the row is 1, so the sample is 3 + 4 x 1 = 7, while u stays at -1 / 4 = -0.25. Texture
    // coordinates thus run on past 0 and 1 where samples wrap.
    const cCase cases[] = {
        {"centred",
         0,
         0,
         {{0, -1, -1, 5, 0.25f, 0.25f}, {2, 1, -1, 7, 0.75f, 0.25f}, {3, -1, 0, 9, 0.25f, 0.5f},
          {5, 1, 0, 11, 0.75f, 0.5f}}},
        {"one cell in x", 1, 0, {{0, -2, -1, 4, 0.0f, 0.25f}, {2, 0, -1, 6, 0.5f, 0.25f}}},
        {"one cell back in x", -1, 0, {{0, 0, -1, 6, 0.5f, 0.25f}, {2, 2, -1, 4, 1.0f, 0.25f}}},
        {"two cells: the first column wraps", 2, 0, {{0, -3, -1, 7, -0.25f, 0.25f}, {1, -2, -1, 4, 0.0f, 0.25f}}},
        {"one cell in y", 0, 1, {{0, -1, -2, 1, 0.25f, 0.0f}, {3, -1, -1, 5, 0.25f, 0.25f}}},
        {"two cells in y: the first row wraps", 0, 2, {{0, -1, -3, 13, 0.25f, -0.25f}}},
        {"nine cells: more than two maps away", 9, 0, {{0, -10, -1, 4, -2.0f, 0.25f}}},
        {"minus eleven cells", -11, -6, {{0, 10, 5, 12 + 0, 3.0f, 1.75f}}},
        {"half a cell back changes nothing", -0.5f, -0.5f, {{0, -1, -1, 5, 0.25f, 0.25f}, {5, 1, 0, 11, 0.75f, 0.5f}}},
    };
    for (const cCase& c : cases)
    {
        std::vector<cColorUvVertex> vertices = BuildAt(c.scrollX, c.scrollY);
        ASSERT_EQ(vertices.size(), 6u) << c.what;
        for (const cExpectedVertex& e : c.vertices)
        {
            const cColorUvVertex& v = vertices[size_t(e.index)];
            EXPECT_EQ(v.x, e.x) << c.what << " vertex " << e.index;
            EXPECT_EQ(v.y, e.y) << c.what << " vertex " << e.index;
            EXPECT_EQ(v.z, -4.0f * float(e.sample)) << c.what << " vertex " << e.index;
            EXPECT_FLOAT_EQ(v.u, e.u) << c.what << " vertex " << e.index;
            EXPECT_FLOAT_EQ(v.v, e.v) << c.what << " vertex " << e.index;
            EXPECT_EQ(v.color, 0xFFFFFFFFu);
        }
    }
}

TEST_F(cHeightGridTest, DepthScalesWithCellSizeAndMapWidthAndAlphaGoesToEveryVertex)
{
    terrain.SetCellSize(2.5f);
    terrain.SetAlpha(0.5f);
    std::vector<cColorUvVertex> vertices = BuildAt(0, 0);
    ASSERT_EQ(vertices.size(), 6u);
    // Vertex 0 at (-columns / 2, -rows / 2) cells; columns / 2 truncates (3 / 2 = 1).
    EXPECT_EQ(vertices[0].x, -2.5f);
    EXPECT_EQ(vertices[0].y, -2.5f);
    // Sample 5, times cell size, times map width: 50 deep.
    EXPECT_EQ(vertices[0].z, -5.0f * 2.5f * 4.0f);
    for (const cColorUvVertex& v : vertices)
    {
        EXPECT_EQ(v.color, 0x7FFFFFFFu);  // int(0.5 x 255) = 127
    }
    terrain.SetAlpha(7.0f);  // held to 1
    EXPECT_EQ(BuildAt(0, 0)[0].color, 0xFFFFFFFFu);
}

TEST_F(cHeightGridTest, PositiveHalfCellScrollBuildsOneColumnFewerWhichKeepsItsVertices)
{
    // This build must come right before the half-cell one: it fills the last column with values
    // that differ from the centred ones, in the first row sample 4 (depth -16) against sample 7
    // (-28), so the value found afterwards tells which build wrote it.
    std::vector<cColorUvVertex> before = BuildAt(-1, 0);  // third column reads sample column 0
    std::vector<cColorUvVertex> after = BuildAt(0.5f, 0);
    std::vector<cColorUvVertex> centred = BuildAt(0, 0);
    ASSERT_EQ(after.size(), 6u);
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 2; ++column)
        {
            const size_t i = size_t(column + 3 * row);
            EXPECT_EQ(after[i].x, centred[i].x);
            EXPECT_EQ(after[i].z, centred[i].z);
        }
        const size_t last = size_t(2 + 3 * row);
        EXPECT_EQ(after[last].x, before[last].x);
        EXPECT_EQ(after[last].z, before[last].z);
        EXPECT_NE(after[last].z, centred[last].z);
    }
    // In y the same: the last row is not written.
    before = BuildAt(0, -1);
    after = BuildAt(0, 0.5f);
    // Vertices 3 to 5 are the second row; left from the scroll of -1, they lie at y = 1 with
    // samples 13 to 15.
    for (size_t i = 3; i < 6; ++i)
    {
        EXPECT_EQ(after[i].y, before[i].y);
        EXPECT_EQ(after[i].z, before[i].z);
    }
}

TEST_F(cHeightGridTest, TwoTrianglesPerCell)
{
    terrain.Build();
    // Six indices per cell, (3 - 1) x (2 - 1) = 2 cells. In the first cell 0, 3, 1 and 4, 1, 3
    // share the edge between 1 and 3 and turn the same way, so both face the same side.
    EXPECT_EQ(IndicesOf(terrain), (std::vector<int>{0, 3, 1, 4, 1, 3, 1, 4, 2, 5, 2, 4}));
    terrain.SetGridSize(1, 5);  // a single column has no cells
    terrain.Build();
    EXPECT_EQ(terrain.GetVertexCount(), 5);
    EXPECT_EQ(terrain.GetSubsetIndexCount(0), 0);
}

TEST_F(cHeightGridTest, WithoutAHeightMapOnlyTheFormatChanges)
{
    cTerrain empty;
    empty.SetVertexFormat(kVertexColor);
    empty.SetVertexCount(4, true);
    empty.SetGridSize(3, 2);
    empty.Build();
    // The format switches although the missing map stops the build, and the count stays at 4
    // rather than becoming the grid's 6.
    EXPECT_EQ(empty.GetVertexFormat(), kVertexColorUv);
    EXPECT_EQ(empty.GetVertexBytes(), 4 * 16);  // the old storage, read in the new layout
}

TEST_F(cHeightGridTest, SettingsThatCannotBeBuiltLeaveNothingToDraw)
{
    struct cCase
    {
        const char* what;
        int mapWidth, mapHeight, columns, rows;
        float cellSize, scrollX;
    };
    // 300 x 300 is 90000 vertices, more than the 65536 a 16-bit index can tell apart.
    const cCase cases[] = {
        {"cell size 0", 4, 4, 3, 2, 0.0f, 0.0f},
        {"map without samples", 0, 4, 3, 2, 1.0f, 0.0f},
        {"negative grid", 4, 4, -3, 2, 1.0f, 0.0f},
        {"beyond 16-bit vertex numbers", 4, 4, 300, 300, 1.0f, 0.0f},
        {"scroll not a number", 4, 4, 3, 2, 1.0f, std::nanf("")},
    };
    for (const cCase& c : cases)
    {
        // A good grid comes first, so that a count of 0 afterwards means the failed build cleared
        // it.
        cTerrain grid;
        grid.SetHeightMap(heights, 4, 4);
        grid.SetGridSize(3, 2);
        grid.Build();
        ASSERT_EQ(grid.GetVertexCount(), 6);
        grid.SetHeightMap(heights, c.mapWidth, c.mapHeight);
        grid.SetGridSize(c.columns, c.rows);
        grid.SetCellSize(c.cellSize);
        grid.SetScroll(c.scrollX, 0.0f);
        grid.Build();
        EXPECT_EQ(grid.GetVertexCount(), 0) << c.what;
        EXPECT_EQ(grid.GetSubsetIndexCount(0), 0) << c.what;
    }
    // The largest grid that fits.
    std::vector<float> big(256 * 256, 0.0f);
    terrain.SetHeightMap(big.data(), 256, 256);
    terrain.SetGridSize(256, 256);
    terrain.Build();
    // 256 x 256 gives numbers 0 to 65535, the whole 16-bit range.
    EXPECT_EQ(terrain.GetVertexCount(), 65536);
    EXPECT_EQ(IndicesOf(terrain).back(), 65534);  // the last cell's last corner, (254, 255)
}

TEST_F(cHeightGridTest, MarkedTerrainBuildsOnTheTransformUpdateOnce)
{
    terrain.MarkForRebuild();
    // Build here is the helper function, not the terrain's own method. The mark must be down
    // afterwards, or the next update would build again.
    Build(terrain);
    EXPECT_EQ(terrain.GetVertexCount(), 6);
    EXPECT_FALSE(terrain.IsMarkedForRebuild());
}
}  // namespace
