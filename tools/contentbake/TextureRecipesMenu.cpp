// The main menu's pictures: logos, start-up images, buttons, panels and check boxes.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cArtMotifs.h"
#include "tools/contentbake/cTextureRecipe.h"

using namespace Shapes;

namespace
{
// Top and bottom colours of the title lettering, shared by GameLogo and CompanyLogo so that both
// names carry the same gradient.
const cColorF kTitleTop = ColorOf(0xFFFFF6C8);
const cColorF kTitleBottom = ColorOf(0xFFF5A623);

void DarkPanel(cCanvas& canvas, float radius = 28.0f)
{
    // cArtKit::Panel drops its shadow by half the blur, here 4 pixels for a blur of 8, so the
    // shade runs out 12 pixels past the right and bottom edges. The inset of 10 gives it room
    // until it has almost faded.
    const float inset = 10.0f;
    cArtKit::Panel(canvas, inset, inset, float(canvas.GetWidth()) - inset, float(canvas.GetHeight()) - inset, radius,
                   0xF0263C26, 0xF0141E14, Palette::kAmber, 6.0f, 8.0f);
}

// Every measure follows the canvas height, so one painter serves buttons of different sizes. At a
// height of 72 the inset is min(8, 8.64) = 8, the corner radius (72 - 16) * 0.42 = 23.5, the rim
// 4.3 and the shadow blur 5.6. The rim's floor of 3 takes over below a height of 50. Blur plus its
// half as offset comes to 1.05 times the inset, so the shadow just about fills the border.
void Button(cCanvas& canvas, uint32_t accent)
{
    const float w = float(canvas.GetWidth());
    const float h = float(canvas.GetHeight());
    const float inset = std::min(8.0f, h * 0.12f);
    cArtKit::Panel(canvas, inset, inset, w - inset, h - inset, (h - inset * 2.0f) * 0.42f, 0xFF3A4F2A, 0xFF1A2614,
                   accent, std::max(3.0f, h * 0.06f), inset * 0.7f);
}

// The main buttons: a dark bevelled plate whose rim carries the accent. The caption fills
// most of the plate, so the accent stays on the rim where it cannot cover the letters.
void MainButton(cCanvas& canvas, uint32_t accent)
{
    Button(canvas, accent);
}

// A recipe's painter receives only the canvas and the context, so each accent needs a function of
// its own to bind it.
void MainStoryA(cCanvas& c, const cArtContext&) { MainButton(c, Palette::kLeaf); }
void MainTwoA(cCanvas& c, const cArtContext&) { MainButton(c, Palette::kRed); }
void MainOptionsA(cCanvas& c, const cArtContext&) { MainButton(c, Palette::kHoney); }
void MainStatusA(cCanvas& c, const cArtContext&) { MainButton(c, Palette::kEssence); }
// Deeper than Palette::kRed, which keeps this rim distinct from MainTwoA's.
void MainQuitA(cCanvas& c, const cArtContext&) { MainButton(c, 0xFF9E2A20); }

// The decoration beside each main button: an emblem on a glow.
void Decoration(cCanvas& canvas, uint32_t glow)
{
    // Centre and radius are fixed for a 256 x 256 picture: 124 around 128 stops 4 pixels short of
    // each side, so the glow reaches zero before the border and shows no square cut. The top byte
    // of the colour sets its strength at the centre.
    cArtKit::Glow(canvas, 128, 128, 124, glow, 1.5f);
}

void DecorationStory(cCanvas& c, const cArtContext&)
{
    Decoration(c, 0x9070C040);
    // The leaf goes first so that the head lies over it.
    cArtMotifs::Leaf(c, 120, 132, 92, -0.7f, Palette::kLeaf, Palette::kDarkLeaf);
    cArtMotifs::AntHead(c, 150, 150, 90, 0xFFE0782A, 0xFF7A2E10);
}

void DecorationTwo(cCanvas& c, const cArtContext&)
{
    Decoration(c, 0x90F05030);
    cArtMotifs::AntHead(c, 86, 140, 100, 0xFFE0782A, 0xFF7A2E10);
    cArtMotifs::AntHead(c, 170, 140, 100, 0xFF6F8CD8, 0xFF23306E);
}

void DecorationOptions(cCanvas& c, const cArtContext&)
{
    Decoration(c, 0x90F5BE45);
    auto cog = [](float x, float y) {
        // The cog is a circle whose radius changes with the angle. The cosine of nine times the
        // angle gives nine teeth; scaling it by 2.5 and clamping flattens the wave into plateaus,
        // so the radius is 82 on a tooth and 58 in a gap, with short flanks between.
        const float angle = std::atan2(y - 128, x - 128);
        const float teeth = 70.0f + 12.0f * std::clamp(std::cos(angle * 9.0f) * 2.5f, -1.0f, 1.0f);
        const float body = std::hypot(x - 128, y - 128) - teeth;
        // Taking the larger of the body and the negated circle cuts a hole of radius 26 through
        // the hub.
        return std::max(body, -Circle(x, y, 128, 128, 26));
    };
    cArtKit::Icon(c, 40, 40, 216, 216, cog, 0xFFFFE08A, Palette::kAmber, Palette::kInk, 4.0f);
}

void DecorationStatus(cCanvas& c, const cArtContext&)
{
    Decoration(c, 0x9060C0F0);
    // Two tails that lean inwards. They start 8 pixels apart at the top, their inner edges meet at
    // y = 52.5, and below that they cross. They are painted before the badge so that it can cover
    // their lower ends.
    auto ribbon = [](float x, float y) {
        return std::min(Polygon(x, y, {{92, 30}, {124, 30}, {140, 120}, {108, 120}}),
                        Polygon(x, y, {{164, 30}, {132, 30}, {116, 120}, {148, 120}}));
    };
    cArtKit::Icon(c, 90, 30, 166, 120, ribbon, 0xFF5CC4F5, 0xFF1E5C9E, Palette::kInk, 3.0f);
    cArtMotifs::Badge(c, 128, 150, 66, 0xFFFFE690, 0xFFD08A18, Palette::kGold);
    auto star = [](float x, float y) { return Polygon(x, y, StarPoints(128, 152, 38, 16, 5)); };
    cArtKit::Icon(c, 90, 112, 166, 190, star, 0xFFFFF6C8, Palette::kAmber, Palette::kDeepAmber, 2.5f);
}

void DecorationQuit(cCanvas& c, const cArtContext&)
{
    Decoration(c, 0x90E04020);
    // The inner box is 14 pixels smaller than the outer one on each side (48 - 34 and 80 - 66).
    // Subtracting it leaves a frame of even width with the glow showing through the opening.
    auto door = [](float x, float y) {
        const float frame = RoundBox(x, y, 118, 136, 48, 80, 10);
        return std::max(frame, -RoundBox(x, y, 118, 136, 34, 66, 6));
    };
    cArtKit::Icon(c, 70, 56, 166, 216, door, Palette::kBark, 0xFF2A180C, Palette::kInk, 3.0f);
    // The shaft starts at x = 110, inside the opening that spans 84 to 152, and the tip ends at
    // 216. Painted after the door, the arrow passes over the right post and reads as leaving.
    auto arrow = [](float x, float y) {
        return Polygon(x, y, {{110, 122}, {170, 122}, {170, 100}, {216, 140}, {170, 180}, {170, 158}, {110, 158}});
    };
    cArtKit::Icon(c, 110, 100, 216, 180, arrow, 0xFFFF8A60, 0xFFB02A14, Palette::kInk, 3.0f);
}

void PlainButton(cCanvas& c, const cArtContext&) { Button(c, Palette::kAmber); }
void ProfileButton(cCanvas& c, const cArtContext&)
{
    Button(c, Palette::kLeaf);
    // The head sits at a fixed place near the left end, chosen for a button 64 pixels high; a
    // different recipe height would need new numbers here.
    cArtMotifs::AntHead(c, 34, 34, 40, 0xFFE0782A, 0xFF7A2E10);
}
void SmallButton(cCanvas& c, const cArtContext&) { Button(c, Palette::kLeaf); }

// All coordinates centre on (28, 28), the middle of the 56 x 56 recipe. The strokes run from 19 to
// 37, nine pixels either way, so a new picture size means moving both the badge and the cross.
void DeleteButton(cCanvas& c, const cArtContext&)
{
    cArtMotifs::Badge(c, 28, 28, 24, 0xFFE86048, 0xFF8A1A10, 0xFF5A1008);
    auto cross = [](float x, float y) {
        return std::min(Segment(x, y, {19, 19}, {37, 37}, 3.5f), Segment(x, y, {37, 19}, {19, 37}, 3.5f));
    };
    cArtKit::Icon(c, 16, 16, 40, 40, cross, 0xFFFFF3D0, 0xFFE0C8A0, Palette::kInk, 1.5f);
}

// A default argument is not part of a function's type, so DarkPanel cannot serve as a painter
// itself; this wrapper supplies its radius of 28.
void Panel(cCanvas& c, const cArtContext&) { DarkPanel(c); }

void CheckBox(cCanvas& canvas, bool checked)
{
    // Both states paint the same box first, so swapping the pictures changes nothing but the mark.
    // The margin of 6 holds the shadow exactly: a blur of 4 plus an offset of 2.
    cArtKit::Panel(canvas, 6, 6, 58, 58, 12, 0xFF2A3A20, 0xFF121A0E, Palette::kAmber, 4.0f, 4.0f);
    if (!checked)
    {
        return;
    }
    auto tick = [](float x, float y) {
        // Both strokes share the point (28, 44), so their union has no gap at the bend.
        return std::min(Segment(x, y, {18, 33}, {28, 44}, 5.0f), Segment(x, y, {28, 44}, {48, 18}, 5.0f));
    };
    // Painted over the box and under the tick, so the box itself seems lit.
    cArtKit::Glow(canvas, 32, 32, 30, 0x80A0FF60, 2.0f);
    cArtKit::Icon(canvas, 12, 12, 54, 50, tick, 0xFFC8FF8A, Palette::kLeaf, Palette::kForest, 2.0f);
}
void CheckOut(cCanvas& c, const cArtContext&) { CheckBox(c, false); }
void CheckIn(cCanvas& c, const cArtContext&) { CheckBox(c, true); }

// The game's name in the title font, with the ant between a glow and the letters.
void GameLogo(cCanvas& c, const cArtContext& context)
{
    // Only the plate, the glow and the word follow the canvas width. Heights, and the places of
    // the leaf and the head, are fixed for a picture 256 pixels high.
    const float w = float(c.GetWidth());
    cArtKit::Glow(c, w * 0.5f, 128, 300, 0x60F5BE45, 1.3f);
    // The plate's centre is 40 pixels right of the middle, which leaves space for the head on the
    // left. At a width of 1024 it spans x = 192 to 912.
    auto plate = [=](float x, float y) { return RoundBox(x, y, w * 0.5f + 40, 140, 360, 70, 60); };
    cArtKit::Shadow(c, w * 0.5f - 320, 70, w * 0.5f + 400, 210, plate, 14, 6, 0.5f);
    // A shadow blur of 0 turns off the panel's own shadow, since a wider and softer one has just
    // been painted by hand.
    cArtKit::Panel(c, w * 0.5f - 320, 70, w * 0.5f + 400, 210, 66, 0xF0304A22, 0xF0141E10, Palette::kHoney, 7.0f, 0.0f);
    const float cell = 132.0f;
    const float width = context.titleFont.Measure("MANDIBO", cell);
    // The word is centred on the shifted plate, not on the picture: a word 600 wide on a 1024
    // canvas would start at 552 - 300 = 252.
    const float left = w * 0.5f + 40 - width * 0.5f;
    context.titleFont.Draw(c, "MANDIBO", left + 5, 80 + 5, cell, ColorOf(0xA0000000), ColorOf(0xA0000000));
    // A dark outline by drawing the word around its place.
    for (int k = 0; k < 8; ++k)
    {
        // Steps of an eighth of a turn place eight dark copies on a circle of 3.5 pixels around
        // the word.
        const float angle = float(k) * 0.785398f;
        context.titleFont.Draw(c, "MANDIBO", left + std::cos(angle) * 3.5f, 80 + std::sin(angle) * 3.5f, cell,
                               ColorOf(Palette::kInk), ColorOf(Palette::kInk));
    }
    // The bright face must come after the copies; it hides their middle and leaves only a thin
    // dark border.
    context.titleFont.Draw(c, "MANDIBO", left, 80, cell, kTitleTop, kTitleBottom);
    // The leaf and then the head are painted last, so neither the plate nor the letters can cover
    // them.
    cArtMotifs::Leaf(c, 112, 150, 80, -0.9f, Palette::kLeaf, Palette::kDarkLeaf);
    cArtMotifs::AntHead(c, 150, 136, 170, 0xFFE8843A, 0xFF8A3410);
}

void CompanyLogo(cCanvas& c, const cArtContext& context)
{
    // Tovrel Games: a honeycomb hexagon with a stylised T, and the name.
    cArtKit::Glow(c, 256, 96, 200, 0x50FFD070, 1.5f);
    auto hexagon = [](float x, float y) {
        std::vector<cPoint> corners;
        for (int i = 0; i < 6; ++i)
        {
            // Steps of a sixth of a turn, starting at angle 0, put corners at the far right and
            // far left, so the hexagon has flat sides at the top and bottom.
            const float a = float(i) * 1.0471976f;
            corners.push_back({256 + std::cos(a) * 70, 92 + std::sin(a) * 70});
        }
        return Polygon(x, y, corners) + 0.0f;
    };
    cArtKit::Icon(c, 186, 22, 326, 162, hexagon, 0xFFFFD86A, 0xFFC86A10, Palette::kInk, 5.0f);
    auto letter = [](float x, float y) {
        // The bar covers y = 52 to 72 and the stem y = 60 to 144; the overlap of 12 pixels joins
        // them into one shape.
        return std::min(RoundBox(x, y, 256, 62, 40, 10, 4), RoundBox(x, y, 256, 102, 10, 42, 4));
    };
    // The letter is dark, so its outline is cream instead of the usual ink, which would merge with
    // it.
    cArtKit::Icon(c, 210, 50, 302, 146, letter, 0xFF3A2414, 0xFF1A0F08, 0xFFFFF3D0, 2.0f);
    context.titleFont.DrawCentred(c, "TOVREL GAMES", 256, 172, 64, kTitleTop, kTitleBottom, 0.7f);
}

// The lit flag changes the body's top colour, the rim and the gem's top colour; the geometry is
// the same, so both pictures line up when exchanged. The callers add the words afterwards,
// starting right of the gem's corner at x = 60.
void PartnerLogo(cCanvas& c, bool lit)
{
    // A small "powered by" badge: the engine's name on a plate.
    cArtKit::Panel(c, 6, 6, 250, 90, 30, lit ? 0xF04A6A30 : 0xF0263C26, 0xF0141E14, lit ? Palette::kHoney : Palette::kAmber, 4.0f, 4.0f);
    auto gem = [](float x, float y) { return Polygon(x, y, {{40, 22}, {60, 48}, {40, 74}, {20, 48}}); };
    cArtKit::Icon(c, 20, 22, 60, 74, gem, lit ? 0xFFCFF4FF : 0xFFA0D0E8, Palette::kDeepEssence, Palette::kInk, 2.0f);
}
void PartnerLogoA(cCanvas& c, const cArtContext& context)
{
    PartnerLogo(c, true);
    context.titleFont.Draw(c, "QORRIN", 74, 22, 44, ColorOf(0xFFFFFFFF), ColorOf(Palette::kHoney));
    context.textFont.Draw(c, "engine", 78, 60, 24, ColorOf(Palette::kCream), ColorOf(Palette::kCream));
}
void PartnerLogoNa(cCanvas& c, const cArtContext& context)
{
    PartnerLogo(c, false);
    context.titleFont.Draw(c, "QORRIN", 74, 22, 44, ColorOf(0xFFD8C8A0), ColorOf(0xFFB08040));
    context.textFont.Draw(c, "engine", 78, 60, 24, ColorOf(0xFFB0A080), ColorOf(0xFFB0A080));
}

// The start-up images: a full picture each, shown before the menu.
void SplashBackground(cCanvas& c, uint32_t top, uint32_t bottom)
{
    const float h = float(c.GetHeight());
    const float w = float(c.GetWidth());
    c.PaintBox(0, 0, w, h, [=](float x, float y, float) {
        cColorF base = Mix(ColorOf(top), ColorOf(bottom), y / h);
        // Offsets are divided by the picture's width and height, so the darkening follows its
        // proportions: 0 in the centre, 0.5 at the middle of a side, about 0.71 in a corner. It
        // starts at 0.3 and never replaces more than 70 percent of the colour.
        const float vignette = std::hypot((x - w * 0.5f) / w, (y - h * 0.5f) / h);
        base = Mix(base, ColorOf(0xFF000000), SmoothStep(0.3f, 0.75f, vignette) * 0.7f);
        // The comb is mixed in after the vignette, so its lines stay faintly visible in the dark
        // corners.
        const float comb = cArtKit::Honeycomb(x, y, 48.0f) * 0.05f;
        return Mix(base, ColorOf(Palette::kHoney), comb);
    });
}

void SplashCompany(cCanvas& c, const cArtContext& context)
{
    SplashBackground(c, 0xFF1E1408, 0xFF080402);
    // CompanyLogo uses fixed coordinates for a 512 x 256 picture, so it paints on a canvas of that
    // size, which is then placed enlarged. At 1.5 times it is 768 wide, hence the shift of 384 to
    // centre it.
    cCanvas logo(512, 256);
    CompanyLogo(logo, context);
    c.Draw(logo, float(c.GetWidth()) * 0.5f - 384, float(c.GetHeight()) * 0.5f - 220, 1.5f, ColorOf(0xFFFFFFFF));
    context.textFont.DrawCentred(c, "presents", float(c.GetWidth()) * 0.5f, float(c.GetHeight()) * 0.5f + 190, 48,
                                 ColorOf(Palette::kCream), ColorOf(0xFFD8B880));
}

void SplashEngine(cCanvas& c, const cArtContext& context)
{
    SplashBackground(c, 0xFF0C1A24, 0xFF03070A);
    const float cx = float(c.GetWidth()) * 0.5f;
    const float cy = float(c.GetHeight()) * 0.5f;
    cArtMotifs::EssenceCrystal(c, cx, cy - 90, 260);
    context.textFont.DrawCentred(c, "powered by the", cx, cy + 80, 44, ColorOf(Palette::kCream), ColorOf(0xFFB0C8D8));
    context.titleFont.DrawCentred(c, "QORRIN ENGINE", cx, cy + 130, 96, ColorOf(0xFFE8F8FF), ColorOf(Palette::kEssence));
}

void SplashGame(cCanvas& c, const cArtContext& context)
{
    SplashBackground(c, 0xFF2A4A20, 0xFF0C160A);
    const float w = float(c.GetWidth());
    const float h = float(c.GetHeight());
    for (int i = 0; i < 9; ++i)
    {
        // Nine leaves spread from 5 to 93 percent of the width; at 1600 that is x = 80 to 1488 in
        // steps of 176.
        const float x = w * (0.05f + 0.11f * float(i));
        // The remainders scatter heights and angles without a random source, so each bake gives
        // the same picture. The lifts begin 0, 37, 14, 51, and the angle cycles through -1.9, -1.4
        // and -0.9.
        cArtMotifs::Leaf(c, x, h - 40 - float((i * 37) % 60), 120, -1.9f + float(i % 3) * 0.5f, Palette::kLeaf, Palette::kDarkLeaf);
    }
    // Painted straight onto the splash, GameLogo would land at the top, because its heights are
    // fixed. The separate canvas lets the whole logo be moved to the middle.
    cCanvas logo(1024, 256);
    GameLogo(logo, context);
    c.Draw(logo, w * 0.5f - 512, h * 0.5f - 200, 1.0f, ColorOf(0xFFFFFFFF));
    context.textFont.DrawCentred(c, "An ant's life is never dull.", w * 0.5f, h * 0.5f + 110, 48,
                                 ColorOf(Palette::kCream), ColorOf(0xFFE8C880));
}
}

