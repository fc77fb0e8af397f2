/*
 * Paints the shadows, panels, icons and glows that the recipes layer into pictures, and computes
 * the patterns used to texture them. Shapes arrive as distance functions, negative inside and
 * positive outside, and are evaluated pixel by pixel. Panel builds on Shadow and Honeycomb, while
 * Fractal sums layers of Noise. Nothing is kept between calls: results go straight onto the
 * canvas, so whatever lies behind must be painted first.
 */
#include "tools/contentbake/cArtKit.h"

#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"

void cArtKit::Shadow(cCanvas& canvas, float left, float top, float right, float bottom,
                     const cCanvas::cDistance& shape, float blur, float offset, float alpha)
{
    // The shade fades out at blur pixels from the shifted shape, so the right and bottom need the
    // offset as well. With blur 8 and offset 4 the box grows by 8 on the left and 12 on the right.
    const float reach = blur + offset;
    canvas.PaintBox(left - blur, top - blur, right + reach, bottom + reach, [&](float x, float y, float) {
        // Sampling up and to the left moves the shadow down and to the right.
        const float d = shape(x - offset, y - offset);
        const float shade = 1.0f - Shapes::SmoothStep(-blur, blur, d);
        return cColorF{0.04f, 0.02f, 0.0f, alpha * shade};
    });
}

float cArtKit::Honeycomb(float x, float y, float cellSize)
{
    // Distance to the nearest hexagon centre of two offset rectangular grids.
    const float w = cellSize;
    // The square root of 3 puts the second grid's centres exactly one cell size from the first's:
    // for 26, the shift of (13, 22.5) has length 26.
    const float h = cellSize * 1.7320508f;
    auto nearest = [&](float ox, float oy) {
        const float gx = x - ox;
        const float gy = y - oy;
        const float cx = std::round(gx / w) * w;
        const float cy = std::round(gy / h) * h;
        return std::hypot(gx - cx, gy - cy);
    };
    const float a = nearest(0.0f, 0.0f);
    const float b = nearest(w * 0.5f, h * 0.5f);
    const float edge = std::fabs(a - b);  // 0 on the wall between two cells
    return 1.0f - Shapes::SmoothStep(0.0f, cellSize * 0.08f, edge);
}

void cArtKit::Panel(cCanvas& canvas, float left, float top, float right, float bottom, float radius,
                    uint32_t bodyTop, uint32_t bodyBottom, uint32_t rimColor, float rimWidth, float shadowBlur)
{
    const float cx = (left + right) * 0.5f;
    const float cy = (top + bottom) * 0.5f;
    const float hx = (right - left) * 0.5f;
    const float hy = (bottom - top) * 0.5f;
    auto outer = [=](float x, float y) { return Shapes::RoundBox(x, y, cx, cy, hx, hy, radius); };
    // A blur of 0 means no shadow, for callers that paint their own.
    if (shadowBlur > 0.0f)
    {
        Shadow(canvas, left, top, right, bottom, outer, shadowBlur, shadowBlur * 0.5f, 0.55f);
    }

    const cColorF rim = ColorOf(rimColor);
    const cColorF rimLight = Mix(rim, ColorOf(Palette::kCream), 0.55f);
    const cColorF rimDark = Mix(rim, ColorOf(Palette::kInk), 0.55f);
    const cColorF high = ColorOf(bodyTop);
    const cColorF low = ColorOf(bodyBottom);
    const float height = bottom - top;
    canvas.FillShape(left, top, right, bottom, outer, [&](float x, float y, float d) {
        const float depth = -d;
        const float vertical = (y - top) / height;
        if (depth < rimWidth)
        {
            // The rim is lit from the top: light above, dark below, a crease in the middle.
            const float across = depth / rimWidth;
            cColorF c = Mix(rimLight, rimDark, vertical);
            // The plain rim colour is strongest halfway across: with a width of 6 it is pure at
            // depth 3 and gives way to the light-to-dark gradient at both edges.
            c = Mix(c, rim, 1.0f - std::fabs(across - 0.5f) * 2.0f);
            return c;
        }
        cColorF body = Mix(high, low, vertical);
        // Inner bevel: a bright line under the rim at the top, a shade at the bottom.
        const float bevel = 1.0f - Shapes::SmoothStep(rimWidth, rimWidth + 6.0f, depth);
        const cColorF edge = Mix(ColorOf(Palette::kCream), ColorOf(Palette::kInk), Shapes::SmoothStep(0.2f, 0.8f, vertical));
        // The overlay takes the body's alpha, here and in the mixes below, so a translucent panel
        // stays translucent.
        body = Mix(body, WithAlpha(edge, body.a), bevel * 0.35f);
        const float comb = Honeycomb(x, y, 26.0f) * 0.06f;
        body = Mix(body, WithAlpha(ColorOf(Palette::kHoney), body.a), comb);
        // A gloss on the upper third.
        const float gloss = (1.0f - Shapes::SmoothStep(0.0f, 0.35f, vertical)) * 0.10f;
        body = Mix(body, WithAlpha(ColorOf(0xFFFFFFFF), body.a), gloss);
        return body;
    });
}

