#include "engine/core/cMusicStream.h"

#include <algorithm>
#include <cstring>

#include "engine/core/cSoundDecoder.h"

cMusicStream::cMusicStream(int channelCount)
    : channelCount(std::clamp(channelCount, 1, 2)), bytesPerFrame(2 * std::clamp(channelCount, 1, 2))
{
}

cMusicStream::~cMusicStream()
{
    delete decoder;
}

int cMusicStream::Open(const cString& path, int32_t startOffset)
{
    Close();
    if (decoder == nullptr)
    {
        decoder = QNEW cSoundDecoder;
    }
    const int opened = decoder->Open(path.GetText());
    if (opened != cSoundDecoder::kOk)
    {
        return opened;
    }
    const int64_t frames = decoder->GetFrameCount();
    if (frames > kMaxLength / bytesPerFrame)
    {
        decoder->Close();
        return cSoundDecoder::kTooLong;
    }
    length = frames * bytesPerFrame;
    int64_t frame = startOffset / bytesPerFrame;
    if (startOffset < 0 || frame >= frames || decoder->Seek(frame) != 0)
    {
        frame = 0;
        decoder->Seek(0);
    }
    position = frame * bytesPerFrame;
    return cSoundDecoder::kOk;
}

void cMusicStream::Close()
{
    if (decoder != nullptr)
    {
        decoder->Close();
    }
    length = 0;
    position = 0;
}

bool cMusicStream::IsOpen() const
{
    return decoder != nullptr && decoder->IsOpen();
}

int cMusicStream::GetSampleRate() const
{
    return IsOpen() ? decoder->GetSampleRate() : 0;
}

int32_t cMusicStream::Fill(void* buffer, int32_t byteCount, int* status)
{
    auto* bytes = static_cast<char*>(buffer);
    const int32_t wanted = std::max(byteCount, 0) / bytesPerFrame * bytesPerFrame;
    int32_t filled = 0;
    int result = 0;
    bool readSinceRewind = true;
    while (IsOpen() && filled < wanted)
    {
        const int32_t got = decoder->Read(bytes + filled, wanted - filled, channelCount);
        if (got > 0)
        {
            filled += got;
            position = (position + got) % length;
            readSinceRewind = true;
            continue;
        }
        if (got < 0)
        {
            result = got;
            break;
        }
        // The end of the piece: go on from its start. A piece that gives
        // nothing even then would rewind forever.
        if (!readSinceRewind || decoder->Seek(0) != 0)
        {
            break;
        }
        position = 0;
        readSinceRewind = false;
    }
    if (filled < byteCount && bytes != nullptr)
    {
        std::memset(bytes + filled, 0, size_t(byteCount - filled));
    }
    if (status != nullptr)
    {
        *status = result;
    }
    return filled;
}
