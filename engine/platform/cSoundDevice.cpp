#include "engine/platform/cSoundDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/platform/cMixer.h"

namespace
{
// About 23 ms per callback: short enough for effects to start promptly.
constexpr Uint16 kCallbackFrames = 1024;
}  // namespace

cSoundDevice::cSoundDevice() = default;

cSoundDevice::~cSoundDevice()
{
    Close();
    for (cSoundBuffer* buffer : buffers)
    {
        delete buffer;
    }
}

bool cSoundDevice::Open()
{
    if (output != eOutput::None)
    {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        openError = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kCallbackFrames;
    wanted.callback = AudioCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0)
    {
        openError = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        std::lock_guard guard(mutex);
        output = eOutput::Sdl;
        sdlDevice = id;
    }
    openError.clear();
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void cSoundDevice::OpenFake()
{
    if (output != eOutput::None)
    {
        return;
    }
    std::lock_guard guard(mutex);
    output = eOutput::Fake;
}

void cSoundDevice::Close()
{
    if (output == eOutput::Sdl)
    {
        // Not under our lock: closing waits for a callback that may be waiting for it.
        SDL_CloseAudioDevice(sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlDevice = 0;
    }
    std::lock_guard guard(mutex);
    output = eOutput::None;
    for (cSoundVoice* voice : voices)
    {
        voice->playing = false;
    }
}

bool cSoundDevice::HasOutput() const
{
    std::lock_guard guard(mutex);
    return output != eOutput::None;
}

bool cSoundDevice::IsFake() const
{
    std::lock_guard guard(mutex);
    return output == eOutput::Fake;
}

cSoundBuffer* cSoundDevice::CreateBuffer(int32_t channelCount, int32_t bytes)
{
    const int32_t channels = std::clamp(channelCount, 1, 2);
    const int32_t blockAlign = channels * 2;
    const int32_t size = std::clamp(bytes, blockAlign, kMaxBufferBytes) / blockAlign * blockAlign;
    // Silent from the start. A large block comes zeroed from the system and its pages are only
    // made when first written: a reset makes 32 of these anew, most never played on.
    auto* storage = static_cast<int16_t*>(std::calloc(size_t(size) / 2, sizeof(int16_t)));
    if (!storage)
    {
        return nullptr;
    }
    cSoundBuffer* buffer = new (std::nothrow) cSoundBuffer(*this, channels, size, storage);
    if (!buffer)
    {
        std::free(storage);
        return nullptr;
    }
    std::lock_guard guard(mutex);
    buffers.push_back(buffer);
    voices.push_back(&buffer->voice);
    return buffer;
}

void cSoundDevice::DestroyBuffer(cSoundBuffer* buffer)
{
    {
        std::lock_guard guard(mutex);
        const auto found = std::find(buffers.begin(), buffers.end(), buffer);
        if (found == buffers.end())
        {
            return;
        }
        voices.erase(voices.begin() + (found - buffers.begin()));
        buffers.erase(found);
    }
    delete buffer;
}

int32_t cSoundDevice::MixFrames(int16_t* out, int32_t frameCount)
{
    std::lock_guard guard(mutex);
    if (output != eOutput::Fake || frameCount <= 0)
    {
        return 0;
    }
    MixLocked(out, frameCount);
    return frameCount;
}

void cSoundDevice::AudioCallback(void* device, uint8_t* stream, int byteCount)
{
    auto* self = static_cast<cSoundDevice*>(device);
    std::lock_guard guard(self->mutex);
    self->MixLocked(reinterpret_cast<int16_t*>(stream), byteCount / 4);
}

void cSoundDevice::MixLocked(int16_t* out, int32_t frameCount)
{
    cMixer::Mix(voices.data(), int32_t(voices.size()), out, frameCount, &limiter);
    framesMixed += frameCount;
}
