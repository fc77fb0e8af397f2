/*
 * Draws small picture motifs from formulas instead of stored images. Each shape is a lambda that
 * returns a signed distance in pixels, negative inside, and the canvas turns that into soft-edged
 * coverage. Shapes are combined on the distances: the minimum of two joins them, the maximum keeps
 * their overlap, and a negated distance cuts a hole. Every measure follows from the size, length
 * or radius passed in, apart from a few pixel minimums and widths. Nothing is kept between calls,
 * and later paint covers earlier paint, so each motif must be drawn from back to front.
 */
#include "tools/contentbake/cArtMotifs.h"

#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"
#include "tools/contentbake/cArtKit.h"

using namespace Shapes;

void cArtMotifs::AntHead(cCanvas& canvas, float cx, float cy, float size, uint32_t shellTop, uint32_t shellBottom)
{
    // Offsets are written in hundredths of size and s turns them into pixels: at size 200, s is 2
    // and the 30 by 28 head becomes 60 by 56.
    const float s = size / 100.0f;
    // Antennae first, behind the head.
    for (int side = -1; side <= 1; side += 2)
    {
        // Multiplying x offsets by fs mirrors one description to both sides, -1 for the left and 1
        // for the right.
        const float fs = float(side);
        auto antenna = [=](float x, float y) {
            const float a = Segment(x, y, {cx + fs * 14 * s, cy - 26 * s}, {cx + fs * 24 * s, cy - 46 * s}, 3.2f * s);
            const float b = Segment(x, y, {cx + fs * 24 * s, cy - 46 * s}, {cx + fs * 40 * s, cy - 50 * s}, 3.2f * s);
            // The minimum joins two straight pieces and a ball at the tip into one shape, so no
            // seams show where they meet.
            return std::min(std::min(a, b), Circle(x, y, cx + fs * 41 * s, cy - 50 * s, 5 * s));
        };
        // The box spans both sides, so it needs no mirroring. It must hold the tip ball, which
        // ends 46 units across and 55 up.
        cArtKit::Icon(canvas, cx - 50 * s, cy - 58 * s, cx + 50 * s, cy - 20 * s, antenna, Palette::kBark,
                      Palette::kInk, Palette::kInk, 2.0f * s);
    }
    // Mandibles below the head.
    for (int side = -1; side <= 1; side += 2)
    {
        const float fs = float(side);
        auto mandible = [=](float x, float y) {
            const float outer = Circle(x, y, cx + fs * 8 * s, cy + 28 * s, 20 * s);
            const float inner = Circle(x, y, cx + fs * 2 * s, cy + 36 * s, 16 * s);
            // A crescent: the outer circle with the inner one cut out. The last term keeps only
            // points more than 1 unit to this side of the centre line, which leaves a gap of 2
            // units between the two mandibles.
            return std::max(std::max(outer, -inner), -(fs * (x - cx)) + 1.0f * s);
        };
        cArtKit::Icon(canvas, cx - 30 * s, cy + 5 * s, cx + 30 * s, cy + 50 * s, mandible, Palette::kAmber,
                      Palette::kDeepAmber, Palette::kInk, 2.5f * s);
    }
    // Painted after the mandibles because their upper ends start inside this ellipse and have to
    // disappear behind it.
    auto head = [=](float x, float y) { return Ellipse(x, y, cx, cy, 30 * s, 28 * s); };
    cArtKit::Icon(canvas, cx - 32 * s, cy - 30 * s, cx + 32 * s, cy + 30 * s, head, shellTop, shellBottom,
                  Palette::kInk, 3.0f * s);
    // Eyes with a highlight: the friendly face of the game's ants.
    for (int side = -1; side <= 1; side += 2)
    {
        const float ex = cx + float(side) * 13 * s;
        const float ey = cy - 4 * s;
        canvas.FillShape(ex - 10 * s, ey - 11 * s, ex + 10 * s, ey + 11 * s,
                         [=](float x, float y) { return Ellipse(x, y, ex, ey, 8 * s, 10 * s); },
                         [](float, float, float) { return ColorOf(Palette::kInk); });
        // This offset is not multiplied by side, so both highlights sit up and to the left of
        // their eye's centre, as a single light would place them.
        canvas.FillShape(ex - 5 * s, ey - 8 * s, ex + 2 * s, ey - 1 * s,
                         [=](float x, float y) { return Circle(x, y, ex - 2.5f * s, ey - 4.5f * s, 3 * s); },
                         [](float, float, float) { return ColorOf(0xFFFFFFFF); });
    }
}

