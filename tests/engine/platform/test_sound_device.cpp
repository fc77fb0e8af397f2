// Sound buffers on the fake device (cursor driven by hand), on no device,
// and on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/cSoundBuffer.h"
#include "engine/platform/cSoundDevice.h"

namespace
{
// The engine's layout: channel 0 stereo with 1 MiB, the effect channels mono with 512 KiB.
constexpr int32_t kMusicBytes = 1048576;
constexpr int32_t kEffectBytes = 524288;

void FillWith(cSoundBuffer* buffer, int16_t value)
{
    void* data = nullptr;
    int32_t bytes = 0;
    ASSERT_TRUE(buffer->LockWhole(&data, &bytes));
    std::vector<int16_t> samples(size_t(bytes / 2), value);
    std::memcpy(data, samples.data(), size_t(bytes));
    buffer->Unlock();
}

// Sets an environment variable for one scope.
class cScopedEnvironment
{
public:
    cScopedEnvironment(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
        {
            oldValue = old, hadValue = true;
        }
        setenv(name, value, 1);
    }
    ~cScopedEnvironment()
    {
        if (hadValue)
        {
            setenv(name.c_str(), oldValue.c_str(), 1);
        }
        else
        {
            unsetenv(name.c_str());
        }
    }

private:
    std::string name;
    std::string oldValue;
    bool hadValue = false;
};

template <typename Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // generous: only a hang fails
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
}

TEST(SoundBuffer, LockLendsTheWholeBufferOrOneHalf)
{
    cSoundDevice device;
    device.OpenFake();
    for (const auto& [channels, size] : {std::pair{2, kMusicBytes}, std::pair{1, kEffectBytes}})
    {
        cSoundBuffer* buffer = device.CreateBuffer(channels, size);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetBytes(), size);
        EXPECT_EQ(buffer->GetChannelCount(), channels);

        void* whole = nullptr;
        int32_t wholeBytes = 0;
        ASSERT_TRUE(buffer->LockWhole(&whole, &wholeBytes));
        EXPECT_EQ(wholeBytes, size);
        // One lock at a time.
        void* second = &second;
        int32_t secondBytes = -1;
        EXPECT_FALSE(buffer->LockHalf(false, &second, &secondBytes));
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(secondBytes, 0);
        buffer->Unlock();

        void* first = nullptr;
        int32_t firstBytes = 0;
        ASSERT_TRUE(buffer->LockHalf(false, &first, &firstBytes));
        buffer->Unlock();
        ASSERT_TRUE(buffer->LockHalf(true, &second, &secondBytes));
        buffer->Unlock();
        EXPECT_EQ(first, whole);
        EXPECT_EQ(firstBytes, size / 2);
        EXPECT_EQ(static_cast<uint8_t*>(second), static_cast<uint8_t*>(whole) + size / 2);
        EXPECT_EQ(secondBytes, size / 2);

        // A lock is cut to the buffer and to whole frames, and never wraps.
        void* tail = nullptr;
        int32_t tailBytes = 0;
        ASSERT_TRUE(buffer->Lock(size - 6, 100, &tail, &tailBytes));
        EXPECT_EQ(tailBytes, channels == 2 ? 8 : 6);  // from the frame holding size - 6
        buffer->Unlock();
        EXPECT_FALSE(buffer->Lock(size, 100, &tail, &tailBytes));
        EXPECT_FALSE(buffer->Lock(0, 0, &tail, &tailBytes));
        buffer->Unlock();  // harmless without a lock
    }
}

TEST(SoundBuffer, ControlsAreClampedToTheirRanges)
{
    cSoundDevice device;
    device.OpenFake();
    cSoundBuffer* buffer = device.CreateBuffer(1, kEffectBytes);
    struct Case
    {
        int32_t value;
        int32_t volume;
        int32_t pan;
        int32_t frequency;
    };
    const Case cases[] = {
        {0, 0, 0, 44100},
        {1, 0, 1, 100},
        {-58, -58, -58, 100},
        {50, 0, 50, 100},
        {-10000, -10000, -10000, 100},
        {-20000, -10000, -10000, 100},
        {10000, 0, 10000, 10000},
        {20000, 0, 10000, 20000},
        {22050, 0, 10000, 22050},
        {200000, 0, 10000, 200000},
        {300000, 0, 10000, 200000},
    };
    for (const Case& c : cases)
    {
        buffer->SetVolume(c.value);
        buffer->SetPan(c.value);
        buffer->SetFrequency(c.value);
        EXPECT_EQ(buffer->GetVolume(), c.volume) << c.value;
        EXPECT_EQ(buffer->GetPan(), c.pan) << c.value;
        EXPECT_EQ(buffer->GetFrequency(), c.frequency) << c.value;
    }
    // The position stays on a frame inside the buffer.
    const std::pair<int32_t, int32_t> positions[] = {{-4, 0}, {3, 2}, {1000, 1000}, {kEffectBytes, kEffectBytes - 2}};
    for (const auto& [asked, expected] : positions)
    {
        buffer->SetCurrentPosition(asked);
        EXPECT_EQ(buffer->GetCurrentPosition(), expected) << asked;
    }
}

