// Pictures of the main menu, the story map and the battle HUD put together
// from the baked textures and fonts at the places the layouts give them, for
// a person to look at (test-output/content/*.png). The game's own screens
// are drawn by the engine once the menus and the HUD exist; these show that
// the pieces fit one look and one layout already.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/BakedTexture.h"
#include "tools/contentbake/cArtKit.h"
#include "tools/contentbake/cMapTrail.h"
#include "tools/contentbake/cTextureBaker.h"

namespace fs = std::filesystem;

namespace
{
// Both roots come from macros that the build has to define; without them this file does not
// compile.
const fs::path kData = fs::path(QORRIN_SOURCE_DIR) / "Data";
const fs::path kOutput = fs::path(QORRIN_TEST_OUTPUT_DIR) / "content";
// Width of the pictures. Right-hand positions are counted back from it, while the height of 1200
// is a plain number in cScreen and in the foot positions below, so a new height has to be changed
// in both.
constexpr float kW = 1600.0f;

// The used part of a baked ".qtx" as a canvas; empty (1 x 1) when missing.
cCanvas Texture(const std::string& name)
{
    return BakedTexture::Load(kData, name);
}

// One picture in the making: the canvas and the fonts written on it. Pieces are drawn in call
// order, later ones over earlier ones, so a test draws from back to front and calls Save last.
struct cScreen
{
    cCanvas canvas{int(kW), 1200};
    cArtContext fonts;

    // Loads the fonts before Caption can use them. The check is an EXPECT because gtest's ASSERT
    // macros return from the function, which a constructor does not allow; after a failure the
    // test therefore carries on.
    cScreen()
    {
        std::string error;
        EXPECT_TRUE(cTextureBaker::LoadContext(kData.string(), fonts, error)) << error;
    }

    // x and y are the top left corner, as the arithmetic in Button relies on. The defaults draw
    // the picture at its own size with a plain white tint.
    void Image(const std::string& name, float x, float y, uint32_t tint = 0xFFFFFFFF, float scale = 1.0f)
    {
        canvas.Draw(Texture(name), x, y, scale, ColorOf(tint));
    }

    // cx is the middle of the text, not its left edge. The two colours are for the top and the
    // bottom of the letters; giving the same one twice, as Button does, makes them plain. title
    // chooses between the title font and the text font.
    void Caption(const std::string& text, float cx, float y, float size, uint32_t top, uint32_t bottom,
                 bool title = true)
    {
        (title ? fonts.titleFont : fonts.textFont).DrawCentred(canvas, text, cx, y, size, ColorOf(top), ColorOf(bottom), 0.7f);
    }

    // An image button with its caption centred over it, as the GUI draws them.
    void Button(const std::string& image, const std::string& text, float x, float y, float size, uint32_t color)
    {
        const cCanvas picture = Texture(image);
        canvas.Draw(picture, x, y, 1.0f, ColorOf(0xFFFFFFFF));
        // The middle is worked out from the picture's own size, which holds because it is drawn at
        // scale 1. The text starts 0.55 of its size above the middle: 22 higher for size 40.
        Caption(text, x + float(picture.GetWidth()) * 0.5f, y + float(picture.GetHeight()) * 0.5f - size * 0.55f, size, color, color);
    }

    // Creating the folder does no harm when it already exists. A failed ASSERT here returns from
    // Save only, so the calling test is marked as failed but goes on with whatever follows the
    // call.
    void Save(const std::string& file)
    {
        fs::create_directories(kOutput);
        // Kept in a local so that the bytes live until the PNG is written. Rows are packed without
        // gaps, four bytes a pixel, which is why the stride is the width times 4.
        const std::vector<uint8_t> rgba = canvas.Bytes(false);
        ASSERT_NE(stbi_write_png((kOutput / file).string().c_str(), canvas.GetWidth(), canvas.GetHeight(), 4, rgba.data(),
                                 canvas.GetWidth() * 4),
                  0);
    }
};

// A battlefield stand-in behind the menus: the meadow, dimmed.
void Backdrop(cScreen& screen, uint32_t tint)
{
    screen.canvas.Fill(ColorOf(0xFF000000));
    screen.Image("GUI/map/map_bg_hires", 0, 0, tint);
}
}