void cArtMotifs::NectarDrop(cCanvas& canvas, float cx, float cy, float size)
{
    const float r = size * 0.32f;
    // The ball sits below the middle to leave room for the tip. At size 100 the drop runs from 46
    // above cy to 44 below it (12 + 32).
    const float by = cy + size * 0.12f;
    auto drop = [=](float x, float y) {
        const float ball = Circle(x, y, cx, by, r);
        // The two base corners lie just inside the ball, at about 0.995 r from its centre (0.86² +
        // 0.5² = 0.99), so the straight sides run into the circle without a step.
        const float tip = Polygon(x, y, {{cx, cy - size * 0.46f}, {cx + r * 0.86f, by - r * 0.5f}, {cx - r * 0.86f, by - r * 0.5f}});
        return std::min(ball, tip);
    };
    cArtKit::Glow(canvas, cx, by, size * 0.5f, 0x90FFC030, 1.6f);
    // The last argument is held at 1 or more, which matters for sizes under about 29, where 0.035
    // of the size drops below 1.
    cArtKit::Icon(canvas, cx - r, cy - size * 0.46f, cx + r, by + r, drop, 0xFFFFE070, 0xFFE07810, 0xFF6A3306,
                  std::max(1.0f, size * 0.035f));
    canvas.FillShape(cx - r, by - r, cx, by, [=](float x, float y) { return Ellipse(x, y, cx - r * 0.38f, by - r * 0.3f, r * 0.16f, r * 0.3f); },
                     [](float, float, float) { return cColorF{1, 1, 1, 0.85f}; });
}

void cArtMotifs::EssenceCrystal(cCanvas& canvas, float cx, float cy, float size)
{
    const float h = size * 0.44f;
    const float w = size * 0.28f;
    cArtKit::Glow(canvas, cx, cy, size * 0.5f, 0xA060D0FF, 1.8f);
    // The corners go round the outline from the top, with the widest point a quarter of h above
    // the centre. The left face below reuses this function cut at cx, so it cannot spill over the
    // crystal's edge.
    auto gem = [=](float x, float y) {
        return Polygon(x, y, {{cx, cy - h}, {cx + w, cy - h * 0.25f}, {cx + w * 0.7f, cy + h * 0.5f}, {cx, cy + h},
                              {cx - w * 0.7f, cy + h * 0.5f}, {cx - w, cy - h * 0.25f}});
    };
    cArtKit::Icon(canvas, cx - w, cy - h, cx + w, cy + h, gem, 0xFFCFF4FF, Palette::kDeepEssence, 0xFF0B2448,
                  std::max(1.0f, size * 0.035f));
    // Facets: a lighter left face.
    canvas.FillShape(cx - w, cy - h, cx, cy + h,
                     [=](float x, float y) { return std::max(gem(x, y), x - cx); },
                     [](float, float, float) { return cColorF{1, 1, 1, 0.22f}; });
    // This kite crosses the left face, where the two whites stack: 1 - 0.78 * 0.65 gives about
    // 0.49 white there, against 0.35 on the right half.
    canvas.FillShape(cx - w, cy - h, cx + w, cy,
                     [=](float x, float y) { return Polygon(x, y, {{cx, cy - h * 0.9f}, {cx + w * 0.5f, cy - h * 0.3f}, {cx, cy - h * 0.05f}, {cx - w * 0.5f, cy - h * 0.3f}}); },
                     [](float, float, float) { return cColorF{1, 1, 1, 0.35f}; });
}

