// What the HUD draws once a battle is won with a full hive, on the OpenGL device (Mesa's
// llvmpipe under SDL's offscreen driver) at 640 x 480 (2.5 virtual units a pixel): the result
// text glided to the top, medal 2's picture holding in the middle of its popup, and the
// counter bar and hive panel of the battle. Textures are flat colours by role and the font an
// opaque block per glyph, so the picture shows the layout and the text colours. Compared with
// golden/hud_victory.png and written to the build folder's test-output/game/world. Without an
// OpenGL driver the test skips, except in CI (CI set), where it must run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestImage.h"

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kFrame = 1.0f / 64.0f;
const char* const kGolden = QORRIN_SOURCE_DIR "/tests/game/world/golden";
const char* const kOutput = QORRIN_TEST_OUTPUT_DIR "/game/world";
constexpr uint32_t kMedalColor = 0xFFFFD700;
constexpr uint32_t kBackground = 0xFF102030;

class cVictoryPixelTest : public cWorkFolderTest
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
        if (!OpenRenderer(renderer, "victory", kWidth, kHeight))
        {
            return SkipWithoutOpenGl("no OpenGL device", "OpenGL pixel tests");
        }
        capture = AddCaptureLayer(*renderer, captureLayer, kWidth, kHeight);
        ASSERT_NE(capture, nullptr);
        root = QNEW cInterface();
        root->Init();
        root->SetMouseMax(1600, 1200);
        root->GetTopFader()->FadeOut(0.0f);
        root->GetBottomFader()->SetColor(kBackground);
        root->GetBottomFader()->Cover();
        context.level = &level;
        level.SetStringProperty("Type", "battle");
        context.levelType = "battle";
        level.SetProperty("PlayerBaseSize", 10.0f);
        level.SetProperty("EnemyBaseSize", 10.0f);
        level.SetProperty("Save_CurrentEnemyHP", 10.0f);
        level.SetProperty("DefenseTime", 100.0f);
    }

    void TearDown() override
    {
        if (root != nullptr && world != nullptr)
        {
            root->RemoveWidget(world->GetHUD());
        }
        delete world;
        delete root;
        delete renderer;
        delete fileSystem;
        delete interpreter;
    }

    void WriteTexture(const std::string& name, uint32_t usedWidth, uint32_t usedHeight, uint32_t argb)
    {
        WriteDataFile("Data/Textures/" + name + ".qtx", QtxBytes(4, 4, usedWidth, usedHeight, argb));
    }
    void WriteDataFile(const std::string& relativePath, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path path(folder / relativePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteTextures()
    {
        // The menu font draws every glyph as a block in the text's colours.
        WriteTexture("Fonts/menufont_01", 16, 16, 0xFFFFFFFF);
        WriteTexture("Fonts/system", 16, 16, 0x00000000);
        WriteTexture("Fonts/menufont_02", 16, 16, 0x00000000);
        WriteTexture("GUI/main/maingui_black", 16, 16, 0xFF000000);
        WriteTexture("GUI/Main/maingui_top", 512, 80, 0xFF3050A0);
        WriteTexture("GUI/Main/maingui_top_right", 512, 80, 0xFF3050A0);
        WriteTexture("GUI/Main/maingui_base_small", 348, 128, 0xFF606060);
        WriteTexture("GUI/Main/maingui_base_small_right", 348, 128, 0xFF606060);
        WriteTexture("GUI/Main/maingui_basebar_small", 238, 26, 0xFFFFFFFF);
        WriteTexture("GUI/main/bug_01", 64, 64, 0xFFFFFFFF);
        WriteTexture("GUI/main/maingui_circle", 120, 120, 0xFFFFFFFF);
        WriteTexture("GUI/main/maingui_bar", 90, 28, 0xFF202020);
        WriteTexture("GUI/Gizmos/glow_star_01", 128, 128, 0x00000000);
        WriteTexture("Particles/nectar_01", 64, 64, 0xFFFFFF00);
        WriteTexture("Particles/essence_01", 64, 64, 0xFF00FFFF);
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
        WriteDataFile("Data/Scripts/BugInfos/ant.qsc", std::vector<uint8_t>(text.begin(), text.end()));
        auto* card = QNEW ceBugInfo();
        card->SetName("ant");
        context.bugInfos.Add(card);
        auto* entry = QNEW cSearchable();
        entry->SetName("ant");
        context.unlocked[0].Add(entry);
        world = QNEW cGameWorld();
        world->Setup();
        cGameInterface* hud = world->GetHUD();
        root->AddWidget(hud);
        world->Clear();
        world->Begin();
        hud->SetHidden(false);
        for (int frame = 0; frame < 64 * 12 && hud->GetScreenState() != cGameInterface::kScreenBattle; ++frame)
        {
            root->Update(kFrame);
        }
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

    cLogCapture log;
    cFakeTimeSource time;
    cQorrin application;  // for its time source
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem* fileSystem = QNEW cFileSystem();
    cRenderer* renderer = nullptr;
    cInterface* root = nullptr;
    cTexture* capture = nullptr;
    cLayer captureLayer;
    cFakeGameContext context;
    cLevel level;
    cGameWorld* world = nullptr;
};

uint32_t Channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFFu;
}

// Pixel centres of virtual points: 2.5 virtual units a pixel.
uint32_t At(const cTestImage& image, float virtualX, float virtualY)
{
    return image.GetPixel(uint32_t(virtualX / 2.5f), uint32_t(virtualY / 2.5f));
}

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
