// What the menu's pages and frame ask of cGame, as cMenuHost (the music position, the
// volumes) and as cBattleView (the current level's music, the world's paused flag).
#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundManager.h"
#include "game/app/cGame.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

bool cGame::GetMusicPosition(int32_t& position) const
{
    cSoundManager* sounds = GetSoundManager();
    cSoundChannel* channel = sounds != nullptr ? sounds->GetMusicChannel() : nullptr;
    if (channel == nullptr)
    {
        return false;
    }
    position = channel->GetStreamPosition();
    return true;
}

void cGame::GetVolumes(float& effects, float& music) const
{
    CurrentVolumes(effects, music);
}

bool cGame::IsBattleStarted() const
{
    return level != nullptr && level->IsBattleStarted();
}

cString cGame::GetLevelMusic() const
{
    return level != nullptr && level->HasStringProperty("Music") ? level->GetStringProperty("Music") : cString();
}

void cGame::SetPaused(bool on)
{
    if (world != nullptr)
    {
        world->SetPaused(on);
    }
}
