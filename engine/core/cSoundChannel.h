#pragma once
// One channel of the sound manager: a device buffer of 16-bit PCM, looping or
// played once, that the channel refills half by half while the other half
// plays. Effect channels (mono) copy a decoded cSoundData into it; the music
// channel (stereo) streams a cMusicStream and switches pieces at once or
// through a fade. Every channel has its own volume (which fades toward a
// target at one unit per fade time) and a master volume, combined by one
// logarithmic law into the buffer's attenuation. The manager, or the
// application root itself, calls Update once per tick; main thread only.
#include <cstdint>

#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cMusicStream;
class cSoundBuffer;
class cSoundData;
class cSoundDevice;
class cSoundManager;

class cSoundChannel : public cTracked
{
public:
    static constexpr int32_t kSampleRate = 44100;
    static constexpr int32_t kMusicBufferBytes = 1048576;  // stereo: about 5.94 s
    static constexpr int32_t kEffectBufferBytes = 524288;  // mono: about 5.94 s

    // What PlayMusic does with the piece playing when another is asked for.
    static constexpr int kMusicSwitch = 0;       // replace it at once
    static constexpr int kMusicFadeToPlay = 1;   // fade it out, then play the new one at the volume
    static constexpr int kMusicFadeToFade = 2;   // fade it out, then fade the new one in to the volume
    static constexpr int kMusicFadeToStop = 3;   // fade it out (when a fade time is given), then stop

    // A buffer of channelCount (1 or 2) channels and bufferBytes bytes on the
    // device; a device that cannot make one leaves the channel idle for good.
    cSoundChannel(cSoundManager& manager, cSoundDevice& device, int channelCount, int32_t bufferBytes);
    ~cSoundChannel();
    cSoundChannel(const cSoundChannel&) = delete;
    cSoundChannel& operator=(const cSoundChannel&) = delete;

    // Effects. Play loads the sound through the manager (cached by name) and
    // starts it; without the sound the channel stays idle.
    void Play(const cString& name, float volume, float pan, float pitch, bool loop);
    // The same with the sound already loaded (null: the channel stays idle).
    void Play(cSoundData* sound, float volume, float pan, float pitch, bool loop);
    // Silent at once, stopped, back at position 0, idle.
    void Stop();
    bool IsIdle() const { return !busy; }
    bool IsPlaying() const;  // the buffer plays (maybe the silence after an effect)
    bool IsFading() const { return fadeRate != 0.0f; }
    bool IsLooping() const { return loop; }
    bool IsStreaming() const { return streaming; }
    // Bytes the music stream has decoded into this channel's buffer, all pieces together.
    int64_t GetDecodedBytes() const { return decodedBytes; }

    void SetMasterVolume(float volume);
    float GetMasterVolume() const { return masterVolume; }
    // The channel's own volume; also the fade target, so no fade runs on.
    void SetOwnVolume(float volume);
    float GetOwnVolume() const { return ownVolume; }
    float GetFadeTarget() const { return fadeTarget; }
    // Moves the own volume to target at 1 / time per second; time 0 sets it at once.
    void StartFade(float target, float time);
    // Clamped to -1 (left only) .. 1 (right only).
    void SetPan(float pan);
    float GetPan() const { return pan; }
    // Multiplies the sound's own rate (44100 Hz for the game's files).
    void SetPitch(float pitch);
    float GetPitch() const { return pitch; }

    // Once per tick: the music request waiting, end and refill of what plays, the fade.
    void Update(float dt);

    // Music: streams "Data/Audio/" + name + ".ogg", looping. Asking for the
    // piece asked for last changes nothing, not even the volume. startOffset
    // is a byte of the piece as GetStreamPosition gives it.
    void PlayMusic(const cString& name, float volume, int mode, float fadeTime, int32_t startOffset);
    // The byte of the piece now under the play cursor, a valid start offset for
    // PlayMusic; once the music stopped, where it stopped.
    int32_t GetStreamPosition() const;
    // Opens the music path at startOffset and fills the whole buffer; false
    // (the channel silent and idle, nothing pending) when that fails.
    bool OpenStream(int32_t startOffset);
    void StopStream();
    const cString& GetMusicPath() const { return musicPath; }
    int GetPendingMode() const { return pendingMode; }

    // The device buffer (null when the device could not make one).
    cSoundBuffer* GetBuffer() const { return buffer; }
    int32_t GetBufferBytes() const { return bufferBytes; }
    int32_t GetPlayCursor() const;
    bool IsCursorInSecondHalf() const { return GetPlayCursor() >= bufferBytes / 2; }
    const cSoundData* GetSoundData() const { return soundData; }

    // The law: trunc(100 - 100 x 100^(1 - gain)) hundredths of a decibel,
    // gain = own x master volume, clamped to the device's -10000..0.
    static int32_t ComputeVolume(float gain);

private:
    void ApplyVolume();
    void UpdatePendingMusic();
    void StartPendingMusic();
    void FadeOutForMusic(float fadeTime);
    void UpdateEffect();
    void RefillEffectHalf();
    void RefillStreamHalf();
    void UpdateFade(float dt);
    // Copies from the source position on, wrapping for looping sounds; the
    // rest of dest is silence. Returns the sound bytes copied.
    int32_t CopyFromSource(uint8_t* dest, int32_t bytes);
    void SilenceHalf(bool secondHalf);
    bool FillHalfFromStream(bool secondHalf);
    static int HalfOf(int32_t offset, int32_t bufferBytes) { return offset >= bufferBytes / 2 ? 1 : 0; }

    cSoundManager& manager;
    cSoundDevice& device;
    cSoundBuffer* buffer = nullptr;
    int channelCount;
    int32_t bufferBytes;

    float ownVolume = 1.0f;
    float fadeTarget = 1.0f;
    float fadeRate = 0.0f;  // per second; 0: no fade
    float pan = 0.0f;
    float pitch = 1.0f;
    bool loop = false;
    float masterVolume = 1.0f;
    int32_t sourceRate = kSampleRate;  // of what plays; SetPitch scales it

    // Effects.
    cSoundData* soundData = nullptr;
    int32_t sourcePosition = 0;  // the byte of the sound copied next
    // The buffer loops and its halves are refilled (looping sounds, and
    // sounds longer than the buffer); otherwise the whole sound is in a
    // buffer that plays once.
    bool refilling = false;
    // A sound that does not loop has all its bytes in the buffer; they end
    // at endOffset. Draining: the cursor plays the half holding that end and
    // the other half is silence.
    int32_t endOffset = -1;
    bool draining = false;

    // Music.
    cMusicStream* stream = nullptr;  // made on the first OpenStream
    bool streaming = false;
    int pendingMode = kMusicSwitch;
    float pendingFadeTime = 0.0f;
    float pendingVolume = 0.0f;
    int32_t pendingStartOffset = 0;
    cString musicPath;
    int64_t halfStreamStart[2] = {0, 0};  // the piece's byte at the start of each half
    int32_t stoppedStreamPosition = 0;
    int64_t decodedBytes = 0;

    bool fillSecondHalf = false;  // the half refilled next
    bool busy = false;
};