TEST(ContentScreens, MainMenu)
{
    cScreen screen;
    Backdrop(screen, 0xFF707070);
    // Taking 512 off the middle centres a picture 1024 wide.
    screen.Image("GUI/menu/logo_01", kW * 0.5f - 512, 40);
    // Names and captions are paired by index, so both lists must keep the same order and the same
    // length as the loop below.
    const char* names[5] = {"story", "two", "options", "status", "quit"};
    const char* captions[5] = {"Play Story", "Two Players", "Options", "Status", "Quit"};
    for (int i = 0; i < 5; ++i)
    {
        // Rows come 140 apart: 330, 470, 610, 750 and 890.
        const float y = 330 + float(i) * 140;
        // The "_b" picture goes first, further left and 70 higher, so that the "_a" button and its
        // caption lie over it.
        screen.Image(std::string("GUI/menu/menu_button_") + names[i] + "_b", kW - 720, y - 70, 0xFFFFFFFF, 0.9f);
        screen.Button(std::string("GUI/menu/menu_button_") + names[i] + "_a", captions[i], kW - 480, y, 40, 0xFFFFFF00);
    }
    screen.Image("GUI/menu/menu_profile_button", 120, 900);
    screen.Caption("Change Player", 120 + 208, 900 + 10, 36, 0xFFFFFF00, 0xFFFFFF00);
    screen.Caption("Welcome back, Ada!", 540, 380, 72, 0xFFFFFFC0, 0xFFFF8040, false);
    screen.Image("partnerlogo_na", kW - 256 - 32, 1200 - 128);
    screen.Caption("\xA9 2026 Tovrel Games", kW * 0.5f, 1152, 36, 0xFF80FF80, 0xFF40FF40);
    screen.Image("GUI/gizmos/cursor_v1_a", 900, 600);
    screen.Save("main_menu.png");
}

TEST(ContentScreens, StoryMap)
{
    cScreen screen;
    screen.canvas.Fill(ColorOf(0xFF000000));
    screen.Image("GUI/map/map_bg_hires", kW * 0.5f - 800, 24);
    struct cMission
    {
        const char* type;
        float x, y;
        bool done;
        const char* label;
    };
    // Positions are in map units, converted in the loop. An empty label stands for a mission that
    // is shown greyed and without a caption.
    const cMission missions[] = {
        {"gather", 1300, 820, true, "First Flowers"}, {"battle", 1080, 700, true, "The Old Stump"},
        {"defense", 860, 600, false, "Hold the Hill"}, {"rescue", 640, 470, false, ""},
        {"challenge", 1350, 420, false, ""},         {"random", 420, 360, false, ""},
    };
    for (const cMission& mission : missions)
    {
        // The factor is 1200 / 1024 * 0.8 = 0.9375, so the mission at 1300, 820 is drawn at
        // 1218.75, 768.75.
        const float x = mission.x * 1200.0f / 1024.0f * 0.8f;
        const float y = mission.y * 1200.0f / 1024.0f * 0.8f;
        screen.Image(std::string("GUI/map/map_button_") + mission.type, x, y, mission.label[0] ? 0xFFFFFFFF : 0xFF808080);
        if (mission.done)
        {
            screen.Image("GUI/map/map_completed", x + 40, y - 30, 0xFFFFFFFF, 0.7f);
        }
        if (mission.label[0])
        {
            // 64 is half of a button 128 wide, and 128 down puts the text below a button of that
            // height.
            screen.Caption(mission.label, x + 64, y + 128, 40, 0xCFFFFFC0, 0xCFFFC080, false);
        }
    }
    screen.Button("GUI/menu/menu_popup_button", "Menu", kW - 288, 16, 48, 0xFFFFFFFF);
    screen.Button("GUI/menu/menu_popup_button", "Status", kW - 288, 104, 48, 0xFFFFFFFF);
    // The briefing lines are centred on 40 + 256, the middle of a panel 512 wide that starts at
    // 40.
    screen.Image("GUI/menu/menu_briefing_panel", 40, 200, 0xE0FFFFFF);
    screen.Caption("Briefing", 40 + 256, 232, 48, 0xCFFFFFC0, 0xCFFFC080);
    screen.Caption("Hold the Hill", 40 + 256, 300, 40, 0xFFFFFFFF, 0xFFFFC080, false);
    screen.Caption("Wasps are coming.", 40 + 256, 360, 36, 0xFFFFFFFF, 0xFFFFC080, false);
    screen.Caption("Keep your hive", 40 + 256, 410, 36, 0xFFFFFFFF, 0xFFFFC080, false);
    screen.Caption("standing for 3 minutes.", 40 + 256, 460, 36, 0xFFFFFFFF, 0xFFFFC080, false);
    screen.Save("story_map.png");
}