// Each entry gives a name, a width, a height and the painter. Painters built on Button or
// DarkPanel adapt to the size, but the decorations, check boxes, delete button and logos hold
// fixed coordinates, so their sizes here must change together with the code above.
void AddMenuRecipes(std::vector<cTextureRecipe>& recipes)
{
    recipes.push_back({"GUI/menu/logo_01", 1024, 256, GameLogo});
    recipes.push_back({"GUI/menu/company_logo_01", 512, 256, CompanyLogo});
    recipes.push_back({"partnerlogo_a", 256, 96, PartnerLogoA});
    recipes.push_back({"partnerlogo_na", 256, 96, PartnerLogoNa});
    recipes.push_back({"screenbranding/loading.jpg", 1600, 1200, SplashGame, true});
    recipes.push_back({"screenbranding/loading2.jpg", 1600, 1200, SplashEngine, true});
    recipes.push_back({"screenbranding/loading3.jpg", 1600, 1200, SplashCompany, true});
    recipes.push_back({"GUI/menu/menu_button_story_a", 196, 72, MainStoryA});
    recipes.push_back({"GUI/menu/menu_button_two_a", 240, 72, MainTwoA});
    recipes.push_back({"GUI/menu/menu_button_options_a", 240, 72, MainOptionsA});
    recipes.push_back({"GUI/menu/menu_button_status_a", 240, 72, MainStatusA});
    recipes.push_back({"GUI/menu/menu_button_quit_a", 240, 72, MainQuitA});
    recipes.push_back({"GUI/menu/menu_button_story_b", 256, 256, DecorationStory});
    recipes.push_back({"GUI/menu/menu_button_two_b", 256, 256, DecorationTwo});
    recipes.push_back({"GUI/menu/menu_button_options_b", 256, 256, DecorationOptions});
    recipes.push_back({"GUI/menu/menu_button_status_b", 256, 256, DecorationStatus});
    recipes.push_back({"GUI/menu/menu_button_quit_b", 256, 256, DecorationQuit});
    recipes.push_back({"GUI/menu/menu_popup_button", 256, 80, PlainButton});
    recipes.push_back({"GUI/menu/menu_pause_button", 448, 72, PlainButton});
    recipes.push_back({"GUI/menu/menu_profile_button", 416, 64, ProfileButton});
    recipes.push_back({"GUI/menu/menu_profilecreate_button", 192, 72, PlainButton});
    recipes.push_back({"GUI/menu/menu_button_small", 120, 64, SmallButton});
    recipes.push_back({"GUI/menu/menu_delete_button", 56, 56, DeleteButton});
    // One painter serves all six panels; inset, corner radius and rim keep their pixel sizes while
    // only the body stretches.
    recipes.push_back({"GUI/menu/menu_popup_panel", 630, 384, Panel});
    recipes.push_back({"GUI/menu/menu_pause_panel", 496, 560, Panel});
    recipes.push_back({"GUI/menu/menu_profile_panel", 512, 784, Panel});
    recipes.push_back({"GUI/menu/menu_profilecreate_panel", 512, 288, Panel});
    recipes.push_back({"GUI/menu/menu_status_panel", 1024, 944, Panel});
    recipes.push_back({"GUI/menu/menu_briefing_panel", 512, 736, Panel});
    recipes.push_back({"GUI/menu/check_out", 64, 64, CheckOut});
    recipes.push_back({"GUI/menu/check_in", 64, 64, CheckIn});
}
