#pragma once
// One Ogg Vorbis audio file of the game, opened by its engine path (any case,
// "\" or "/") and read as 16-bit PCM in the channel layout a sound buffer
// wants: mono for the effect channels, stereo for the music channel. Files
// with another layout are mixed down (every channel averaged) or spread to
// both sides, so a stereo effect or a mono piece of music still plays at its
// own speed. The sample rate is the file's; callers play it at that rate.
// Used by cSoundData (whole effects) and cMusicStream (music refills).
#include <cstdint>

#include "engine/platform/cVorbisFile.h"
#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cSoundDecoder : public cTracked
{
public:
    static constexpr int kOk = 0;
    static constexpr int kMissing = 1;  // no such file, or it cannot be read: not worth a log line
    static constexpr int kNoAudio = 2;  // a valid stream without a single sample frame
    static constexpr int kTooLong = 3;  // longer than its user can hold (decided by the caller)

    cSoundDecoder() = default;
    cSoundDecoder(const cSoundDecoder&) = delete;
    cSoundDecoder& operator=(const cSoundDecoder&) = delete;

    // kOk, kMissing, kNoAudio, or a negative decoder code (not Ogg Vorbis,
    // bad header, ...); the decoder is closed unless kOk.
    int Open(const char* request);
    void Close();
    bool IsOpen() const { return file.IsOpen(); }

    int GetSampleRate() const { return file.GetSampleRate(); }
    int GetChannelCount() const { return file.GetChannelCount(); }
    // Length in sample frames, or a negative code.
    int64_t GetFrameCount() const { return file.GetTotalSamples(); }
    int Seek(int64_t frame) { return file.Seek(frame); }

    // One decoder read of at most byteCount bytes as outChannels (1 or 2)
    // channels: the bytes written (whole frames), 0 at the end of the stream,
    // or a negative code, in which case nothing was written.
    int32_t Read(void* out, int32_t byteCount, int outChannels);

    static const char* GetErrorText(int code);
    // The same as a sentence for a log line: "Not an Ogg Vorbis stream."
    static cString GetReason(int code);

private:
    // Enough for 2048 stereo frames per read, or fewer of more channels.
    static constexpr int32_t kScratchSamples = 4096;

    int32_t ReadConverted(int16_t* out, int32_t frames, int outChannels);

    cVorbisFile file;
    int16_t scratch[kScratchSamples];
};
