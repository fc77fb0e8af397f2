// cGame as the cBattleView of the results and status pages: the battle's statistics, the
// current level's properties and the battle serial; and, as cMenuHost, the high-score rows.
#include "game/app/cGame.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

namespace
{
// Answers the pages' queries from the world, its HUD or the level at the moment of the call, and
// gives a neutral value when the object behind a query is absent. Per-side figures go through
// PlayerOf and StatOf, so a null world and a null player end in the same default. High-score rows
// are looked up in highScores by level name instead, so they need neither a world nor a loaded
// level.
cePlayer* PlayerOf(cGameWorld* world, int32_t side)
{
    return world != nullptr ? world->GetPlayer(side) : nullptr;
}

// A side's statistic, or zero while that side has no player (no battle, or the side unused).
template <typename T>
T StatOf(cGameWorld* world, int32_t side, T (cePlayer::*stat)() const)
{
    cePlayer* player = PlayerOf(world, side);
    // T is deduced from the getter passed in, so the fallback is a zero of that getter's own type.
    return player != nullptr ? (player->*stat)() : T{};
}
}  // namespace

bool cGame::IsLevelLoaded() const
{
    return level != nullptr;
}

bool cGame::HasBattleWorld() const
{
    // True once the world object exists, even before its Setup or Begin, so it does not prove that
    // a battle is running.
    return world != nullptr;
}

bool cGame::HasBattlePlayer(int32_t side) const
{
    return PlayerOf(world, side) != nullptr;
}

int32_t cGame::GetCollectedNectar(int32_t side) const
{
    return StatOf(world, side, &cePlayer::GetCollectedNectar);
}

int32_t cGame::GetBugsCreated(int32_t side) const
{
    return StatOf(world, side, &cePlayer::GetBugsCreated);
}

int32_t cGame::GetBugsLost(int32_t side) const
{
    return StatOf(world, side, &cePlayer::GetBugsLost);
}

int32_t cGame::GetBugsDefeated(int32_t side) const
{
    return StatOf(world, side, &cePlayer::GetBugsDefeated);
}

float cGame::GetHiveHealth(int32_t side) const
{
    return StatOf(world, side, &cePlayer::GetHiveHealth);
}

float cGame::GetLevelNumber(const cString& property) const
{
    return level != nullptr ? level->GetProperty(property) : 0.0f;
}

cString cGame::GetLevelString(const cString& property) const
{
    return level != nullptr ? level->GetStringProperty(property) : cString();
}

int32_t cGame::GetBattleSerial() const
{
    return world != nullptr && world->GetHUD() != nullptr ? world->GetHUD()->GetBattleSerial() : 0;
}

bool cGame::GetHighScoreRow(const cString& levelName, int rank, cString& player, float& score) const
{
    static_assert(cHighScores::kRows == kHighScoreRows, "the menu reads as many rows as a table holds");
    // The cast is unchecked and relies on highScores holding only cHighScores entries, as
    // AddHighScore adds them.
    const auto* table = static_cast<const cHighScores*>(highScores.Find(levelName));
    if (table == nullptr || rank < 0 || rank >= cHighScores::kRows)
    {
        // Both outputs are set on failure too; kNoPlayer also fills unused rows, so only the
        // return value tells a missing table from an empty row.
        player = cHighScores::kNoPlayer;
        score = 0.0f;
        return false;
    }
    player = table->GetPlayer(rank);
    score = table->GetScore(rank);
    return true;
}
