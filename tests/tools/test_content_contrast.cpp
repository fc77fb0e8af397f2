// Readability of the captions the menus and the HUD draw on baked pictures:
// each caption's colour, over what lies behind it (the button's and the
// panel's textures with the tints the game gives them, over a dark and a
// sunlit backdrop for what shines through), reaches a contrast ratio of at
// least 4.5:1 by the relative luminance of sRGB. The texts drawn over the
// story map reach it against the baked map's own pixels wherever the map
// puts them, and those over the 3D world against its light and dark colours
// up to white. And the legal line at the foot of the main menu ends before the
// exit picture on the narrowest screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/gui/cText.h"
#include "tests/tools/BakedTexture.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cTextureBaker.h"

namespace
{
const std::filesystem::path kData = std::filesystem::path(QORRIN_SOURCE_DIR) / "Data";

// A resting image button's picture colour (cButton), and its caption: the base colour dimmed by 48, opaque.
constexpr uint32_t kRestingImage = 0xC0808080;
constexpr uint32_t kMenuCaption = 0xFFCFCF00;     // base 0xFFFFFF00: the main menu's buttons
constexpr uint32_t kPopupCaption = 0xFFCFCFCF;    // base 0xFFFFFFFF: OK, Back, Menu, Status
constexpr uint32_t kProfileCaption = 0xFF50CF50;  // base 0xFF80FF80: a player's name

// What may shine through translucent pictures: the dark of the intro, and the sunlit meadow.
constexpr uint32_t kBackdrops[] = {0xFF000000, 0xFF6A9E45};

float Linear(float channel)
{
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float Luminance(const cColorF& c)
{
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

cColorF Over(const cColorF& below, const cColorF& above)
{
    return cColorF{below.r + (above.r - below.r) * above.a, below.g + (above.g - below.g) * above.a,
                   below.b + (above.b - below.b) * above.a, 1.0f};
}

// One picture behind the caption: where the caption's rectangle starts in the picture's pixels.
struct cLayer
{
    const char* texture;
    uint32_t tint;
    float x;
    float y;
};

struct cCaption
{
    const char* what;
    std::vector<cLayer> layers;  // bottom first
    float width;                 // of the caption's rectangle
    float height;
    std::vector<uint32_t> colours;  // the caption's top and bottom colours, in each state checked
};

// The mean colour behind the caption's rectangle.
cColorF Behind(const cCaption& caption, const std::vector<cCanvas>& pictures, uint32_t backdrop)
{
    cColorF sum;
    int count = 0;
    for (int y = 0; y < int(caption.height); ++y)
    {
        for (int x = 0; x < int(caption.width); ++x)
        {
            cColorF colour = ColorOf(backdrop);
            for (size_t i = 0; i < caption.layers.size(); ++i)
            {
                const cLayer& layer = caption.layers[i];
                const cColorF texel = pictures[i].Sample(layer.x + float(x) + 0.5f, layer.y + float(y) + 0.5f);
                const cColorF tint = ColorOf(layer.tint);
                colour = Over(colour, cColorF{texel.r * tint.r, texel.g * tint.g, texel.b * tint.b, texel.a * tint.a});
            }
            sum.r += colour.r;
            sum.g += colour.g;
            sum.b += colour.b;
            ++count;
        }
    }
    return cColorF{sum.r / float(count), sum.g / float(count), sum.b / float(count), 1.0f};
}

float ContrastRatio(const cColorF& a, const cColorF& b)
{
    const float la = Luminance(a);
    const float lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// A caption centred on a button picture: its middle 70 % across and 50 % down.
cCaption OnButton(const char* what, const char* button, float width, float height, std::vector<cLayer> below,
                  std::vector<uint32_t> colours)
{
    below.push_back({button, kRestingImage, width * 0.15f, height * 0.25f});
    return {what, below, width * 0.7f, height * 0.5f, colours};
}
}  // namespace

TEST(ContentContrast, EveryCaptionStandsOutFromWhatLiesBehindIt)
{
    const cCaption captions[] = {
        OnButton("Play Story", "GUI/menu/menu_button_story_a", 196, 72, {}, {kMenuCaption}),
        OnButton("Two Players", "GUI/menu/menu_button_two_a", 240, 72, {}, {kMenuCaption}),
        OnButton("Options", "GUI/menu/menu_button_options_a", 240, 72, {}, {kMenuCaption}),
        OnButton("Status", "GUI/menu/menu_button_status_a", 240, 72, {}, {kMenuCaption}),
        OnButton("Quit", "GUI/menu/menu_button_quit_a", 240, 72, {}, {kMenuCaption}),
        OnButton("Change Player", "GUI/menu/menu_profile_button", 416, 64, {}, {kMenuCaption}),
        // The name prompt's OK at (48, 192) on its panel.
        OnButton("name prompt OK", "GUI/menu/menu_profilecreate_button", 224, 64,
                 {{"GUI/menu/menu_profilecreate_panel", 0xFFFFFFFF, 48 + 224 * 0.15f, 192 + 64 * 0.25f}},
                 {kPopupCaption}),
        // A player's name and the new-player button at (48, 120) on the choose-player panel.
        OnButton("player name", "GUI/menu/menu_profile_button", 416, 64,
                 {{"GUI/menu/menu_profile_panel", 0xC0FFFFFF, 48 + 416 * 0.15f, 120 + 64 * 0.25f}},
                 {kProfileCaption, kMenuCaption}),
        // The help and results pages' OK at (740, 845) on the status panel.
        OnButton("panel OK", "GUI/menu/menu_popup_button", 256, 80,
                 {{"GUI/menu/menu_status_panel", 0xE0FFFFFF, 740 + 256 * 0.15f, 845 + 80 * 0.25f}},
                 {kPopupCaption}),
        OnButton("map Menu", "GUI/menu/menu_popup_button", 256, 80, {}, {kPopupCaption}),
        // The medal counts under the medals of the status panel, in every tier.
        {"medal counts",
         {{"GUI/menu/menu_status_panel", 0xE0FFFFFF, 40, 238}},
         950,
         48,
         {0xFFE0E0E0, 0xFFC0C0C0, 0xFFB4B4B4, 0xFFFFB040, 0xFFE8A848, 0xFFFFFFFF, 0xFFCFCFCF, 0xFFFFFF80, 0xFFFFFF00}},
        // The hive percentages over their bars.
        {"own hive", {{"GUI/main/maingui_base_small", 0xFFFFFFFF, 96, 20}}, 238, 44, {0xFFFFFFC0, 0xFFFFC080}},
        {"enemy hive", {{"GUI/main/maingui_base_small_right", 0xFFFFFFFF, 36, 20}}, 238, 44, {0xFFFFFFC0, 0xFFFFC080}},
    };
    for (const cCaption& caption : captions)
    {
        SCOPED_TRACE(caption.what);
        std::vector<cCanvas> pictures;
        for (const cLayer& layer : caption.layers)
        {
            pictures.push_back(BakedTexture::Load(kData, layer.texture));
        }
        for (uint32_t backdrop : kBackdrops)
        {
            const cColorF behind = Behind(caption, pictures, backdrop);
            for (uint32_t colour : caption.colours)
            {
                const float ratio = ContrastRatio(Over(behind, ColorOf(colour)), behind);
                EXPECT_GE(ratio, 4.5f) << std::hex << "caption 0x" << colour << " over backdrop 0x" << backdrop;
            }
        }
    }
}

// The name prompt's panel (shown untinted) hides the world behind the name being typed, at
// (0, 128) 512 x 72 on the panel: the dark intro and the sunlit meadow behind it come through
// alike, at most a few levels apart, and the typed name reads on it.
TEST(ContentContrast, TheNamePromptHidesTheWorldBehindTheName)
{
    const cCaption field{"name field", {{"GUI/menu/menu_profilecreate_panel", 0xFFFFFFFF, 0, 128}}, 512, 72, {}};
    const std::vector<cCanvas> pictures{BakedTexture::Load(kData, field.layers[0].texture)};
    const cColorF overDark = Behind(field, pictures, kBackdrops[0]);
    const cColorF overMeadow = Behind(field, pictures, kBackdrops[1]);
    EXPECT_LT(std::abs(overMeadow.g - overDark.g), 0.08f) << "the meadow shows through";
    EXPECT_LT(std::abs(overMeadow.r - overDark.r), 0.08f) << "the meadow shows through";
    for (uint32_t colour : {0xFFFFFFC0u, 0xFFFF8040u})
    {
        EXPECT_GE(ContrastRatio(ColorOf(colour), overMeadow), 4.5f) << std::hex << "name 0x" << colour;
    }
}

// The legal line (menufont_01, glyphs 40 x 48, spacing 0.03, centred at the foot) ends before the
// exit picture (at W - 338 on the main page) on a 4:3 screen, the narrowest (W = 1600).
TEST(ContentContrast, TheLegalLineEndsBeforeTheExitPicture)
{
    cArtContext fonts;
    std::string error;
    ASSERT_TRUE(cTextureBaker::LoadContext(kData.string(), fonts, error)) << error;
    std::string legal = "\xA9 2026 Tovrel Games. All rights reserved.";
    const float width = fonts.titleFont.Measure(legal, 48.0f, 40.0f / 48.0f) + 0.03f * 40.0f * float(legal.size());
    EXPECT_LT(800.0f + width / 2.0f, 1600.0f - 338.0f);
}

namespace
{
// A text over the story map: what lies between it and the map (a uniform plate when the
// texture is null), the rectangle it takes, and its colours.
struct cMapText
{
    const char* what;
    std::vector<cLayer> layers;  // bottom first, positions relative to the text's rectangle
    float width;
    float height;
    std::vector<uint32_t> colours;
};

// The mean colour behind the text with its rectangle's corner at (left, top) of the map,
// sampled every `step` pixels.
cColorF BehindOnMap(const cMapText& text, const std::vector<cCanvas>& pictures, const cCanvas& map, int left,
                    int top, int step)
{
    cColorF sum;
    int count = 0;
    for (int y = 0; y < int(text.height); y += step)
    {
        for (int x = 0; x < int(text.width); x += step)
        {
            cColorF colour = map.At(left + x, top + y);
            colour.a = 1.0f;
            for (size_t i = 0; i < text.layers.size(); ++i)
            {
                const cLayer& layer = text.layers[i];
                const cColorF tint = ColorOf(layer.tint);
                const cColorF texel = layer.texture != nullptr
                                          ? pictures[i].Sample(layer.x + float(x) + 0.5f, layer.y + float(y) + 0.5f)
                                          : cColorF{1.0f, 1.0f, 1.0f, 1.0f};
                colour = Over(colour, cColorF{texel.r * tint.r, texel.g * tint.g, texel.b * tint.b, texel.a * tint.a});
            }
            sum.r += colour.r;
            sum.g += colour.g;
            sum.b += colour.b;
            ++count;
        }
    }
    return cColorF{sum.r / float(count), sum.g / float(count), sum.b / float(count), 1.0f};
}

// The worst ratio of a colour over the map's pixels for every place the text can take.
float WorstOverMap(const cMapText& text, const std::vector<cCanvas>& pictures, const cCanvas& map, uint32_t colour,
                   int& worstX, int& worstY)
{
    float worst = 1e9f;
    const int step = 32;
    for (int top = 0; top + int(text.height) <= map.GetHeight(); top += step)
    {
        for (int left = 0; left + int(text.width) <= map.GetWidth(); left += step)
        {
            const cColorF behind = BehindOnMap(text, pictures, map, left, top, 8);
            const float ratio = ContrastRatio(Over(behind, ColorOf(colour)), behind);
            if (ratio < worst)
            {
                worst = ratio;
                worstX = left;
                worstY = top;
            }
        }
    }
    return worst;
}
}  // namespace

// The story map's banner and mission labels stand on their plates, the mission's briefing on
// its panel; each is checked against the baked map's pixels at every place over the map (the
// map scrolls under the banner and the briefing follows the pointer).
TEST(ContentContrast, TextsOverTheStoryMapStandOutFromTheMapBehindThem)
{
    const cCanvas map = BakedTexture::Load(kData, "GUI/map/map_bg_hires");
    ASSERT_GT(map.GetWidth(), 1);
    const cMapText texts[] = {
        // Three lines of 64 on the top banner; "#Cy" makes the first line yellow.
        {"map banner", {{nullptr, cText::kReadingPlate, 0, 0}}, 800, 192, {0xFFFFFFC0, 0xFFFFC080, 0xFFFFFF00}},
        // "Start here!", "New mission!", "New challenge!" under a mission button.
        {"mission label", {{nullptr, cText::kReadingPlate, 0, 0}}, 256, 48, {0xFFFFFFFF, 0xFFFFCF00, 0xFF80CFFF}},
        // "Locked" beside the pointer over a locked mission, the panel invisible.
        {"locked word", {{nullptr, cText::kReadingPlate, 0, 0}}, 160, 56, {0xFFE0E0E0, 0xFFB0B0B0}},
        // The description at (40, 96) of the briefing panel, shown opaque.
        {"mission briefing",
         {{"GUI/menu/menu_briefing_panel", 0xFFFFFFFF, 40, 96}},
         432,
         240,
         {0xFFFFFFE0, 0xFFFFE0A0}},
    };
    for (const cMapText& text : texts)
    {
        SCOPED_TRACE(text.what);
        std::vector<cCanvas> pictures;
        for (const cLayer& layer : text.layers)
        {
            pictures.push_back(layer.texture != nullptr ? BakedTexture::Load(kData, layer.texture) : cCanvas(1, 1));
        }
        for (uint32_t colour : text.colours)
        {
            int x = 0;
            int y = 0;
            const float ratio = WorstOverMap(text, pictures, map, colour, x, y);
            EXPECT_GE(ratio, 4.5f) << std::hex << "text 0x" << colour << std::dec << " at (" << x << ", " << y
                                   << ") of the map";
        }
    }
}

// Texts drawn straight over the 3D world (the main menu's welcome, the battle's title, objective
// and hints, a duel's player labels, the battle's tooltips, a bug's label and warning) stand on their plates: readable over the world's dark, its sunlit meadow, its paths
// and sky, and even over white.
TEST(ContentContrast, TextsOverTheWorldStandOutFromItsLightAndDark)
{
    const uint32_t worldColours[] = {0xFF000000, 0xFF6A9E45, 0xFFC8A064, 0xFF78B4E6, 0xFFFFFFFF};
    const struct
    {
        const char* what;
        std::vector<uint32_t> colours;
    } texts[] = {
        {"welcome", {0xFFFFFFC0, 0xFFFF8040}},
        {"battle title", {0xFFFFFFFF}},
        {"objective", {0xFFFFFFC0, 0xFFFFC080}},
        {"hint", {0xFFFFFFFF, 0xFFFFFF80}},
        {"duel player labels", {0xFFA0FFFF, 0xFF80A0FF, 0xFFFFFFA0, 0xFFFF8060}},
        {"battle tooltip", {0xFFFFFFC0, 0xFFFFC080}},
        // A disabled bug button's reason (too many bugs, reloading, more nectar).
        {"refused bug tooltip", {0xFFFFC0C0, 0xFFFF8060}},
        // A bug's floating label (enemy, own, foot) and its warning, in the darker of its shades:
        // danger, wasp, bomber, wild bee, powerful, captive hint, rescued, tick.
        {"bug label", {0xFFFF8080, 0xFFA0C0FF, 0xFFC0C0C0}},
        {"bug warning",
         {0xFFFF7F7F, 0xFFFFE77F, 0xFFFFBF7F, 0xFFBFAF7F, 0xFFFF7FFF, 0xFF7FDFFF, 0xFF7FFF7F, 0xFFDFCFD7}},
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE(text.what);
        for (uint32_t world : worldColours)
        {
            const cColorF behind = Over(ColorOf(world), ColorOf(cText::kReadingPlate));
            for (uint32_t colour : text.colours)
            {
                EXPECT_GE(ContrastRatio(Over(behind, ColorOf(colour)), behind), 4.5f)
                    << std::hex << "text 0x" << colour << " over 0x" << world;
            }
        }
    }
}

// Every colour a text picks by its codes ("#C" / "#c" + a letter) reads on the dark it is drawn
// on: the reading plate over the world up to white, the HUD's tooltip box, the dark panels.
// Pure red, blue, brown and magenta do not; a text that would stress a word takes yellow.
TEST(ContentContrast, TheTextsColourCodesReadOnTheDarkPlates)
{
    const struct
    {
        char letter;
        uint32_t rgb;
    } codes[] = {{'a', 0xFFFFFF}, {'b', 0x4040FF}, {'c', 0x00FFFF}, {'g', 0x00FF00}, {'k', 0x806050},
                 {'m', 0xFF00FF}, {'r', 0xFF0000}, {'y', 0xFFFF00}};
    const cColorF behind = Over(ColorOf(0xFFFFFFFF), ColorOf(cText::kReadingPlate));
    std::ifstream texts(std::filesystem::path(QORRIN_SOURCE_DIR) / "tools/contentbake/texts/lang0.txt");
    ASSERT_TRUE(texts.good());
    std::string line;
    int checked = 0;
    while (std::getline(texts, line))
    {
        if (line.empty() || line[0] == ';')
        {
            continue;
        }
        for (size_t at = line.find('#'); at != std::string::npos && at + 2 < line.size(); at = line.find('#', at + 2))
        {
            if (line[at + 1] != 'C' && line[at + 1] != 'c')
            {
                continue;
            }
            for (const auto& code : codes)
            {
                if (code.letter == line[at + 2])
                {
                    ++checked;
                    EXPECT_GE(ContrastRatio(ColorOf(0xFF000000u | code.rgb), behind), 4.5f)
                        << "code #" << line[at + 1] << code.letter << " in " << line.substr(0, line.find('\t'));
                }
            }
        }
    }
    EXPECT_GT(checked, 10);
}

// The warning marker frames what it marks and leaves it in sight: on the story map it stands 144
// wide round a 102 wide mission button (21 and 22 from its corner), on a bug 4 radii round it.
// Its picture is clear over the button's whole disc, and drawn round it.
TEST(ContentContrast, TheWarningMarkerLeavesWhatItMarksInSight)
{
    const cCanvas marker = BakedTexture::Load(kData, "GUI/gizmos/warning_01");
    ASSERT_GT(marker.GetWidth(), 1);
    const float scale = float(marker.GetWidth()) / 144.0f;
    const float centreX = (21.0f + 51.0f) * scale;
    const float centreY = (22.0f + 51.5f) * scale;
    const float buttonRadius = 51.5f * scale;
    float covered = 0.0f;
    float drawn = 0.0f;
    for (int y = 0; y < marker.GetHeight(); ++y)
    {
        for (int x = 0; x < marker.GetWidth(); ++x)
        {
            const float alpha = marker.At(x, y).a;
            if (std::hypot(float(x) + 0.5f - centreX, float(y) + 0.5f - centreY) < buttonRadius)
            {
                covered = std::max(covered, alpha);
            }
            else
            {
                drawn += alpha;
            }
        }
    }
    EXPECT_LT(covered, 0.05f) << "the marker covers the button";
    EXPECT_GT(drawn, 500.0f) << "the marker is drawn round it";
}
