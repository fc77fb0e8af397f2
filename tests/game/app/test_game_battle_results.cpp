// What the results pages read of the application: neutral values without a level, world or
// player, the current level's properties, player 0's statistics of the battle, the battle
// serial the HUD raises and the rows of a level's high-score table.
#include <gtest/gtest.h>

#include <string>

#include "game/app/cBattleView.h"
#include "game/app/cGame.h"
#include "game/app/cMenuHost.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
// The tests read the game through its cBattleView and cMenuHost base classes, so they check what a
// results page would receive, not the game's own members. Values are planted on the concrete
// level, player, score table and HUD, then read back through those interfaces. The game must be
// started first, and the world set up and begun before its player is used. Figures such as 83.5,
// 65.25 and 8.5 are exact in binary floating point, so plain equality is enough.
class cGameResultsSeamsTest : public cGameTest
{
};

TEST_F(cGameResultsSeamsTest, LevelPropertiesAndHighScoreRowsAreReadThroughTheSeams)
{
    cGame game;
    Prepare(game);
    game.Start();
    const cBattleView& view = game;
    // With no level adopted, a number property reads as 0 and a string property as empty text.
    EXPECT_EQ(view.GetLevelNumber("DefenseTime"), 0.0f);
    EXPECT_EQ(std::string(view.GetLevelString("Type").GetText()), "");
    auto* level = QNEW cLevel();
    level->SetStringProperty("Type", "challenge");
    level->SetStringProperty("WinText", "WIN_07");
    // The level reads its live mission timer, set half a second on.
    level->SetProperty("DefenseTime", 83.0f);
    level->SetProperty("InitialNectar", 120.0f);
    game.AdoptLevel(level);
    EXPECT_TRUE(view.IsLevelLoaded());
    EXPECT_EQ(std::string(view.GetLevelString("Type").GetText()), "challenge");
    EXPECT_EQ(std::string(view.GetLevelString("WinText").GetText()), "WIN_07");
    // The live timer is read, not the stored property: 83 was set, and the half second on top
    // gives 83.5.
    EXPECT_EQ(view.GetLevelNumber("DefenseTime"), 83.5f);
    EXPECT_EQ(view.GetLevelNumber("InitialNectar"), 120.0f);

    const cMenuHost& host = game;
    cString player;
    float score = -1.0f;
    // A level without scores returns false, yet both outputs are still overwritten: score goes
    // from -1 to 0 and the name becomes a dash.
    EXPECT_FALSE(host.GetHighScoreRow("level_09", 0, player, score));
    EXPECT_EQ(std::string(player.GetText()), "-");
    EXPECT_EQ(score, 0.0f);
    game.AddHighScore("level_09", "Ann", 40.0f);
    // Bob is added second but scores more, 65.25 against 40, so the table must sort highest first
    // to give him row 0.
    game.AddHighScore("level_09", "Bob", 65.25f);
    ASSERT_TRUE(host.GetHighScoreRow("level_09", 0, player, score));
    EXPECT_EQ(std::string(player.GetText()), "Bob");
    EXPECT_EQ(score, 65.25f);
    ASSERT_TRUE(host.GetHighScoreRow("level_09", 1, player, score));
    EXPECT_EQ(std::string(player.GetText()), "Ann");
    // Rows 0 to 4 exist once a level has a table; an unfilled one returns true with a dash as the
    // name. Rows 5 and -1 are out of range and return false.
    ASSERT_TRUE(host.GetHighScoreRow("level_09", 4, player, score));
    EXPECT_EQ(std::string(player.GetText()), "-");
    EXPECT_FALSE(host.GetHighScoreRow("level_09", 5, player, score));
    EXPECT_FALSE(host.GetHighScoreRow("level_09", -1, player, score));
}

TEST_F(cGameResultsSeamsTest, PlayerStatisticsAndTheBattleSerialComeFromTheWorld)
{
    cGame game;
    Prepare(game);
    game.Start();
    const cBattleView& view = game;
    ASSERT_TRUE(view.HasBattleWorld());
    cGameWorld* world = game.GetWorld();
    world->Setup();
    world->Begin();
    ASSERT_TRUE(view.HasBattlePlayer(0));
    EXPECT_FALSE(view.HasBattlePlayer(1)) << "single play has no second player";
    cePlayer* player = world->GetPlayer(0);
    player->collectedNectar = 250;
    player->bugsCreated = 12;
    player->bugsLost = 5;
    // The view reports this field as the number of bugs defeated.
    player->battlesWon = 7;
    player->SetHiveHealth(8.5f);
    EXPECT_EQ(view.GetCollectedNectar(0), 250);
    EXPECT_EQ(view.GetBugsCreated(0), 12);
    EXPECT_EQ(view.GetBugsLost(0), 5);
    EXPECT_EQ(view.GetBugsDefeated(0), 7);
    EXPECT_EQ(view.GetHiveHealth(0), 8.5f);
    // Asking for the absent player 1 is allowed and yields zeros.
    EXPECT_EQ(view.GetCollectedNectar(1), 0);
    EXPECT_EQ(view.GetHiveHealth(1), 0.0f);

    // Each battle staged raises the serial; entering the state shown raises nothing.
    cGameInterface* hud = world->GetHUD();
    // Going to idle first makes the intro below a real change of screen, whatever the HUD showed
    // before.
    hud->SetScreen(cGameInterface::kScreenIdle);
    hud->SetScreen(cGameInterface::kScreenIntro);
    const int32_t first = view.GetBattleSerial();
    EXPECT_GT(first, 0);
    hud->SetScreen(cGameInterface::kScreenIntro);
    EXPECT_EQ(view.GetBattleSerial(), first);
    hud->SetScreen(cGameInterface::kScreenBattle);
    EXPECT_EQ(view.GetBattleSerial(), first);
    hud->SetScreen(cGameInterface::kScreenIdle);
    hud->SetScreen(cGameInterface::kScreenIntro);
    EXPECT_EQ(view.GetBattleSerial(), first + 1);
}
}  // namespace
