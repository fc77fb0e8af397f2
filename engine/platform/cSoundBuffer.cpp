#include "engine/platform/cSoundBuffer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/platform/cMixer.h"
#include "engine/platform/cSoundDevice.h"

cSoundBuffer::cSoundBuffer(cSoundDevice& device, int32_t channelCount, int32_t bytes, int16_t* storage)
    : device(device), channelCount(channelCount), bytes(bytes), storage(storage)
{
    voice.samples = storage;
    voice.channelCount = channelCount;
    voice.frameCount = bytes / GetBlockAlign();
    voice.step = cMixer::StepFromFrequency(frequency);
    UpdateGains();
}

cSoundBuffer::~cSoundBuffer()
{
    // Made by the device with calloc.
    std::free(storage);
}

bool cSoundBuffer::Lock(int32_t offset, int32_t lockBytes, void** data, int32_t* lockedBytes)
{
    const int32_t blockAlign = GetBlockAlign();
    const int32_t first = std::clamp(offset, 0, bytes) / blockAlign;
    const int64_t lockEnd = std::min(int64_t(first) * blockAlign + std::max(lockBytes, 0), int64_t(bytes));
    const int32_t end = int32_t(lockEnd / blockAlign);
    *data = nullptr;
    *lockedBytes = 0;
    std::lock_guard guard(device.mutex);
    if (locked || end <= first)
    {
        return false;
    }
    locked = true;
    voice.lockedFirst = first;
    voice.lockedEnd = end;
    *data = reinterpret_cast<uint8_t*>(storage) + int64_t(first) * blockAlign;
    *lockedBytes = (end - first) * blockAlign;
    return true;
}

bool cSoundBuffer::LockWhole(void** data, int32_t* lockedBytes)
{
    return Lock(0, bytes, data, lockedBytes);
}

bool cSoundBuffer::LockHalf(bool secondHalf, void** data, int32_t* lockedBytes)
{
    const int32_t half = bytes / 2;
    return Lock(secondHalf ? half : 0, half, data, lockedBytes);
}

void cSoundBuffer::Unlock()
{
    std::lock_guard guard(device.mutex);
    locked = false;
    voice.lockedFirst = 0;
    voice.lockedEnd = 0;
}

void cSoundBuffer::Play(bool looping)
{
    std::lock_guard guard(device.mutex);
    if (device.output == cSoundDevice::eOutput::None)
    {
        return;
    }
    voice.playing = true;
    voice.looping = looping;
}

void cSoundBuffer::Stop()
{
    std::lock_guard guard(device.mutex);
    voice.playing = false;
}

bool cSoundBuffer::IsPlaying() const
{
    std::lock_guard guard(device.mutex);
    return voice.playing;
}

bool cSoundBuffer::IsLooping() const
{
    std::lock_guard guard(device.mutex);
    return voice.playing && voice.looping;
}

int32_t cSoundBuffer::GetCurrentPosition() const
{
    std::lock_guard guard(device.mutex);
    return int32_t(voice.position >> 32) * GetBlockAlign();
}

void cSoundBuffer::SetCurrentPosition(int32_t position)
{
    const int32_t frame = std::clamp(position / GetBlockAlign(), 0, voice.frameCount - 1);
    std::lock_guard guard(device.mutex);
    voice.position = uint64_t(frame) << 32;
}

void cSoundBuffer::SetVolume(int32_t newVolume)
{
    std::lock_guard guard(device.mutex);
    volume = std::clamp(newVolume, kMinVolume, kMaxVolume);
    UpdateGains();
}

int32_t cSoundBuffer::GetVolume() const
{
    std::lock_guard guard(device.mutex);
    return volume;
}

void cSoundBuffer::SetPan(int32_t newPan)
{
    std::lock_guard guard(device.mutex);
    pan = std::clamp(newPan, kMinPan, kMaxPan);
    UpdateGains();
}

int32_t cSoundBuffer::GetPan() const
{
    std::lock_guard guard(device.mutex);
    return pan;
}

void cSoundBuffer::SetFrequency(int32_t newFrequency)
{
    const int32_t hz = newFrequency == kOriginalFrequency ? cSoundDevice::kSampleRate
                                                          : std::clamp(newFrequency, kMinFrequency, kMaxFrequency);
    std::lock_guard guard(device.mutex);
    frequency = hz;
    voice.step = cMixer::StepFromFrequency(hz);
}

int32_t cSoundBuffer::GetFrequency() const
{
    std::lock_guard guard(device.mutex);
    return frequency;
}

void cSoundBuffer::UpdateGains()
{
    cMixer::ComputeGains(volume, pan, &voice.gainLeft, &voice.gainRight);
}
