// What the HUD draws once a battle is won with a full hive, on the OpenGL device (Mesa's
// llvmpipe under SDL's offscreen driver) at 640 x 480 (2.5 virtual units a pixel): the result
// text glided to the top, medal 2's picture holding in the middle of its popup, and the
// counter bar and hive panel of the battle. Textures are flat colours by role and the font an
// opaque block per glyph, so the picture shows the layout and the text colours. Compared with
// golden/hud_victory.png and written to the build folder's test-output/game/world. Without an
// OpenGL driver the test skips, except in CI (CI set), where it must run.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "tests/game/world/HudPixelTestSupport.h"

namespace
{
const char* const kGolden = QORRIN_SOURCE_DIR "/tests/game/world/golden";
const char* const kOutput = QORRIN_TEST_OUTPUT_DIR "/game/world";
constexpr uint32_t kMedalColor = 0xFFFFD700;

class cVictoryPixelTest : public cHudPixelFixture
{
protected:
    void SetUp() override
    {
        time.tick = 777;
        application.SetTimeSource(&time);
        WriteTextures();
        WriteLanguage();
        fileSystem->Init();
        interpreter->LoadLanguage();
        OpenHud("victory");
        level.SetProperty("EnemyBaseSize", 10.0f);
    }

    void WriteTextures()
    {
        // The menu font draws every glyph as a block in the text's colours.
        WriteTexture("Fonts/menufont_01", 16, 16, 0xFFFFFFFF);
        WriteTexture("Fonts/system", 16, 16, 0x00000000);
        WriteTexture("Fonts/menufont_02", 16, 16, 0x00000000);
        WriteBattleTextures();
        WriteTexture("GUI/main/medal_gold_01", 256, 256, 0xFF806020);
        WriteTexture("GUI/main/medal_gold_03", 256, 256, kMedalColor);
        WriteTexture("GUI/menu/menu_button_small", 120, 64, 0xFF40FF40);
        WriteTexture("GUI/Menu/menu_briefing_panel", 512, 736, 0xFF806040);
        WriteTexture("GUI/bugs/ant", 120, 120, 0xFFFF6000);
    }

    void WriteLanguage()
    {
        const std::vector<std::pair<std::string, std::string>> texts = {
            {"GUI_ENEMYDESTROYED", "Won"}, {"GUI_VICTORY", "Victory"}, {"MEDAL_NAME_03", "Full"}};
        std::vector<uint8_t> bytes;
        for (const auto& [id, words] : texts)
        {
            bytes.insert(bytes.end(), id.begin(), id.end());
            bytes.push_back(0);
            bytes.insert(bytes.end(), words.begin(), words.end());
            bytes.push_back(0);
        }
        WriteDataFile("Data/Scripts/lang0.qln", bytes);
    }

    cTestImage DrawVictory()
    {
        const std::string text = "sp \"Priority\" 1\r\nsp \"ButtonImage\" \"GUI/bugs/ant\"\r\nsp \"Price\" 5\r\n";
        OfferCard("ant", text);
        cGameInterface* hud = BeginWorld();
        RunUntilScreen(hud, cGameInterface::kScreenBattle);
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
        // The enemy hive falls: the battle's victory, with medal 2 for the full hive.
        level.SetProperty("Save_CurrentEnemyHP", 0.0f);
        for (int frame = 0; frame < 64 * 3; ++frame)
        {
            root->Update(kFrame);
        }
        EXPECT_EQ(hud->GetScreenState(), cGameInterface::kScreenResultShown);
        EXPECT_EQ(hud->GetPopupMedal(), 2);
        renderer->Frame(kFrame);
        return ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
    }

};

TEST_F(cVictoryPixelTest, TheVictoryShowsTheResultAndTheMedal)
{
    cTestImage frame = DrawVictory();
    // Medal 2's picture holds at (672, 160), 256 x 256, opaque.
    EXPECT_LE(ColorDistance(At(frame, 800, 288), kMedalColor), 8);
    EXPECT_LE(ColorDistance(At(frame, 680, 170), kMedalColor), 8);
    EXPECT_GT(ColorDistance(At(frame, 660, 150), kMedalColor), 64) << "nothing gold outside it";
    // The result text glided to the top, its lower half green (0xc040ff40).
    const uint32_t result = At(frame, 800, 50);
    EXPECT_GT(Channel(result, 8), Channel(result, 16) + 0x30u);
    EXPECT_LE(ColorDistance(At(frame, 800, 600), kBackground), 4) << "nothing between medal and title";
    // The title "Victory" at y 688, faded towards green above white.
    const uint32_t title = At(frame, 800, 700);
    EXPECT_GT(Channel(title, 8), Channel(title, 16) + 0x30u);
    EXPECT_TRUE(frame.MatchesGolden(kGolden, kOutput, "hud_victory"));
}
}  // namespace
