// The battle HUD's pictures: counter bars, hive panels and their bar, the bug
// icon, the default bug-type button and the plain black used for letterbox
// bars and tooltip boxes.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cArtMotifs.h"
#include "tools/contentbake/cTextureRecipe.h"

using namespace Shapes;

namespace
{
void Black(cCanvas& c, const cArtContext&)
{
    c.Fill(ColorOf(0xFF000000));
}

// A plate hanging from the top edge, open towards the screen's side.
void CounterBar(cCanvas& c, bool right)
{
    const float w = float(c.GetWidth());
    cCanvas plate(c.GetWidth(), c.GetHeight());
    cArtKit::Panel(plate, -60, -60, w - 12, 70, 34, 0xE8304A22, 0xE8142010, Palette::kAmber, 5.0f, 6.0f);
    // Recessed wells behind the three counters.
    const float wells[3][2] = {{64, 184}, {168, 288}, {282, 500}};
    for (const auto& well : wells)
    {
        const float cx = (well[0] + well[1]) * 0.5f;
        const float hx = (well[1] - well[0]) * 0.5f - 4.0f;
        plate.FillShape(well[0], 8, well[1], 66, [=](float x, float y) { return RoundBox(x, y, cx, 36, hx, 24, 20); },
                        [](float, float y, float) { return cColorF{0.02f, 0.03f, 0.01f, 0.35f + 0.25f * (66 - y) / 58.0f}; });
    }
    if (!right)
    {
        c.Draw(plate, 0, 0, 1.0f, ColorOf(0xFFFFFFFF));
        return;
    }
    c.PaintBox(0, 0, w, float(c.GetHeight()), [&](float x, float y, float) { return plate.Sample(w - x, y); });
}
void TopLeft(cCanvas& c, const cArtContext&) { CounterBar(c, false); }
void TopRight(cCanvas& c, const cArtContext&) { CounterBar(c, true); }

// The hive panel: the hive's picture on one side, a slot for its health bar.
void HivePanel(cCanvas& c, bool right)
{
    const float w = float(c.GetWidth());
    cArtKit::Panel(c, 8, 8, w - 8, 120, 40, 0xE8304A22, 0xE8142010, Palette::kAmber, 5.0f, 6.0f);
    const float hiveX = right ? w - 60 : 60;
    cArtKit::Glow(c, hiveX, 62, 56, 0x70F5BE45, 1.6f);
    auto hive = [=](float x, float y) {
        float d = 1e9f;
        for (int ring = 0; ring < 4; ++ring)
        {
            const float ry = 34 + float(ring) * 14;
            const float rx = 16 + float(ring == 0 || ring == 3 ? 6 : 12) + float(ring) * 2;
            d = std::min(d, Ellipse(x, y, hiveX, ry + 6, rx + 4, 9));
        }
        return d;
    };
    cArtKit::Icon(c, hiveX - 40, 20, hiveX + 40, 104, hive, 0xFFFFD86A, 0xFFB86A14, Palette::kInk, 3.0f);
    c.FillShape(hiveX - 8, 86, hiveX + 8, 102, [=](float x, float y) { return Ellipse(x, y, hiveX, 94, 7, 6); },
                [](float, float, float) { return ColorOf(Palette::kInk); });
    const float slotLeft = right ? 32 : 92;
    const float slotRight = slotLeft + 246;
    c.FillShape(slotLeft, 62, slotRight, 100,
                [=](float x, float y) { return RoundBox(x, y, (slotLeft + slotRight) * 0.5f, 81, 123, 17, 12); },
                [](float, float y, float) { return cColorF{0.02f, 0.03f, 0.01f, 0.55f + 0.3f * (100 - y) / 38.0f}; });
}
void HiveLeft(cCanvas& c, const cArtContext&) { HivePanel(c, false); }
void HiveRight(cCanvas& c, const cArtContext&) { HivePanel(c, true); }

// A light bar the game tints: white with a gloss and a darker lower edge.
void BaseBar(cCanvas& c, const cArtContext&)
{
    const float w = float(c.GetWidth());
    const float h = float(c.GetHeight());
    c.FillShape(0, 0, w, h, [=](float x, float y) { return RoundBox(x, y, w * 0.5f, h * 0.5f, w * 0.5f - 1, h * 0.5f - 1, h * 0.45f); },
                [=](float, float y, float d) {
                    const float v = y / h;
                    float shade = 1.0f - 0.35f * v;
                    if (v < 0.4f)
                    {
                        shade += 0.25f * (0.4f - v) / 0.4f;
                    }
                    shade *= 0.8f + 0.2f * SmoothStep(0.0f, 3.0f, -d);
                    return cColorF{std::min(1.0f, shade), std::min(1.0f, shade), std::min(1.0f, shade), 1.0f};
                });
}

void BugIcon(cCanvas& c, const cArtContext&)
{
    cArtMotifs::AntHead(c, 32, 34, 56, 0xFFE8843A, 0xFF8A3410);
}

// The round frame of a bug-type button, used when a card names no picture.
void Circle128(cCanvas& c, const cArtContext&)
{
    cArtMotifs::Badge(c, 60, 60, 55, 0xFF3A5A2A, 0xFF142010, Palette::kAmber);
    cArtMotifs::AntHead(c, 60, 64, 66, 0xFFE8843A, 0xFF8A3410);
}

// The price plate under a bug button; the button tints it.
void PriceBar(cCanvas& c, const cArtContext&)
{
    c.FillShape(0, 0, 90, 28, [](float x, float y) { return RoundBox(x, y, 45, 14, 44, 13, 12); },
                [](float, float y, float d) {
                    const float shade = 1.0f - 0.3f * y / 28.0f - 0.2f * (1.0f - SmoothStep(0.0f, 2.5f, -d));
                    return cColorF{shade, shade, shade, 1.0f};
                });
}
}

void AddHudRecipes(std::vector<cTextureRecipe>& recipes)
{
    recipes.push_back({"GUI/main/maingui_black", 16, 16, Black});
    recipes.push_back({"GUI/main/maingui_top", 512, 80, TopLeft});
    recipes.push_back({"GUI/main/maingui_top_right", 512, 80, TopRight});
    recipes.push_back({"GUI/main/maingui_base_small", 348, 128, HiveLeft});
    recipes.push_back({"GUI/main/maingui_base_small_right", 348, 128, HiveRight});
    recipes.push_back({"GUI/main/maingui_basebar_small", 238, 26, BaseBar});
    recipes.push_back({"GUI/main/bug_01", 64, 64, BugIcon});
    recipes.push_back({"GUI/main/maingui_circle", 120, 120, Circle128});
    recipes.push_back({"GUI/main/maingui_bar", 90, 28, PriceBar});
}
