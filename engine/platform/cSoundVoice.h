#pragma once
// The mixing state of one sound buffer: everything the mixer reads and
// advances. cSoundBuffer owns one and changes it under the device's lock.
#include <cstdint>

struct cSoundVoice
{
    const int16_t* samples = nullptr;  // interleaved 16-bit PCM, channelCount samples per frame
    int32_t frameCount = 0;
    int32_t channelCount = 1;    // 1 mono, 2 stereo (left first)
    uint64_t position = 0;       // play position in frames, 32.32 fixed point
    uint64_t step = 1ull << 32;  // advance per output frame: frequency / 44100, 32.32
    int32_t gainLeft = 16384;    // 2.14 gains from volume and pan, 16384 = unity
    int32_t gainRight = 16384;
    // Frames [lockedFirst, lockedEnd) are being written by their owner; the
    // mixer plays them as silence instead of reading bytes that change under it.
    int32_t lockedFirst = 0;
    int32_t lockedEnd = 0;
    bool playing = false;
    bool looping = false;
};
