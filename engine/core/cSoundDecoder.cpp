#include "engine/core/cSoundDecoder.h"

#include <algorithm>

#include "engine/platform/cDiskFile.h"

int cSoundDecoder::Open(const char* request)
{
    Close();
    FILE* stdioFile = cDiskFile::OpenStdio(request, "rb");
    if (stdioFile == nullptr)
    {
        return kMissing;
    }
    const int result = file.Open(stdioFile);  // takes the file, also on failure
    if (result != 0)
    {
        return result;
    }
    const int64_t frames = file.GetTotalSamples();
    if (frames < 0)
    {
        file.Close();
        return int(frames);
    }
    // Nothing to play would make every refill rewind forever.
    if (frames == 0 || file.GetChannelCount() <= 0)
    {
        file.Close();
        return kNoAudio;
    }
    return kOk;
}

void cSoundDecoder::Close()
{
    file.Close();
}

int32_t cSoundDecoder::Read(void* out, int32_t byteCount, int outChannels)
{
    const int channels = file.GetChannelCount();
    if (channels == outChannels)
    {
        return file.Read(out, byteCount);
    }
    const int32_t frames = byteCount / (outChannels * 2);
    return ReadConverted(static_cast<int16_t*>(out), frames, outChannels);
}

int32_t cSoundDecoder::ReadConverted(int16_t* out, int32_t frames, int outChannels)
{
    int channels = file.GetChannelCount();
    if (channels <= 0 || frames <= 0)
    {
        return 0;
    }
    const int32_t wanted = std::min(frames, kScratchSamples / channels);
    const int32_t got = file.Read(scratch, wanted * channels * 2);
    if (got <= 0)
    {
        return got;
    }
    // A chained stream may change its layout between links: the bytes just read are the new link's.
    channels = std::max(file.GetChannelCount(), 1);
    const int32_t gotFrames = std::min(got / (channels * 2), wanted);
    for (int32_t i = 0; i < gotFrames; ++i)
    {
        const int16_t* frame = scratch + i * channels;
        int16_t value = frame[0];
        if (channels > 1)
        {
            int32_t sum = 0;
            for (int c = 0; c < channels; ++c)
            {
                sum += frame[c];
            }
            value = int16_t(sum / channels);
        }
        for (int c = 0; c < outChannels; ++c)
        {
            out[i * outChannels + c] = value;
        }
    }
    return gotFrames * outChannels * 2;
}

const char* cSoundDecoder::GetErrorText(int code)
{
    if (code == kMissing)
    {
        return "file not found";
    }
    if (code == kNoAudio)
    {
        return "no samples";
    }
    if (code == kTooLong)
    {
        return "too long";
    }
    return cVorbisFile::GetErrorText(code);
}

cString cSoundDecoder::GetReason(int code)
{
    cString reason = GetErrorText(code);
    char* first = reason.GetBuffer();
    if (first != nullptr && *first >= 'a' && *first <= 'z')
    {
        *first = char(*first - 'a' + 'A');
    }
    reason += ".";
    return reason;
}
