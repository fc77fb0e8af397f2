#include "engine/graphics/cGrid.h"

#include "engine/core/cConsole.h"

cGrid::cGrid()
{
    lineList = true;
    Rebuild();
}

void cGrid::Refuse(const char* reason)
{
    vertexBytes = 0;
    subsets[0]->indexBytes = 0;
    // A marked grid is rebuilt every frame: one line per refusal, not one per frame.
    if (lastRefusal != reason)
    {
        ::Log(cString("Cannot build grid. ") + reason, 2, "Grid", "GRID");
        lastRefusal = reason;
    }
}

// Leaves the rebuild flag set: a marked grid follows its fields at every update.
void cGrid::Rebuild()
{
    vertexFormat = kVertexColor;
    indexFormat = kIndex16;  // the indices below are written as 16-bit values
    EnsureSubsets(1);
    // Mended: a period of 0 divided by zero, and larger grids wrapped their vertex numbers.
    if (highlightEvery == 0)
    {
        return Refuse("Highlight interval is 0.");
    }
    if (size < 0 || size > kMaxSize)
    {
        return Refuse("Size is outside 0 to 8191.");
    }
    const int lineCount = 2 * size + 1;  // L: lines per direction
    const int vertexCount = 4 * lineCount;
    ReserveGeometry(vertexCount, 0, vertexCount);
    if (GetVertexCount() != vertexCount || GetSubsetIndexCount(0) != vertexCount)
    {
        return Refuse("Out of memory.");
    }
    lastRefusal = nullptr;

    auto* vertices = reinterpret_cast<cColorVertex*>(vertexData);
    const float extent = float(size) * spacing;
    for (int k = 0; k < lineCount; ++k)
    {
        const float along = float(k) * spacing - extent;
        const uint32_t argb = (k - size) % highlightEvery == 0 ? highlightColor : lineColor;
        vertices[k] = {along, -extent, 0.0f, argb};                  // lower ends of the y-parallel lines
        vertices[lineCount + k] = {along, extent, 0.0f, argb};       // their upper ends
        vertices[2 * lineCount + k] = {-extent, along, 0.0f, argb};  // left ends of the x-parallel lines
        vertices[3 * lineCount + k] = {extent, along, 0.0f, argb};   // their right ends
    }
    auto* indices = reinterpret_cast<uint16_t*>(subsets[0]->indexData);
    for (int k = 0; k < lineCount; ++k)
    {
        indices[2 * k] = uint16_t(k);
        indices[2 * k + 1] = uint16_t(lineCount + k);
        indices[2 * lineCount + 2 * k] = uint16_t(2 * lineCount + k);
        indices[2 * lineCount + 2 * k + 1] = uint16_t(3 * lineCount + k);
    }
}
