// The sound manager against the clock, in wall time. Mixing: all 32 channels busy with
// looping effects of different lengths, pitches and pans, ticked as the
// application root does, for a minute of output; it must run at least 500
// times faster than real time on one core. Streaming: a minute of music
// through the music channel, against a bare ov_read loop over the same file;
// the ratio comes from interleaved pairs in one benchmark, the order turned
// every pair (the two single rows before it have no ratio); per decoded byte
// it may cost at most 1.1 times the bare loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "bench/cCounterReporter.h"
#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundDevice.h"
#include "tests/support/cAudioFolder.h"
#include "tests/support/cVorbisFixture.h"

namespace
{
constexpr int32_t kRate = 44100;
constexpr int32_t kSecondsMixed = 60;
constexpr int32_t kCallbackFrames = 1024;  // the real device's period; one tick per period
constexpr float kTickSeconds = float(kCallbackFrames) / float(kRate);
constexpr int32_t kEffectCount = 4;
const char* const kEffectNames[kEffectCount] = {"sfx/short", "sfx/half", "sfx/long", "sfx/stereo"};
const char* const kMusicName = "music/minute";

std::vector<int16_t> MakeNoisyChord(int64_t frames, int channelCount, unsigned seed)
{
    std::vector<int16_t> pcm = cVorbisFixture::MakeTone(frames, channelCount, kRate, 220.0);
    const std::vector<int16_t> overtone = cVorbisFixture::MakeTone(frames, channelCount, kRate, 329.6);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-600, 600);
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        pcm[i] = int16_t(pcm[i] / 2 + overtone[i] / 2 + noise(random));
    }
    return pcm;
}

// Written once into a scratch "Data/Audio/" that is the working folder for the whole run.
bool WriteFixtures(const cAudioFolder& folder)
{
    const int64_t effectFrames[kEffectCount] = {30870, 176400, 352800, 44100};  // 0.7 s, 4 s, 8 s, 1 s
    const int effectChannels[kEffectCount] = {1, 1, 1, 2};
    for (int i = 0; i < kEffectCount; ++i)
    {
        const std::vector<int16_t> pcm = MakeNoisyChord(effectFrames[i], effectChannels[i], 3 + unsigned(i));
        if (!folder.WritePcm(kEffectNames[i], pcm, effectChannels[i]))
        {
            return false;
        }
    }
    return folder.WritePcm(kMusicName, MakeNoisyChord(int64_t(kSecondsMixed) * kRate, 2, 11), 2);
}

