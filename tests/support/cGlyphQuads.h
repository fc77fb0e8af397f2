#pragma once
// Reads back the glyph quads that texts and the console view build: one quad
// is four vertices of position, colour and uv (top left, top right, bottom
// left, bottom right) and six indices. Each quad is given as its corners, its
// two colours and the atlas cell its uv names (glyph = row x 16 + column).
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cModel.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct cGlyphQuad
{
    float left, right, top, bottom, z;
    uint32_t topColor, bottomColor;
    float u, v, u1, v1;
    int glyph;
};

inline std::vector<cGlyphQuad> ReadGlyphQuads(cModel& model)
{
    std::vector<cGlyphQuad> quads;
    if (model.GetVertexFormat() != kVertexColorUv)
    {
        return quads;
    }
    const auto* vertices = reinterpret_cast<const cColorUvVertex*>(model.GetVertexData());
    for (int quad = 0; quad + 1 <= model.GetVertexCount() / 4; ++quad)
    {
        const cColorUvVertex* corner = vertices + 4 * quad;
        cGlyphQuad read{corner[0].x, corner[1].x, corner[0].y, corner[2].y, corner[0].z,
                        corner[0].color, corner[2].color, corner[0].u, corner[0].v, corner[3].u, corner[3].v, 0};
        read.glyph = int(std::lround(read.v * 16.0f)) * 16 + int(std::lround(read.u * 16.0f));
        quads.push_back(read);
    }
    return quads;
}

// The glyphs as characters (one byte each; glyphs above 255 as '?').
inline std::string GlyphString(const std::vector<cGlyphQuad>& quads)
{
    std::string shown;
    for (const cGlyphQuad& quad : quads)
    {
        shown += quad.glyph >= 0 && quad.glyph < 256 ? char(quad.glyph) : '?';
    }
    return shown;
}

// Every index of subset 0, whatever its width.
inline std::vector<uint32_t> ReadIndices(cModel& model)
{
    std::vector<uint32_t> indices;
    const uint8_t* data = model.GetSubsetIndexData(0);
    const int count = model.GetSubsetIndexCount(0);
    for (int i = 0; i < count && data != nullptr; ++i)
    {
        indices.push_back(model.GetIndexFormat() == kIndex32 ? reinterpret_cast<const uint32_t*>(data)[i]
                                                             : reinterpret_cast<const uint16_t*>(data)[i]);
    }
    return indices;
}
