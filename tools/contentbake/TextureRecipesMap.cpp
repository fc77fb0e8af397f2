// The story map: the meadow the missions sit on (a high and a low
// resolution), one button per mission type and the completed mark.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cArtMotifs.h"
#include "tools/contentbake/cMapTrail.h"
#include "tools/contentbake/cTextureRecipe.h"

using namespace Shapes;

namespace
{
// Painted in map units (1600 x 1200) whatever the picture's size, so both
// resolutions show the same meadow.
void MapBackground(cCanvas& c, const cArtContext&)
{
    // The width alone sets the scale, so a picture must keep the 4:3 shape to show the whole map.
    // At 1024 x 768 the scale is 0.64 both ways.
    const float scale = float(c.GetWidth()) / 1600.0f;
    // Built once and captured by reference, so the per-pixel lambda doesn't copy it. It must
    // outlive the painting.
    const cMapTrail trail(4.0f);
    c.PaintBox(0, 0, float(c.GetWidth()), float(c.GetHeight()), [=, &trail](float px, float py, float) {
        const float x = px / scale;
        const float y = py / scale;
        const float n = cArtKit::Fractal(x / 260.0f, y / 260.0f, 11, 5);
        const float fine = cArtKit::Noise(x / 14.0f, y / 14.0f, 3);
        cColorF ground = Mix(ColorOf(0xFF5E8E34), ColorOf(0xFF9EBE4A), n);
        ground = Mix(ground, ColorOf(0xFF3E6A26), fine * 0.25f);
        // A pond on the left, clear of the trail.
        const float pond = Ellipse(x, y, 250 + 40 * n, 590, 200, 120) + (n - 0.5f) * 60;
        if (pond < 0)
        {
            const float depth = SmoothStep(0, 90, -pond);
            ground = Mix(ColorOf(0xFF6AB0C8), ColorOf(0xFF245A7A), depth);
            ground = Mix(ground, ColorOf(0xFFFFFFFF), std::pow(cArtKit::Noise(x / 30, y / 6, 9), 6.0f) * 0.5f);
        }
        else if (pond < 14)
        {
            // A strip 14 units wide that blends from sand at the water's edge into the ground.
            ground = Mix(ColorOf(0xFFCDB878), ground, pond / 14.0f);
        }
        // The winding path through the missions, from the lower left to the upper right.
        const float path = trail.Near(x, y) - 26 - (fine - 0.5f) * 10;
        if (path < 0)
        {
            ground = Mix(ColorOf(0xFFD8B878), ColorOf(0xFFB08A50), fine);
        }
        else if (path < 8)
        {
            ground = Mix(ColorOf(0xFF7A6A38), ground, path / 8.0f);
        }
        // Trees: dark canopies where the noise is high, away from the path.
        const float forest = cArtKit::Fractal(x / 120.0f, y / 120.0f, 27, 3);
        // The margins keep canopies 60 units off the path's edge and 40 off the shore. Cover
        // starts at zero at the threshold, so the edge of a wood is soft.
        if (forest > 0.62f && path > 60 && pond > 40)
        {
            const float canopy = SmoothStep(0.62f, 0.72f, forest);
            const float leaves = cArtKit::Fractal(x / 16.0f, y / 16.0f, 5, 3);
            const cColorF crown = Mix(ColorOf(0xFF1A4016), ColorOf(0xFF4E8E2C), SmoothStep(0.3f, 0.8f, leaves));
            ground = Mix(ground, crown, canopy);
        }
        // Flowers: small dots, one chance in each 24-unit cell.
        const float cellX = std::floor(x / 24.0f);
        const float cellY = std::floor(y / 24.0f);
        // Sampled at the cell's centre, so every pixel of a cell gets the same answer about its
        // flower.
        const float chance = cArtKit::Noise(cellX + 0.5f, cellY + 0.5f, 41);
        if (chance > 0.8f && path > 10 && pond > 20 && forest < 0.6f)
        {
            // The flower's centre stays between 0.2 and 0.8 of the cell for noise from 0 to 1.
            // That is at least 4.8 units from the border, more than its radius of 3.2, so a dot is
            // not cut off by the next cell.
            const float fx = (cellX + 0.2f + 0.6f * cArtKit::Noise(cellX, cellY, 42)) * 24.0f;
            const float fy = (cellY + 0.2f + 0.6f * cArtKit::Noise(cellX, cellY, 43)) * 24.0f;
            const float dot = Circle(x, y, fx, fy, 3.2f);
            const cColorF petal = chance > 0.9f ? ColorOf(0xFFFFE070) : ColorOf(0xFFF4A8CC);
            // Within 1.6 units of its centre the flower is pale. The clamp softens the rim over
            // one unit, with half cover exactly on the edge.
            ground = Mix(ground, dot < -1.6f ? ColorOf(0xFFFFF4C0) : petal, std::clamp(0.5f - dot, 0.0f, 1.0f));
        }
        // An old map's edge: warm vignette.
        const float edge = std::max(std::fabs(x - 800) / 800, std::fabs(y - 600) / 600);
        ground = Mix(ground, ColorOf(0xFF2A1A0A), SmoothStep(0.86f, 1.0f, edge) * 0.8f);
        return ground;
    });
}

// Coordinates are relative to the button's centre with y downwards, and the result is negative
// inside. Parts are joined with min, as in the drop, whose triangle sits on a circle. The emblems
// stay within 30 units of the centre, to fit the box in MapButton.
float TypeEmblem(int type, float x, float y)
{
    switch (type)
    {
    case 0:  // gather: a drop
        return std::min(Circle(x, y, 0, 8, 20), Polygon(x, y, {{0, -30}, {17, -2}, {-17, -2}}));
    case 1:  // battle: crossed blades
        return std::min(Segment(x, y, {-22, -22}, {22, 22}, 6), Segment(x, y, {22, -22}, {-22, 22}, 6));
    case 2:  // defense: a shield
        return Polygon(x, y, {{-24, -24}, {24, -24}, {22, 6}, {0, 28}, {-22, 6}});
    case 3:  // rescue: a heart
        return std::min(std::min(Circle(x, y, -11, -6, 13), Circle(x, y, 11, -6, 13)), Polygon(x, y, {{-23, 0}, {23, 0}, {0, 26}}));
    case 4:  // challenge: a star
        return Polygon(x, y, StarPoints(0, 2, 30, 13, 5));
    case 5:  // random: a die
    {
        float d = std::max(RoundBox(x, y, 0, 0, 22, 22, 6), 0.0f);
        d = RoundBox(x, y, 0, 0, 22, 22, 6);
        const float pips[3][2] = {{-10, -10}, {0, 0}, {10, 10}};
        for (const auto& pip : pips)
        {
            // max with the negated circle cuts a hole. At the middle pip the box gives -22 and the
            // circle -4.5, so the result is 4.5, which counts as outside.
            d = std::max(d, -Circle(x, y, pip[0], pip[1], 4.5f));
        }
        return d;
    }
    default:
        // A huge distance means outside everywhere, so an unknown type gets a badge with no
        // emblem.
        return 1e9f;
    }
}

void MapButton(cCanvas& c, int type, uint32_t top, uint32_t bottom)
{
    cArtMotifs::Badge(c, 64, 64, 52, top, bottom, Palette::kAmber);
    // Empty passes -1 to get the bare badge.
    if (type < 0)
    {
        return;
    }
    auto emblem = [=](float x, float y) { return TypeEmblem(type, x - 64, y - 64); };
    cArtKit::Icon(c, 30, 30, 98, 98, emblem, Palette::kCream, 0xFFE0C890, Palette::kInk, 3.0f);
}
void Gather(cCanvas& c, const cArtContext&) { MapButton(c, 0, 0xFFF5BE45, 0xFF9A5A10); }
void Battle(cCanvas& c, const cArtContext&) { MapButton(c, 1, 0xFFE8603A, 0xFF8A1E10); }
void Defense(cCanvas& c, const cArtContext&) { MapButton(c, 2, 0xFF5CA0E8, 0xFF1E3E8A); }
void Rescue(cCanvas& c, const cArtContext&) { MapButton(c, 3, 0xFF8AD05A, 0xFF2A6A1E); }
void Challenge(cCanvas& c, const cArtContext&) { MapButton(c, 4, 0xFFB880E8, 0xFF4A1E8A); }
void Random(cCanvas& c, const cArtContext&) { MapButton(c, 5, 0xFFB8B0A0, 0xFF4A4438); }
void Empty(cCanvas& c, const cArtContext&) { MapButton(c, -1, 0xFF6A6A5A, 0xFF2A2A22); }

void Completed(cCanvas& c, const cArtContext&)
{
    auto tick = [](float x, float y) {
        // Both strokes share the point (54, 92), which makes a rounded elbow. With 10 around each
        // line the tick spans 20 to 110 and 22 to 102, the box used below; widening the strokes
        // means widening it.
        return std::min(Segment(x, y, {30, 66}, {54, 92}, 10), Segment(x, y, {54, 92}, {100, 32}, 10));
    };
    // Glow, shadow and tick are layered from back to front, so this order matters.
    cArtKit::Glow(c, 64, 64, 64, 0x9090FF50, 1.6f);
    cArtKit::Shadow(c, 20, 22, 110, 102, tick, 4, 3, 0.6f);
    cArtKit::Icon(c, 20, 22, 110, 102, tick, 0xFFD8FF9A, Palette::kLeaf, Palette::kForest, 4.0f);
}
}

void AddMapRecipes(std::vector<cTextureRecipe>& recipes)
{
    // Both sizes use one painter, which scales itself. The buttons and the completed mark have
    // fixed coordinates for 128 x 128.
    recipes.push_back({"GUI/map/map_bg_hires", 1600, 1200, MapBackground});
    recipes.push_back({"GUI/map/map_bg_lowres", 1024, 768, MapBackground});
    recipes.push_back({"GUI/map/map_button_gather", 128, 128, Gather});
    recipes.push_back({"GUI/map/map_button_battle", 128, 128, Battle});
    recipes.push_back({"GUI/map/map_button_defense", 128, 128, Defense});
    recipes.push_back({"GUI/map/map_button_rescue", 128, 128, Rescue});
    recipes.push_back({"GUI/map/map_button_challenge", 128, 128, Challenge});
    recipes.push_back({"GUI/map/map_button_random", 128, 128, Random});
    recipes.push_back({"GUI/map/map_button_empty", 128, 128, Empty});
    recipes.push_back({"GUI/map/map_completed", 128, 128, Completed});
}
