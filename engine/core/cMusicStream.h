#pragma once
// The decoding side of the music channel: one Ogg Vorbis piece read on
// forever, rewinding to its first sample whenever it ends, so a buffer refill
// never runs dry and the music loops without a gap. Positions are bytes of the
// piece as 16-bit PCM of the channel's layout (4 per frame in stereo), kept
// modulo the piece's length: any position handed out is a valid start offset.
// Owned by a cSoundChannel; main thread only.
#include <cstdint>

#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cSoundDecoder;

class cMusicStream : public cTracked
{
public:
    // Longer pieces (over three hours) are refused: their positions would not fit 32 bits.
    static constexpr int64_t kMaxLength = 0x7FFFFFFF;

    cMusicStream(int channelCount);
    ~cMusicStream();
    cMusicStream(const cMusicStream&) = delete;
    cMusicStream& operator=(const cMusicStream&) = delete;

    // cSoundDecoder's codes: kOk, kMissing, kNoAudio or a negative decoder
    // code. The first byte read is the frame holding startOffset; an offset
    // outside the piece starts it from its beginning.
    int Open(const cString& path, int32_t startOffset);
    void Close();
    bool IsOpen() const;

    int GetSampleRate() const;
    int GetChannelCount() const { return channelCount; }
    int64_t GetLength() const { return length; }
    // The byte of the piece the next Fill starts with; below GetLength().
    int64_t GetPosition() const { return position; }

    // Fills byteCount bytes with the piece from the position on. A failed read
    // ends the fill (the stream stays open, the next fill reads on), as does a
    // rewind that brings no sample; the rest is silence. Returns the bytes
    // decoded; *status (may be null) gets 0 or the failing code.
    int32_t Fill(void* buffer, int32_t byteCount, int* status);

private:
    cSoundDecoder* decoder = nullptr;
    int channelCount;
    int32_t bytesPerFrame;
    int64_t length = 0;
    int64_t position = 0;
};
