#pragma once
// How entities and the world play a sound. World sounds pan by the emitter's world x / 1000
//, negated in a reversed level, and are silent during the main menu's
// background battle; menu and result sounds play centred at pitch 1. Everything goes to the
// installed cGameSoundSink when there is one (tests record through tests/support/
// cSoundRecorder.h), else to the sound manager; without either nothing plays. A sound played
// often goes through a cGameSoundHandle, which looks its name up once per sound manager.
// Main thread.
#include <cstdint>

#include "game/entities/cInstalled.h"
#include "source/base/cString.h"

class cSoundData;

// Where game sounds go instead of the sound manager while one is installed.
class cGameSoundSink : public cInstalled<cGameSoundSink>
{
public:
    virtual void PlaySound(const cString& name, float volume, float pan, float pitch) = 0;
};

// A sound played often (a counter's tick), held by its data: the name is looked up once under
// each sound manager, not at every play. A sound that did not load is asked for again.
class cGameSoundHandle
{
public:
    cGameSoundHandle() = default;
    explicit cGameSoundHandle(const char* soundName) : name(soundName) {}
    const cString& GetName() const { return name; }
    // Another name is looked up on the next play; the same one keeps its sound.
    void SetName(const cString& soundName)
    {
        if (soundName != name)
        {
            name = soundName;
            sound = nullptr;
        }
    }
    // The sound of the installed manager, loaded on the first call under it.
    cSoundData* Resolve();

private:
    cString name;
    cSoundData* sound = nullptr;
    uint64_t managerSerial = 0;
};

namespace GameSound
{
// x / 1000, negated when the current level is reversed.
float PanFromX(float x);
// At that pan, not looped; nothing in the menu level.
void PlayWorld(const cString& name, float volume, float pan, float pitch);
// PlayWorld with the pan of the world x.
void PlayAt(const cString& name, float volume, float x, float pitch);
// Centred, pitch 1, not looped, also in the menu level.
void PlayMenu(const cString& name, float volume = 1.0f);
// The same two through a handle.
void PlayWorld(cGameSoundHandle& sound, float volume, float pan, float pitch);
void PlayMenu(cGameSoundHandle& sound, float volume = 1.0f);
}
