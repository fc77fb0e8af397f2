#pragma once
// Sound output of the engine, in place of DirectSound: one SDL2 audio device
// at 44100 Hz, 16-bit stereo, whose callback mixes every playing cSoundBuffer
// in software (cMixer). The engine's sound manager creates one device, calls
// Open, and creates its channel buffers here; it stays on the main thread.
// Open failing means the machine has no sound device: the caller logs that
// once, and buffers still work on memory but never play, so nothing crashes.
// OpenFake gives a device that mixes only when MixFrames is called, for tests
// that drive play cursors by hand. One lock guards every buffer and the
// mixer; the callback takes it for each period it mixes. The mix goes out
// through a limiter, so many loud voices at once never clip.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/cMixLimiter.h"
#include "engine/platform/cSoundBuffer.h"
#include "engine/platform/cSoundVoice.h"

class cSoundDevice
{
public:
    static constexpr int32_t kSampleRate = 44100;
    static constexpr int32_t kMaxBufferBytes = 0x0FFFFFFF;

    cSoundDevice();
    // Closes the device and deletes the buffers still alive.
    ~cSoundDevice();
    cSoundDevice(const cSoundDevice&) = delete;
    cSoundDevice& operator=(const cSoundDevice&) = delete;

    // Opens the default SDL audio device (SDL_AUDIODRIVER chooses the driver)
    // and starts mixing. False when there is none; GetOpenError says why.
    bool Open();
    // A device without SDL: frames are mixed only by MixFrames.
    void OpenFake();
    // Stops output; buffers stay, stopped, and play no more.
    void Close();

    bool HasOutput() const;  // Open succeeded, or OpenFake
    bool IsFake() const;
    const std::string& GetOpenError() const { return openError; }

    // A zeroed buffer of channelCount (1 or 2, clamped) 16-bit channels and
    // bytes (whole frames, at least one) at 44100 Hz; null only when memory
    // runs out. The device owns it until DestroyBuffer or its own end.
    cSoundBuffer* CreateBuffer(int32_t channelCount, int32_t bytes);
    void DestroyBuffer(cSoundBuffer* buffer);

    // Fake device only: mixes frameCount stereo frames now, advancing every
    // playing buffer, into out (2 x frameCount samples) unless out is null.
    // Returns the frames mixed: 0 on any other device.
    int32_t MixFrames(int16_t* out, int32_t frameCount);

    // Frames mixed so far, by the callback or by MixFrames.
    int64_t GetFramesMixed() const { return framesMixed.load(); }

private:
    friend class cSoundBuffer;

    enum class eOutput
    {
        None,
        Sdl,
        Fake,
    };

    static void AudioCallback(void* device, uint8_t* stream, int byteCount);
    void MixLocked(int16_t* out, int32_t frameCount);

    mutable std::mutex mutex;
    eOutput output = eOutput::None;  // written under the lock
    uint32_t sdlDevice = 0;
    std::vector<cSoundBuffer*> buffers;
    std::vector<cSoundVoice*> voices;  // the mixer's view of buffers, same order
    cMixLimiter limiter;               // under the lock, like the voices
    std::atomic<int64_t> framesMixed{0};
    std::string openError;
};
