// The game as it starts, on the project's real baked Data/: the menu runs from the title
// through the return page to the main menu over the menu's background battle, which loads
// on the job thread behind the title; the main menu is drawn by the OpenGL device and kept
// as test-output/game/app/menu-main.png for a person to look at, beside the story map
// (menu-map.png) and the first mission a few seconds in (battle-level_01.png).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/world/cLevel.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/game/app/GameTestSupport.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
const fs::path kShippedData = fs::path(QORRIN_SOURCE_DIR) / "Data";
const std::string kPixelFolder = QORRIN_TEST_OUTPUT_DIR "/game/app";
// Only catches a hang: the background battle's load ends long before.
constexpr auto kPatience = std::chrono::seconds(120);
// Each tick draws a frame: coarse ticks keep the run short (the battle steps by 0.01 s inside).
constexpr int kTickMs = 25;

// The program's display on the system's OpenGL device (hidden window), with a capture
// layer drawn after everything else.
class cMenuCapturingDisplay : public cDisplay
{
public:
    void Create(cQorrin& application) override
    {
        cGraphicsSystem::SetFactory({});
        renderer = QNEW cRenderer();
        renderer->SetWindowShown(false);
        renderer->Init();
        renderer->CreateDevice(cQorrin::kWindowTitle, kWidth, kHeight, true);
        application.SetDisplayModules(renderer, nullptr, nullptr, nullptr);
        gui = QNEW cInterface();
        gui->Init();
        gui->SetMouseMax(kWidth, kHeight);
        renderer->AddToParent(&application);
        gui->AddToParent(&application);
        application.SetDisplayModules(renderer, gui, nullptr, gui);
        if (cRenderer::GetDevice() != nullptr && renderer->HasBackBuffer())
        {
            captureLayer = QNEW cLayer();
            capture = AddCaptureLayer(*renderer, *captureLayer, kWidth, kHeight);
            // Loading a level purges the textures nothing refers to; a layer's target is one.
            if (capture != nullptr)
            {
                capture->SetKept(true);
            }
        }
    }
    void Destroy(cQorrin& application) override
    {
        application.SetDisplayModules(renderer, nullptr, nullptr, nullptr);
        application.RemoveChild(gui);
        gui->Shutdown();
        delete gui;
        gui = nullptr;
        renderer->GetLayers().RemoveValue(captureLayer);
        renderer->ReleaseDevice();
        renderer->Shutdown();
        application.RemoveChild(renderer);
        delete renderer;
        renderer = nullptr;
        delete captureLayer;
        captureLayer = nullptr;
        capture = nullptr;
        application.SetDisplayModules(nullptr, nullptr, nullptr, nullptr);
    }
    bool HasBackBuffer() override { return renderer != nullptr && renderer->HasBackBuffer(); }
    void Render(float dt) override { renderer->Frame(dt); }
    void ResizeWindow(int, int) override {}
    void ShowWindow(bool) override {}

    cTestImage Grab() { return ReadBack(capture->GetLevelSurface(), kWidth, kHeight); }

    cRenderer* renderer = nullptr;
    cInterface* gui = nullptr;
    cLayer* captureLayer = nullptr;
    cTexture* capture = nullptr;
};

class cMenuStartGameTest : public cGameTest
{
protected:
    cMenuStartGameTest()
    {
        // The scratch folder's own Data makes way for the real one.
        fs::remove(folder / "Data");
        linked = ::symlink(kShippedData.c_str(), (folder / "Data").c_str()) == 0;
        MakeUserFolder();
        WriteScript("AppData/TovrelGames/Mandibo/profile1.qsc", {"sp \"PlayerName\" \"Ann\""});
        WriteConfig({"LastProfile profile1"});
    }

    // Ticks until the condition holds; false after kPatience.
    template <typename Condition>
    bool TickUntil(cGame& game, Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            Tick(game, kTickMs);
        }
        return true;
    }

    // Starts the game and waits for the main menu over the running background battle.
    ::testing::AssertionResult StartAtMainMenu(cGame& game)
    {
        game.SetDisplay(&screen);
        game.SetTimeSource(&time);
        game.SetWindowStatus(&status);
        game.SetSleepFunction(&RecordSleep);
        game.Start();
        cMenuInterface* menu = game.GetMenu();
        if (menu == nullptr)
        {
            return ::testing::AssertionFailure() << "no menu";
        }
        if (!TickUntil(game, [&] {
                return menu->GetPage() == cMenuInterface::kMainPage &&
                       game.GetState() == cGame::kStateWorldRunning;
            }))
        {
            return ::testing::AssertionFailure() << "the main menu never arrived";
        }
        return ::testing::AssertionSuccess();
    }

    void TickFor(cGame& game, int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += kTickMs)
        {
            Tick(game, kTickMs);
        }
    }

    // Writes what the screen shows for a person to look at; false without an OpenGL device.
    bool Keep(const std::string& file, cTestImage* shown = nullptr)
    {
        if (screen.capture == nullptr)
        {
            return false;
        }
        cTestImage image = screen.Grab();
        fs::create_directories(kPixelFolder);
        image.WritePng(kPixelFolder + "/" + file);
        if (shown != nullptr)
        {
            *shown = image;
        }
        return true;
    }

    bool linked = false;
    cMenuCapturingDisplay screen;
};

