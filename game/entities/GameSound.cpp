/*
 * Carries a play request from the public functions, which settle muting, pan and pitch, to one of
 * two private Play overloads, which pick the output. The overloads differ only at the sound
 * manager: a handle hands over its cached data, a plain name is passed on as it is. Sink, manager
 * and game context are fetched anew on each call, so replacing one takes effect at the next play.
 */
#include "game/entities/GameSound.h"

#include "engine/core/cSoundManager.h"
#include "game/entities/cGameContext.h"

namespace
{
void Play(cGameSoundHandle& sound, float volume, float pan, float pitch)
{
    // The sink needs only the name, so the handle stays unresolved and loads nothing on this path.
    if (cGameSoundSink* sink = cGameSoundSink::Get())
    {
        sink->PlaySound(sound.GetName(), volume, pan, pitch);
        return;
    }
    if (cSoundManager* sounds = cSoundManager::Get())
    {
        sounds->PlaySound(sound.Resolve(), volume, pan, pitch, false);
    }
}

// World sounds are silent during the main menu's background battle.
bool IsWorldMuted()
{
    const cGameContext* context = cGameContext::Get();
    // Without a game context the world counts as audible.
    return context != nullptr && context->IsMenuLevel();
}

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

cSoundData* cGameSoundHandle::Resolve()
{
    cSoundManager* sounds = cSoundManager::Get();
    if (sounds == nullptr)
    {
        return nullptr;
    }
    // The serial guards against a pointer from an earlier manager: data loaded under serial 3 is
    // loaded again once the manager reports 4. The null test covers a first call, a changed name
    // and a failed load.
    if (sound == nullptr || managerSerial != sounds->GetSerial())
    {
        sound = sounds->LoadSound(name);
        managerSerial = sounds->GetSerial();
    }
    return sound;
}

namespace GameSound
{
float PanFromX(float x)
{
    const cGameContext* context = cGameContext::Get();
    const float pan = x / 1000.0f;
    // For x = 250 the pan is 0.25, or -0.25 when reversed; it is not clamped, so 1500 gives 1.5.
    // The reversal is asked about only when a level module exists.
    return context != nullptr && context->GetLevelModule() != nullptr && context->IsLevelReversed() ? -pan : pan;
}

void PlayWorld(const cString& name, float volume, float pan, float pitch)
{
    if (!IsWorldMuted())
    {
        Play(name, volume, pan, pitch);
    }
}

void PlayAt(const cString& name, float volume, float x, float pitch)
{
    PlayWorld(name, volume, PanFromX(x), pitch);
}

void PlayMenu(const cString& name, float volume)
{
    Play(name, volume, 0.0f, 1.0f);
}

void PlayWorld(cGameSoundHandle& sound, float volume, float pan, float pitch)
{
    if (!IsWorldMuted())
    {
        Play(sound, volume, pan, pitch);
    }
}

void PlayMenu(cGameSoundHandle& sound, float volume)
{
    Play(sound, volume, 0.0f, 1.0f);
}
}  // namespace GameSound
