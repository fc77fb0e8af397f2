// One portrait per bug class, for the cards' button images
// ("GUI/bugs/<class>"): the bug's face on the round button of the HUD, sized
// like "GUI/main/maingui_circle". Heroes get a golden rim and a star.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cArtMotifs.h"
#include "tools/contentbake/cTextureRecipe.h"

using namespace Shapes;

namespace
{
struct cBugLook
{
    const char* name;
    uint32_t shellTop;
    uint32_t shellBottom;
    uint32_t face;  // the button's face behind the bug
    bool wings;
    bool stripes;
    bool horn;
    bool spots;
    bool hero;
};

const cBugLook kLooks[] = {
    {"ant", 0xFFE8843A, 0xFF8A3410, 0xFF3A5A2A, false, false, false, false, false},
    {"militant", 0xFFD84A30, 0xFF701808, 0xFF4A3A2A, false, false, true, false, false},
    {"bee", 0xFFFFD040, 0xFFB07010, 0xFF3A5A2A, true, true, false, false, false},
    {"wildbee", 0xFFE8A030, 0xFF804010, 0xFF3A4A2A, true, true, false, false, false},
    {"bomberbee", 0xFFFFC030, 0xFF905010, 0xFF5A3A2A, true, true, false, true, false},
    {"wasp", 0xFFFFE020, 0xFF302008, 0xFF5A2A2A, true, true, false, false, false},
    {"spider", 0xFF6A4A8A, 0xFF201030, 0xFF2A2A3A, false, false, false, true, false},
    {"stinkbug", 0xFF7AB040, 0xFF2A5018, 0xFF3A4A3A, false, false, false, false, false},
    {"toxicbug", 0xFFA0F060, 0xFF306A10, 0xFF2A3A2A, false, true, false, true, false},
    {"rhinobeetle", 0xFF9A6A40, 0xFF3A2010, 0xFF3A3A2A, false, false, true, false, false},
    {"littlebeetle", 0xFFE84030, 0xFF801010, 0xFF3A5A2A, false, false, false, true, false},
    {"giantwaterbeetle", 0xFF4A9AA0, 0xFF10404A, 0xFF2A3A4A, false, false, false, false, false},
    {"caterpillar", 0xFF9AD050, 0xFF3A7020, 0xFF3A5A2A, false, true, false, false, false},
    {"tick", 0xFFA04040, 0xFF401010, 0xFF3A2A2A, false, false, false, false, false},
    {"wasphero", 0xFFFFE020, 0xFF302008, 0xFF6A3A10, true, true, false, false, true},
    {"toxichero", 0xFFA0F060, 0xFF306A10, 0xFF6A3A10, false, true, false, true, true},
    {"beetlehero", 0xFF9A6A40, 0xFF3A2010, 0xFF6A3A10, false, false, true, false, true},
};

void Portrait(cCanvas& c, const cBugLook& look)
{
    const float cx = 60;
    const float cy = 60;
    cArtMotifs::Badge(c, cx, cy, 55, look.face, 0xFF141810, look.hero ? Palette::kGold : Palette::kAmber);
    if (look.wings)
    {
        cArtMotifs::Wing(c, cx - 8, cy - 6, 40, -2.6f);
        cArtMotifs::Wing(c, cx + 8, cy - 6, 40, -0.55f);
    }
    cArtMotifs::AntHead(c, cx, cy + 6, 64, look.shellTop, look.shellBottom);
    const float headTop = cy + 6 - 64 * 0.28f;
    if (look.stripes)
    {
        // Bands across the crown of the head, inside its outline.
        c.FillShape(cx - 20, headTop, cx + 20, cy, [=](float x, float y) {
            const float head = Ellipse(x, y, cx, cy + 6, 64 * 0.3f - 2, 64 * 0.28f - 2);
            const float band = std::fabs(std::fmod(y - headTop + 40.0f, 7.0f) - 3.5f) - 1.4f;
            return std::max(std::max(head, band), y - (cy - 8));
        }, [](float, float, float) { return cColorF{0.08f, 0.05f, 0.02f, 0.85f}; });
    }
    if (look.spots)
    {
        const float spots[3][2] = {{-9, -12}, {9, -12}, {0, -17}};
        for (const auto& spot : spots)
        {
            const float sx = cx + spot[0];
            const float sy = cy + 6 + spot[1];
            c.FillShape(sx - 4, sy - 4, sx + 4, sy + 4, [=](float x, float y) { return Circle(x, y, sx, sy, 2.6f); },
                        [](float, float, float) { return cColorF{0.05f, 0.03f, 0.02f, 0.9f}; });
        }
    }
    if (look.horn)
    {
        auto horn = [=](float x, float y) {
            return Polygon(x, y, {{cx - 7, headTop + 4}, {cx + 7, headTop + 4}, {cx + 3, headTop - 16}, {cx, headTop - 20}});
        };
        cArtKit::Icon(c, cx - 8, headTop - 20, cx + 8, headTop + 4, horn, 0xFFF0E0C0, 0xFF8A7050, Palette::kInk, 2.0f);
    }
    if (look.hero)
    {
        auto star = [=](float x, float y) { return Polygon(x, y, StarPoints(cx + 34, cy - 34, 15, 6.5f, 5)); };
        cArtKit::Glow(c, cx + 34, cy - 34, 22, 0xA0FFE060, 1.6f);
        cArtKit::Icon(c, cx + 19, cy - 49, cx + 49, cy - 19, star, 0xFFFFF6C8, Palette::kAmber, Palette::kInk, 2.0f);
    }
}

template <size_t Index>
void PaintLook(cCanvas& c, const cArtContext&)
{
    Portrait(c, kLooks[Index]);
}

template <size_t... Indices>
void AddAll(std::vector<cTextureRecipe>& recipes, std::index_sequence<Indices...>)
{
    const cTextureRecipe::cPainter painters[] = {PaintLook<Indices>...};
    for (size_t i = 0; i < sizeof...(Indices); ++i)
        recipes.push_back({std::string("GUI/bugs/") + kLooks[i].name, 120, 120, painters[i]});
}
}

void AddBugRecipes(std::vector<cTextureRecipe>& recipes)
{
    AddAll(recipes, std::make_index_sequence<std::size(kLooks)>{});
}