void cArtKit::Icon(cCanvas& canvas, float left, float top, float right, float bottom, const cCanvas::cDistance& shape,
                   uint32_t fillTop, uint32_t fillBottom, uint32_t outline, float outlineWidth)
{
    const cColorF line = ColorOf(outline);
    const cColorF high = ColorOf(fillTop);
    const cColorF low = ColorOf(fillBottom);
    // The outline lies outside the shape, so the box grows by its width, plus 2 pixels for the
    // soft edge.
    const float pad = outlineWidth + 2.0f;
    canvas.FillShape(left - pad, top - pad, right + pad, bottom + pad,
                     [&](float x, float y) { return shape(x, y) - outlineWidth; },
                     [&](float, float, float) { return line; });
    // Keeps the gradient's division valid for a box without height.
    const float height = std::max(1.0f, bottom - top);
    canvas.FillShape(left, top, right, bottom, shape, [&](float x, float y, float d) {
        cColorF c = Mix(high, low, (y - top) / height);
        // Lit from above: the rim just inside the edge catches light on the upper side.
        const float up = shape(x, y - 2.0f) - d;  // > 0 where the edge lies above
        const float rimLight = (1.0f - Shapes::SmoothStep(0.0f, 4.0f, -d)) * std::clamp(up, 0.0f, 1.0f);
        c = Mix(c, WithAlpha(ColorOf(0xFFFFFFFF), c.a), rimLight * 0.45f);
        return c;
    });
}

void cArtKit::Glow(cCanvas& canvas, float cx, float cy, float radius, uint32_t color, float power)
{
    const cColorF c = ColorOf(color);
    canvas.PaintBox(cx - radius, cy - radius, cx + radius, cy + radius, [&](float x, float y, float) {
        // The box's corners lie beyond the radius; the floor of 0 keeps a negative base out of the
        // power. Halfway out, a power of 2 leaves a quarter of the alpha.
        const float t = std::max(0.0f, 1.0f - std::hypot(x - cx, y - cy) / radius);
        return WithAlpha(c, c.a * std::pow(t, power));
    });
}

namespace
{
float Lattice(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates hash consistently too.
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // A float holds 24 bits exactly, so the result covers 0 to 1 without rounding past it.
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}
}

float cArtKit::Noise(float x, float y, uint32_t seed)
{
    // Floor, unlike a plain cast, rounds down below zero: -0.3 belongs to cell -1 with a fraction
    // of 0.7. Neighbouring cells share their corner values, so no seams appear.
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const float tx = Shapes::SmoothStep(0.0f, 1.0f, x - float(ix));
    const float ty = Shapes::SmoothStep(0.0f, 1.0f, y - float(iy));
    const float top = Lattice(ix, iy, seed) * (1 - tx) + Lattice(ix + 1, iy, seed) * tx;
    const float bottom = Lattice(ix, iy + 1, seed) * (1 - tx) + Lattice(ix + 1, iy + 1, seed) * tx;
    return top * (1 - ty) + bottom * ty;
}

float cArtKit::Fractal(float x, float y, uint32_t seed, int octaves)
{
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave)
    {
        sum += Noise(x, y, seed + uint32_t(octave)) * weight;
        total += weight;
        // A factor slightly off 2 keeps the octaves' lattice lines from falling on each other.
        x *= 2.03f;
        y *= 2.03f;
        weight *= 0.5f;
    }
    // Dividing by the weights used, 0.9375 for four octaves, brings the sum back to 0..1. At least
    // one octave is needed, or this divides zero by zero.
    return sum / total;
}
