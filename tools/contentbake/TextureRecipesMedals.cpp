// The thirty medals: brass, silver and gold, each of the ten causes with its
// own emblem struck into the medal's face, hanging from a ribbon.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/contentbake/Shapes.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cArtMotifs.h"
#include "tools/contentbake/cTextureRecipe.h"

using namespace Shapes;

namespace
{
struct cMetal
{
    uint32_t light;
    uint32_t dark;
    uint32_t rim;
    uint32_t ribbonA;
    uint32_t ribbonB;
};

constexpr cMetal kBrass{0xFFE8C080, 0xFF7A4A18, 0xFFA87030, 0xFF6A3A20, 0xFFA0602A};
constexpr cMetal kSilver{0xFFFFFFFF, 0xFF7A8894, 0xFFB8C4CC, 0xFF2A4E8A, 0xFF5A88C8};
constexpr cMetal kGold{0xFFFFF4B0, 0xFFC07810, 0xFFF0B830, 0xFF9A1E1A, 0xFFD8402A};

// Emblems in a frame centred on (0, 0), one unit = 1 pixel at medal scale.
float Emblem(int cause, float x, float y)
{
    switch (cause)
    {
    case 0:  // nectar gathered: a drop
        return std::min(Circle(x, y, 0, 12, 30), Polygon(x, y, {{0, -46}, {26, -3}, {-26, -3}}));
    case 1:  // a big swarm: seven heads in a cluster
    {
        float d = Circle(x, y, 0, 0, 12);
        for (int i = 0; i < 6; ++i)
        {
            const float a = float(i) * 1.0471976f;
            d = std::min(d, Circle(x, y, std::cos(a) * 28, std::sin(a) * 28, 12));
        }
        return d;
    }
    case 2:  // an untouched hive: a heart
    {
        const float lobes = std::min(Circle(x, y, -16, -10, 20), Circle(x, y, 16, -10, 20));
        return std::min(lobes, Polygon(x, y, {{-34, -2}, {34, -2}, {0, 40}}));
    }
    case 3:  // many victories: a pair of mandibles closing
    {
        float d = 1e9f;
        for (int side = -1; side <= 1; side += 2)
        {
            const float fs = float(side);
            const float blade = std::max(Circle(x, y, fs * 10, 4, 40), -Circle(x, y, fs * -2, 18, 36));
            d = std::min(d, std::max(blade, -fs * x - 4));
        }
        return std::min(d, RoundBox(x, y, 0, -34, 26, 8, 6));
    }
    case 4:  // air against air: two crossed wings
    {
        auto wing = [&](float angle) {
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            return Ellipse(x * c + y * s, -x * s + y * c, 0, 0, 44, 13);
        };
        return std::min(wing(0.7f), wing(-0.7f));
    }
    case 5:  // air against ground: a diving arrow over the ground line
    {
        const float arrow = Polygon(x, y, {{-30, -40}, {-6, -16}, {4, -26}, {14, 14}, {-26, 4}, {-16, -6}, {-40, -30}});
        return std::min(arrow, RoundBox(x, y, 0, 34, 40, 5, 4));
    }
    case 6:  // a streak: three chevrons
    {
        float d = 1e9f;
        for (int i = 0; i < 3; ++i)
        {
            const float oy = -26 + float(i) * 24;
            d = std::min(d, std::min(Segment(x, y, {-30, oy + 14}, {0, oy - 6}, 6), Segment(x, y, {0, oy - 6}, {30, oy + 14}, 6)));
        }
        return d;
    }
    case 7:  // a hero bug: a star
        return Polygon(x, y, StarPoints(0, 2, 46, 20, 5));
    case 8:  // unseen to the hive: a crescent
        return std::max(Circle(x, y, 0, 0, 40), -Circle(x, y, 18, -12, 34));
    default:  // the same gate thrice: an arch and three dots
    {
        const float arch = std::max(Outline(RoundBox(x, y, 0, 8, 28, 36, 26), 6), y - 40);
        float dots = 1e9f;
        for (int i = 0; i < 3; ++i)
        {
            dots = std::min(dots, Circle(x, y, -18 + float(i) * 18, -40, 6));
        }
        return std::min(arch, dots);
    }
    }
}

void Medal(cCanvas& c, const cMetal& metal, int cause)
{
    // The ribbon: two stripes folding down behind the medal.
    auto ribbon = [](float x, float y) {
        return std::min(Polygon(x, y, {{70, 0}, {124, 0}, {138, 120}, {96, 120}}),
                        Polygon(x, y, {{186, 0}, {132, 0}, {118, 120}, {160, 120}}));
    };
    cArtKit::Shadow(c, 70, 0, 186, 120, ribbon, 4, 3, 0.5f);
    c.FillShape(70, 0, 186, 120, ribbon, [&](float x, float, float) {
        const bool stripe = int(std::floor(x / 9.0f)) % 2 == 0;
        return ColorOf(stripe ? metal.ribbonA : metal.ribbonB);
    });
    const float cx = 128;
    const float cy = 150;
    cArtKit::Glow(c, cx, cy, 106, 0x40FFF0C0, 2.0f);
    cArtMotifs::Badge(c, cx, cy, 92, metal.light, metal.dark, metal.rim);
    // Struck emblem: a dark groove, then the raised face in the metal's light.
    auto emblem = [=](float x, float y) { return Emblem(cause, x - cx, y - cy); };
    const cColorF groove = Mix(ColorOf(metal.dark), ColorOf(Palette::kInk), 0.5f);
    c.FillShape(cx - 60, cy - 60, cx + 60, cy + 60, [&](float x, float y) { return emblem(x - 1.5f, y - 1.5f) - 3.0f; },
                [&](float, float, float) { return WithAlpha(groove, 0.85f); });
    cArtKit::Icon(c, cx - 56, cy - 56, cx + 56, cy + 56, emblem, metal.light,
                  0xFF000000 | (metal.rim & 0xFFFFFF), Palette::kInk, 0.0f);
    // Laurel dots along the rim.
    for (int i = 0; i < 24; ++i)
    {
        const float a = float(i) * 0.2617994f;
        const float px = cx + std::cos(a) * 72;
        const float py = cy + std::sin(a) * 72;
        c.FillShape(px - 4, py - 4, px + 4, py + 4, [=](float x, float y) { return Circle(x, y, px, py, 2.4f); },
                    [&](float, float, float) { return WithAlpha(ColorOf(metal.light), 0.8f); });
    }
}

template <int Cause>
void Brass(cCanvas& c, const cArtContext&)
{
    Medal(c, kBrass, Cause);
}
template <int Cause>
void Silver(cCanvas& c, const cArtContext&)
{
    Medal(c, kSilver, Cause);
}
template <int Cause>
void Gold(cCanvas& c, const cArtContext&)
{
    Medal(c, kGold, Cause);
}

template <int... Causes>
void AddAll(std::vector<cTextureRecipe>& recipes, std::integer_sequence<int, Causes...>)
{
    const cTextureRecipe::cPainter brass[] = {Brass<Causes>...};
    const cTextureRecipe::cPainter silver[] = {Silver<Causes>...};
    const cTextureRecipe::cPainter gold[] = {Gold<Causes>...};
    for (int cause = 0; cause < int(sizeof...(Causes)); ++cause)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", cause + 1);
        recipes.push_back({std::string("GUI/main/medal_brass_") + number, 256, 256, brass[cause]});
        recipes.push_back({std::string("GUI/main/medal_silver_") + number, 256, 256, silver[cause]});
        recipes.push_back({std::string("GUI/main/medal_gold_") + number, 256, 256, gold[cause]});
    }
}
}

void AddMedalRecipes(std::vector<cTextureRecipe>& recipes)
{
    AddAll(recipes, std::make_integer_sequence<int, 10>{});
}
