#pragma once
// A fixture for the sound manager's tests: a scratch "Data/Audio/" folder as
// the working folder, a console that catches the log, a fake sound device
// whose play cursors move only when the test mixes, and a manager on it with
// both master volumes at unity (so one voice's output is its PCM exactly).
// Run mixes and ticks like the application root: a tick's worth of frames,
// then every channel's Update. Derives from cHeapCheckedTest: whatever the
// test made through the tracked heap must be gone at its end.
// Header-only; the including test links qorrin_core and vorbisenc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundDevice.h"
#include "engine/platform/cVorbisFile.h"
#include "tests/support/cAudioFolder.h"
#include "tests/support/cHeapLeakCheck.h"

class cSoundTestRig : public cHeapCheckedTest
{
protected:
    static constexpr int32_t kRate = 44100;
    static constexpr int32_t kTickFrames = 735;  // 60 ticks a second
    static constexpr float kTickSeconds = float(kTickFrames) / float(kRate);

    void SetUp() override
    {
        ASSERT_TRUE(folder.IsReady());
        console.Init();
        cConsole::SetLogTarget(&console);
        device.OpenFake();
        manager = std::make_unique<cSoundManager>(device);
        // The music channel's master is the setting x 0.75: 1 / 0.75 gives unity.
        manager->SetMusicVolume(1.0f / cSoundManager::kMusicVolumeScale);
        manager->SetSoundVolume(1.0f);
    }

    void TearDown() override
    {
        manager.reset();
        cConsole::SetLogTarget(nullptr);
    }

    // Mixes seconds of output, ticking after every kTickFrames; interleaved stereo.
    std::vector<int16_t> Run(double seconds)
    {
        const int64_t frames = std::llround(seconds * kRate);
        std::vector<int16_t> out(size_t(frames * 2));
        for (int64_t done = 0; done < frames; done += kTickFrames)
        {
            const int32_t count = int32_t(std::min<int64_t>(kTickFrames, frames - done));
            device.MixFrames(out.data() + done * 2, count);
            manager->Update(float(count) / float(kRate));
        }
        return out;
    }

    // One side of interleaved stereo.
    static std::vector<int16_t> Side(const std::vector<int16_t>& stereo, int side)
    {
        std::vector<int16_t> result(stereo.size() / 2);
        for (size_t i = 0; i < result.size(); ++i)
        {
            result[i] = stereo[2 * i + size_t(side)];
        }
        return result;
    }

    // The whole file as libvorbisfile decodes it, for comparing output with.
    std::vector<int16_t> DecodeReference(const std::string& name, int* channelCount = nullptr)
    {
        cVorbisFile file;
        std::vector<int16_t> pcm;
        if (file.Open(folder.PathOf(name).string().c_str()) != 0)
        {
            return pcm;
        }
        if (channelCount)
        {
            *channelCount = file.GetChannelCount();
        }
        pcm.resize(size_t(file.GetTotalSamples() * file.GetChannelCount()));
        const int32_t bytes = file.ReadFull(pcm.data(), int32_t(pcm.size() * 2), nullptr);
        pcm.resize(size_t(bytes / 2));
        return pcm;
    }

    // Lines logged since SetUp that contain text.
    int CountLogLines(const std::string& text)
    {
        int count = 0;
        for (int n = 1; n <= console.GetLineCount(); ++n)
        {
            cConsoleLine* line = console.GetLine(n);
            if (line && std::string(line->text.GetText()).find(text) != std::string::npos)
            {
                ++count;
            }
        }
        return count;
    }

    // A sweep from 200 Hz up, so no stretch of it repeats another: a seam or a
    // stale chunk shows as a mismatch. Channel c sweeps c + 1 times as fast.
    static std::vector<int16_t> MakeSweep(int64_t frames, int channelCount, int rate = kRate)
    {
        std::vector<int16_t> pcm(size_t(frames * channelCount));
        const double seconds = double(frames) / rate;
        for (int64_t i = 0; i < frames; ++i)
        {
            const double t = double(i) / rate;
            for (int c = 0; c < channelCount; ++c)
            {
                const double rise = 1200.0 * (c + 1) / std::max(seconds, 0.1);
                const double phase = 2.0 * std::numbers::pi * (200.0 * t + 0.5 * rise * t * t);
                pcm[size_t(i * channelCount + c)] = int16_t(std::lround(12000.0 * std::sin(phase)));
            }
        }
        return pcm;
    }

    // Spoils the body of one audio page two thirds into an Ogg stream: its
    // checksum fails, the page is dropped and the decoder reports a hole there.
    static bool BreakAudioPage(std::vector<uint8_t>& stream)
    {
        std::vector<size_t> pages;
        for (size_t i = 0; i + 4 <= stream.size(); ++i)
        {
            if (stream[i] == 'O' && stream[i + 1] == 'g' && stream[i + 2] == 'g' && stream[i + 3] == 'S')
            {
                pages.push_back(i);
            }
        }
        if (pages.size() < 4)  // two header pages, and audio pages on both sides of the broken one
        {
            return false;
        }
        const size_t page = pages[pages.size() * 2 / 3];
        const size_t bodyStart = page + 27 + stream[page + 26];  // past the header and its segment table
        for (size_t i = bodyStart; i < bodyStart + 32 && i < stream.size(); ++i)
        {
            stream[i] ^= 0x5A;
        }
        return true;
    }

    bool WriteSweep(const std::string& name, int64_t frames, int channelCount, int rate = kRate)
    {
        return folder.WritePcm(name, MakeSweep(frames, channelCount, rate), channelCount, rate);
    }

    cAudioFolder folder;
    cConsole console;
    cSoundDevice device;
    std::unique_ptr<cSoundManager> manager;
};
