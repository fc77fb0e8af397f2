#pragma once
// One sound effect decoded whole: 16-bit mono PCM from the tracked heap, named
// as it was requested ("sfx/menu_wrong_01"), at its file's sample rate. The
// sound manager keeps these in its cache by name and the effect channels copy
// from them into their buffers; nothing else writes them after loading.
#include <cstdint>

#include "source/base/cSearchable.h"

class cSoundData : public cSearchable
{
public:
    static constexpr int32_t kBytesPerFrame = 2;
    // The longest effect kept: a file that claims more is refused rather than
    // allowed to exhaust the heap (about 12 minutes at 44100 Hz).
    static constexpr int32_t kMaxByteSize = 64 << 20;

    cSoundData() = default;
    ~cSoundData() override;
    cSoundData(const cSoundData&) = delete;
    cSoundData& operator=(const cSoundData&) = delete;

    // Decodes "Data/Audio/" + name + ".ogg". Null when the file is missing
    // (silently: callers ask again later) or cannot be used (logged: not Ogg
    // Vorbis, no samples, too long).
    static cSoundData* Load(const cString& name);

    static cString GetPath(const cString& name);

    int32_t GetByteSize() const { return byteSize; }
    int32_t GetFrameCount() const { return byteSize / kBytesPerFrame; }
    const int16_t* GetSamples() const { return samples; }
    int32_t GetSampleRate() const { return sampleRate; }

private:
    // Reads until the data is full, the stream ends or a read fails; the size
    // shrinks to what was decoded, so no byte is played that nobody wrote.
    bool Decode(const cString& path);

    int32_t byteSize = 0;
    int16_t* samples = nullptr;
    int32_t sampleRate = 44100;
};