// The whole map as the shipped missions place their buttons on it, one picture per view (the
// one-player missions, the two-player maps), each button at its MapX and MapY as the menu puts
// it, in the map picture's units: story_map_places_1p.png and story_map_places_2p.png.
TEST(ContentScreens, StoryMapWithTheShippedMissions)
{
    struct cPlaced
    {
        std::string type;
        float mapX = 0.0f;
        float mapY = 0.0f;
    };
    std::vector<cPlaced> missions;
    // The order of a directory listing is unspecified, so where buttons overlap, which one is on
    // top may differ between machines. A missing folder throws.
    for (const fs::directory_entry& entry : fs::directory_iterator(kData / "Scripts/Levels"))
    {
        std::ifstream in(entry.path());
        cPlaced placed;
        for (std::string line; std::getline(in, line);)
        {
            // Returns what follows the key when the line starts with it, and an empty string
            // otherwise: for the line sp "MapX" 512 and the key MapX it gives 512. If a key
            // appears twice in a file, the later line wins.
            auto value = [&](const char* key) {
                const std::string prefix = std::string("sp \"") + key + "\" ";
                return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
            };
            if (!value("Type").empty())
            {
                // Takes the text between the quotes: in "battle" the closing quote is at index 7,
                // so 6 characters are copied from index 1.
                placed.type = value("Type").substr(1, value("Type").find('"', 1) - 1);
            }
            if (!value("MapX").empty())
            {
                // stof reads the leading number and ignores what follows it, but throws when the
                // value does not start with a number.
                placed.mapX = std::stof(value("MapX"));
            }
            if (!value("MapY").empty())
            {
                placed.mapY = std::stof(value("MapY"));
            }
        }
        if (placed.type != "menu")
        {
            missions.push_back(placed);
        }
    }
    // Without missions the loop below would save two bare maps and still pass.
    ASSERT_FALSE(missions.empty());
    for (const bool twoPlayer : {false, true})
    {
        cScreen screen;
        screen.canvas.Fill(ColorOf(0xFF000000));
        const cCanvas map = Texture("GUI/map/map_bg_hires");
        const float scale = kW / float(map.GetWidth());
        screen.canvas.Draw(map, 0.0f, 0.0f, scale, ColorOf(0xFFFFFFFF));
        for (const cPlaced& mission : missions)
        {
            // Types that start with "multi" belong to the two-player picture and the others to the
            // one-player picture.
            if ((mission.type.rfind("multi", 0) == 0) != twoPlayer)
            {
                continue;
            }
            // The two-player types borrow the one-player button pictures; a type not named here is
            // used as the picture name unchanged.
            const std::string image = mission.type == "multirandom" ? "random"
                                      : mission.type == "multibattle" ? "battle"
                                                                      : mission.type;
            const cCanvas button = Texture("GUI/map/map_button_" + image);
            // A button is 128 wide on a map shown 1821 x 1200 / 1024 wide: 96 of the picture's 1600.
            const Shapes::cPoint centre = cMapTrail::FromMapPosition(mission.mapX, mission.mapY);
            // Half of the 96 is taken off to get from the centre to the left edge. The map width
            // cancels out of the factor: for a map 2048 wide it is 0.78125 * 1.28 = 1. The last
            // scale brings a button of any width to 96, for instance 0.75 for one 128 wide.
            screen.canvas.Draw(button, (centre.x - 48.0f) * scale * float(map.GetWidth()) / 1600.0f,
                               centre.y - 64.0f, 96.0f / float(button.GetWidth()), ColorOf(0xFFFFFFFF));
        }
        screen.Save(twoPlayer ? "story_map_places_2p.png" : "story_map_places_1p.png");
    }
}