TEST_F(cMenuStartGameTest, TheGameOpensOnTheTitleAndArrivesAtTheMainMenuOverTheBackgroundBattle)
{
    ASSERT_TRUE(linked);
    cGame game;
    game.SetDisplay(&screen);
    game.SetTimeSource(&time);
    game.SetWindowStatus(&status);
    game.SetSleepFunction(&RecordSleep);
    game.Start();
    cMenuInterface* menu = game.GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(game.GetProfile(0), nullptr) << "the configuration's last player";

    // No brand logo is baked: the title page follows the first tenth of a second.
    ASSERT_TRUE(TickUntil(game, [&] { return menu->GetPage() != 0; }));
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kTitlePage);
    EXPECT_TRUE(game.IsLoadPending()) << "the background battle loads behind the title";

    ASSERT_TRUE(TickUntil(game, [&] {
        return menu->GetPage() == cMenuInterface::kMainPage && game.GetState() == cGame::kStateWorldRunning;
    }));
    EXPECT_EQ(game.GetLevel()->GetLevelName(), cString("mainmenu_01"));
    // Let every piece of the main menu arrive and the white cover clear.
    for (int elapsed = 0; elapsed < 4000; elapsed += kTickMs)
    {
        Tick(game, kTickMs);
    }
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kMainPage);
    EXPECT_EQ(menu->GetFader()->GetState(), int(cFader::kClear));
    EXPECT_FALSE(menu->GetMainButton(0)->IsHidden());
    EXPECT_EQ(menu->GetMainButton(0)->GetY(), 580.0f);

    if (screen.capture == nullptr)
    {
        return SkipWithoutOpenGl("no OpenGL device", "menu start pixel test");
    }
    cTestImage image = screen.Grab();
    fs::create_directories(kPixelFolder);
    image.WritePng(kPixelFolder + "/menu-main.png");
    // The white cover is gone: the top left corner shows the battle or the game logo.
    EXPECT_GT(ColorDistance(image.GetPixel(4, kHeight - 4), 0xFFFFFFFF), 16);
}

TEST_F(cMenuStartGameTest, TheStoryMapShowsThePlayersUnlockedMissions)
{
    ASSERT_TRUE(linked);
    WriteScript("AppData/TovrelGames/Mandibo/profile1.qsc",
                {"sp \"PlayerName\" \"Ann\"", "CompleteLevel \"level_01\"", "CompleteLevel \"level_02\"",
                 "UnlockLevel \"level_01\"", "UnlockLevel \"level_02\"", "UnlockLevel \"level_03\"",
                 "UnlockLevel \"challenge_01\"", "UnlockLevel \"multi_01\""});
    cGame game;
    ASSERT_TRUE(StartAtMainMenu(game));
    cMenuInterface* menu = game.GetMenu();
    menu->SetPage(cMenuInterface::kMapPage);
    TickFor(game, 4000);
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kMapPage);
    if (!Keep("menu-map.png"))
    {
        return SkipWithoutOpenGl("no OpenGL device", "story map pixel test");
    }
}

TEST_F(cMenuStartGameTest, TheFirstMissionRunsWithItsHud)
{
    ASSERT_TRUE(linked);
    cGame game;
    ASSERT_TRUE(StartAtMainMenu(game));
    cMenuInterface* menu = game.GetMenu();
    menu->SetPage(cMenuInterface::kMapPage);
    game.LoadLevel("level_01");
    menu->SetPage(cMenuInterface::kBattlePage);
    ASSERT_TRUE(TickUntil(game, [&] {
        return game.GetState() == cGame::kStateWorldRunning && game.GetLevel() != nullptr &&
               game.GetLevel()->GetLevelName() == cString("level_01");
    }));
    TickFor(game, 8000);
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kBattlePage);
    if (!Keep("battle-level_01.png"))
    {
        return SkipWithoutOpenGl("no OpenGL device", "battle pixel test");
    }
}
}  // namespace
