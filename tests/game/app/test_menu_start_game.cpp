// The game as it starts, on the project's real baked Data/: the menu runs from the title
// through the return page to the main menu over the menu's background battle, which loads
// on the job thread behind the title; the main menu is drawn by the OpenGL device and kept
// as test-output/game/app/menu-main.png for a person to look at, beside the story map
// (menu-map.png), the first mission a few seconds in (battle-level_01.png) and its won
// results page (results.png).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/NameLookups.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/entities/ceBug.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "game/world/ciBugButton.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/game/app/GameTestSupport.h"
#include "tests/game/app/cCapturingDisplay.h"
#include "tests/support/GateArrows.h"
#include "tests/support/WindowKeys.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
const fs::path kShippedData = fs::path(QORRIN_SOURCE_DIR) / "Data";
const std::string kPixelFolder = QORRIN_TEST_OUTPUT_DIR "/game/app";
// Only catches a hang: the background battle's load and the results' count-up end long before,
// also in a sanitizer build.
constexpr auto kPatience = std::chrono::seconds(300);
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

    // From the main menu into level_01 as the story map starts it, with a new player's profile
    // as the game writes it (the starter types unlocked), until the HUD has filled its slots;
    // the pointer rests in the middle of the field.
    ::testing::AssertionResult StartFirstMission(cGame& game)
    {
        WriteScript("AppData/TovrelGames/Mandibo/profile1.qsc",
                    {"sp \"PlayerName\" \"Ann\"", "UnlockBug \"ant\"", "UnlockBug \"bee\"",
                     "UnlockBug \"littlebeetle\"", "UnlockLevel \"level_01\""});
        if (::testing::AssertionResult started = StartAtMainMenu(game); !started)
        {
            return started;
        }
        cMenuInterface* menu = game.GetMenu();
        menu->SetPage(cMenuInterface::kMapPage);
        game.LoadLevel("level_01");
        menu->SetPage(cMenuInterface::kBattlePage);
        if (!TickUntil(game, [&] {
                return game.GetState() == cGame::kStateWorldRunning && game.GetLevel() != nullptr &&
                       game.GetLevel()->GetLevelName() == cString("level_01");
            }))
        {
            return ::testing::AssertionFailure() << "level_01 never ran";
        }
        cGameInterface* hud = game.GetWorld()->GetHUD();
        if (!TickUntil(game, [&] { return hud->AreSlotsBuilt(); }))
        {
            return ::testing::AssertionFailure() << "the HUD never filled its slots";
        }
        screen.gui->SetWindowMouse(kWidth / 2, kHeight / 2);
        return ::testing::AssertionSuccess();
    }

    // The player sends one of each starter type, a lane each, as a click on a gate's arrow
    // does; the enemy sends three ants as its waves do.
    void SendStarterBugs(cGame& game)
    {
        cGameWorld* world = game.GetWorld();
        cePlayer* player = world->GetPlayer(0);
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(player->GetCardCount(), 3);
        int lane = 0;
        for (const char* type : {"ant", "bee", "littlebeetle"})
        {
            player->SetSelectedCard(player->FindCard(type));
            world->SetHoveredEntity(GateArrowOf(*cInterpreter::Get(), world->FindStart(0, lane++)));
            world->OnEvent(nullptr, kWidgetMouseDown, 0, 0.0f, 0.0f, 0);
            EXPECT_EQ(player->GetSelectedCard(), nullptr) << type << " was launched";
        }
        world->SetHoveredEntity(nullptr);
        for (int enemyLane = 0; enemyLane < 3; ++enemyLane)
        {
            EXPECT_NE(world->LaunchBug("ant", 1, enemyLane, false, false), nullptr);
        }
    }

    // True once no bug of the world waits for its class: the job thread reads classes at its own
    // pace, so what a battle does a given time after a launch is timed from here.
    static bool EveryClassIsIn(const cGameWorld& world)
    {
        for (int i = 0; i < world.GetChildCount(); ++i)
        {
            auto* bug = dynamic_cast<ceBug*>(world.GetChild(i));
            if (bug != nullptr && bug->GetPendingJobs() > 0)
            {
                return false;
            }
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
    // The white cover is gone: the bottom left corner shows the battle.
    EXPECT_GT(ColorDistance(image.GetPixel(4, kHeight - 4), 0xFFFFFFFF), 16);
    // Beyond the meadow's far edge (the top left) the sky is the fog's colour, not burnt white
    // by the loading screen's blur added over the battle.
    EXPECT_LT(ColorDistance(image.GetPixel(100, 100), game.GetWorld()->GetLayer()->GetClearColor()), 16);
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
    // The map scrolls with the pointer: in the middle of the screen it shows the campaign.
    screen.gui->SetWindowMouse(kWidth / 2, kHeight / 2);
    menu->SetPage(cMenuInterface::kMapPage);
    TickFor(game, 4000);
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kMapPage);
    const cInterfaceObject* map = menu->GetWidget(cMenuInterface::kMapBackground);
    const int virtualWidth = cInterfaceObject::GetVirtualWidth();
    for (const cButton* button : menu->GetMapButtons())
    {
        if (!button->IsHidden() && button->IsActive())
        {
            const float left = map->GetX() + button->GetX();
            EXPECT_GE(left, 0.0f) << button->GetName().GetText();
            EXPECT_LE(left + button->GetWidth(), float(virtualWidth)) << button->GetName().GetText();
        }
    }
    if (!Keep("menu-map.png"))
    {
        return SkipWithoutOpenGl("no OpenGL device", "story map pixel test");
    }
}

