// The software mixer and the Ogg Vorbis decoder, all in wall time. The mixer's figure is a
// ratio taken in one run: ten seconds of 32 busy channels mixed by cMixer (and by its SSE2 path
// and its scalar code alone) against a plain scalar loop doing the same arithmetic (and checked
// to give the same samples), the four in turn, the order turned every round, median of the
// round ratios; its target is at least 4. Beside it, with no peer: the real-time multiple of the
// mix through the fake device, and a minute of generated music decoded by the bare
// libvorbisfile loop and by cVorbisFile a half buffer at a time, each a row of its own run
// (no ratio is taken between them; bench_sound takes it interleaved).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "bench/cCounterReporter.h"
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
        {
            samples[i] = int16_t(sample(random));
        }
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
        {
            device.MixFrames(out.data(), kCallbackFrames);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of output per second of work: the real-time multiple.
    state.counters["realtime_x"] =
        benchmark::Counter(double(kSecondsMixed) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The mix against the plain scalar loop ------------------------------------------------

constexpr int32_t kSecondsPerRun = 10;
constexpr int kPairs = 21;
constexpr double kTargetRatio = 4.0;

// The same 32 channels as FillChannels, as bare voices both mixers can take.
struct cChannels
{
    std::vector<std::vector<int16_t>> buffers;
    std::vector<cSoundVoice> voices;

    cChannels()
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> sample(-12000, 12000);
        for (int channel = 0; channel < 32; ++channel)
        {
            const int32_t channels = channel == 0 ? 2 : 1;
            std::vector<int16_t> samples(size_t(channel == 0 ? 1048576 : 524288) / 2);
            for (int16_t& value : samples)
            {
                value = int16_t(sample(random));
            }
            cSoundVoice voice;
            voice.samples = samples.data();
            voice.channelCount = channels;
            voice.frameCount = int32_t(samples.size()) / channels;
            voice.step = cMixer::StepFromFrequency(channel == 0 ? 44100 : 22050 + channel * 2100);
            cMixer::ComputeGains(-channel * 50, -7500 + channel * 500, &voice.gainLeft, &voice.gainRight);
            voice.playing = true;
            voice.looping = true;
            buffers.push_back(std::move(samples));
            voices.push_back(voice);
        }
    }
};

// The plain loop: one output frame at a time, the wrap and the last frame's
// neighbour checked on every frame, the same 2.14 arithmetic as the mixer.
void PlainMix(std::vector<cSoundVoice>& voices, int16_t* out, int32_t frameCount, std::vector<int32_t>& sum)
{
    std::fill(sum.begin(), sum.begin() + 2 * frameCount, 0);
    for (cSoundVoice& voice : voices)
    {
        if (!voice.playing)
        {
            continue;
        }
        const uint64_t end = uint64_t(voice.frameCount) << 32;
        for (int32_t i = 0; i < frameCount; ++i)
        {
            if (voice.position >= end)
            {
                if (!voice.looping)
                {
                    voice.playing = false;
                    voice.position = 0;
                    break;
                }
                voice.position %= end;
            }
            const int32_t frame = int32_t(voice.position >> 32);
            int32_t next = frame + 1;
            if (next >= voice.frameCount)
            {
                next = voice.looping ? 0 : frame;
            }
            const int32_t weight = int32_t(uint32_t(voice.position) >> 18);
            const int32_t channels = voice.channelCount;
            const int16_t* a = voice.samples + frame * channels;
            const int16_t* b = voice.samples + next * channels;
            const int32_t left = (a[0] * (16384 - weight) + b[0] * weight) >> 14;
            const int32_t right = channels == 2 ? (a[1] * (16384 - weight) + b[1] * weight) >> 14 : left;
            sum[2 * i] += (left * voice.gainLeft) >> 14;
            sum[2 * i + 1] += (right * voice.gainRight) >> 14;
            voice.position += voice.step;
        }
    }
    for (int32_t i = 0; i < 2 * frameCount; ++i)
    {
        out[i] = int16_t(std::clamp(sum[i], -32768, 32767));
    }
}

// The ways timed: cMixer as the device runs it (its best path here), its
// four-frame SSE2 path, its scalar code, and the plain loop.
enum class eMixWay
{
    kEngine,
    kEngineVector,
    kEngineScalar,
    kPlain,
};
constexpr int kWays = 4;

// Mixes seconds of output in callback-sized pieces; every piece is appended to
// kept when given. Returns the seconds it took.
double MixFor(eMixWay way, std::vector<cSoundVoice>& voices, int32_t seconds, std::vector<int16_t>* kept)
{
    std::vector<cSoundVoice*> pointers;
    for (cSoundVoice& voice : voices)
    {
        pointers.push_back(&voice);
    }
    std::vector<int16_t> out(2 * kCallbackFrames);
    std::vector<int32_t> sum(2 * kCallbackFrames);
    const int32_t frames = seconds * cMixer::kSampleRate;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t done = 0; done < frames; done += kCallbackFrames)
    {
        if (way == eMixWay::kEngine)
        {
            cMixer::Mix(pointers.data(), int32_t(pointers.size()), out.data(), kCallbackFrames);
        }
        else if (way == eMixWay::kEngineVector)
        {
            cMixer::MixOnPath(pointers.data(), int32_t(pointers.size()), out.data(), kCallbackFrames,
                              cMixer::ePath::kVector);
        }
        else if (way == eMixWay::kEngineScalar)
        {
            cMixer::MixOnPath(pointers.data(), int32_t(pointers.size()), out.data(), kCallbackFrames,
                              cMixer::ePath::kScalar);
        }
        else
        {
            PlainMix(voices, out.data(), kCallbackFrames, sum);
        }
        benchmark::DoNotOptimize(out.data());
        if (kept)
        {
            kept->insert(kept->end(), out.begin(), out.end());
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_MixAgainstPlainLoop(benchmark::State& state)
{
    const cChannels channels;
    // Refuse to time loops that make different sound.
    std::vector<int16_t> plain;
    {
        std::vector<cSoundVoice> voices = channels.voices;
        MixFor(eMixWay::kPlain, voices, 2, &plain);
    }
    for (int way = 0; way < kWays - 1; ++way)
    {
        std::vector<int16_t> mixed;
        std::vector<cSoundVoice> voices = channels.voices;
        MixFor(eMixWay(way), voices, 2, &mixed);
        if (mixed != plain)
        {
            state.SkipWithError("the mixer and the plain loop give different samples");
            return;
        }
    }
    std::vector<double> times[kWays];
    std::vector<double> ratios, vectorRatios, scalarRatios;
    for (auto _ : state)
    {
        for (int pair = 0; pair < kPairs; ++pair)
        {
            // Each way runs from the same start; the order turns every round.
            double seconds[kWays] = {};
            for (int turn = 0; turn < kWays; ++turn)
            {
                const int way = (turn + pair) % kWays;
                std::vector<cSoundVoice> voices = channels.voices;
                seconds[way] = MixFor(eMixWay(way), voices, kSecondsPerRun, nullptr);
                times[way].push_back(seconds[way]);
            }
            const double plainSeconds = seconds[int(eMixWay::kPlain)];
            ratios.push_back(plainSeconds / seconds[int(eMixWay::kEngine)]);
            vectorRatios.push_back(plainSeconds / seconds[int(eMixWay::kEngineVector)]);
            scalarRatios.push_back(plainSeconds / seconds[int(eMixWay::kEngineScalar)]);
        }
    }
    state.counters["engine_ms"] = 1000.0 * Median(times[int(eMixWay::kEngine)]) / kSecondsPerRun;
    state.counters["sse2_ms"] = 1000.0 * Median(times[int(eMixWay::kEngineVector)]) / kSecondsPerRun;
    state.counters["scalar_ms"] = 1000.0 * Median(times[int(eMixWay::kEngineScalar)]) / kSecondsPerRun;
    state.counters["plain_ms"] = 1000.0 * Median(times[int(eMixWay::kPlain)]) / kSecondsPerRun;
    state.counters["ratio"] = Median(ratios);
    state.counters["sse2_ratio"] = Median(vectorRatios);
    state.counters["scalar_ratio"] = Median(scalarRatios);
    state.counters["pairs"] = double(ratios.size());
    state.counters["wide_path"] = cMixer::HasPath(cMixer::ePath::kWide) ? 1 : 0;
}
BENCHMARK(BM_MixAgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
        {
            pcm[i] = int16_t(pcm[i] / 2 + overtone[i] / 2 + noise(random));
        }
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
        {
            bytes += got;
        }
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
        {
            bytes += got;
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["realtime_x"] = benchmark::Counter(double(bytes) / (44100.0 * 4), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisDecodeHalves)->Unit(benchmark::kMillisecond)->UseRealTime();

// The gated figure after the console report; false when it misses its target.
bool PrintSummary(const cCounterReporter& reporter)
{
    const double ratio = reporter.Counter("MixAgainstPlainLoop", "ratio");
    if (ratio <= 0)
    {
        return true;  // not run (filtered out) or refused, which the report shows
    }
    std::printf("32-channel mix, per second of sound: cMixer %.3f ms (%s), its SSE2 path %.3f ms, its scalar "
                "code %.3f ms, plain scalar loop %.3f ms\n",
                reporter.Counter("MixAgainstPlainLoop", "engine_ms"),
                reporter.Counter("MixAgainstPlainLoop", "wide_path") > 0 ? "AVX2 path" : "SSE2 path",
                reporter.Counter("MixAgainstPlainLoop", "sse2_ms"),
                reporter.Counter("MixAgainstPlainLoop", "scalar_ms"),
                reporter.Counter("MixAgainstPlainLoop", "plain_ms"));
    std::printf("Against the plain scalar loop: SSE2 path %.2f x, scalar code %.2f x\n",
                reporter.Counter("MixAgainstPlainLoop", "sse2_ratio"),
                reporter.Counter("MixAgainstPlainLoop", "scalar_ratio"));
    std::printf("cMixer against the plain scalar loop: %.2f x (median of %.0f rounds; target at least %.0f) %s\n",
                ratio, reporter.Counter("MixAgainstPlainLoop", "pairs"), kTargetRatio,
                ratio >= kTargetRatio ? "met" : "MISSED");
    return ratio >= kTargetRatio;
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    cCounterReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = PrintSummary(reporter);
    benchmark::Shutdown();
    return met ? 0 : 1;
}
