#include "engine/graphics/cRectangle.h"

cRectangle::cRectangle()
{
    vertexFormat = kVertexColorUv;
}

void cRectangle::SetSize(float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
}

void cRectangle::SetColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight)
{
    cornerColors[0] = topLeft;
    cornerColors[1] = topRight;
    cornerColors[2] = bottomLeft;
    cornerColors[3] = bottomRight;
}

// Leaves the rebuild flag set: a marked rectangle follows its settings at every update.
void cRectangle::Rebuild()
{
    indexFormat = kIndex16;  // the indices below are written as 16-bit values
    vertexFormat = kVertexColorUv;
    EnsureSubsets(1);
    if (width == 0.0f || height == 0.0f)
    {
        vertexBytes = 0;
        subsets[0]->indexBytes = 0;
        return;
    }
    ReserveGeometry(4, 0, 6);
    const cColorUvVertex quad[4] = {
        {0.0f, 0.0f, 0.0f, cornerColors[0], 0.0f, 0.0f},
        {width, 0.0f, 0.0f, cornerColors[1], 1.0f, 0.0f},
        {0.0f, height, 0.0f, cornerColors[2], 0.0f, 1.0f},
        {width, height, 0.0f, cornerColors[3], 1.0f, 1.0f},
    };
    WriteQuad(quad);
}
