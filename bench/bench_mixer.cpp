// The software mixer and the Ogg Vorbis decoder, against the clock: the mixer
// must run far faster than real time on one core (32 busy channels), and the
// decode speed is the figure music streaming is planned with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "engine/platform/cMixer.h"
#include "engine/platform/cSoundBuffer.h"
#include "engine/platform/cSoundDevice.h"
#include "engine/platform/cVorbisFile.h"
#include "tests/support/cVorbisFixture.h"

namespace
{
constexpr int32_t kSecondsMixed = 60;
constexpr int32_t kCallbackFrames = 1024;

// The engine's 32 channels, all busy: music in stereo, effects in mono, each
// at its own pitch and pan, filled with noise so no path is special.
void FillChannels(cSoundDevice& device)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-12000, 12000);
    for (int channel = 0; channel < 32; ++channel)
    {
        cSoundBuffer* buffer = channel == 0 ? device.CreateBuffer(2, 1048576) : device.CreateBuffer(1, 524288);
        void* data = nullptr;
        int32_t bytes = 0;
        buffer->LockWhole(&data, &bytes);
        auto* samples = static_cast<int16_t*>(data);
        for (int32_t i = 0; i < bytes / 2; ++i)
            samples[i] = int16_t(sample(random));
        buffer->Unlock();
        buffer->SetFrequency(channel == 0 ? 44100 : 22050 + channel * 2100);  // 0.5 to about 2 x
        buffer->SetPan(-7500 + channel * 500);
        buffer->SetVolume(-channel * 50);
        buffer->Play(true);
    }
}

void BM_Mix32Channels(benchmark::State& state)
{
    cSoundDevice device;
    device.OpenFake();
    FillChannels(device);
    std::vector<int16_t> out(2 * kCallbackFrames);
    const int32_t framesPerRun = kSecondsMixed * cMixer::kSampleRate;
    for (auto _ : state)
    {
        for (int32_t done = 0; done < framesPerRun; done += kCallbackFrames)
            device.MixFrames(out.data(), kCallbackFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of output per second of work: the real-time multiple.
    state.counters["realtime_x"] =
        benchmark::Counter(double(kSecondsMixed) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond)->UseRealTime();

// A minute of stereo music-like sound: chords with a little noise.
const std::string& MusicFile()
{
    static const std::string path = [] {
        constexpr int64_t frames = 60 * 44100;
        std::vector<int16_t> pcm = cVorbisFixture::MakeTone(frames, 2, 44100, 220.0);
        const std::vector<int16_t> overtone = cVorbisFixture::MakeTone(frames, 2, 44100, 329.6);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> noise(-600, 600);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(pcm[i] / 2 + overtone[i] / 2 + noise(random));
        const std::string file = (std::filesystem::temp_directory_path() / "bench_mixer_music.ogg").string();
        cVorbisFixture::WriteFile(file, cVorbisFixture::Encode(pcm, 2, 44100));
        return file;
    }();
    return path;
}

// The bare libvorbisfile loop, the floor any wrapper is compared to.
void BM_VorbisDecodeBare(benchmark::State& state)
{
    const std::string& path = MusicFile();
    std::vector<char> buffer(4096);
    int64_t bytes = 0;
    for (auto _ : state)
    {
        OggVorbis_File decoder;
        if (ov_fopen(path.c_str(), &decoder) != 0)
        {
            state.SkipWithError("cannot open the generated Ogg file");
            return;
        }
        int section = 0;
        long got;
        while ((got = ov_read(&decoder, buffer.data(), int(buffer.size()), 0, 2, 1, &section)) > 0)
            bytes += got;
        ov_clear(&decoder);
    }
    state.SetBytesProcessed(bytes);
    state.counters["realtime_x"] = benchmark::Counter(double(bytes) / (44100.0 * 4), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisDecodeBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through cVorbisFile, refilling one half of the music buffer at a time.
void BM_VorbisDecodeHalves(benchmark::State& state)
{
    const std::string& path = MusicFile();
    std::vector<uint8_t> half(524288);
    int64_t bytes = 0;
    for (auto _ : state)
    {
        cVorbisFile file;
        if (file.Open(path.c_str()) != 0)
        {
            state.SkipWithError("cannot open the generated Ogg file");
            return;
        }
        int32_t got;
        while ((got = file.ReadFull(half.data(), int32_t(half.size()), nullptr)) > 0)
            bytes += got;
    }
    state.SetBytesProcessed(bytes);
    state.counters["realtime_x"] = benchmark::Counter(double(bytes) / (44100.0 * 4), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisDecodeHalves)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();
