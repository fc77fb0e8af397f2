// What the HUD draws during the bug choice, on the OpenGL device (Mesa's llvmpipe under SDL's
// offscreen driver) at 640 x 480 (the virtual screen 1600 x 1200, 2.5 units a pixel): the
// counter bar, the side's eight slots with the chosen ant, the briefing panel with the pick-list
// grid and the start button in its last cell. Textures are flat colours by role and the fonts
// transparent, so the picture shows the layout alone. An invisible grabbing layer copies the
// frame into a texture that is read back, compared with golden/hud_choice.png and written to
// the build folder's test-output/game/world. Without an OpenGL driver the test skips, except in
// CI (CI set), where it must run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/ceBugInfo.h"
#include "tests/game/world/HudPixelTestSupport.h"

namespace
{
const char* const kHudGolden = QORRIN_SOURCE_DIR "/tests/game/world/golden";
const char* const kHudOutput = QORRIN_TEST_OUTPUT_DIR "/game/world";

constexpr uint32_t kAntColor = 0xFFFF6000;
constexpr uint32_t kPanelColor = 0xFF806040;
constexpr uint32_t kStartColor = 0xFF40FF40;

class cHudPixelTest : public cHudPixelFixture
{
protected:
    void SetUp() override
    {
        time.tick = 777;
        application.SetTimeSource(&time);
        WriteTextures();
        fileSystem->Init();
        OpenHud("hud");
    }

    void WriteTextures()
    {
        for (const char* font : {"system", "menufont_01", "menufont_02"})
        {
            WriteTexture(std::string("Fonts/") + font, 16, 16, 0x00000000);
        }
        WriteBattleTextures();
        WriteTexture("GUI/main/medal_gold_01", 256, 256, 0xFFFFD700);
        WriteTexture("GUI/menu/menu_button_small", 120, 64, kStartColor);
        WriteTexture("GUI/Menu/menu_briefing_panel", 512, 736, kPanelColor);
        WriteTexture("GUI/bugs/ant", 120, 120, kAntColor);
        WriteTexture("GUI/bugs/other", 120, 120, 0xFF2080FF);
    }

    // Nine types, so the choice comes; drawn once it has settled.
    cTestImage DrawChoice(bool twoPlayer)
    {
        context.twoPlayer = twoPlayer;
        const char* types[] = {"ant", "bee", "wasp", "moth", "fly", "gnat", "flea", "hornet", "beetle"};
        for (int i = 0; i < 9; ++i)
        {
            const std::string type = types[i];
            const std::string image = i == 0 ? "GUI/bugs/ant" : "GUI/bugs/other";
            const std::string text = "sp \"Priority\" " + std::to_string(i + 1) + "\r\nsp \"ButtonImage\" \"" + image +
                                     "\"\r\nsp \"Price\" 5\r\nsp \"ReloadTime\" 10\r\n";
            OfferCard(type, text);
        }
        cGameInterface* hud = BeginWorld();
        RunUntilScreen(hud, cGameInterface::kScreenChoice);
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenChoice);
        // Fades and glides settle.
        for (int frame = 0; frame < 64 * 2; ++frame)
        {
            root->Update(kFrame);
        }
        renderer->Frame(kFrame);
        return ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
    }

};

TEST_F(cHudPixelTest, TheBugChoiceShowsSlotsPickGridAndStartButton)
{
    cTestImage frame = DrawChoice(false);
    // The chosen ant in slot 0 at (16, 96): its orange picture, dimmed by the idle colour.
    const uint32_t ant = At(frame, 16 + 60, 96 + 40);
    EXPECT_GT(Channel(ant, 16), 0x80u);
    EXPECT_GT(Channel(ant, 16), Channel(ant, 8) + 0x30u);
    EXPECT_LT(Channel(ant, 0), 0x30u);
    // The briefing panel at (226, 224) shows between the grid's cells, faded to 0xe0ffffff.
    EXPECT_LE(ColorDistance(At(frame, 240, 240), kPanelColor), 40);
    // A pick-list entry (an "other" type, blue) in the grid's first cell at (256, 336).
    const uint32_t entry = At(frame, 256 + 60, 336 + 30);
    EXPECT_GT(Channel(entry, 0), Channel(entry, 16) + 0x40u);
    // The start button in the twentieth cell (592, 816), 120 x 64, green in its idle shade.
    const uint32_t start = At(frame, 592 + 60, 816 + 40);
    EXPECT_GT(Channel(start, 8), Channel(start, 16) + 0x20u);
    EXPECT_GT(Channel(start, 8), Channel(start, 0) + 0x20u);
    // Nothing covers the right-hand half in single play.
    EXPECT_LE(ColorDistance(At(frame, 1400, 700), kBackground), 4);
    EXPECT_TRUE(frame.MatchesGolden(kHudGolden, kHudOutput, "hud_choice"));
}

// Two players: the mouse player's panel, slots and grid mirror the keyboard player's on the
// right (from W - 738, W - 136 and W - 709), the start buttons are ready toggles.
TEST_F(cHudPixelTest, TheDuelsBugChoiceShowsBothSides)
{
    cTestImage frame = DrawChoice(true);
    const uint32_t leftAnt = At(frame, 16 + 60, 96 + 40);
    const uint32_t rightAnt = At(frame, 1600 - 136 + 60, 96 + 40);
    EXPECT_LE(ColorDistance(leftAnt, rightAnt), 4) << "both sides' chosen ants alike";
    EXPECT_GT(Channel(rightAnt, 16), Channel(rightAnt, 8) + 0x30u);
    EXPECT_LE(ColorDistance(At(frame, 1600 - 738 + 14, 240), kPanelColor), 40);
    const uint32_t start = At(frame, 1600 - 373 + 60, 816 + 40);
    EXPECT_GT(Channel(start, 8), Channel(start, 16) + 0x20u);
    EXPECT_TRUE(frame.MatchesGolden(kHudGolden, kHudOutput, "hud_choice_duel"));

    // Suspending the briefing container takes the whole right-hand choice away, nothing else.
    world->GetHUD()->GetBriefingContainer()->SetHidden(true);
    renderer->Frame(kFrame);
    cTestImage hidden = ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
    hidden.WritePng(std::string(kHudOutput) + "/hud_choice_duel_hidden.png");
    EXPECT_LE(ColorDistance(At(hidden, 1600 - 136 + 60, 96 + 40), kBackground), 4);
    EXPECT_LE(ColorDistance(At(hidden, 1600 - 738 + 14, 240), kBackground), 4);
    EXPECT_LE(ColorDistance(At(hidden, 1600 - 373 + 60, 816 + 40), kBackground), 4);
    EXPECT_EQ(At(hidden, 16 + 60, 96 + 40), leftAnt);
}
}  // namespace