TEST(ContentScreens, BattleHud)
{
    cScreen screen;
    Backdrop(screen, 0xFFC0C0C0);
    // Counter bar at the top, with its icons and counters.
    screen.Image("GUI/main/maingui_top", 0, 0);
    screen.Image("Particles/nectar_01", 88, 16, 0xFFFFFFFF, 0.5f);
    screen.Image("Particles/essence_01", 192, 16, 0xFFFFFFFF, 0.5f);
    screen.Image("GUI/main/bug_01", 288, 8, 0xFFFFFFFF, 0.75f);
    // Counters use Draw rather than Caption because they start at a fixed left edge beside their
    // icon instead of being centred.
    screen.fonts.titleFont.Draw(screen.canvas, "85", 128, 18, 40, ColorOf(0xFFFFFFC0), ColorOf(0xFFFFC080));
    screen.fonts.titleFont.Draw(screen.canvas, "12", 232, 18, 40, ColorOf(0xFFCFFFFF), ColorOf(0xFF80C0FF));
    screen.fonts.titleFont.Draw(screen.canvas, "7/20", 336, 18, 40, ColorOf(0xFFFFD060), ColorOf(0xFFC09040));
    // Bug buttons down the left side.
    for (int j = 0; j < 5; ++j)
    {
        // Five rows 120 apart, from 96 to 576. Within a row the circle goes first, then the bar,
        // then the icon and the numbers that sit on it.
        const float y = 96 + 120 * float(j);
        screen.Image("GUI/main/maingui_circle", 8, y);
        screen.Image("GUI/main/maingui_bar", 8 + 15, y + 88, 0x80000000);
        // 20 / 64 shrinks a picture 64 wide to 20.
        screen.Image("Particles/nectar_01", 8 + 15 + 16, y + 92, 0xFFFFFFFF, 20.0f / 64.0f);
        // Sample numbers: 10, 25, 40, 55 and 70 down the column.
        screen.fonts.titleFont.Draw(screen.canvas, std::to_string(10 + 15 * j), 8 + 15 + 40, y + 84, 32,
                                    ColorOf(0xFFFFFFC0), ColorOf(0xFFFFC080));
        screen.fonts.titleFont.Draw(screen.canvas, std::to_string(j + 1), 14, y + 8, 32, ColorOf(0xFFC0C0FF), ColorOf(0xFF80C0FF));
    }
    // Hive panels at the foot, with their bars.
    screen.Image("GUI/main/maingui_base_small", -16, 1200 - 130);
    // The same bar is drawn twice at one place, first as a dim, half-transparent ground and then
    // in its full colour over it.
    screen.Image("GUI/main/maingui_basebar_small", -16 + 96, 1200 - 130 + 68, 0x80606060);
    screen.canvas.Draw(Texture("GUI/main/maingui_basebar_small"), -16 + 96, 1200 - 130 + 68, 1.0f, ColorOf(0xFFFFC060));
    screen.Image("GUI/main/maingui_base_small_right", kW - 348, 1200 - 130);
    screen.Image("GUI/main/maingui_basebar_small", kW - 348 + 36, 1200 - 130 + 68, 0xFFFF6040);
    // A gate marker, a warning over a bug, a web and the hint text.
    screen.Image("GUI/gizmos/startarrow_01", 700, 600);
    screen.Image("GUI/gizmos/warning_01", 1000, 480, 0xFFFFFFFF, 0.6f);
    screen.Image("Particles/pe_spiderweb", 1150, 650, 0xFFFFFFFF, 0.8f);
    // A star 128 wide shrinks to 72, which puts its middle at 68 + 36 = 104 across and -4 + 36 =
    // 32 down: the middle of a 64 wide nectar icon drawn at half size from 88, 16.
    screen.Image("GUI/gizmos/glow_star_01", 68, -4, 0xFFFFFFFF, 72.0f / 128.0f);
    screen.Caption("Danger! Your hive is under attack!", kW * 0.5f, 904, 64, 0xFFFF8080, 0xFFFF2020);
    screen.Image("GUI/main/medal_gold_04", kW * 0.5f - 128, 128);
    screen.Caption("Mighty Mandibles", kW * 0.5f, 400, 80, 0xFFFFFFC0, 0xFFFFC080);
    screen.Save("hud.png");
}

TEST(ContentScreens, HelpPage)
{
    cScreen screen;
    Backdrop(screen, 0xFF505050);
    // The page is laid out from the panel's top left corner, so moving left and top moves it as a
    // whole. left + 512 is the middle of a panel 1024 wide.
    const float left = kW * 0.5f - 512;
    const float top = 100;
    screen.Image("GUI/menu/menu_status_panel", left, top, 0xE0FFFFFF);
    screen.Caption("How to Play", left + 512, top + 24, 56, 0xCFFFFFC0, 0xCFFFC080);
    screen.Caption("Page 2/6", left + 512, top + 110, 48, 0xCFFFFFFF, 0xCFFFC080);
    screen.Caption("Build your swarm", left + 512, top + 160, 48, 0xCFFFFFFF, 0xCFFFC080);
    screen.Image("GUI/menu/help_page_02", left + 148, top + 302);
    screen.Caption("Spend nectar on bugs with the keys 1 to 8", left + 512, top + 680, 44, 0xFFFFFFC0, 0xFFFFC080, false);
    screen.Caption("or a click on their buttons.", left + 512, top + 730, 44, 0xFFFFFFC0, 0xFFFFC080, false);
    screen.Button("GUI/menu/menu_popup_button", "Back", left + 32, top + 208, 40, 0xFFFFFFFF);
    screen.Button("GUI/menu/menu_popup_button", "Next", left + 740, top + 208, 40, 0xFFFFFFFF);
    screen.Button("GUI/menu/menu_popup_button", "OK", left + 740, top + 845, 40, 0xFFFFFFFF);
    screen.Save("help.png");
}
