#include "engine/core/cSoundManager.h"

#include <atomic>

#include "engine/core/cConsole.h"
#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundData.h"
#include "engine/core/NameLookups.h"
#include "engine/platform/cSoundDevice.h"

cSoundManager* cSoundManager::instance = nullptr;

namespace
{
std::atomic<uint64_t> nextManagerSerial{1};
}

cSoundManager::cSoundManager() : serial(nextManagerSerial.fetch_add(1))
{
    instance = this;
    ownDevice = new cSoundDevice;
    device = ownDevice;
    if (!device->Open())
    {
        delete ownDevice;
        ownDevice = nullptr;
        device = nullptr;
    }
    Init();
}

cSoundManager::cSoundManager(cSoundDevice& device) : serial(nextManagerSerial.fetch_add(1)), device(&device)
{
    instance = this;
    Init();
}

cSoundManager::~cSoundManager()
{
    for (cSoundChannel*& channel : channels)
    {
        delete channel;
        channel = nullptr;
    }
    sounds.DeleteAll();
    delete ownDevice;
    if (instance == this)
    {
        instance = nullptr;
    }
}

void cSoundManager::Init()
{
    noDevice = device == nullptr || !device->HasOutput();
    if (noDevice)
    {
        Log("Warning! No sound device!", 0, "", "");
        return;
    }
    // No cooperative level to set: the SDL device is shared with every other program.
    for (int index = 0; index < kChannelCount; ++index)
    {
        channels[index] = index == kMusicChannel
                              ? QNEW cSoundChannel(*this, *device, 2, cSoundChannel::kMusicBufferBytes)
                              : QNEW cSoundChannel(*this, *device, 1, cSoundChannel::kEffectBufferBytes);
        // Silent until the application root sets the two master volumes.
        channels[index]->SetMasterVolume(0.0f);
    }
}

void cSoundManager::SetSoundVolume(float volume)
{
    // Mended: kept without a device too, so a run without sound reads back (and
    // writes to the configuration) the player's volume instead of 0.
    soundVolume = volume;
    if (noDevice)
    {
        return;
    }
    for (int index = kFirstEffectChannel; index < kChannelCount; ++index)
    {
        channels[index]->SetMasterVolume(volume);
    }
}

void cSoundManager::SetMusicVolume(float volume)
{
    musicVolume = volume;
    if (noDevice)
    {
        return;
    }
    channels[kMusicChannel]->SetMasterVolume(volume * kMusicVolumeScale);
}

float cSoundManager::GetSoundVolume() const
{
    return noDevice ? soundVolume : channels[kFirstEffectChannel]->GetMasterVolume();
}

float cSoundManager::GetMusicVolume() const
{
    return noDevice ? musicVolume : channels[kMusicChannel]->GetMasterVolume() / kMusicVolumeScale;
}

cSoundChannel* cSoundManager::GetMusicChannel() const
{
    return GetChannel(kMusicChannel);
}

cSoundChannel* cSoundManager::GetChannel(int index) const
{
    if (noDevice || index < 0 || index >= kChannelCount)
    {
        return nullptr;
    }
    return channels[index];
}

cSoundChannel* cSoundManager::GetFreeChannel() const
{
    if (noDevice)
    {
        return nullptr;
    }
    for (int index = kFirstEffectChannel; index < kChannelCount; ++index)
    {
        if (channels[index]->IsIdle())
        {
            return channels[index];
        }
    }
    return nullptr;
}

cSoundData* cSoundManager::LoadSound(const cString& name)
{
    NameLookups::Count(eNameLookup::kSound, name);
    if (noDevice)
    {
        return nullptr;
    }
    if (cSearchable* cached = sounds.Find(name))
    {
        return static_cast<cSoundData*>(cached);
    }
    cSoundData* sound = cSoundData::Load(name);
    if (sound != nullptr)
    {
        sounds.Add(sound);
    }
    return sound;
}

cSoundChannel* cSoundManager::PlaySound(const cString& name, float volume, float pan, float pitch, bool loop)
{
    cSoundChannel* channel = GetFreeChannel();
    if (channel != nullptr)
    {
        channel->Play(name, volume, pan, pitch, loop);
    }
    return channel;
}

cSoundChannel* cSoundManager::PlaySound(cSoundData* sound, float volume, float pan, float pitch, bool loop)
{
    cSoundChannel* channel = GetFreeChannel();
    if (channel != nullptr)
    {
        channel->Play(sound, volume, pan, pitch, loop);
    }
    return channel;
}

void cSoundManager::PlayMusic(const cString& name, float volume, int mode, float fadeTime, int32_t startOffset)
{
    if (!noDevice)
    {
        channels[kMusicChannel]->PlayMusic(name, volume, mode, fadeTime, startOffset);
    }
}

void cSoundManager::Update(float dt)
{
    if (noDevice)
    {
        return;
    }
    for (cSoundChannel* channel : channels)
    {
        channel->Update(dt);
    }
}
