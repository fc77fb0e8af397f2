// Textures of the battle world that engine code names itself.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cTextureRecipe.h"

namespace
{
// A sphere map of what water reflects: the middle looks straight up (deep sky),
// the rim is the horizon (pale haze over a dark line of far trees), with soft
// clouds between. The water material adds it over the lit water colour.
void WaterReflection(cCanvas& c, const cArtContext&)
{
    const float size = float(c.GetWidth());
    c.PaintBox(0, 0, size, size, [size](float x, float y, float) {
        const float half = size * 0.5f;
        const float dx = (x - half) / half;
        const float dy = (y - half) / half;
        const float r = std::min(1.0f, std::hypot(dx, dy));
        const cColorF zenith = ColorOf(0xFF3A78C8);
        const cColorF haze = ColorOf(0xFFCDE4F0);
        const cColorF trees = ColorOf(0xFF2E4A2A);
        cColorF sky = Mix(zenith, haze, std::pow(r, 2.2f));
        const float cloud = cArtKit::Fractal(x * 0.02f, y * 0.02f, 0x5EA1u, 4);
        const float cloudAmount = std::clamp((cloud - 0.55f) * 3.0f, 0.0f, 1.0f) * (1.0f - r * r);
        sky = Mix(sky, ColorOf(0xFFF4F8FC), cloudAmount * 0.8f);
        const float treeLine = 0.90f + 0.04f * cArtKit::Noise(std::atan2(dy, dx) * 9.0f, 0.5f, 0x7EE5u);
        const float treeAmount = std::clamp((r - treeLine) * 25.0f, 0.0f, 1.0f);
        return Mix(sky, trees, treeAmount);
    });
}
}

void AddWorldRecipes(std::vector<cTextureRecipe>& recipes)
{
    recipes.push_back({"water_reflection_01", 256, 256, WaterReflection});
}
