#include "engine/core/cSoundChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/cConsole.h"
#include "engine/core/cMusicStream.h"
#include "engine/core/cSoundData.h"
#include "engine/core/cSoundDecoder.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundBuffer.h"
#include "engine/platform/cSoundDevice.h"

cSoundChannel::cSoundChannel(cSoundManager& manager, cSoundDevice& device, int channelCount, int32_t bufferBytes)
    : manager(manager), device(device), channelCount(std::clamp(channelCount, 1, 2)), bufferBytes(bufferBytes)
{
    buffer = device.CreateBuffer(this->channelCount, bufferBytes);
    if (buffer != nullptr)
    {
        this->bufferBytes = buffer->GetBytes();
    }
}

cSoundChannel::~cSoundChannel()
{
    delete stream;
    if (buffer != nullptr)
    {
        device.DestroyBuffer(buffer);
    }
}

// ---------------------------------------------------------------------------
// Volume, pan and pitch

int32_t cSoundChannel::ComputeVolume(float gain)
{
    if (std::isnan(gain))
    {
        return cSoundBuffer::kMinVolume;
    }
    const float volume = 100.0f - 100.0f * powf(100.0f, 1.0f - gain);
    // Mended: a gain above 1 gives 0 (full volume) instead of a value the device refuses.
    if (volume >= float(cSoundBuffer::kMaxVolume))
    {
        return cSoundBuffer::kMaxVolume;
    }
    if (!(volume > float(cSoundBuffer::kMinVolume)))
    {
        return cSoundBuffer::kMinVolume;
    }
    return int32_t(volume);  // toward zero
}

void cSoundChannel::ApplyVolume()
{
    if (buffer != nullptr)
    {
        buffer->SetVolume(ComputeVolume(ownVolume * masterVolume));
    }
}

void cSoundChannel::SetMasterVolume(float volume)
{
    masterVolume = volume;
    ApplyVolume();
}

void cSoundChannel::SetOwnVolume(float volume)
{
    ownVolume = volume;
    fadeTarget = volume;
    ApplyVolume();
}

void cSoundChannel::StartFade(float target, float time)
{
    fadeTarget = target;
    // Mended: a negative time fades the same way instead of away from the target for ever.
    const float span = std::fabs(time);
    if (span > 0.0f)
    {
        fadeRate = 1.0f / span;
        return;
    }
    ownVolume = target;
    fadeRate = 0.0f;
    // Mended: applied now; the tick's fade step skips channels that do not fade,
    // which left a piece started this way silent.
    ApplyVolume();
}

void cSoundChannel::SetPan(float newPan)
{
    pan = std::isnan(newPan) ? 0.0f : std::clamp(newPan, -1.0f, 1.0f);
    if (buffer != nullptr)
    {
        buffer->SetPan(int32_t(pan * float(cSoundBuffer::kMaxPan)));
    }
}

void cSoundChannel::SetPitch(float newPitch)
{
    pitch = newPitch;
    if (buffer == nullptr)
    {
        return;
    }
    const float hz = newPitch * float(sourceRate);
    // 0 asks the device for the buffer's own 44100 Hz, as a pitch that truncates to 0 always did.
    int32_t frequency = cSoundBuffer::kOriginalFrequency;
    if (!std::isnan(hz))
    {
        frequency = int32_t(std::clamp(hz, -1.0f, float(cSoundBuffer::kMaxFrequency) + 1.0f));
    }
    buffer->SetFrequency(frequency);
}

void cSoundChannel::UpdateFade(float dt)
{
    if (fadeRate == 0.0f)
    {
        return;
    }
    float step = fadeRate * dt;
    if (!(step >= 0.0f))
    {
        step = 0.0f;  // no time passed (an infinite rate times 0 would be NaN)
    }
    if (fadeTarget > ownVolume)
    {
        ownVolume += step;
        if (ownVolume >= fadeTarget)
        {
            ownVolume = fadeTarget;
            fadeRate = 0.0f;
        }
    }
    else if (fadeTarget < ownVolume)
    {
        ownVolume -= step;
        if (ownVolume <= fadeTarget)
        {
            ownVolume = fadeTarget;
            fadeRate = 0.0f;
        }
    }
    else
    {
        fadeRate = 0.0f;
    }
    ApplyVolume();
}

