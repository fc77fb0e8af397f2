// One portrait per bug class, for the cards' button images
// ("GUI/bugs/<class>"): the bug's face on the round button of the HUD, sized
// like "GUI/main/maingui_circle". Heroes get a golden rim and a star.
// Every bug type a card names has one.
#include <algorithm>
#include <cmath>

#include "tools/contentbake/Shapes.h"
#include "game/entities/ContentNames.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cArtMotifs.h"
#include "tools/contentbake/cTextureRecipe.h"

using namespace Shapes;

namespace
{
// What tells look-alike shells apart beyond wings, stripes, horn and spots.
enum class eMark
{
    // Nothing extra is drawn: Portrait has no branch for this value.
    kPlain,
    kJaws,    // stag beetle: two curved pincers over the head
    kFuse,    // big bang bug: a burning fuse on the crown
    kRipple,  // water beetles: waves across the bottom of the face
};

// One row of the table below, holding all that differs between portraits. The flags are
// independent of each other and can be combined, while a bug has just one mark.
struct cBugLook
{
    // Becomes the last part of the texture's path, so it has to be the name by which the game asks
    // for the image.
    const char* name;
    uint32_t shellTop;
    uint32_t shellBottom;
    uint32_t face;  // the button's face behind the bug
    bool wings;
    bool stripes;
    bool horn;
    bool spots;
    // Chooses the gold rim instead of the amber one and adds the star.
    bool hero;
    eMark mark;
};

// Rows are filled by position, and the five flags run wings, stripes, horn, spots, hero; two
// swapped flags still compile. A new row is enough to get a new texture, since the recipes are
// counted from this table. The three heroes repeat the shell colours and flags of the wasp, toxic
// bug and rhino beetle, and differ in the face colour and the hero flag.
const cBugLook kLooks[] = {
    {ContentNames::kAnt, 0xFFE8843A, 0xFF8A3410, 0xFF3A5A2A, false, false, false, false, false, eMark::kPlain},
    {ContentNames::kMilitant, 0xFFD84A30, 0xFF701808, 0xFF4A3A2A, false, false, true, false, false, eMark::kPlain},
    {ContentNames::kBee, 0xFFFFD040, 0xFFB07010, 0xFF3A5A2A, true, true, false, false, false, eMark::kPlain},
    {ContentNames::kWildBee, 0xFFE8A030, 0xFF804010, 0xFF3A4A2A, true, true, false, false, false, eMark::kPlain},
    {ContentNames::kBomberBee, 0xFFFFC030, 0xFF905010, 0xFF5A3A2A, true, true, false, true, false, eMark::kPlain},
    {ContentNames::kWasp, 0xFFFFE020, 0xFF302008, 0xFF5A2A2A, true, true, false, false, false, eMark::kPlain},
    {ContentNames::kSpider, 0xFF6A4A8A, 0xFF201030, 0xFF2A2A3A, false, false, false, true, false, eMark::kPlain},
    {ContentNames::kStinkBug, 0xFF7AB040, 0xFF2A5018, 0xFF3A4A3A, false, false, false, false, false, eMark::kPlain},
    {ContentNames::kToxicBug, 0xFFA0F060, 0xFF306A10, 0xFF2A3A2A, false, true, false, true, false, eMark::kPlain},
    {ContentNames::kRhinoBeetle, 0xFF9A6A40, 0xFF3A2010, 0xFF3A3A2A, false, false, true, false, false, eMark::kPlain},
    {ContentNames::kLittleBeetle, 0xFFE84030, 0xFF801010, 0xFF3A5A2A, false, false, false, true, false, eMark::kPlain},
    {ContentNames::kGiantWaterBeetle, 0xFF4A9AA0, 0xFF10404A, 0xFF2A3A4A, false, false, false, false, false,
     eMark::kRipple},
    {ContentNames::kCaterpillar, 0xFF9AD050, 0xFF3A7020, 0xFF3A5A2A, false, true, false, false, false, eMark::kPlain},
    {ContentNames::kStagBeetle, 0xFF7A4A2A, 0xFF24120A, 0xFF3A3A2A, false, false, false, false, false, eMark::kJaws},
    {ContentNames::kPoisonPillar, 0xFFB070E0, 0xFF4A2070, 0xFF2A3A2A, false, true, false, true, false, eMark::kPlain},
    {ContentNames::kBigBangBug, 0xFFE05030, 0xFF401008, 0xFF4A2A1A, false, false, false, true, false, eMark::kFuse},
    {ContentNames::kWaterBeetle, 0xFF60B0D0, 0xFF184A6A, 0xFF2A3A4A, false, false, false, true, false, eMark::kRipple},
    {ContentNames::kTick, 0xFFA04040, 0xFF401010, 0xFF3A2A2A, false, false, false, false, false, eMark::kPlain},
    {ContentNames::kWaspHero, 0xFFFFE020, 0xFF302008, 0xFF6A3A10, true, true, false, false, true, eMark::kPlain},
    {ContentNames::kToxicHero, 0xFFA0F060, 0xFF306A10, 0xFF6A3A10, false, true, false, true, true, eMark::kPlain},
    {ContentNames::kBeetleHero, 0xFF9A6A40, 0xFF3A2010, 0xFF6A3A10, false, false, true, false, true, eMark::kPlain},
};

// Paints from back to front, so the order of the steps decides what covers what: badge, waves,
// wings, head, then the details on the head and the hero's star. Coordinates are pixels of a 120
// by 120 canvas with y growing downwards, and the centre (60, 60) has to follow if that size
// changes.
void Portrait(cCanvas& c, const cBugLook& look)
{
    const float cx = 60;
    const float cy = 60;
    cArtMotifs::Badge(c, cx, cy, 55, look.face, 0xFF141810, look.hero ? Palette::kGold : Palette::kAmber);
    if (look.mark == eMark::kRipple)
    {
        // Waves on the water below the bug, behind it.
        c.FillShape(cx - 50, cy + 22, cx + 50, cy + 54, [=](float x, float y) {
            // Keeps the waves within 48 pixels of the centre, short of the 55 given to the badge.
            const float inside = Circle(x, y, cx, cy, 48.0f);
            const float wave = std::fabs(std::fmod(y - cy + 40.0f + 3.0f * std::sin(x * 0.25f), 9.0f) - 4.5f) - 1.3f;
            // The larger distance wins, which intersects the three shapes; the last one cuts off
            // everything above cy + 24.
            return std::max(std::max(inside, wave), cy + 24 - y);
        }, [](float, float, float) { return cColorF{0.75f, 0.92f, 1.0f, 0.55f}; });
    }
    if (look.wings)
    {
        // The last arguments of the pair add up to about minus pi, which makes them mirrored
        // angles about the vertical. Both wings come before the head so that it covers their
        // roots.
        cArtMotifs::Wing(c, cx - 8, cy - 6, 40, -2.6f);
        cArtMotifs::Wing(c, cx + 8, cy - 6, 40, -0.55f);
    }
    cArtMotifs::AntHead(c, cx, cy + 6, 64, look.shellTop, look.shellBottom);
    // The crown of the head: 66 - 17.92 = 48.08. The 6 and the 64 repeat the arguments of AntHead
    // above and must change with them, because horn, jaws and fuse are placed from this row.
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
        // Offsets from the head's centre at (cx, cy + 6), all negative in y and so on its upper
        // half.
        const float spots[3][2] = {{-9, -12}, {9, -12}, {0, -17}};
        for (const auto& spot : spots)
        {
            const float sx = cx + spot[0];
            const float sy = cy + 6 + spot[1];
            // The box reaches 4 pixels from the centre and the spot 2.6, which leaves a margin of
            // 1.4 on each side.
            c.FillShape(sx - 4, sy - 4, sx + 4, sy + 4, [=](float x, float y) { return Circle(x, y, sx, sy, 2.6f); },
                        [](float, float, float) { return cColorF{0.05f, 0.03f, 0.02f, 0.9f}; });
        }
    }
    if (look.horn)
    {
        auto horn = [=](float x, float y) {
            // The base lies 4 pixels below the crown so that the horn overlaps the head without a
            // gap. Its left edge is straight and the right one bends near the tip.
            return Polygon(x, y, {{cx - 7, headTop + 4}, {cx + 7, headTop + 4}, {cx + 3, headTop - 16}, {cx, headTop - 20}});
        };
        cArtKit::Icon(c, cx - 8, headTop - 20, cx + 8, headTop + 4, horn, 0xFFF0E0C0, 0xFF8A7050, Palette::kInk, 2.0f);
    }
    if (look.mark == eMark::kJaws)
    {
        // Pincers that curve in towards each other above the head.
        for (const float side : {-1.0f, 1.0f})
        {
            auto jaw = [=](float x, float y) {
                // Multiplying each x offset by side mirrors the same outline. The inner base
                // corners are 18 pixels apart and the tips only 10, which closes the pincers.
                return Polygon(x, y, {{cx + side * 9, headTop + 6}, {cx + side * 19, headTop + 2},
                                      {cx + side * 17, headTop - 12}, {cx + side * 5, headTop - 22},
                                      {cx + side * 9, headTop - 11}});
            };
            // For the left jaw the ends of the box swap, so the smaller one is taken: 39 for side
            // -1 and 63 for side 1. Each box is 18 wide, 2 pixels more than the jaw on either
            // side.
            const float left = std::min(cx + side * 3, cx + side * 21);
            cArtKit::Icon(c, left, headTop - 24, left + 18, headTop + 8, jaw, 0xFFB07A48, 0xFF4A2A14, Palette::kInk, 2.0f);
        }
    }
    if (look.mark == eMark::kFuse)
    {
        const cPoint base{cx + 2, headTop + 2};
        const cPoint tip{cx + 14, headTop - 16};
        cArtKit::Icon(c, cx - 2, headTop - 20, cx + 18, headTop + 6,
                      [=](float x, float y) { return Segment(x, y, base, tip, 2.2f); }, 0xFFE8D8B0, 0xFF8A7050,
                      Palette::kInk, 1.5f);
        // Both glows come after the fuse so that they shine over its tip, the wide amber one first
        // and the small bright core on top.
        cArtKit::Glow(c, tip.x, tip.y, 14, 0xF0FFD040, 1.4f);
        cArtKit::Glow(c, tip.x, tip.y, 5, 0xFFFFFFE0, 1.2f);
    }
    if (look.hero)
    {
        // Five points make ten corners, alternating between radius 15 and 6.5 around (94, 26). The
        // icon's box below is that centre plus and minus 15.
        auto star = [=](float x, float y) { return Polygon(x, y, StarPoints(cx + 34, cy - 34, 15, 6.5f, 5)); };
        cArtKit::Glow(c, cx + 34, cy - 34, 22, 0xA0FFE060, 1.6f);
        cArtKit::Icon(c, cx + 19, cy - 49, cx + 49, cy - 19, star, 0xFFFFF6C8, Palette::kAmber, Palette::kInk, 2.0f);
    }
}

// A painter receives the canvas and the context but no row number, so the row is fixed as a
// template argument and each one gets a function of its own.
template <size_t Index>
void PaintLook(cCanvas& c, const cArtContext&)
{
    Portrait(c, kLooks[Index]);
}

template <size_t... Indices>
void AddAll(std::vector<cTextureRecipe>& recipes, std::index_sequence<Indices...>)
{
    // The pack expands in order, so painters[i] draws kLooks[i] and the loop can pair a name with
    // its picture by the same index.
    const cTextureRecipe::cPainter painters[] = {PaintLook<Indices>...};
    for (size_t i = 0; i < sizeof...(Indices); ++i)
    {
        recipes.push_back({std::string("GUI/bugs/") + kLooks[i].name, 120, 120, painters[i]});
    }
}
}

// Appends one recipe for each row of kLooks, in table order, and leaves those already in the
// vector alone. The index sequence takes its length from the table, so there is no separate count
// to keep up to date.
void AddBugRecipes(std::vector<cTextureRecipe>& recipes)
{
    AddAll(recipes, std::make_index_sequence<std::size(kLooks)>{});
}
