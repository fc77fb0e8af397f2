// Gizmos (cursor, markers, glows) and particle sprites.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cArtMotifs.h"
#include "tools/contentbake/cTextureRecipe.h"

using namespace Shapes;

namespace
{
// The pointer's tip is the picture's top-left corner.
void Cursor(cCanvas& c, bool pressed)
{
    // The vertices span x 4 to 44 and y 3 to 56, the same box Icon gets below. Both cursor states
    // share this outline, so the tip stays at (4, 3) when the picture swaps on a press. If you
    // move a vertex, move the boxes with it.
    auto arrow = [](float x, float y) {
        return Polygon(x, y, {{4, 3}, {44, 30}, {27, 33}, {37, 52}, {29, 56}, {19, 37}, {6, 48}});
    };
    // Painted before the shadow and the arrow so that both lie on top of the light.
    if (pressed)
    {
        cArtKit::Glow(c, 18, 20, 30, 0xB0FFE080, 1.5f);
    }
    cArtKit::Shadow(c, 0, 0, 48, 60, arrow, 3, 3, 0.5f);
    cArtKit::Icon(c, 4, 3, 44, 56, arrow, pressed ? 0xFFFFF6C8 : 0xFFFFE08A, pressed ? Palette::kHoney : Palette::kAmber,
                  Palette::kInk, 2.5f);
}
void CursorA(cCanvas& c, const cArtContext&) { Cursor(c, false); }
void CursorB(cCanvas& c, const cArtContext&) { Cursor(c, true); }

void CircleButton(cCanvas& c, const cArtContext&)
{
    // The ring sits at radius 52 with a width of 6. The Icon box reaches 60 from the centre, which
    // leaves room for the ring and its ink edge.
    auto ring = [](float x, float y) { return Outline(Circle(x, y, 64, 64, 52), 6); };
    cArtKit::Glow(c, 64, 64, 64, 0x50FFE080, 2.0f);
    cArtKit::Icon(c, 4, 4, 124, 124, ring, 0xFFFFE690, Palette::kAmber, Palette::kInk, 2.5f);
}

// Additive: bright in the middle, the rays fading out; black is nothing.
void GlowStar(cCanvas& c, const cArtContext&)
{
    // The colour is constant and the whole shape lives in alpha. r is 1 at the middle of each side
    // and about 1.41 in the corners, so the max calls hold the falloffs at zero there instead of
    // letting them go negative.
    c.PaintBox(0, 0, 128, 128, [](float x, float y, float) {
        const float dx = x - 64;
        const float dy = y - 64;
        const float r = std::hypot(dx, dy) / 64.0f;
        const float angle = std::atan2(dy, dx);
        // The cosine of the doubled angle peaks on the two axes, which gives four rays, and the
        // high power makes them thin. The sine on the next line peaks halfway between them. Its
        // rays end at r = 0.625, 40 pixels out.
        const float rays = std::pow(std::fabs(std::cos(angle * 2.0f)), 24.0f) * std::max(0.0f, 1.0f - r) * 0.9f;
        const float diagonal = std::pow(std::fabs(std::sin(angle * 2.0f)), 40.0f) * std::max(0.0f, 1.0f - r * 1.6f) * 0.5f;
        const float core = std::pow(std::max(0.0f, 1.0f - r), 3.0f);
        // At the centre the sum is 1 + 0.9, so it has to be capped. On an axis at r = 0.5 it is
        // 0.125 + 0.45 = 0.575, and on a diagonal at the same radius 0.125 + 0.1 = 0.225.
        const float value = std::min(1.0f, core + rays + diagonal);
        return cColorF{1.0f, 0.93f, 0.7f, value};
    });
}

void StartArrow(cCanvas& c, const cArtContext&)
{
    // Points down, since y grows downwards: the tip is the vertex at (64, 118). The Icon box below
    // matches the polygon's extent.
    auto arrow = [](float x, float y) {
        return Polygon(x, y, {{44, 10}, {84, 10}, {84, 62}, {112, 62}, {64, 118}, {16, 62}, {44, 62}});
    };
    cArtKit::Glow(c, 64, 70, 64, 0x7080FF40, 1.5f);
    cArtKit::Icon(c, 16, 10, 112, 118, arrow, 0xFFC8FF8A, Palette::kDarkLeaf, Palette::kInk, 3.5f);
}

// A ring with three warning notches that frames what it marks (a mission button at 102 of its
// 144, a bug at a quarter of its size) and leaves the middle clear; it spins on a bug.
// Mended: a filled warning triangle, it covered the first mission's button and the warned bug.
void Warning(cCanvas& c, const cArtContext&)
{
    // A distance function, negative inside: taking the minimum of the ring and each notch joins
    // them into one shape, so Icon inks a single outline around the lot.
    auto marker = [](float x, float y) {
        float d = Outline(Circle(x, y, 64, 64, 55), 3.5f);
        for (int notch = 0; notch < 3; ++notch)
        {
            // Starts at minus a quarter turn, which is straight up, and advances by a third of a
            // turn. The other two notches therefore point to the lower right and lower left.
            const float angle = -1.5707963f + float(notch) * 2.0943951f;
            const float ux = std::cos(angle);
            const float uy = std::sin(angle);
            // Pointing outwards from the ring, its base on the ring.
            auto at = [&](float radius, float side) {
                // Turns a distance along the notch's direction and a sideways offset into picture
                // coordinates. For the top notch the direction is (0, -1), so the base lands on
                // (55, 13) and (73, 13) and the tip on (64, 2), right at the edge of the Icon box.
                return cPoint{64 + ux * radius - uy * side, 64 + uy * radius + ux * side};
            };
            d = std::min(d, Polygon(x, y, {at(51, -9), at(51, 9), at(62, 0)}));
        }
        return d;
    };
    cArtKit::Icon(c, 2, 2, 126, 126, marker, 0xFFFFF4C0, 0xFFFFD870, Palette::kInk, 2.5f);
}

void Blob(cCanvas& c, const cArtContext&)
{
    c.PaintBox(0, 0, 64, 64, [](float x, float y, float) {
        // Dividing by 31 instead of 32 brings the fade to zero just inside the picture's edge, so
        // the sprite shows no square border.
        const float r = std::hypot(x - 32, y - 32) / 31.0f;
        // The max is needed because a negative base with a fractional power gives NaN, and the
        // corners have r above 1. Halfway out the alpha is 0.75 to the power 1.6, about 0.63.
        const float a = std::pow(std::max(0.0f, 1.0f - r * r), 1.6f);
        return cColorF{1, 1, 1, a};
    });
}

// The help pages draw the same drop and crystal motifs, so a change to a motif shows in both
// places.
void Nectar(cCanvas& c, const cArtContext&) { cArtMotifs::NectarDrop(c, 32, 32, 60); }
void Essence(cCanvas& c, const cArtContext&) { cArtMotifs::EssenceCrystal(c, 32, 32, 62); }

// Four webs in a 2 x 2 atlas, each a little different (spokes, turns).
void SpiderWeb(cCanvas& c, const cArtContext&)
{
    for (int cell = 0; cell < 4; ++cell)
    {
        // The column is the remainder and the row the quotient, so cell 3 is centred on (192,
        // 192). Spokes run from 7 to 10 and ring spacing from 9 to 12 over the cells.
        const float cx = float(cell % 2) * 128 + 64;
        const float cy = float(cell / 2) * 128 + 64;
        const int spokes = 7 + cell;
        const float turn = float(cell) * 0.37f;
        const float spacing = 9.0f + float(cell);
        c.PaintBox(cx - 64, cy - 64, cx + 64, cy + 64, [=](float x, float y, float) {
            const float dx = x - cx;
            const float dy = y - cy;
            const float r = std::hypot(dx, dy);
            // Leaves four pixels free around each web, so neighbouring cells of the atlas stay
            // apart. The outer fade below reaches zero at this same radius.
            if (r > 60.0f)
            {
                return cColorF{};
            }
            const float angle = std::atan2(dy, dx) + turn;
            const float sector = 6.2831853f / float(spokes);
            // fmod keeps the sign of its input, so two full turns are added first to make the
            // angle positive. They are a whole number of sectors and shift nothing. The result
            // runs from minus half a sector to plus half, with the spoke at 0.
            const float local = std::fmod(angle + 12.566371f, sector) - sector * 0.5f;
            const float spokeDistance = std::fabs(std::sin(local)) * r;
            // The spiral sags between spokes, as silk does.
            const float sag = std::cos(local / sector * 3.14159f) * 0.5f + 0.5f;
            // sag is 1 on a spoke and 0.5 midway, so the divisor shrinks from spacing to 0.925 of
            // it. In cell 0 the third ring lies at radius 27 on a spoke and about 25 between two.
            const float ringR = r / (spacing * (0.85f + 0.15f * sag));
            const float ringDistance = std::fabs(ringR - std::round(ringR)) * spacing;
            // Near the centre the nearest whole ring is number 0, which would paint a dot, so
            // rings count from radius 6 on and 99 stands for no ring.
            const float line = std::min(spokeDistance, r > 6.0f ? ringDistance : 99.0f);
            const float alpha = (1.0f - SmoothStep(0.3f, 1.3f, line)) * (1.0f - SmoothStep(48.0f, 60.0f, r));
            return cColorF{0.95f, 0.97f, 1.0f, alpha * 0.9f};
        });
    }
}

void Dandelion(cCanvas& c, const cArtContext&)
{
    // A seed hanging under its parachute of fine hairs.
    for (int i = 0; i < 18; ++i)
    {
        // Seventeen steps between eighteen hairs cover exactly the upper half turn, from left to
        // right.
        const float angle = -3.14159f + float(i) * 3.14159f / 17.0f;
        const float ex = 32 + std::cos(angle) * 26;
        const float ey = 26 + std::sin(angle) * 20;
        // A hair can end on either side of its root, so the box is built from the minimum and
        // maximum of both ends, plus 2 for its thickness.
        c.FillShape(std::min(32.0f, ex) - 2, std::min(30.0f, ey) - 2, std::max(32.0f, ex) + 2, std::max(30.0f, ey) + 2,
                    [=](float x, float y) { return Segment(x, y, {32, 30}, {ex, ey}, 0.45f); },
                    [](float, float, float) { return cColorF{1, 1, 1, 0.85f}; });
        c.FillShape(ex - 3, ey - 3, ex + 3, ey + 3, [=](float x, float y) { return Circle(x, y, ex, ey, 1.4f); },
                    [](float, float, float) { return cColorF{1, 1, 1, 0.6f}; });
    }
    c.FillShape(30, 28, 34, 50, [](float x, float y) { return Segment(x, y, {32, 30}, {32, 48}, 0.7f); },
                [](float, float, float) { return cColorF{0.9f, 0.88f, 0.8f, 1}; });
    // The seed spans y 47 to 59 and is painted after the stalk, covering the stalk's end at 48.
    c.FillShape(28, 46, 36, 60, [](float x, float y) { return Ellipse(x, y, 32, 53, 2.5f, 6); },
                [](float, float, float) { return ColorOf(0xFF8A6A40); });
}
}

void AddGizmoRecipes(std::vector<cTextureRecipe>& recipes)
{
    // Each entry gives the name, width, height and painter. The painters here use fixed pixel
    // coordinates, so a new size needs new numbers in the painter as well.
    recipes.push_back({"GUI/gizmos/cursor_v1_a", 64, 64, CursorA});
    recipes.push_back({"GUI/gizmos/cursor_v1_b", 64, 64, CursorB});
    recipes.push_back({"GUI/gizmos/circlebutton_01", 128, 128, CircleButton});
    recipes.push_back({"GUI/gizmos/glow_star_01", 128, 128, GlowStar});
    recipes.push_back({"GUI/gizmos/startarrow_01", 128, 128, StartArrow});
    recipes.push_back({"GUI/gizmos/warning_01", 128, 128, Warning});
    recipes.push_back({"Particles/blob_01", 64, 64, Blob});
    recipes.push_back({"Particles/nectar_01", 64, 64, Nectar});
    recipes.push_back({"Particles/essence_01", 64, 64, Essence});
    recipes.push_back({"Particles/pe_spiderweb", 256, 256, SpiderWeb});
    recipes.push_back({"Particles/pe_dandelion", 64, 64, Dandelion});
}