// ---------------------------------------------------------------------------
// Effects

bool cSoundChannel::IsPlaying() const
{
    return buffer != nullptr && buffer->IsPlaying();
}

int32_t cSoundChannel::GetPlayCursor() const
{
    return buffer != nullptr ? buffer->GetCurrentPosition() : 0;
}

void cSoundChannel::Play(const cString& name, float volume, float newPan, float newPitch, bool newLoop)
{
    Play(manager.LoadSound(name), volume, newPan, newPitch, newLoop);
}

void cSoundChannel::Play(cSoundData* sound, float volume, float newPan, float newPitch, bool newLoop)
{
    if (busy)
    {
        Stop();
    }
    if (streaming)
    {
        StopStream();
    }
    soundData = sound;
    loop = newLoop;
    void* data = nullptr;
    int32_t locked = 0;
    if (soundData == nullptr || buffer == nullptr || !buffer->LockWhole(&data, &locked))
    {
        soundData = nullptr;
        return;
    }
    busy = true;
    sourcePosition = 0;
    draining = false;
    endOffset = -1;
    // A short sound that does not loop lies whole in a buffer that plays once;
    // anything else streams through a looping buffer, half by half.
    refilling = loop || soundData->GetByteSize() >= locked;
    const int32_t written = CopyFromSource(static_cast<uint8_t*>(data), locked);
    if (!loop && sourcePosition >= soundData->GetByteSize())
    {
        endOffset = written;
    }
    buffer->Unlock();
    fillSecondHalf = false;
    buffer->SetCurrentPosition(0);
    buffer->Play(refilling);
    sourceRate = soundData->GetSampleRate();
    SetOwnVolume(volume);
    SetPitch(newPitch);
    SetPan(newPan);
}

void cSoundChannel::Stop()
{
    if (busy && streaming)
    {
        stoppedStreamPosition = GetStreamPosition();
    }
    if (buffer != nullptr)
    {
        buffer->SetVolume(cSoundBuffer::kMinVolume);
        buffer->Stop();
        buffer->SetCurrentPosition(0);
    }
    soundData = nullptr;
    busy = false;
    draining = false;
    refilling = false;
    endOffset = -1;
}

int32_t cSoundChannel::CopyFromSource(uint8_t* dest, int32_t bytes)
{
    const auto* source = reinterpret_cast<const uint8_t*>(soundData->GetSamples());
    const int32_t size = soundData->GetByteSize();
    int32_t written = 0;
    while (written < bytes && size > 0)
    {
        if (sourcePosition >= size)
        {
            if (!loop)
            {
                break;
            }
            sourcePosition = 0;
        }
        const int32_t count = std::min(bytes - written, size - sourcePosition);
        std::memcpy(dest + written, source + sourcePosition, size_t(count));
        written += count;
        sourcePosition += count;
    }
    if (written < bytes)
    {
        std::memset(dest + written, 0, size_t(bytes - written));
    }
    return written;
}

void cSoundChannel::SilenceHalf(bool secondHalf)
{
    void* data = nullptr;
    int32_t locked = 0;
    if (buffer->LockHalf(secondHalf, &data, &locked))
    {
        std::memset(data, 0, size_t(locked));
        buffer->Unlock();
    }
}

