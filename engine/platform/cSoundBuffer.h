#pragma once
// One sound buffer of the sound device: 16-bit PCM at 44100 Hz, mono or
// stereo, that plays once or looping from a byte cursor, with volume, pan and
// frequency control. The owner writes PCM between Lock and Unlock, mostly into
// the half the cursor is not in, while the mixer plays the rest.
// Every call is safe from the main thread while the audio callback mixes;
// on a device without output the buffer keeps its memory and settings but
// never plays.
#include <cstdint>

#include "engine/platform/cSoundVoice.h"

class cSoundDevice;

class cSoundBuffer
{
public:
    // Ranges of the controls; values outside are clamped. DirectSound refused
    // them and kept the old value, which left a channel silent at volume > 1.
    static constexpr int32_t kMinVolume = -10000;  // hundredths of a decibel
    static constexpr int32_t kMaxVolume = 0;
    static constexpr int32_t kMinPan = -10000;  // -10000 right side silent ... 10000 left side silent
    static constexpr int32_t kMaxPan = 10000;
    static constexpr int32_t kMinFrequency = 100;  // Hz
    static constexpr int32_t kMaxFrequency = 200000;
    static constexpr int32_t kOriginalFrequency = 0;  // plays at 44100 Hz

    cSoundBuffer(const cSoundBuffer&) = delete;
    cSoundBuffer& operator=(const cSoundBuffer&) = delete;

    int32_t GetChannelCount() const { return channelCount; }
    int32_t GetBytes() const { return bytes; }
    int32_t GetBlockAlign() const { return channelCount * 2; }

    // Lends bytes [offset, offset + bytes) for writing, cut to the buffer and to
    // whole frames; no wrap-around. The mixer plays the lent frames as silence
    // until Unlock. One lock at a time: false (null, 0) while locked or when
    // nothing is left to lend.
    bool Lock(int32_t offset, int32_t lockBytes, void** data, int32_t* lockedBytes);
    bool LockWhole(void** data, int32_t* lockedBytes);
    // The first half (offset 0) or the second (offset bytes / 2), each bytes / 2 long.
    bool LockHalf(bool secondHalf, void** data, int32_t* lockedBytes);
    void Unlock();

    // Starts (or goes on) from the current position; a buffer that does not
    // loop stops after its last frame and its position returns to 0.
    void Play(bool looping);
    // Stops where it is; the position stays.
    void Stop();
    bool IsPlaying() const;
    bool IsLooping() const;  // playing and looping

    // Play cursor in bytes, always a whole frame below GetBytes().
    int32_t GetCurrentPosition() const;
    void SetCurrentPosition(int32_t position);

    void SetVolume(int32_t volume);
    int32_t GetVolume() const;
    void SetPan(int32_t pan);
    int32_t GetPan() const;
    // 0 (kOriginalFrequency) means 44100 Hz; GetFrequency gives the rate in Hz.
    void SetFrequency(int32_t frequency);
    int32_t GetFrequency() const;

private:
    friend class cSoundDevice;

    cSoundBuffer(cSoundDevice& device, int32_t channelCount, int32_t bytes, int16_t* storage);
    ~cSoundBuffer();

    void UpdateGains();

    cSoundDevice& device;
    const int32_t channelCount;
    const int32_t bytes;
    int16_t* const storage;
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t frequency = 44100;
    bool locked = false;
    cSoundVoice voice;  // guarded by the device's lock
};
