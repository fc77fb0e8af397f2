/*
 * Holds a picture as floating point colours with straight alpha and paints it by calling functions
 * at pixel centres. FillShape does the main work: it turns a distance into edge coverage, asks the
 * paint function for a colour and hands both to Blend. Filled boxes and scaled copies of other
 * canvases take the same path. Values become 8 bit only in Bytes, so layers can be stacked without
 * rounding at each step.
 */
#include "tools/contentbake/cCanvas.h"

#include <algorithm>
#include <cmath>

// Alpha is the top byte: 0x80FF0000 becomes red 1, green 0, blue 0 and alpha 128 / 255, about 0.5.
cColorF ColorOf(uint32_t argb)
{
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f};
}

cColorF Mix(const cColorF& from, const cColorF& to, float amount)
{
    // Clamped, so callers may pass a gradient position that runs slightly past either end.
    const float t = std::clamp(amount, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

cColorF WithAlpha(const cColorF& color, float alpha)
{
    return {color.r, color.g, color.b, alpha};
}

cCanvas::cCanvas(int width, int height) : width(width), height(height), pixels(size_t(width) * size_t(height))
{
}

void cCanvas::Blend(int x, int y, const cColorF& color, float coverage)
{
    // Pixels off the canvas are dropped here, so a caller may pass any position.
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        return;
    }
    const float sourceAlpha = std::clamp(color.a * coverage, 0.0f, 1.0f);
    // Besides saving work, this keeps alpha above 0 for the divisions below.
    if (sourceAlpha <= 0.0f)
    {
        return;
    }
    cColorF& target = pixels[size_t(y) * size_t(width) + size_t(x)];
    // The part of the old pixel that still shows. Half-covering opaque white with red gives keep
    // 0.5 and alpha 1, so the result is (1, 0.5, 0.5).
    const float keep = target.a * (1.0f - sourceAlpha);
    const float alpha = sourceAlpha + keep;
    // Straight alpha: over a transparent pixel the colour is the source's, so
    // filtered edges never darken towards black.
    target.r = (color.r * sourceAlpha + target.r * keep) / alpha;
    target.g = (color.g * sourceAlpha + target.g * keep) / alpha;
    target.b = (color.b * sourceAlpha + target.b * keep) / alpha;
    target.a = alpha;
}

// Replaces every pixel, alpha included, without blending.
void cCanvas::Fill(const cColorF& color)
{
    std::fill(pixels.begin(), pixels.end(), color);
}

void cCanvas::FillShape(float left, float top, float right, float bottom, const cDistance& distance,
                        const cPaint& paint)
{
    // Widened by a pixel for the soft edge and then cut to the canvas. A box wholly outside leaves
    // the loops nothing to do.
    const int x0 = std::max(0, int(std::floor(left)) - 1);
    const int y0 = std::max(0, int(std::floor(top)) - 1);
    const int x1 = std::min(width, int(std::ceil(right)) + 1);
    const int y1 = std::min(height, int(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            const float px = float(x) + 0.5f;
            const float py = float(y) + 0.5f;
            const float d = distance(px, py);
            // A ramp one pixel wide across the outline: a distance of -0.5 gives 1, 0 gives 0.5,
            // and 0.5 or more gives 0.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            // Paint runs only for covered pixels, so a costly paint function is not called for the
            // rest of the box.
            if (coverage > 0.0f)
            {
                Blend(x, y, paint(px, py, d), coverage);
            }
        }
    }
}

void cCanvas::PaintBox(float left, float top, float right, float bottom, const cPaint& paint)
{
    // A constant -1 means full coverage, including the extra pixel FillShape adds around the box,
    // so paint must cope with points slightly outside it.
    FillShape(left, top, right, bottom, [](float, float) { return -1.0f; }, paint);
}

cColorF cCanvas::Sample(float x, float y) const
{
    const float fx = x - 0.5f;
    const float fy = y - 0.5f;
    // Uses floor because a plain cast rounds towards zero, which would pick the wrong texel for
    // positions left of or above the first centre.
    const int ix = int(std::floor(fx));
    const int iy = int(std::floor(fy));
    const float tx = fx - float(ix);
    const float ty = fy - float(iy);
    // Premultiplied while filtering, so transparent neighbours add no colour.
    float sum[4] = {};
    for (int k = 0; k < 4; ++k)
    {
        const int sx = ix + (k & 1);
        const int sy = iy + (k >> 1);
        // Neighbours outside count as transparent, so a drawn picture fades out at its border.
        if (sx < 0 || sy < 0 || sx >= width || sy >= height)
        {
            continue;
        }
        const float weight = ((k & 1) ? tx : 1.0f - tx) * ((k >> 1) ? ty : 1.0f - ty);
        const cColorF& texel = At(sx, sy);
        sum[0] += texel.r * texel.a * weight;
        sum[1] += texel.g * texel.a * weight;
        sum[2] += texel.b * texel.a * weight;
        sum[3] += texel.a * weight;
    }
    // Nothing visible nearby: returning early avoids dividing by almost zero.
    if (sum[3] <= 1e-6f)
    {
        return {};
    }
    return {sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], sum[3]};
}

void cCanvas::Draw(const cCanvas& source, float x, float y, float scale, const cColorF& tint)
{
    const float right = x + float(source.width) * scale;
    const float bottom = y + float(source.height) * scale;
    PaintBox(x, y, right, bottom, [&](float px, float py, float) {
        // Maps the canvas position back into the source, so scale must not be 0. At scale 2, a
        // point 10 pixels right of x reads the source at 5.
        cColorF texel = source.Sample((px - x) / scale, (py - y) / scale);
        return cColorF{texel.r * tint.r, texel.g * tint.g, texel.b * tint.b, texel.a * tint.a};
    });
}

std::vector<uint8_t> cCanvas::Bytes(bool bgra) const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 4);
    // Clamps before rounding so that values outside 0 to 1 cannot wrap round in a byte; 0.5
    // becomes 128.
    auto toByte = [](float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    for (const cColorF& pixel : pixels)
    {
        const uint8_t r = toByte(pixel.r);
        const uint8_t b = toByte(pixel.b);
        // Only red and blue trade places between the two orders; green and alpha stay put.
        bytes.push_back(bgra ? b : r);
        bytes.push_back(toByte(pixel.g));
        bytes.push_back(bgra ? r : b);
        bytes.push_back(toByte(pixel.a));
    }
    return bytes;
}
