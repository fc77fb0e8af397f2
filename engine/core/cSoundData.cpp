#include "engine/core/cSoundData.h"

#include "engine/core/cConsole.h"
#include "engine/core/cSoundDecoder.h"
#include "source/base/cMemHeap.h"

namespace
{
void LogLoadFailure(const cString& name, int code)
{
    Log("Cannot load sound '" + name + "'. " + cSoundDecoder::GetReason(code), 2, "SoundManager", "SOUNDMANAGER");
}
}

cSoundData::~cSoundData()
{
    MemFree(samples);
}

cString cSoundData::GetPath(const cString& name)
{
    return "Data/Audio/" + name + ".ogg";
}

cSoundData* cSoundData::Load(const cString& name)
{
    cSoundData* sound = QNEW cSoundData;
    sound->SetName(name);
    if (!sound->Decode(GetPath(name)))
    {
        delete sound;
        return nullptr;
    }
    return sound;
}

bool cSoundData::Decode(const cString& path)
{
    cSoundDecoder* decoder = QNEW cSoundDecoder;
    const int opened = decoder->Open(path.GetText());
    if (opened != cSoundDecoder::kOk)
    {
        if (opened != cSoundDecoder::kMissing)
        {
            LogLoadFailure(name, opened);
        }
        delete decoder;
        return false;
    }
    const int64_t frames = decoder->GetFrameCount();
    if (frames > kMaxByteSize / kBytesPerFrame)
    {
        LogLoadFailure(name, cSoundDecoder::kTooLong);
        delete decoder;
        return false;
    }
    sampleRate = decoder->GetSampleRate();
    const int32_t capacity = int32_t(frames) * kBytesPerFrame;
    samples = static_cast<int16_t*>(QALLOC(size_t(capacity)));
    auto* bytes = reinterpret_cast<char*>(samples);
    int32_t decoded = 0;
    int status = 0;
    while (decoded < capacity)
    {
        const int32_t got = decoder->Read(bytes + decoded, capacity - decoded, 1);
        if (got <= 0)
        {
            status = got;
            break;
        }
        decoded += got;
    }
    delete decoder;
    if (status < 0)
    {
        LogLoadFailure(name, status);
    }
    if (decoded == 0)
    {
        MemFree(samples);
        samples = nullptr;
        return false;
    }
    // Mended: a short or broken stream no longer leaves unwritten heap bytes to play.
    byteSize = decoded;
    return true;
}