void BM_Mix32ChannelsThroughTheManager(benchmark::State& state)
{
    cSoundDevice device;
    device.OpenFake();
    cSoundManager manager(device);
    manager.SetSoundVolume(1.0f);
    manager.SetMusicVolume(0.6f);
    for (int index = 0; index < cSoundManager::kChannelCount; ++index)
    {
        // Channel 0 too: effects of every refill path on every voice, pitches 0.5 to about 2.
        cSoundChannel* channel = manager.GetChannel(index);
        channel->Play(kEffectNames[index % kEffectCount], 1.0f - 0.01f * float(index), -0.75f + 0.05f * float(index),
                      0.5f + 0.048f * float(index), true);
        if (channel->IsIdle())
        {
            state.SkipWithError("an effect did not load");
            return;
        }
    }
    std::vector<int16_t> out(2 * kCallbackFrames);
    const int32_t framesPerRun = kSecondsMixed * kRate;
    for (auto _ : state)
    {
        for (int32_t done = 0; done < framesPerRun; done += kCallbackFrames)
        {
            device.MixFrames(out.data(), kCallbackFrames);
            manager.Update(kTickSeconds);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_x"] =
        benchmark::Counter(double(kSecondsMixed) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32ChannelsThroughTheManager)->Unit(benchmark::kMillisecond)->UseRealTime();

// A minute of the piece through the music channel: the first fill and every
// half refill, with the channel's one voice mixed so its cursor moves.
// Returns the bytes the channel decoded, as it counts them.
int64_t StreamOneMinute(cSoundManager& manager, cSoundDevice& device)
{
    manager.PlayMusic("music/elsewhere", 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);  // so the next is new
    cSoundChannel* music = manager.GetMusicChannel();
    const int64_t before = music->GetDecodedBytes();
    manager.PlayMusic(kMusicName, 1.0f, cSoundChannel::kMusicSwitch, 0.0f, 0);
    if (!music->IsStreaming())
    {
        return 0;
    }
    const int32_t framesPerRun = kSecondsMixed * kRate;
    for (int32_t done = 0; done < framesPerRun; done += kCallbackFrames)
    {
        device.MixFrames(nullptr, kCallbackFrames);
        manager.Update(kTickSeconds);
    }
    return music->GetDecodedBytes() - before;
}

// The bare libvorbisfile loop over the whole file: the floor streaming is held to.
int64_t DecodeBare()
{
    const std::string path = std::string("Data/Audio/") + kMusicName + ".ogg";
    OggVorbis_File decoder;
    if (ov_fopen(path.c_str(), &decoder) != 0)
    {
        return 0;
    }
    char buffer[4096];
    int section = 0;
    int64_t decoded = 0;
    long got;
    while ((got = ov_read(&decoder, buffer, int(sizeof buffer), 0, 2, 1, &section)) > 0)
    {
        decoded += got;
    }
    ov_clear(&decoder);
    return decoded;
}

void BM_StreamMusicThroughTheChannel(benchmark::State& state)
{
    cSoundDevice device;
    device.OpenFake();
    cSoundManager manager(device);
    manager.SetMusicVolume(1.0f);
    int64_t decoded = 0;
    for (auto _ : state)
    {
        const int64_t bytes = StreamOneMinute(manager, device);
        if (bytes == 0)
        {
            state.SkipWithError("the music did not open");
            return;
        }
        decoded += bytes;
    }
    state.counters["decoded_bytes"] = benchmark::Counter(double(decoded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamMusicThroughTheChannel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeMusicBare(benchmark::State& state)
{
    int64_t decoded = 0;
    for (auto _ : state)
    {
        const int64_t bytes = DecodeBare();
        if (bytes == 0)
        {
            state.SkipWithError("cannot open the generated Ogg file");
            return;
        }
        decoded += bytes;
    }
    state.counters["decoded_bytes"] = benchmark::Counter(double(decoded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMusicBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn, kPairs times in one run and the order swapped every pair, so
// that a machine whose speed drifts (others share it) slows both alike: the
// median over the pairs of the cost per decoded byte, streaming over bare,
// each side's bytes as it counted them.
constexpr int kPairs = 21;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StreamingOverBareDecode(benchmark::State& state)
{
    cSoundDevice device;
    device.OpenFake();
    cSoundManager manager(device);
    manager.SetMusicVolume(1.0f);
    using cClock = std::chrono::steady_clock;
    std::vector<double> ratios, bareTimes, streamTimes;
    int64_t bareBytes = 0, streamBytes = 0;
    for (auto _ : state)
    {
        for (int pair = 0; pair < kPairs; ++pair)
        {
            double seconds[2] = {0, 0};  // bare, streaming
            int64_t bytes[2] = {0, 0};
            for (int turn = 0; turn < 2; ++turn)
            {
                const int side = (turn + pair) % 2;
                const cClock::time_point start = cClock::now();
                bytes[side] = side == 0 ? DecodeBare() : StreamOneMinute(manager, device);
                seconds[side] = std::chrono::duration<double>(cClock::now() - start).count();
            }
            if (bytes[0] == 0 || bytes[1] == 0)
            {
                state.SkipWithError("the music did not decode");
                return;
            }
            bareBytes += bytes[0];
            streamBytes += bytes[1];
            bareTimes.push_back(seconds[0] / double(bytes[0]));
            streamTimes.push_back(seconds[1] / double(bytes[1]));
            ratios.push_back(streamTimes.back() / bareTimes.back());
        }
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["pairs"] = double(ratios.size());
    state.counters["bare_ns_per_kb"] = 1e9 * 1024 * Median(bareTimes);
    state.counters["stream_ns_per_kb"] = 1e9 * 1024 * Median(streamTimes);
    state.counters["bare_bytes"] = double(bareBytes);
    state.counters["stream_bytes"] = double(streamBytes);
}
BENCHMARK(BM_StreamingOverBareDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The two figures the targets are about, after the console report.
void PrintSummary(const cCounterReporter& reporter)
{
    double mixRealtime = reporter.Counter("Mix32Channels", "realtime_x");
    double streamingRatio = reporter.Counter("StreamingOverBareDecode", "ratio");
    if (mixRealtime > 0)
    {
        std::printf("32 busy channels through the manager: %.0f x real time (target: at least 500)\n", mixRealtime);
    }
    if (streamingRatio > 0)
    {
        std::printf("Music streaming per decoded KiB: %.0f ns, bare decode %.0f ns (decoded %.0f and %.0f bytes)\n",
                    reporter.Counter("StreamingOverBareDecode", "stream_ns_per_kb"),
                    reporter.Counter("StreamingOverBareDecode", "bare_ns_per_kb"),
                    reporter.Counter("StreamingOverBareDecode", "stream_bytes"),
                    reporter.Counter("StreamingOverBareDecode", "bare_bytes"));
        std::printf("Music streaming per decoded byte: %.3f x the bare decode (median of %.0f pairs; target: at "
                    "most 1.1)\n",
                    streamingRatio, reporter.Counter("StreamingOverBareDecode", "pairs"));
    }
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    cAudioFolder folder;
    if (!folder.IsReady() || !WriteFixtures(folder))
    {
        std::fprintf(stderr, "cannot write the audio fixtures\n");
        return 1;
    }
    cCounterReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
