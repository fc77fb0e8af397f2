#pragma once
// All sound of the program: one music channel (0, stereo, streaming Ogg Vorbis
// pieces) and 31 effect channels (1-31, mono) that play short sounds decoded
// whole from "Data/Audio/" + name + ".ogg" and cached by name for the whole
// life of the manager. The application root creates the manager after the
// display, sets the music and then the effects volume, updates the 32 channels
// every tick and deletes it at shutdown and in every display reset; the GUI,
// menus, HUD and entities play effects through the process-wide pointer.
// Without a sound device the manager logs "Warning! No sound device!" once and
// every operation does nothing; the volumes still read back as last set.
// Main thread only.
#include <cstdint>

#include "source/base/cSearchableList.h"
#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cSoundChannel;
class cSoundData;
class cSoundDevice;

class cSoundManager : public cTracked
{
public:
    static constexpr int kChannelCount = 32;
    static constexpr int kMusicChannel = 0;
    static constexpr int kFirstEffectChannel = 1;
    // The music channel's master volume is the music setting scaled by this.
    static constexpr float kMusicVolumeScale = 0.75f;

    // Opens the default audio device (SDL_AUDIODRIVER picks the driver).
    cSoundManager();
    // Plays through a device the caller opened (a fake one in tests) and
    // keeps alive until the manager is gone; one without output means no sound.
    explicit cSoundManager(cSoundDevice& device);
    ~cSoundManager();
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;

    // The manager made last (null once it is deleted).
    static cSoundManager* Get() { return instance; }

    // The no-sound flag: no sound device works, nothing plays.
    bool HasNoDevice() const { return noDevice; }
    // Null without a device.
    cSoundDevice* GetDevice() const { return noDevice ? nullptr : device; }

    // Master volumes, applied at once, not clamped (the law clamps what reaches the device).
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    // Channel 1's master volume, and channel 0's divided by kMusicVolumeScale.
    float GetSoundVolume() const;
    float GetMusicVolume() const;

    cSoundChannel* GetMusicChannel() const;
    // Index 0 (music) to 31; null out of range or without a device.
    cSoundChannel* GetChannel(int index) const;
    // The first effect channel 1 to 31 that is idle; null when all are busy.
    cSoundChannel* GetFreeChannel() const;

    // The cached sound of that name, decoded on first use; null when the file
    // is missing or unusable (asked again on the next request).
    cSoundData* LoadSound(const cString& name);
    int GetSoundCount() const { return sounds.GetCount(); }

    // On the first free effect channel; the channel, even when the sound did
    // not load (it then stays idle); null when none is free.
    cSoundChannel* PlaySound(const cString& name, float volume, float pan, float pitch, bool loop);
    // The same with a sound LoadSound gave (null: the channel stays idle).
    cSoundChannel* PlaySound(cSoundData* sound, float volume, float pan, float pitch, bool loop);
    // Unique to this manager in the program's life: sounds it loaded are its own.
    uint64_t GetSerial() const { return serial; }
    // The music channel's PlayMusic.
    void PlayMusic(const cString& name, float volume, int mode, float fadeTime, int32_t startOffset);

    // Every channel's Update in index order.
    void Update(float dt);

private:
    uint64_t serial = 0;
    void Init();

    cSoundDevice* ownDevice = nullptr;  // made by the default constructor
    cSoundDevice* device = nullptr;
    cSearchableList sounds;  // long-lived cache of decoded effects, freed with the manager
    cSoundChannel* channels[kChannelCount] = {};
    bool noDevice = true;
    // What the volumes read back as while there is no device.
    float soundVolume = 0.0f;
    float musicVolume = 0.0f;

    static cSoundManager* instance;
};