void cSoundChannel::UpdateEffect()
{
    if (soundData == nullptr || buffer == nullptr)
    {
        soundData = nullptr;
        busy = false;
        return;
    }
    // The cursor first: while the buffer still plays afterwards, it was valid.
    const int32_t cursor = buffer->GetCurrentPosition();
    if (!buffer->IsPlaying())
    {
        soundData = nullptr;
        busy = false;
        return;
    }
    if (!loop)
    {
        if (!refilling && cursor >= endOffset)
        {
            // The buffer plays its silence to the end; the channel is free already.
            soundData = nullptr;
            busy = false;
            return;
        }
        if (draining && (cursor >= endOffset || HalfOf(cursor, bufferBytes) != HalfOf(endOffset - 1, bufferBytes)))
        {
            Stop();
            return;
        }
    }
    if (refilling && HalfOf(cursor, bufferBytes) != int(fillSecondHalf))
    {
        RefillEffectHalf();
    }
}

void cSoundChannel::RefillEffectHalf()
{
    const bool secondHalf = fillSecondHalf;
    fillSecondHalf = !fillSecondHalf;
    if (!loop && sourcePosition >= soundData->GetByteSize())
    {
        // Mended: the sound's last bytes play now, in the cursor's half; it is
        // no longer stopped here. The half just left becomes silence, so the
        // cursor may run past the end until the next tick stops it.
        if (!draining)
        {
            SilenceHalf(secondHalf);
            draining = true;
        }
        return;
    }
    void* data = nullptr;
    int32_t locked = 0;
    if (!buffer->LockHalf(secondHalf, &data, &locked))
    {
        return;
    }
    const int32_t written = CopyFromSource(static_cast<uint8_t*>(data), locked);
    if (!loop && sourcePosition >= soundData->GetByteSize())
    {
        endOffset = (secondHalf ? bufferBytes / 2 : 0) + written;
    }
    buffer->Unlock();
}

// ---------------------------------------------------------------------------
// Music

void cSoundChannel::PlayMusic(const cString& name, float volume, int mode, float fadeTime, int32_t startOffset)
{
    if (mode < kMusicSwitch || mode > kMusicFadeToStop)
    {
        Log("Cannot play music '" + name + "'. Mode " + cString::FromInt(mode) + " is unknown.", 2, "SoundManager",
            "SOUNDMANAGER");
        return;
    }
    const cString path = cSoundData::GetPath(name);
    if (path.Equals(musicPath))
    {
        return;
    }
    musicPath = path;
    pendingMode = mode;
    pendingFadeTime = fadeTime;
    pendingStartOffset = startOffset;
    if (mode == kMusicSwitch)
    {
        if (OpenStream(startOffset))
        {
            buffer->SetCurrentPosition(0);
            buffer->Play(true);
            SetOwnVolume(volume);
        }
    }
    else
    {
        // Mode 3 fades out too when given a time; with none it stops at the next tick.
        FadeOutForMusic(fadeTime);
    }
    pendingVolume = volume;
}

void cSoundChannel::FadeOutForMusic(float fadeTime)
{
    fadeTarget = 0.0f;
    const float span = std::fabs(fadeTime);
    if (span > 0.0f)
    {
        fadeRate = 1.0f / span;
        return;
    }
    // No law here: the old piece plays on until the next tick replaces it.
    ownVolume = 0.0f;
    fadeRate = 0.0f;
}

void cSoundChannel::UpdatePendingMusic()
{
    if (pendingMode == kMusicSwitch)
    {
        return;
    }
    if (busy)
    {
        if (IsFading())
        {
            return;  // the fade-out runs on
        }
        if (pendingMode == kMusicFadeToStop)
        {
            Stop();
            pendingMode = kMusicSwitch;
            pendingFadeTime = 0.0f;
            return;
        }
        StartPendingMusic();
    }
    else if (pendingMode == kMusicFadeToPlay || pendingMode == kMusicFadeToFade)
    {
        StartPendingMusic();
    }
}

