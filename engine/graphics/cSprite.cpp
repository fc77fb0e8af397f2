#include "engine/graphics/cSprite.h"

#include "engine/graphics/cTexture.h"

namespace
{
enum
{
    kLeft = 0,
    kTop = 1,
    kRight = 2,
    kBottom = 3,
};
}  // namespace

cSprite::cSprite()
{
    vertexFormat = kVertexColorUv;
    billboard = true;
    rebuild = true;
}

void cSprite::SetSize(float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
    rebuild = true;
}

void cSprite::SetColor(uint32_t newColor)
{
    if (newColor == vertexColor)
    {
        return;
    }
    vertexColor = newColor;
    cModel::SetColor(newColor);
    rebuild = true;
}

void cSprite::SetFrame(int cell)
{
    frame = cell;
    rebuild = true;
}

void cSprite::SetTextureRect(float left, float top, float right, float bottom)
{
    textureRect[kLeft] = left;
    textureRect[kTop] = top;
    textureRect[kRight] = right;
    textureRect[kBottom] = bottom;
    rebuild = true;
}

void cSprite::SetEdgeOffsets(float left, float top, float right, float bottom)
{
    edgeOffsets[kLeft] = left;
    edgeOffsets[kTop] = top;
    edgeOffsets[kRight] = right;
    edgeOffsets[kBottom] = bottom;
}

// Leaves the rebuild flag set: a marked sprite rebuilds its quad at every transform update.
void cSprite::Rebuild()
{
    indexFormat = kIndex16;  // the indices below are written as 16-bit values
    vertexFormat = kVertexColorUv;
    ReserveGeometry(4, 0, 6);
    if (color != 0)
    {
        vertexColor = color;
    }

    const float left = textureRect[kLeft];
    const float top = textureRect[kTop];
    const float right = textureRect[kRight];
    const float bottom = textureRect[kBottom];
    float s0, t0, ds, dt;
    if (frame != -1)
    {
        // Guarded: a column count below 1 would divide by zero.
        int cellColumns = columns < 1 ? 1 : columns;
        float cell = 1.0f / float(cellColumns);
        s0 = float(frame % cellColumns) * cell + left * cell;
        t0 = float(frame / cellColumns) * cell + top * cell;
        ds = (right - left) * cell;
        dt = (bottom - top) * cell;
    }
    else
    {
        // Not a billboard: the texture shows mirrored left to right.
        float s1 = billboard ? right : left;
        s0 = billboard ? left : right;
        t0 = top;
        ds = s1 - s0;
        dt = bottom - top;
        // Only the image part of the texture is shown, rows reversed. Mended: a texture
        // without an image part (used size 0: render targets, generated textures) is shown
        // whole instead of through a wrapped-round negative size.
        const cTexture* texture = subsets[0]->textures[0];
        if (texture != nullptr && texture->GetUsedWidth() > 0 && texture->GetUsedHeight() > 0 &&
            texture->GetInfo().width > 0 && texture->GetInfo().height > 0)
        {
            float su = float(texture->GetUsedWidth() - 1) / float(texture->GetInfo().width);
            float sv = float(texture->GetUsedHeight() - 1) / float(texture->GetInfo().height);
            s0 *= su;
            ds *= su;
            t0 = bottom * sv;
            dt = -(bottom - top) * sv;
        }
    }

    const float W = width;
    const float H = height;
    const float offsetLeft = edgeOffsets[kLeft];
    const float offsetTop = edgeOffsets[kTop];
    const float offsetRight = edgeOffsets[kRight];
    const float offsetBottom = edgeOffsets[kBottom];
    float x0, x1, y0, y2;
    if (cornerPivot)
    {
        x0 = W * offsetLeft;
        x1 = W * offsetRight + W;
    }
    else
    {
        x0 = W * offsetLeft - W / 2.0f;
        x1 = W * offsetRight + W / 2.0f;
    }
    if (!yDown)
    {
        y0 = cornerPivot ? H - H * offsetTop : H / 2.0f - H * offsetTop;
        y2 = cornerPivot ? -(H * offsetBottom) : -H / 2.0f - H * offsetBottom;
    }
    else
    {
        y0 = cornerPivot ? H * offsetTop : H * offsetTop - H / 2.0f;
        y2 = cornerPivot ? H * offsetBottom + H : H * offsetBottom + H / 2.0f;
    }

    const cColorUvVertex quad[4] = {
        {x0, y0, 0.0f, vertexColor, s0, t0},
        {x1, y0, 0.0f, vertexColor, s0 + ds, t0},
        {x0, y2, 0.0f, vertexColor, s0, t0 + dt},
        {x1, y2, 0.0f, vertexColor, s0 + ds, t0 + dt},
    };
    WriteQuad(quad);
}
