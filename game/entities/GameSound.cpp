#include "game/entities/GameSound.h"

#include "engine/core/cSoundManager.h"
#include "game/entities/cGameContext.h"

namespace
{
void Play(const cString& name, float volume, float pan, float pitch)
{
    if (cGameSoundSink* sink = cGameSoundSink::Get())
    {
        sink->PlaySound(name, volume, pan, pitch);
        return;
    }
    if (cSoundManager* sounds = cSoundManager::Get())
    {
        sounds->PlaySound(name, volume, pan, pitch, false);
    }
}
}  // namespace

namespace GameSound
{
float PanFromX(float x)
{
    const cGameContext* context = cGameContext::Get();
    const float pan = x / 1000.0f;
    return context != nullptr && context->GetLevelModule() != nullptr && context->IsLevelReversed() ? -pan : pan;
}

void PlayWorld(const cString& name, float volume, float pan, float pitch)
{
    const cGameContext* context = cGameContext::Get();
    if (context != nullptr && context->IsMenuLevel())
    {
        return;
    }
    Play(name, volume, pan, pitch);
}

void PlayAt(const cString& name, float volume, float x, float pitch)
{
    PlayWorld(name, volume, PanFromX(x), pitch);
}

void PlayMenu(const cString& name, float volume)
{
    Play(name, volume, 0.0f, 1.0f);
}
}  // namespace GameSound
