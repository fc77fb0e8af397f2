/*
 * Loads a glyph atlas with its table of advances and paints strings by using the atlas's alpha as
 * coverage. A text byte is itself the cell number, so there is no character lookup. Load has to
 * succeed before text shows: until then the widths are zero and drawing returns the pen where it
 * started. Measuring and drawing add up the same advances, which is what makes centring exact.
 */
#include "tools/contentbake/cBakedFont.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace
{
// A file that cannot be opened gives an empty vector, which the size checks in Load then turn into
// an error.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a little-endian number. The caller must make sure four bytes exist at this position.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}
}

// Both files are checked before any member changes, so a failed load leaves an earlier font
// usable.
bool cBakedFont::Load(const std::string& dataFolder, const std::string& name, std::string& error)
{
    const std::string texturePath = dataFolder + "/Textures/Fonts/" + name + ".qtx";
    const std::string metricsPath = dataFolder + "/FontMetrics/" + name + ".qfm";
    const std::vector<uint8_t> texture = ReadAll(texturePath);
    const std::vector<uint8_t> metrics = ReadAll(metricsPath);
    // The texture needs its 16 byte header, and the metrics are exactly 256 cells of 2 bytes.
    if (texture.size() < 16 || metrics.size() != 512)
    {
        error = "Cannot read font '" + name + "' from '" + texturePath + "' and '" + metricsPath + "'.";
        return false;
    }
    const uint32_t size = U32At(texture, 0);
    // The file must hold the header plus 4 bytes per pixel and nothing more: a size of 1024 needs
    // 16 + 1024 * 1024 * 4 = 4194320 bytes.
    if (size == 0 || size % 16 != 0 || size > 8192 || texture.size() != 16 + size_t(size) * size * 4)
    {
        error = "Font texture '" + texturePath + "' is not a 16 x 16 cell atlas.";
        return false;
    }
    atlasSize = int(size);
    cellSize = int(size / 16);
    coverage.resize(size_t(size) * size);
    for (size_t i = 0; i < coverage.size(); ++i)
    {
        // Only the fourth byte of each pixel, its alpha, is kept.
        coverage[i] = texture[16 + i * 4 + 3];
    }
    for (size_t cell = 0; cell < 256; ++cell)
    {
        widths[cell] = uint16_t(metrics[cell * 2] | metrics[cell * 2 + 1] << 8);
    }
    return true;
}

float cBakedFont::Coverage(int cell, float u, float v) const
{
    // u, v in texels within the cell, bilinear.
    const float fx = std::clamp(u - 0.5f, 0.0f, float(cellSize) - 1.001f);
    // The upper limit keeps the next texel inside the same cell: with 64 texels the value stops at
    // 62.999, so iy + 1 is at most 63 and no neighbouring glyph bleeds in.
    const float fy = std::clamp(v - 0.5f, 0.0f, float(cellSize) - 1.001f);
    const int ix = int(fx);
    const int iy = int(fy);
    const float tx = fx - float(ix);
    const float ty = fy - float(iy);
    // Cells run row by row, 16 to a row: cell 65 is column 1, row 4.
    const int baseX = (cell % 16) * cellSize + ix;
    const int baseY = (cell / 16) * cellSize + iy;
    auto at = [&](int x, int y) { return float(coverage[size_t(y) * size_t(atlasSize) + size_t(x)]) / 255.0f; };
    const float top = at(baseX, baseY) * (1 - tx) + at(baseX + 1, baseY) * tx;
    const float bottom = at(baseX, baseY + 1) * (1 - tx) + at(baseX + 1, baseY + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

float cBakedFont::Measure(const std::string& text, float cellHeight, float widthScale) const
{
    float pen = 0.0f;
    // As unsigned char, bytes from 128 up stay positive and can index the 256 widths.
    for (unsigned char byte : text)
    {
        // Advances are 64ths of a cell: 32 at a cell height of 40 moves the pen 20 pixels.
        pen += float(widths[byte]) / 64.0f * cellHeight * widthScale;
    }
    return pen;
}

float cBakedFont::Draw(cCanvas& canvas, const std::string& text, float x, float y, float cellHeight,
                       const cColorF& top, const cColorF& bottom, float widthScale) const
{
    // Without a loaded atlas there is nothing to sample, and Coverage's clamp limits would be
    // reversed.
    if (cellSize == 0)
    {
        return x;
    }
    const float cellWidth = cellHeight * widthScale;
    float pen = x;
    for (unsigned char byte : text)
    {
        const float advance = float(widths[byte]) / 64.0f * cellWidth;
        // The glyph's advance is centred in its cell.
        const float cellLeft = pen + advance * 0.5f - cellWidth * 0.5f;
        const int cell = byte;
        // Paints the whole cell and not just the advance, so parts of a glyph that overhang its
        // advance still appear.
        canvas.PaintBox(cellLeft, y, cellLeft + cellWidth, y + cellHeight, [&](float px, float py, float) {
            const float u = (px - cellLeft) / cellWidth * float(cellSize);
            const float v = (py - y) / cellHeight * float(cellSize);
            const cColorF color = Mix(top, bottom, (py - y) / cellHeight);
            // Coverage scales the colour's own alpha, so empty texels leave the canvas untouched.
            return WithAlpha(color, color.a * Coverage(cell, u, v));
        });
        pen += advance;
    }
    return pen;
}

void cBakedFont::DrawCentred(cCanvas& canvas, const std::string& text, float cx, float y, float cellHeight,
                             const cColorF& top, const cColorF& bottom, float shadowAlpha) const
{
    // Uses the default width scale, as both Draw calls below do; a different scale in one of them
    // would put the text off centre.
    const float width = Measure(text, cellHeight);
    const float left = cx - width * 0.5f;
    if (shadowAlpha > 0.0f)
    {
        const cColorF shadow{0.05f, 0.03f, 0.0f, shadowAlpha};
        // At least one pixel, so the shadow still shows at cell heights under 25.
        const float offset = std::max(1.0f, cellHeight * 0.04f);
        Draw(canvas, text, left + offset, y + offset, cellHeight, shadow, shadow);
    }
    Draw(canvas, text, left, y, cellHeight, top, bottom);
}