TEST_F(cMenuStartGameTest, TheFirstMissionRunsWithItsHud)
{
    ASSERT_TRUE(linked);
    cGame game;
    ASSERT_TRUE(StartFirstMission(game));
    cGameWorld* world = game.GetWorld();
    cGameInterface* hud = world->GetHUD();
    SendStarterBugs(game);
    TickFor(game, 6000);
    EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kBattlePage);
    EXPECT_EQ(hud->GetScreenState(), int(cGameInterface::kScreenBattle));
    EXPECT_EQ(world->GetBugCount(0), 3);
    for (int j = 0; j < 3; ++j)
    {
        const ciBugButton* slot = hud->GetSlot(0, j);
        EXPECT_NE(slot->GetBugInfo(), nullptr) << "slot " << j;
        EXPECT_FALSE(slot->IsMoving()) << "slot " << j << " has arrived";
        EXPECT_EQ(slot->GetX(), 16.0f) << "slot " << j;
    }
    const bool kept = Keep("battle-level_01.png");

    // Past the HUD and the world, an Escape tapped as the window delivers it pauses.
    TapKey(cKeyboardState::Get(), *cInterface::GetCurrent(), SDL_SCANCODE_ESCAPE);
    Tick(game, kTickMs);
    Tick(game, kTickMs);
    EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kPausePage);
    if (!kept)
    {
        return SkipWithoutOpenGl("no OpenGL device", "battle pixel test");
    }
}

TEST_F(cMenuStartGameTest, AWonFirstMissionEndsOnTheResultsPage)
{
    ASSERT_TRUE(linked);
    cGame game;
    ASSERT_TRUE(StartFirstMission(game));
    cMenuInterface* menu = game.GetMenu();
    SendStarterBugs(game);
    TickFor(game, 3000);
    // The enemy hive breaks as it does when the player's bugs reach it.
    game.DamageEnemyBase(game.GetLevel()->GetEnemyBase());
    ASSERT_TRUE(TickUntil(game, [&] { return menu->GetPage() == cMenuInterface::kResultsPage; }));
    EXPECT_TRUE(game.GetWorld()->GetHUD()->IsWon());
    // The medals are revealed one after another, the essence counts up.
    ASSERT_TRUE(TickUntil(game, [&] { return menu->GetMedalRevealTick() >= 20; }));
    TickFor(game, 2000);
    EXPECT_EQ(menu->GetPage(), cMenuInterface::kResultsPage);
    if (!Keep("results.png"))
    {
        return SkipWithoutOpenGl("no OpenGL device", "results pixel test");
    }
}
}  // namespace

// Steady frames use the handles they resolved when things loaded: over a second of a main menu at
// rest (its background battle running) no text, texture, property, sound, group or class is looked
// up by name, and in the first mission under way only an event's frame may look one up.
TEST_F(cMenuStartGameTest, AMainMenuAtRestLooksUpNoNames)
{
    ASSERT_TRUE(linked);
    cGame game;
    ASSERT_TRUE(StartAtMainMenu(game));
    TickFor(game, 4000);
    {
        cNameLookupRecorder recorder;
        const uint64_t before = NameLookups::Total();
        TickFor(game, 1000);
        EXPECT_EQ(NameLookups::Total() - before, 0u) << "the main menu looked up:\n" << recorder.Describe();
    }
}

TEST_F(cMenuStartGameTest, ASettledFirstMissionLooksUpNoNames)
{
    ASSERT_TRUE(linked);
    cGame game;
    ASSERT_TRUE(StartFirstMission(game));
    SendStarterBugs(game);
    ASSERT_TRUE(TickUntil(game, [&] { return EveryClassIsIn(*game.GetWorld()); }));
    TickFor(game, 5000);
    // An event may look a name up once (a spawn, a handle's first use, as a first bloom); which
    // frames hold one depends on when the job thread finished each class. What must not happen
    // is a name looked up frame after frame: the second of frames counted holds at most two
    // frames that look anything up.
    int framesLookingUp = 0;
    std::string lookedUp;
    for (int elapsed = 0; elapsed < 1000; elapsed += kTickMs)
    {
        cNameLookupRecorder recorder;
        const uint64_t before = NameLookups::Total();
        Tick(game, kTickMs);
        if (NameLookups::Total() != before)
        {
            framesLookingUp++;
            lookedUp += recorder.Describe();
        }
    }
    EXPECT_LE(framesLookingUp, 2) << "the battle looked up:\n" << lookedUp;
}
