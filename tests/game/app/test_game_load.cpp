// World loading behind the loading screen, with the GUI root's real faders, time
// stepped by hand and the real job thread: what the screen shows while a world
// builds, how long the loading screen stays, where each kind of world is read
// from, requests in a row, a console line typed during a load, the level's
// light, and quitting during a load. Waits on the job thread poll a condition
// and fail after a generous real-time bound; the pause after a build runs on
// the fake clock, so the test alone decides when it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/cConsole.h"
#include "engine/graphics/cLayer.h"
#include "engine/gui/cFader.h"
#include "game/app/cGame.h"
#include "game/app/cLoadScreen.h"
#include "game/app/cMenuInterface.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
constexpr int kStepMs = 10;
// Only catches a hang: the thread-sanitizer build runs these loads many times slower.
constexpr auto kPatience = std::chrono::seconds(300);

class cGameLoadTest : public cGameTest
{
protected:
    cGameLoadTest()
    {
        MakeFolder(folder / "Data/Worlds");
        MakeUserFolder();
    }

    void StartGame(cGame& game)
    {
        // A small back buffer: the loading screen's blur copies all of it every frame, and
        // nothing here depends on its size.
        game.width = 320;
        game.height = 200;
        Prepare(game);
        game.Start();
    }

    // Ticks of kStepMs until the condition holds (false: it never did in real time).
    template <typename Condition>
    bool TickUntil(cGame& game, Condition condition)
    {
        return TickUntilHolds(game, kStepMs, kPatience, condition);
    }

    // The world of that name ran to state 1 with its uncover finished.
    void LoadAndRun(cGame& game, const std::string& command)
    {
        game.Execute(command.c_str());
        ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
        ASSERT_TRUE(TickUntil(game, [&] { return Middle()->GetState() == cFader::kClear; }));
        ASSERT_EQ(game.GetState(), cGame::kStateWorldRunning);
    }

    uint32_t Now() const { return time.tick.load(); }
};

TEST_F(cGameLoadTest, AConsoleLoadFromAFreshStartShowsTheLoadingScreenAtOnceAndRunsTheWorld)
{
    WriteScript("Data/Worlds/meadow.qsc", {"SpawnEntity \"w1\" \"WAYPOINT\"", "SpawnEntity \"w2\" \"WAYPOINT\""});
    cGame game;
    StartGame(game);
    game.Execute("LoadWorld \"meadow\"");
    EXPECT_EQ(game.GetRequestedState(), cGame::kStateLoading);
    EXPECT_TRUE(game.GetWorld()->IsSetUp());

    // No cover from the start: the loading screen is current on the second step.
    Tick(game, kStepMs);
    Tick(game, kStepMs);
    ASSERT_EQ(game.GetState(), cGame::kStateLoading);
    EXPECT_TRUE(game.GetLoadScreen()->IsShown());
    EXPECT_TRUE(game.GetLoadScreen()->GetLayer()->IsVisible());
    EXPECT_NE(Middle()->GetState(), cFader::kFadingIn);

    ASSERT_TRUE(TickUntil(game, [&] { return game.GetState() == cGame::kStateWorldRunning; }));
    cGameWorld* world = game.GetWorld();
    EXPECT_TRUE(world->IsBegun());
    EXPECT_EQ(world->GetWorldName(), "meadow");
    EXPECT_NE(world->FindEntity("w1"), nullptr);
    EXPECT_NE(world->FindEntity("w2"), nullptr);
    EXPECT_FALSE(game.GetLoadScreen()->IsShown());
    EXPECT_TRUE(world->GetLayer()->IsVisible());
    EXPECT_FALSE(game.IsLoadPending());
}

TEST_F(cGameLoadTest, ALoadFromARunningWorldCoversShowsBuildsWaitsHalfASecondAndUncovers)
{
    WriteScript("Data/Worlds/first.qsc", {"SpawnEntity \"old\" \"WAYPOINT\""});
    WriteScript("Data/Worlds/second.qsc", {"SpawnEntity \"new\" \"WAYPOINT\""});
    cGame game;
    StartGame(game);
    LoadAndRun(game, "LoadWorld \"first\"");
    cGameWorld* world = game.GetWorld();
    ASSERT_NE(world->FindEntity("old"), nullptr);

    game.Execute("LoadWorld \"second\"");
    const uint32_t requested = Now();
    // 0.7 s of cover while the old world still runs and shows.
    ASSERT_TRUE(TickUntil(game, [&] { return game.GetState() == cGame::kStateLoading; }));
    EXPECT_GE(Now() - requested, 700u);
    const uint32_t shown = Now();
    EXPECT_TRUE(game.GetLoadScreen()->IsShown());
    // The build owns the world now: neither its layer nor the HUD shows or takes input.
    EXPECT_FALSE(world->GetLayer()->IsVisible());
    ASSERT_NE(world->GetHUD(), nullptr);
    EXPECT_TRUE(world->GetHUD()->IsHidden());
    EXPECT_FALSE(world->GetHUD()->IsActive());

    ASSERT_TRUE(TickUntil(game, [&] { return game.GetRequestedState() == cGame::kStateWorldRunning; }));
    // The loading screen stays at least half a second after the build.
    EXPECT_GE(Now() - shown, 500u);
    EXPECT_EQ(game.GetState(), cGame::kStateLoading);
    EXPECT_FALSE(world->GetLayer()->IsVisible());

    // Behind a cover again (it starts from wherever the uncover of the loading screen is).
    bool covered = false;
    ASSERT_TRUE(TickUntil(game, [&] {
        covered = covered || Middle()->GetState() == cFader::kFadingIn;
        return game.GetState() == cGame::kStateWorldRunning;
    }));
    EXPECT_TRUE(covered);
    EXPECT_EQ(world->FindEntity("old"), nullptr);
    EXPECT_NE(world->FindEntity("new"), nullptr);
    EXPECT_TRUE(world->GetLayer()->IsVisible());
    EXPECT_TRUE(world->GetHUD()->IsActive());
    EXPECT_FALSE(game.GetLoadScreen()->IsShown());
}

