/*
 * Turns a window of a repeating height map into a grid of coloured, textured vertices and a 16-bit
 * triangle list. The setters only store values, so nothing changes until Build runs, directly or
 * through Rebuild. Build checks the settings, reserves storage, then fills vertices and indices,
 * both laid out with a stride of the full column count.
 */
#include "engine/graphics/cTerrain.h"

#include "source/base/Color.h"
#include "source/base/FloatMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Into [0, size), whatever the distance.
int64_t Wrap(int64_t index, int64_t size)
{
    // C++ remainders take the sign of the dividend: with size 8, index -1 gives -1 and becomes 7,
    // while 9 gives 1. Size must be above 0, which CanBuild ensures.
    const int64_t wrapped = index % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}
}  // namespace

cTerrain::cTerrain()
{
    vertexFormat = kVertexColorUv;
}

void cTerrain::SetHeightMap(const float* samples, int32_t width, int32_t height)
{
    heights = samples;
    mapWidth = width;
    mapHeight = height;
}

void cTerrain::SetGridSize(int32_t columnCount, int32_t rowCount)
{
    columns = columnCount;
    rows = rowCount;
}

void cTerrain::SetScroll(float x, float y)
{
    scrollX = x;
    scrollY = y;
}

void cTerrain::Rebuild()
{
    Build();
    rebuild = false;
}

bool cTerrain::CanBuild() const
{
    // The vertex product is taken in 64 bits because two large 32-bit sides could overflow and
    // slip under the limit. Positive map sides also protect the remainder and the divisions in
    // BuildVertices.
    return mapWidth > 0 && mapHeight > 0 && columns > 0 && rows > 0 &&
           int64_t(columns) * rows <= kMaxVertices && cellSize != 0.0f && std::isfinite(cellSize) &&
           std::isfinite(scrollX) && std::isfinite(scrollY);
}

void cTerrain::Build()
{
    vertexFormat = kVertexColorUv;
    indexFormat = kIndex16;  // the indices below are written as 16-bit values
    EnsureSubsets(1);
    if (heights == nullptr)
    {
        return;
    }
    const int vertexCount = CanBuild() ? columns * rows : 0;
    const int indexCount = CanBuild() ? 6 * (rows - 1) * (columns - 1) : 0;
    ReserveGeometry(vertexCount, 0, indexCount);
    // Writing goes ahead only if the reserved counts are exactly those asked for, as the fill
    // loops do no bounds checks of their own.
    if (vertexCount == 0 || GetVertexCount() != vertexCount || GetSubsetIndexCount(0) != indexCount)
    {
        SetVertexCount(0, false);
        SetSubsetIndexCount(0, 0, false);
        return;
    }
    BuildVertices();
    BuildIndices();
}

void cTerrain::BuildVertices()
{
    const float rowScroll = scrollY / cellSize;
    const float columnScroll = scrollX / cellSize;
    // Whole cells, held in 64 bits so that the differences below cannot overflow.
    const int64_t firstRow = TruncateToInt(-rowScroll);
    const int64_t firstColumn = TruncateToInt(-columnScroll);
    // With 4 rows, cells of 1 and scrollY 2.5, firstRow is -2 and the end is 1, giving 3 rows;
    // scrollY -2.5 gives 2 to 6, all 4.
    const int64_t rowCount = std::clamp<int64_t>(TruncateToInt(float(rows) - rowScroll) - firstRow, 0, rows);
    const int64_t columnCount =
        std::clamp<int64_t>(TruncateToInt(float(columns) - columnScroll) - firstColumn, 0, columns);
    // Alpha held to [0, 1] (NaN as 0) by the conversion and the channel clamp.
    const uint32_t argb = SetColorAlpha(TruncateToInt(alpha * 255.0f), 0x00FFFFFFu);
    auto* vertices = reinterpret_cast<cColorUvVertex*>(vertexData);
    for (int64_t i = 0; i < rowCount; ++i)
    {
        const int64_t r = firstRow + i;
        const int64_t mapRow = mapHeight / 2 + r - rows / 2;
        // Mended: wrapping by one map size read outside the map once the scroll passed it.
        const int64_t sampleRow = Wrap(mapRow, mapHeight);
        for (int64_t j = 0; j < columnCount; ++j)
        {
            const int64_t c = firstColumn + j;
            const int64_t mapColumn = mapWidth / 2 + c - columns / 2;
            const int64_t sampleColumn = Wrap(mapColumn, mapWidth);
            const float height = heights[sampleColumn + sampleRow * mapWidth];
            // Position and sample come from the same r and c, so they move together. Texture
            // coordinates use the unwrapped map cell and run on smoothly across the map's seam.
            vertices[j + i * columns] = {float(c - columns / 2) * cellSize, float(r - rows / 2) * cellSize,
                                         -height * cellSize * float(mapWidth), argb,
                                         float(mapColumn) / float(mapWidth), float(mapRow) / float(mapHeight)};
        }
    }
}

void cTerrain::BuildIndices()
{
    auto* indices = reinterpret_cast<uint16_t*>(subsets[0]->indexData);
    const int stride = columns;
    for (int i = 0; i + 1 < rows; ++i)
    {
        for (int j = 0; j + 1 < columns; ++j)
        {
            // With 3 columns the first cell gives 0, 3, 1 and 4, 1, 3: two triangles of the same
            // winding sharing the edge 1-3.
            uint16_t* quad = indices + 6 * (j + i * (columns - 1));
            quad[0] = uint16_t(j + i * stride);
            quad[1] = uint16_t(j + (i + 1) * stride);
            quad[2] = uint16_t(j + i * stride + 1);
            quad[3] = uint16_t(j + (i + 1) * stride + 1);
            quad[4] = uint16_t(j + i * stride + 1);
            quad[5] = uint16_t(j + (i + 1) * stride);
        }
    }
}