void cSoundChannel::StartPendingMusic()
{
    if (!OpenStream(pendingStartOffset))
    {
        return;
    }
    buffer->SetCurrentPosition(0);
    buffer->Play(true);
    fillSecondHalf = false;
    if (pendingMode == kMusicFadeToPlay)
    {
        SetOwnVolume(pendingVolume);
    }
    else
    {
        // From the own volume the fade-out left (0), or on an idle channel from where it stands.
        StartFade(pendingVolume, pendingFadeTime);
    }
    pendingMode = kMusicSwitch;
    pendingFadeTime = 0.0f;
}

bool cSoundChannel::OpenStream(int32_t startOffset)
{
    StopStream();
    if (stream == nullptr)
    {
        stream = QNEW cMusicStream(channelCount);
    }
    const int opened = buffer != nullptr ? stream->Open(musicPath, startOffset) : int(cSoundDecoder::kMissing);
    if (opened != cSoundDecoder::kOk)
    {
        // Mended: a missing piece was not said, where a missing sound is; the battle plays on in
        // silence, and the piece is not asked for again. Without a buffer nothing was opened.
        if (buffer != nullptr)
        {
            Log("Cannot play music '" + musicPath + "'. " + cSoundDecoder::GetReason(opened), 2, "SoundManager",
                "SOUNDMANAGER");
        }
        if (busy)
        {
            ownVolume = 0.0f;
            fadeTarget = 0.0f;
            ApplyVolume();
            Stop();
        }
        fadeTarget = 0.0f;
        pendingMode = kMusicSwitch;
        pendingFadeTime = 0.0f;
        return false;
    }
    streaming = true;
    busy = true;
    soundData = nullptr;
    sourceRate = stream->GetSampleRate();
    SetPitch(pitch);
    // Mended: a piece shorter than the buffer fills the rest from its start
    // again, as every later refill does, instead of leaving old bytes to play.
    FillHalfFromStream(false);
    FillHalfFromStream(true);
    fillSecondHalf = false;
    return true;
}

void cSoundChannel::StopStream()
{
    if (stream != nullptr && stream->IsOpen())
    {
        Stop();
        stream->Close();
    }
    streaming = false;
}

bool cSoundChannel::FillHalfFromStream(bool secondHalf)
{
    void* data = nullptr;
    int32_t locked = 0;
    if (!buffer->LockHalf(secondHalf, &data, &locked))
    {
        return false;
    }
    halfStreamStart[secondHalf ? 1 : 0] = stream->GetPosition();
    // A failed read leaves silence after what it decoded; the next refill reads on.
    decodedBytes += stream->Fill(data, locked, nullptr);
    buffer->Unlock();
    return true;
}

void cSoundChannel::RefillStreamHalf()
{
    if (buffer == nullptr || stream == nullptr || !stream->IsOpen())
    {
        return;
    }
    if (HalfOf(buffer->GetCurrentPosition(), bufferBytes) != int(fillSecondHalf))
    {
        FillHalfFromStream(fillSecondHalf);
        fillSecondHalf = !fillSecondHalf;
    }
}

int32_t cSoundChannel::GetStreamPosition() const
{
    if (!busy || !streaming || buffer == nullptr || stream == nullptr || stream->GetLength() <= 0)
    {
        return stoppedStreamPosition;
    }
    // Mended: the byte under the cursor, modulo the piece, instead of a running
    // count of decoded bytes that lagged and could overflow.
    const int32_t cursor = buffer->GetCurrentPosition();
    const int half = HalfOf(cursor, bufferBytes);
    const int64_t offset = cursor - (half == 1 ? bufferBytes / 2 : 0);
    return int32_t((halfStreamStart[half] + offset) % stream->GetLength());
}

// ---------------------------------------------------------------------------

void cSoundChannel::Update(float dt)
{
    UpdatePendingMusic();
    if (busy && !streaming)
    {
        UpdateEffect();
    }
    if (busy && streaming)
    {
        RefillStreamHalf();
    }
    UpdateFade(dt);
}