TEST_F(cGameLoadTest, EachKindOfWorldIsReadFromItsOwnFolderAndAMissingOneBeginsEmpty)
{
    WriteScript("Data/Worlds/tale.qsc", {"SpawnEntity \"fromData\" \"WAYPOINT\""});
    WriteScript("AppData/TovrelGames/Mandibo/tale.qsc", {"SpawnEntity \"fromUser\" \"WAYPOINT\""});
    // A level that names no world.
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/Levels");
    WriteScript("Data/Scripts/Levels/bare.qsc", {"sp \"Type\" \"battle\""});
    struct cCase
    {
        const char* command;
        const char* expected;  // null: no entity of the two
    } cases[] = {
        {"LoadWorld \"tale\"", "fromData"},
        {"LoadWorldSave \"tale\"", "fromUser"},
        {"LoadWorld \"nowhere\"", nullptr},
        {"LoadWorldSave \"nowhere\"", nullptr},
        // No name at all is the empty world too, not the one before.
        {"LoadWorld \"tale\"", "fromData"},
        {"LoadWorld \"\"", nullptr},
        {"LoadWorldSave \"tale\"", "fromUser"},
        {"LoadLevel \"bare\"", nullptr},
    };
    cGame game;
    StartGame(game);
    for (const cCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.command);
        LoadAndRun(game, testCase.command);
        cGameWorld* world = game.GetWorld();
        EXPECT_TRUE(world->IsBegun());
        for (const char* name : {"fromData", "fromUser"})
        {
            bool wanted = testCase.expected != nullptr && std::string(name) == testCase.expected;
            EXPECT_EQ(world->FindEntity(name) != nullptr, wanted) << name;
        }
    }
}

TEST_F(cGameLoadTest, RequestsInARowAndARequestFromAWorldScriptRunInPostingOrder)
{
    // "relay" asks for "last" while it is being built: that load follows it.
    WriteScript("Data/Worlds/one.qsc", {"SpawnEntity \"one\" \"WAYPOINT\""});
    WriteScript("Data/Worlds/relay.qsc", {"SpawnEntity \"relay\" \"WAYPOINT\"", "../LoadWorld \"last\""});
    WriteScript("Data/Worlds/last.qsc", {"SpawnEntity \"last\" \"WAYPOINT\""});
    cGame game;
    StartGame(game);
    game.Execute("LoadWorld \"one\"");
    game.Execute("LoadWorld \"relay\"");
    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    EXPECT_EQ(game.GetState(), cGame::kStateWorldRunning);
    cGameWorld* world = game.GetWorld();
    EXPECT_EQ(world->GetWorldName(), "last");
    EXPECT_NE(world->FindEntity("last"), nullptr);
    EXPECT_EQ(world->FindEntity("relay"), nullptr);
    EXPECT_EQ(world->FindEntity("one"), nullptr);
}