void cArtMotifs::Badge(cCanvas& canvas, float cx, float cy, float radius, uint32_t faceTop, uint32_t faceBottom,
                       uint32_t rimColor)
{
    auto disc = [=](float x, float y) { return Circle(x, y, cx, cy, radius); };
    cArtKit::Shadow(canvas, cx - radius, cy - radius, cx + radius, cy + radius, disc, radius * 0.08f, radius * 0.05f, 0.6f);
    const cColorF rim = ColorOf(rimColor);
    const cColorF light = Mix(rim, ColorOf(0xFFFFFFFF), 0.55f);
    const cColorF dark = Mix(rim, ColorOf(Palette::kInk), 0.6f);
    const float rimWidth = radius * 0.14f;
    // The paint lambda captures by reference, which works because FillShape calls it only before
    // returning. It receives the disc's distance, so the rim and the face need no second circle.
    canvas.FillShape(cx - radius, cy - radius, cx + radius, cy + radius, disc, [&](float x, float y, float d) {
        const float depth = -d;
        // Light comes from the top left.
        const float lit = 0.5f - ((x - cx) + (y - cy)) / (radius * 2.8f);
        if (depth < rimWidth)
        {
            cColorF c = Mix(dark, light, lit);
            // 1 at both edges of the rim and 0 along its middle, so the plain rim colour shows as
            // a line in the centre and the lit colour takes over towards either edge.
            const float crease = std::fabs(depth / rimWidth - 0.5f) * 2.0f;
            return Mix(rim, c, crease);
        }
        const float v = (y - (cy - radius)) / (radius * 2.0f);
        cColorF face = Mix(ColorOf(faceTop), ColorOf(faceBottom), v);
        // 1 where the face meets the rim, fading to 0 within another 0.08 of the radius. Weighted
        // by 1 - lit, it darkens the face mostly at the bottom right, by half at the most.
        const float inner = 1.0f - SmoothStep(rimWidth, rimWidth + radius * 0.08f, depth);
        face = Mix(face, ColorOf(Palette::kInk), inner * (1.0f - lit) * 0.5f);
        return face;
    });
    // A glossy arc on the upper half.
    canvas.FillShape(cx - radius, cy - radius, cx + radius, cy, [=](float x, float y) {
        // A high ellipse minus a larger, lower one leaves an arc. For a radius of 100 it runs from
        // 76 down to 50 above the centre on the middle line.
        return std::max(Ellipse(x, y, cx, cy - radius * 0.42f, radius * 0.62f, radius * 0.34f), -Ellipse(x, y, cx, cy - radius * 0.05f, radius * 0.8f, radius * 0.45f));
    }, [](float, float, float) { return cColorF{1, 1, 1, 0.16f}; });
}

void cArtMotifs::Leaf(cCanvas& canvas, float cx, float cy, float length, float angle, uint32_t top, uint32_t bottom)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Turns a canvas point back by angle into the leaf's own axes: u along its length, v across
    // it. The shapes can then be described lying flat.
    auto local = [=](float x, float y, float& u, float& v) {
        u = (x - cx) * c + (y - cy) * s;
        v = -(x - cx) * s + (y - cy) * c;
    };
    auto leaf = [=](float x, float y) {
        float u, v;
        local(x, y, u, v);
        // Two circles offset to either side overlap in a pointed lens. Its half length is
        // sqrt(0.75² - 0.55²), about 0.51 of length, and its half width is 0.75 - 0.55 = 0.2.
        const float a = Circle(u, v, 0.0f, length * 0.55f, length * 0.75f);
        const float b = Circle(u, v, 0.0f, -length * 0.55f, length * 0.75f);
        return std::max(a, b);
    };
    // Half the leaf is only about 0.51 of length, so this box holds it at any angle.
    const float reach = length;
    cArtKit::Icon(canvas, cx - reach, cy - reach, cx + reach, cy + reach, leaf, top, bottom, Palette::kForest,
                  std::max(1.0f, length * 0.04f));
    canvas.FillShape(cx - reach, cy - reach, cx + reach, cy + reach, [=](float x, float y) {
        float u, v;
        local(x, y, u, v);
        // The vein is a thin bar that stops at 0.42 of length, short of the tips at 0.51.
        const float vein = std::fabs(v) - length * 0.015f;
        return std::max(vein, std::fabs(u) - length * 0.42f);
    }, [](float, float, float) { return cColorF{0.1f, 0.25f, 0.08f, 0.55f}; });
}

void cArtMotifs::Wing(cCanvas& canvas, float cx, float cy, float length, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    auto wing = [=](float x, float y) {
        const float u = (x - cx) * c + (y - cy) * s;
        const float v = -(x - cx) * s + (y - cy) * c;
        // The ellipse is centred half a length out, so (cx, cy) is the wing's root and not its
        // middle: u runs from 0 there to length at the tip.
        return Ellipse(u, v, length * 0.5f, 0.0f, length * 0.5f, length * 0.2f);
    };
    // The wing can point in any direction from its root, so the box needs the full length on all
    // four sides.
    const float r = length * 1.1f;
    // Taking 2 from the distance grows the shape by about 2 pixels. The wing painted next leaves
    // that border dark and, at 0.55 alpha, lets some of this layer show through.
    canvas.FillShape(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return wing(x, y) - 2.0f; },
                     [](float, float, float) { return cColorF{0.15f, 0.2f, 0.25f, 0.9f}; });
    canvas.FillShape(cx - r, cy - r, cx + r, cy + r, wing, [=](float x, float y, float) {
        // Depends on x + y in canvas pixels, so the sheen forms diagonal bands that repeat every
        // 42 or so, moving red between 0.8 and 0.95.
        const float shine = 0.5f + 0.5f * std::sin((x + y) * 0.15f);
        return cColorF{0.8f + 0.15f * shine, 0.92f, 1.0f, 0.55f};
    });
}