TEST(SoundBuffer, FakeDeviceAdvancesTheCursorByHand)
{
    cSoundDevice device;
    device.OpenFake();
    ASSERT_TRUE(device.HasOutput());
    ASSERT_TRUE(device.IsFake());
    cSoundBuffer* music = device.CreateBuffer(2, kMusicBytes);
    cSoundBuffer* effect = device.CreateBuffer(1, kEffectBytes);
    EXPECT_EQ(device.MixFrames(nullptr, 1000), 1000);  // nothing plays: no cursor moves
    EXPECT_EQ(music->GetCurrentPosition(), 0);

    music->Play(true);
    effect->SetFrequency(22050);
    effect->Play(false);
    EXPECT_TRUE(music->IsLooping());
    EXPECT_FALSE(effect->IsLooping());
    device.MixFrames(nullptr, 1000);
    EXPECT_EQ(music->GetCurrentPosition(), 4000);
    EXPECT_EQ(effect->GetCurrentPosition(), 1000);

    // Stop keeps the position; Play goes on from it.
    effect->Stop();
    device.MixFrames(nullptr, 1000);
    EXPECT_EQ(effect->GetCurrentPosition(), 1000);
    effect->Play(false);
    effect->SetFrequency(0);
    device.MixFrames(nullptr, 1000);
    EXPECT_EQ(effect->GetCurrentPosition(), 3000);

    // The music cursor enters the second half after half the buffer's frames,
    // and wraps to the start after all of them.
    const int32_t halfFrames = kMusicBytes / 2 / 4;
    device.MixFrames(nullptr, halfFrames - 3000 - 1);
    EXPECT_LT(music->GetCurrentPosition(), kMusicBytes / 2);
    device.MixFrames(nullptr, 1);
    EXPECT_EQ(music->GetCurrentPosition(), kMusicBytes / 2);
    device.MixFrames(nullptr, halfFrames + 10);
    EXPECT_EQ(music->GetCurrentPosition(), 40);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(device.GetFramesMixed(), 1000 + 2 * halfFrames + 10);
}

TEST(SoundBuffer, WhatIsWrittenPlaysAndANonLoopingBufferEndsSilent)
{
    cSoundDevice device;
    device.OpenFake();
    cSoundBuffer* buffer = device.CreateBuffer(1, 400);  // 200 frames
    void* data = nullptr;
    int32_t bytes = 0;
    ASSERT_TRUE(buffer->LockWhole(&data, &bytes));
    auto* samples = static_cast<int16_t*>(data);
    for (int i = 0; i < 200; ++i)
    {
        samples[i] = int16_t(i + 1);
    }
    buffer->Unlock();
    buffer->SetPan(10000);
    buffer->Play(false);

    std::vector<int16_t> out(2 * 300);
    ASSERT_EQ(device.MixFrames(out.data(), 300), 300);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(out[2 * i], 0) << "left, frame " << i;
        ASSERT_EQ(out[2 * i + 1], i + 1) << "right, frame " << i;
    }
    for (int i = 200; i < 300; ++i)
    {
        ASSERT_EQ(out[2 * i + 1], 0) << "after the end, frame " << i;
    }
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 0);
}

TEST(SoundBuffer, LockedFramesPlayAsSilence)
{
    cSoundDevice device;
    device.OpenFake();
    cSoundBuffer* buffer = device.CreateBuffer(1, 4000);  // 2000 frames
    FillWith(buffer, 1000);
    buffer->Play(true);

    void* data = nullptr;
    int32_t bytes = 0;
    ASSERT_TRUE(buffer->LockHalf(true, &data, &bytes));  // frames 1000..1999
    std::vector<int16_t> out(2 * 2000);
    device.MixFrames(out.data(), 2000);
    EXPECT_EQ(out[2 * 999], 1000);
    EXPECT_EQ(out[2 * 1000], 0);
    EXPECT_EQ(out[2 * 1999], 0);
    buffer->Unlock();
    device.MixFrames(out.data(), 2000);
    EXPECT_EQ(out[2 * 1500], 1000);
}