TEST_F(cGameLoadTest, AConsoleLineDuringTheCoverOrTheBuildRunsAndItsLoadFollows)
{
    WriteScript("Data/Worlds/first.qsc", {"SpawnEntity \"first\" \"WAYPOINT\""});
    WriteScript("Data/Worlds/second.qsc", {"SpawnEntity \"second\" \"WAYPOINT\""});
    WriteScript("Data/Worlds/typed.qsc", {"SpawnEntity \"typed\" \"WAYPOINT\""});
    for (bool duringBuild : {false, true})
    {
        SCOPED_TRACE(duringBuild ? "during the build" : "during the cover");
        cGame game;
        StartGame(game);
        LoadAndRun(game, "LoadWorld \"first\"");
        game.Execute("LoadWorld \"second\"");
        Tick(game, kStepMs);
        if (duringBuild)
        {
            ASSERT_TRUE(TickUntil(game, [&] { return game.GetState() == cGame::kStateLoading; }));
        }
        else
        {
            // The old world is still covered, and the load's job already waits for the loading
            // screen: the typed line waits for it in the console.
            ASSERT_EQ(game.GetState(), cGame::kStateWorldRunning);
            ASSERT_EQ(game.GetRequestedState(), cGame::kStateLoading);
        }
        ASSERT_EQ(game.GetPendingJobs(), 1);
        cConsole* console = game.GetConsole();
        ASSERT_NE(console, nullptr);
        console->Open();
        for (char c : std::string("LoadWorld \"typed\""))
        {
            console->OnChar(c);
        }
        console->OnChar(13);
        EXPECT_EQ(console->GetHeldLineCount(), 1);
        ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
        ASSERT_TRUE(TickUntil(game, [&] { return game.GetState() == cGame::kStateWorldRunning; }));
        EXPECT_EQ(std::string(game.GetWorld()->GetWorldName().GetText()), "typed");
        EXPECT_NE(game.GetWorld()->FindEntity("typed"), nullptr);
    }
}

TEST_F(cGameLoadTest, TheLevelsAmbientLightSetDuringTheBuildReachesTheRendererOnceTheWorldRuns)
{
    WriteScript("Data/Worlds/meadow.qsc", {"SpawnEntity \"w1\" \"WAYPOINT\""});
    cGame game;
    StartGame(game);
    auto* level = QNEW cLevel();
    level->SetStringProperty("Type", "battle");
    game.AdoptLevel(level);
    level->Execute("setlight 0 ff000000 ff336699 ffffffff 1 60 0 30 0");
    ASSERT_EQ(level->GetCurrentLight().ambientColor, 0xFF336699u);
    // The build applies the level's light on the job thread; the renderer takes its part on
    // this thread.
    game.GetRenderer()->SetAmbientModulation(0xFF000000u);
    LoadAndRun(game, "LoadWorld \"meadow\"");
    EXPECT_EQ(game.GetRenderer()->GetAmbientModulation(), 0xFF336699u);
}

TEST_F(cGameLoadTest, AQuitDuringTheCoverOrTheBuildEndsTheProgramAndTheLoad)
{
    WriteScript("Data/Worlds/meadow.qsc", {"SpawnEntity \"w1\" \"WAYPOINT\""});
    for (bool duringBuild : {false, true})
    {
        SCOPED_TRACE(duringBuild ? "during the build" : "during the cover");
        cGame game;
        StartGame(game);
        LoadAndRun(game, "LoadWorld \"meadow\"");
        game.Execute("LoadWorld \"meadow\"");
        Tick(game, kStepMs);
        if (duringBuild)
        {
            // The build is posted and, without more time, held in its pause at the latest.
            ASSERT_TRUE(TickUntil(game, [&] { return game.GetState() == cGame::kStateLoading; }));
            Tick(game, 0);
        }
        game.SetState(cGame::kStateQuitting);
        game.SetState(cGame::kStateQuitting);
        EXPECT_TRUE(game.IsQuitRequested());
        // The load ends by itself, without the clock moving on.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (game.GetPendingJobs() > 0 && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(game.GetPendingJobs(), 0);
    }
}
}  // namespace

namespace
{
// "LoadLevel" typed in the console leaves the menu's pages for the battle, as a mission button
// does; a menu level, a hidden menu and a battle already shown keep their page.
TEST_F(cGameLoadTest, ALevelLoadedFromTheConsoleLeavesTheMenuForTheBattle)
{
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/Levels");
    WriteScript("Data/Worlds/meadow.qsc", {"SpawnEntity \"w1\" \"WAYPOINT\""});
    WriteScript("Data/Scripts/Levels/duel.qsc", {"sp \"World\" \"meadow\"", "sp \"Type\" \"multibattle\""});
    WriteScript("Data/Scripts/Levels/menu.qsc", {"sp \"World\" \"meadow\"", "sp \"Type\" \"menu\""});
    struct cCase
    {
        int page;
        const char* line;
        bool leaves;  // for the battle page; else the page stays
    };
    using M = cMenuInterface;
    const cCase cases[] = {
        {M::kMainPage, "LoadLevel \"duel\"", true},
        {M::kMapPage, "LoadLevel \"duel\"", true},
        {M::kMainPage, "LoadLevel \"menu\"", false},
        {M::kMainPage, "LoadLevel \"missing/../duel\"", false},
        {M::kMainPage, "LoadLevel \"nowhere\"", false},
        {M::kHiddenPage, "LoadLevel \"duel\"", false},
    };
    for (const cCase& test : cases)
    {
        SCOPED_TRACE(test.line);
        cGame game;
        StartGame(game);
        game.GetMenu()->SetPage(test.page);
        const int before = game.GetMenu()->GetPage();
        game.Execute(test.line);
        EXPECT_EQ(game.GetMenu()->GetPage(), test.leaves ? int(M::kBattlePage) : before);
        ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    }
}
}  // namespace
