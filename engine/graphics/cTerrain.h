#pragma once
// A window onto a tiling height field, drawn as a regular triangle grid: columns x rows
// vertices one cell apart, centred on the model's origin, their depth (-z is up) read from a
// float height map that repeats both ways, their texture coordinates following the map so a
// terrain texture scrolls with it. Scrolling moves the window across the map in whole cells.
// The terrain does not own its height map; the owner keeps it alive and calls Build (or marks
// the model) after changing anything. Nothing in the engine makes one yet.
#include "engine/graphics/cModel.h"

#include <cstdint>

class cTerrain : public cModel
{
public:
    // Format 1, no height map, no grid, cells of 1, opaque, not scrolled.
    cTerrain();

    // width x height samples, row by row; null means there is nothing to build.
    void SetHeightMap(const float* samples, int32_t width, int32_t height);
    // Vertices per grid row and grid rows; at most 65536 vertices in all.
    void SetGridSize(int32_t columnCount, int32_t rowCount);
    void SetCellSize(float distance) { cellSize = distance; }
    // 0..1, the alpha of every vertex.
    void SetAlpha(float value) { alpha = value; }
    // In model units; only whole cells move the window.
    void SetScroll(float x, float y);

    const float* GetHeights() const { return heights; }
    int32_t GetMapWidth() const { return mapWidth; }
    int32_t GetMapHeight() const { return mapHeight; }
    int32_t GetColumns() const { return columns; }
    int32_t GetRows() const { return rows; }
    float GetCellSize() const { return cellSize; }
    float GetAlpha() const { return alpha; }
    float GetScrollX() const { return scrollX; }
    float GetScrollY() const { return scrollY; }

    static constexpr int kMaxVertices = 65536;  // what 16-bit indices can number

    // Fills the grid. Without a height map only the vertex format is set; settings that
    // cannot be built (no cells, a cell size of 0, a map or grid without samples or beyond
    // 16-bit vertex numbers) leave nothing to draw. A scroll that is not a whole number of
    // cells builds one column (row) fewer when positive; that one keeps its old vertices.
    void Build();
    // Build, then the flag is cleared: the owner marks again after a change.
    void Rebuild() override;

protected:
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    const float* heights = nullptr;
    float cellSize = 1.0f;
    float alpha = 1.0f;
    float scrollX = 0.0f;
    float scrollY = 0.0f;

private:
    bool CanBuild() const;
    void BuildVertices();
    void BuildIndices();
};
