#pragma once
// The one look of the game's pictures: a warm palette (honey, amber, leaf,
// bark, cream) and the few primitives every picture is made of, so that a
// button, a panel and a medal read as parts of the same game: soft drop
// shadows, rounded panels with a bevel, a vertical gradient and a faint
// honeycomb, outlined icons lit from the top, and radial glows.
#include <cstdint>

#include "tools/contentbake/cBakedFont.h"
#include "tools/contentbake/cCanvas.h"

namespace Palette
{
constexpr uint32_t kHoney = 0xFFF5BE45;
constexpr uint32_t kAmber = 0xFFD98A1E;
constexpr uint32_t kDeepAmber = 0xFF8A4A10;
constexpr uint32_t kCream = 0xFFFFF3D0;
constexpr uint32_t kLeaf = 0xFF6CB043;
constexpr uint32_t kDarkLeaf = 0xFF2F5E26;
constexpr uint32_t kForest = 0xFF1B3320;
constexpr uint32_t kBark = 0xFF4B2E1B;
constexpr uint32_t kNight = 0xFF15201A;
constexpr uint32_t kInk = 0xFF1A0F08;
constexpr uint32_t kRed = 0xFFD8432F;
constexpr uint32_t kEssence = 0xFF5CC4F5;
constexpr uint32_t kDeepEssence = 0xFF1E5C9E;
constexpr uint32_t kBrass = 0xFFB9853F;
constexpr uint32_t kSilver = 0xFFD4DCE2;
constexpr uint32_t kGold = 0xFFFFD24A;
}

class cArtKit
{
public:
    // A soft shadow of any shape, offset down and right.
    static void Shadow(cCanvas& canvas, float left, float top, float right, float bottom,
                       const cCanvas::cDistance& shape, float blur, float offset, float alpha);
    // The game's panel: shadow, bevelled rim in rimColor, gradient body with
    // a faint honeycomb. Inset leaves room for the shadow inside the picture.
    static void Panel(cCanvas& canvas, float left, float top, float right, float bottom, float radius,
                      uint32_t bodyTop, uint32_t bodyBottom, uint32_t rimColor, float rimWidth = 5.0f,
                      float shadowBlur = 6.0f);
    // A filled shape with a dark outline of outlineWidth, lit from the top.
    static void Icon(cCanvas& canvas, float left, float top, float right, float bottom,
                     const cCanvas::cDistance& shape, uint32_t fillTop, uint32_t fillBottom,
                     uint32_t outline = Palette::kInk, float outlineWidth = 3.0f);
    // A radial glow: colour with alpha falling from the centre to radius.
    static void Glow(cCanvas& canvas, float cx, float cy, float radius, uint32_t color, float power = 2.0f);
    // A honeycomb cell pattern: 1 on the cell walls, 0 inside.
    static float Honeycomb(float x, float y, float cellSize);
    // Smooth value noise in 0..1 from a fixed hash (the same on every run), and
    // its sum over octaves.
    static float Noise(float x, float y, uint32_t seed);
    static float Fractal(float x, float y, uint32_t seed, int octaves);
};