// A loud moment: 32 effect channels at once, each a full-scale tone of its own pitch and
// side, mixed for a second. The master mix turns them down rather than clipping any sample.
TEST(SoundDevice, ThirtyTwoLoudChannelsAtOnceNeverClip)
{
    constexpr int kChannels = 32;
    cSoundDevice device;
    device.OpenFake();
    std::vector<cSoundBuffer*> channels;
    for (int c = 0; c < kChannels; ++c)
    {
        cSoundBuffer* buffer = device.CreateBuffer(1, kEffectBytes);
        void* data = nullptr;
        int32_t bytes = 0;
        ASSERT_TRUE(buffer->LockWhole(&data, &bytes));
        auto* samples = static_cast<int16_t*>(data);
        const float hertz = 60.0f + 37.0f * float(c);
        for (int32_t i = 0; i < bytes / 2; ++i)
        {
            samples[i] = int16_t(32767.0f * std::sin(6.2831853f * hertz * float(i) / 44100.0f));
        }
        buffer->Unlock();
        buffer->SetPan((c % 5 - 2) * 1500);
        buffer->Play(true);
        channels.push_back(buffer);
    }
    std::vector<int16_t> out(2 * 44100);
    ASSERT_EQ(device.MixFrames(out.data(), 44100), 44100);
    const auto clipped = std::count_if(out.begin(), out.end(), [](int16_t s) { return s >= 32767 || s <= -32767; });
    EXPECT_EQ(clipped, 0);
    // Still loud: turned down, not silenced.
    const auto loud = std::count_if(out.begin(), out.end(), [](int16_t s) { return std::abs(int(s)) > 16384; });
    EXPECT_GT(loud, std::ptrdiff_t(out.size() / 20));
}

TEST(SoundDevice, NoDeviceIsSilentAndNeverCrashes)
{
    cScopedEnvironment driver("SDL_AUDIODRIVER", "qorrin-no-such-driver");
    cSoundDevice device;
    EXPECT_FALSE(device.Open());
    EXPECT_FALSE(device.GetOpenError().empty());
    EXPECT_FALSE(device.HasOutput());

    cSoundBuffer* buffer = device.CreateBuffer(1, kEffectBytes);
    ASSERT_NE(buffer, nullptr);
    FillWith(buffer, 1000);
    buffer->SetVolume(-500);
    buffer->SetPan(300);
    buffer->SetFrequency(22050);
    buffer->Play(true);
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 0);
    std::vector<int16_t> out(2 * 100, 7);
    EXPECT_EQ(device.MixFrames(out.data(), 100), 0);
    EXPECT_EQ(out[0], 7);  // nothing was mixed
    buffer->Stop();
    EXPECT_EQ(buffer->GetVolume(), -500);
    device.DestroyBuffer(buffer);
    device.DestroyBuffer(buffer);  // already gone: ignored
    device.Close();
}

TEST(SoundDevice, DummyDriverPlaysInRealTime)
{
    // CTest sets the dummy driver already; a run by hand gets it too.
    cScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    cSoundDevice device;
    ASSERT_TRUE(device.Open()) << device.GetOpenError();
    EXPECT_TRUE(device.HasOutput());
    EXPECT_FALSE(device.IsFake());
    EXPECT_EQ(device.MixFrames(nullptr, 100), 0);  // the callback mixes, not the caller

    cSoundBuffer* music = device.CreateBuffer(2, kMusicBytes);
    cSoundBuffer* effect = device.CreateBuffer(1, 4410 * 2);  // 0.1 s
    FillWith(music, 3000);
    FillWith(effect, 3000);
    music->SetVolume(-1158);
    music->Play(true);
    effect->Play(false);

    EXPECT_TRUE(WaitFor([&] { return !effect->IsPlaying(); }));
    EXPECT_TRUE(WaitFor([&] { return music->GetCurrentPosition() >= 4410 * 4; }));
    EXPECT_TRUE(music->IsLooping());
    EXPECT_GE(device.GetFramesMixed(), 4410);

    // Changes while the callback runs.
    for (int i = 0; i < 50; ++i)
    {
        void* data = nullptr;
        int32_t bytes = 0;
        if (music->LockHalf(music->GetCurrentPosition() < kMusicBytes / 2, &data, &bytes))
        {
            std::memset(data, 0, size_t(bytes));
            music->Unlock();
        }
        music->SetPan(i * 100);
        music->SetFrequency(22050 + i * 1000);
    }
    device.DestroyBuffer(effect);
    device.Close();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(device.HasOutput());
}
