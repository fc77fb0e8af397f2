// The six how-to-play pages of the help panel: each a framed scene of the
// meadow with the game's own pieces and a few labels in the baked fonts.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cArtMotifs.h"
#include "tools/contentbake/cTextureRecipe.h"

using namespace Shapes;

namespace
{
// Shared by Label and by the prices that Page2 draws directly, which keeps all lettering on the
// pages in one gradient.
const cColorF kLabelTop = ColorOf(0xFFFFF6C8);
const cColorF kLabelBottom = ColorOf(0xFFF5C060);

// Has to be the first call of a page, because it fills nearly the whole canvas and would cover
// anything painted earlier.
void Scene(cCanvas& c)
{
    const float w = float(c.GetWidth());
    const float h = float(c.GetHeight());
    auto frame = [=](float x, float y) { return RoundBox(x, y, w * 0.5f, h * 0.5f, w * 0.5f - 8, h * 0.5f - 8, 24); };
    cArtKit::Shadow(c, 8, 8, w - 8, h - 8, frame, 6, 3, 0.5f);
    c.FillShape(8, 8, w - 8, h - 8, frame, [=](float x, float y, float d) {
        // d is negative inside the frame, so this picks the outermost five pixels as the amber
        // rim.
        if (d > -5)
        {
            return ColorOf(Palette::kAmber);
        }
        const float n = cArtKit::Fractal(x / 90.0f, y / 90.0f, 5, 4);
        // The gradient ends at 0.45 of the height, a little below the lowest point of the horizon.
        // On a page 364 high that is about 164 against 161, so the sky does not reach its flat end
        // colour.
        cColorF sky = Mix(ColorOf(0xFF9CD0E8), ColorOf(0xFFE8F0D0), y / (h * 0.45f));
        cColorF grass = Mix(ColorOf(0xFF7AB048), ColorOf(0xFF3E7024), n);
        const float horizon = h * 0.42f + std::sin(x / 70.0f) * 8.0f;
        // This c is the pixel's colour and hides the canvas of the same name inside the lambda.
        cColorF c = y < horizon ? sky : grass;
        if (y >= horizon && y < horizon + 3)
        {
            c = ColorOf(0xFF2F5E26);
        }
        return c;
    });
}

void Label(cCanvas& c, const cArtContext& context, const char* text, float cx, float y, float size = 34)
{
    context.titleFont.DrawCentred(c, text, cx, y, size, kLabelTop, kLabelBottom, 0.85f);
}

// Works for any direction: (ca, sa) is the unit vector from start to tip, and (-sa, ca) the one
// across it.
void Arrow(cCanvas& c, float x0, float y0, float x1, float y1)
{
    const float angle = std::atan2(y1 - y0, x1 - x0);
    const float ca = std::cos(angle);
    const float sa = std::sin(angle);
    auto shape = [=](float x, float y) {
        // The shaft stops 16 before the tip while the head is 26 long, so they overlap by 10 and
        // the shaft's round end stays inside the head. From (400, 250) to (520, 250) the shaft
        // ends at x 504 and the head's base runs from (494, 234) to (494, 266).
        const float shaft = Segment(x, y, {x0, y0}, {x1 - ca * 16, y1 - sa * 16}, 5);
        const float head = Polygon(x, y, {{x1, y1}, {x1 - ca * 26 - sa * 16, y1 - sa * 26 + ca * 16},
                                          {x1 - ca * 26 + sa * 16, y1 - sa * 26 - ca * 16}});
        return std::min(shaft, head);
    };
    // The ends may come in any order, hence min and max. The margin of 30 holds the head's half
    // width of 16 and the ink.
    cArtKit::Icon(c, std::min(x0, x1) - 30, std::min(y0, y1) - 30, std::max(x0, x1) + 30, std::max(y0, y1) + 30,
                  shape, 0xFFFFF0A0, Palette::kAmber, Palette::kInk, 2.5f);
}

// Painted from back to front: stem, six petals a sixth of a turn apart, then the middle.
void Flower(cCanvas& c, float cx, float cy, float size, uint32_t petal)
{
    c.FillShape(cx - 4, cy, cx + 4, cy + size * 1.6f,
                [=](float x, float y) { return Segment(x, y, {cx, cy}, {cx, cy + size * 1.6f}, 3); },
                [](float, float, float) { return ColorOf(0xFF2F6A1E); });
    for (int i = 0; i < 6; ++i)
    {
        const float a = float(i) * 1.0471976f;
        const float px = cx + std::cos(a) * size * 0.55f;
        const float py = cy + std::sin(a) * size * 0.55f;
        // The lower colour is the petal at half brightness. The mask clears each channel's lowest
        // bit so the shift cannot spill it into the next channel, and the alpha is put back
        // afterwards: 0xFFF080B0 becomes 0xFF784058.
        cArtKit::Icon(c, px - size * 0.4f, py - size * 0.4f, px + size * 0.4f, py + size * 0.4f,
                      [=](float x, float y) { return Circle(x, y, px, py, size * 0.36f); }, petal,
                      0xFF000000 | ((petal & 0xFEFEFE) >> 1), Palette::kInk, 2.0f);
    }
    // Comes last because its radius of 0.32 covers the petals' inner ends, which reach to 0.19 of
    // the size from the centre.
    cArtKit::Icon(c, cx - size * 0.35f, cy - size * 0.35f, cx + size * 0.35f, cy + size * 0.35f,
                  [=](float x, float y) { return Circle(x, y, cx, cy, size * 0.32f); }, 0xFFFFE070, 0xFFC07010,
                  Palette::kInk, 2.0f);
}

void Hive(cCanvas& c, float cx, float cy, float size)
{
    auto hive = [=](float x, float y) {
        float d = 1e9f;
        for (int ring = 0; ring < 4; ++ring)
        {
            // The rings are 0.22 of the size apart but 0.30 high, so they overlap into one body
            // with notched sides. At size 150 and cy 230 their centres are at y 176, 209, 242 and
            // 275.
            const float ry = cy - size * 0.36f + float(ring) * size * 0.22f;
            const float rx = size * (ring == 0 ? 0.24f : ring == 3 ? 0.34f : 0.42f);
            d = std::min(d, Ellipse(x, y, cx, ry, rx, size * 0.15f));
        }
        return d;
    };
    cArtKit::Icon(c, cx - size * 0.5f, cy - size * 0.55f, cx + size * 0.5f, cy + size * 0.5f, hive, 0xFFFFD86A,
                  0xFFB86A14, Palette::kInk, 3.0f);
    c.FillShape(cx - 14, cy + size * 0.15f, cx + 14, cy + size * 0.42f,
                [=](float x, float y) { return Ellipse(x, y, cx, cy + size * 0.28f, size * 0.1f, size * 0.1f); },
                [](float, float, float) { return ColorOf(Palette::kInk); });
}

void Wasp(cCanvas& c, float cx, float cy, float size)
{
    // The wings go first so that the body hides their roots, and the head goes last, over the top
    // of the body.
    cArtMotifs::Wing(c, cx - size * 0.1f, cy - size * 0.2f, size * 0.6f, -2.4f);
    cArtMotifs::Wing(c, cx + size * 0.1f, cy - size * 0.2f, size * 0.6f, -0.7f);
    auto body = [=](float x, float y) { return Ellipse(x, y, cx, cy + size * 0.1f, size * 0.22f, size * 0.34f); };
    // Subtracting 2.5 from the distance grows the body by that many pixels. Filled with ink and
    // then covered by the real body, it leaves an outline.
    c.FillShape(cx - size * 0.3f, cy - size * 0.3f, cx + size * 0.3f, cy + size * 0.5f,
                [=](float x, float y) { return body(x, y) - 2.5f; }, [](float, float, float) { return ColorOf(Palette::kInk); });
    c.FillShape(cx - size * 0.3f, cy - size * 0.3f, cx + size * 0.3f, cy + size * 0.5f, body, [=](float, float y, float) {
        // floor keeps the bands equally high above and below cy; plain truncation would merge the
        // two next to it. At size 110 a band is 13.2 high: 5 below cy gives 0 and yellow, 5 above
        // gives -1 and dark.
        const bool stripe = int(std::floor((y - cy) / (size * 0.12f))) % 2 == 0;
        return ColorOf(stripe ? 0xFFFFD020 : 0xFF241808);
    });
    cArtMotifs::AntHead(c, cx, cy - size * 0.32f, size * 0.34f, 0xFF3A2A10, 0xFF120A04);
}

void Page1(cCanvas& c, const cArtContext& context)
{
    // The positions on this and the following pages are pixels of a 728 x 364 picture, so x 364
    // centres a label.
    Scene(c);
    Flower(c, 150, 150, 50, 0xFFF080B0);
    Flower(c, 230, 190, 36, 0xFFFFFFFF);
    cArtMotifs::AntHead(c, 300, 250, 90, 0xFFE8843A, 0xFF8A3410);
    cArtMotifs::NectarDrop(c, 360, 200, 60);
    Arrow(c, 400, 250, 520, 250);
    Hive(c, 600, 230, 150);
    Label(c, context, "Gather nectar", 200, 30);
    Label(c, context, "Bring it home", 600, 30);
}

void Page2(cCanvas& c, const cArtContext& context)
{
    Scene(c);
    const char* prices[4] = {"10", "25", "40", "60"};
    for (int i = 0; i < 4; ++i)
    {
        const float cx = 130 + float(i) * 160;
        cArtMotifs::Badge(c, cx, 200, 60, 0xFF3A5A2A, 0xFF142010, Palette::kAmber);
        cArtMotifs::AntHead(c, cx, 206, 74, i % 2 ? 0xFF6F8CD8 : 0xFFE8843A, i % 2 ? 0xFF23306E : 0xFF8A3410);
        cArtMotifs::NectarDrop(c, cx - 26, 290, 30);
        // Draw is used instead of Label because the price starts at a fixed place beside its drop
        // rather than being centred.
        context.titleFont.Draw(c, prices[i], cx - 8, 274, 34, kLabelTop, kLabelBottom);
    }
    Label(c, context, "Spend nectar on bugs", 364, 30);
    Label(c, context, "Keys 1 - 8 or click", 364, 80, 28);
}

void Page3(cCanvas& c, const cArtContext& context)
{
    Scene(c);
    // Measures the vertical distance to a sine curve, less 24, which gives a band 48 high. It
    // stays between y 196 and 304, inside the box filled below.
    auto path = [](float x, float y) { return std::fabs(y - (250 + std::sin(x / 80.0f) * 30)) - 24; };
    c.FillShape(20, 190, 708, 320, path, [](float, float, float) { return ColorOf(0xFFC8A868); });
    for (int i = 0; i < 4; ++i)
    {
        const float x = 150 + float(i) * 110;
        // Repeats the path's sine so the heads follow its bends, 8 pixels above its middle line.
        // Change both formulas together.
        cArtMotifs::AntHead(c, x, 242 + std::sin(x / 80.0f) * 30, 56, 0xFFE8843A, 0xFF8A3410);
    }
    Arrow(c, 90, 130, 90, 210);
    Hive(c, 640, 220, 120);
    Label(c, context, "Launch from your gate", 364, 30);
    Label(c, context, "Reach the enemy hive", 364, 80, 28);
}

void Page4(cCanvas& c, const cArtContext& context)
{
    Scene(c);
    Hive(c, 170, 220, 170);
    cArtKit::Panel(c, 70, 320, 270, 348, 12, 0xFF202020, 0xFF101010, Palette::kAmber, 3.0f, 0.0f);
    // The fill stops at x 210 while the panel runs to 270, so the health bar reads as roughly 71
    // percent full.
    c.FillShape(76, 326, 210, 342, [](float x, float y) { return RoundBox(x, y, 143, 334, 67, 8, 6); },
                [](float, float, float) { return ColorOf(0xFFFFC060); });
    Wasp(c, 470, 170, 110);
    Wasp(c, 600, 230, 90);
    cArtMotifs::AntHead(c, 330, 250, 70, 0xFFE8843A, 0xFF8A3410);
    Label(c, context, "Guard your hive", 364, 30);
}

void Page5(cCanvas& c, const cArtContext& context)
{
    Scene(c);
    cArtMotifs::EssenceCrystal(c, 160, 210, 140);
    cArtMotifs::EssenceCrystal(c, 260, 250, 80);
    Arrow(c, 320, 230, 440, 230);
    // The badge is the backdrop and must precede the head and the star that overlap it.
    cArtMotifs::Badge(c, 560, 220, 80, 0xFFFFE690, 0xFFD08A18, Palette::kGold);
    cArtMotifs::AntHead(c, 560, 228, 100, 0xFFE8843A, 0xFF8A3410);
    cArtKit::Icon(c, 520, 110, 600, 180, [](float x, float y) { return Polygon(x, y, StarPoints(560, 148, 30, 13, 5)); },
                  0xFFFFF6C8, Palette::kAmber, Palette::kInk, 2.5f);
    Label(c, context, "Collect essence", 200, 30);
    Label(c, context, "Unlock new bugs", 560, 30);
}

void Page6(cCanvas& c, const cArtContext& context)
{
    Scene(c);
    // One row per medal, in the same order as the names below. The columns are the badge's top,
    // bottom and rim colours; the star takes the first and the third.
    const uint32_t faces[3][3] = {{0xFFE8C080, 0xFF7A4A18, 0xFFA87030},
                                  {0xFFFFFFFF, 0xFF7A8894, 0xFFB8C4CC},
                                  {0xFFFFF4B0, 0xFFC07810, 0xFFF0B830}};
    const char* names[3] = {"Brass", "Silver", "Gold"};
    for (int i = 0; i < 3; ++i)
    {
        const float cx = 170 + float(i) * 195;
        cArtMotifs::Badge(c, cx, 210, 70, faces[i][0], faces[i][1], faces[i][2]);
        cArtKit::Icon(c, cx - 40, 170, cx + 40, 250, [=](float x, float y) { return Polygon(x, y, StarPoints(cx, 212, 38, 16, 5)); },
                      faces[i][0], faces[i][2], Palette::kInk, 2.0f);
        Label(c, context, names[i], cx, 296, 30);
    }
    Label(c, context, "Win medals in battle", 364, 30);
}
}

void AddHelpRecipes(std::vector<cTextureRecipe>& recipes)
{
    const cTextureRecipe::cPainter pages[6] = {Page1, Page2, Page3, Page4, Page5, Page6};
    for (int page = 0; page < 6; ++page)
    {
        // The array's order sets the page numbers, from 01 to 06. The zero is part of the text, so
        // the scheme suits single-digit numbers.
        recipes.push_back({"GUI/menu/help_page_0" + std::to_string(page + 1), 728, 364, pages[page]});
    }
}
