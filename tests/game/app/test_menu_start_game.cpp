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
#include "tests/game/app/cCapturingDisplay.h"
#include "tests/support/WindowKeys.h"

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
        return TickUntilHolds(game, kTickMs, kPatience, condition);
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
    // Keeps its capture through the menu level's load.
    cCapturingDisplay screen{kWidth, kHeight, true};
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
    const bool kept = Keep("battle-level_01.png");

    // Past the HUD and the world, an Escape tapped as the window delivers it pauses.
    TapKey(cKeyboardState::Get(), *cInterface::GetCurrent(), SDL_SCANCODE_ESCAPE);
    Tick(game, kTickMs);
    Tick(game, kTickMs);
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kPausePage);
    if (!kept)
    {
        return SkipWithoutOpenGl("no OpenGL device", "battle pixel test");
    }
}
}  // namespace
