// cGame as the menu's cBattleView: the world's HUD state and screen, medals, each side's
// essence and nectar, the running time, the mouse and the level's name; with them the
// mission's save and continue and the music, which cMenuHost asks.
#include "engine/core/cSoundManager.h"
#include "game/app/cGame.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

// Passes the menu's requests and questions on to the world, its HUD, the sound manager or the
// level. The pointers are tested on every such call, since they can be null: a command is then
// dropped, not kept for later, and a query returns an idle, false, zero or empty value. Saving and
// continuing go straight to cGame's own save methods with no test here.
void cGame::SaveMission()
{
    SaveGame();
}

void cGame::ContinueMission()
{
    ContinueSavedGame();
}

void cGame::PlayMusic(const cString& name, float volume, int mode, float fadeTime, int32_t startOffset)
{
    if (cSoundManager* sounds = GetSoundManager())
    {
        sounds->PlayMusic(name, volume, mode, fadeTime, startOffset);
    }
}

bool cGame::IsNoSound() const
{
    // Tells only whether a sound manager exists; one that has no device still counts as sound.
    return GetSoundManager() == nullptr;
}

int32_t cGame::GetHudState() const
{
    // Without a HUD the menu sees the idle screen state; the tests run left to right, so GetHUD is
    // never called on a null world.
    return world != nullptr && world->GetHUD() != nullptr ? world->GetHUD()->GetScreenState()
                                                          : int32_t(cGameInterface::kScreenIdle);
}

void cGame::SetScreen(int32_t state)
{
    if (world != nullptr && world->GetHUD() != nullptr)
    {
        world->GetHUD()->SetScreen(state);
    }
}

bool cGame::IsMissionWon() const
{
    // False also covers having no world or HUD, so it must not be read as a lost mission.
    return world != nullptr && world->GetHUD() != nullptr && world->GetHUD()->IsWon();
}

bool cGame::IsMedalWon(int32_t medal) const
{
    return world != nullptr && world->GetHUD() != nullptr && world->GetHUD()->IsMedalWon(medal);
}

bool cGame::IsPaused() const
{
    return world != nullptr && world->IsPaused();
}

int32_t cGame::GetEssence(int32_t side) const
{
    cePlayer* player = world != nullptr ? world->GetPlayer(side) : nullptr;
    return player != nullptr ? player->GetEssenceCount() : 0;
}

int32_t cGame::GetNectar(int32_t side) const
{
    cePlayer* player = world != nullptr ? world->GetPlayer(side) : nullptr;
    return player != nullptr ? player->GetNectarCount() : 0;
}

float cGame::GetRunningTime() const
{
    return world != nullptr ? world->GetRunningTime() : 0.0f;
}

cVector cGame::GetMousePosition() const
{
    return world != nullptr ? world->GetMousePosition() : cVector{};
}

cString cGame::GetCurrentLevelName() const
{
    // Uses the name of the loaded level, not the level object's module name, which stays the same
    // across loads.
    return level != nullptr ? level->GetLevelName() : cString();
}
