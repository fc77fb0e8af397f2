// The mixer as a pure function: voices in, 16-bit stereo out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/cMixer.h"
#include "engine/platform/cSoundVoice.h"

namespace
{
// Feeds voices built over in-memory samples to cMixer and compares the interleaved 16-bit output
// with values worked out by hand, by formula or by another mixing path. MakeVoice turns a
// frequency into a step and a volume and pan into two gains; MixOne then runs one such voice
// through Mix. A voice holds a bare pointer to its samples, so the vector behind it has to outlive
// the voice. Mixing changes the voice's position and playing flag in place, which is why the
// comparisons build fresh voices for each run.
cSoundVoice MakeVoice(const std::vector<int16_t>& samples, int32_t channelCount, bool looping,
                      int32_t frequency = 44100, int32_t volume = 0, int32_t pan = 0)
{
    cSoundVoice voice;
    voice.samples = samples.data();
    voice.channelCount = channelCount;
    // Frames, not samples: 200 samples in stereo make 100 frames. The division drops an incomplete
    // last frame.
    voice.frameCount = int32_t(samples.size()) / channelCount;
    // The step is the distance in source frames covered per output frame. The output runs at 44100
    // Hz, so a 44100 Hz voice moves one frame at a time and a 22050 Hz voice half a frame.
    voice.step = cMixer::StepFromFrequency(frequency);
    cMixer::ComputeGains(volume, pan, &voice.gainLeft, &voice.gainRight);
    voice.playing = true;
    voice.looping = looping;
    return voice;
}

// The voice comes by reference so that the caller can check where mixing left its position and
// playing flag.
std::vector<int16_t> MixOne(cSoundVoice& voice, int32_t frameCount)
{
    // The non-zero fill makes a frame that Mix fails to write show up as sound instead of passing
    // for silence.
    std::vector<int16_t> out(size_t(2 * frameCount), 12345);
    cSoundVoice* voices[] = {&voice};
    cMixer::Mix(voices, 1, out.data(), frameCount);
    return out;
}

// Frames of output before the first silent frame.
int32_t CountSoundingFrames(const std::vector<int16_t>& out)
{
    int32_t frames = 0;
    // A frame is silent when both of its sides are 0. The size is tested first, so output that
    // sounds to its end gives out.size() / 2 without a read past the vector.
    while (size_t(2 * frames) < out.size() && (out[2 * frames] != 0 || out[2 * frames + 1] != 0))
    {
        ++frames;
    }
    return frames;
}
}

TEST(SoundMixer, VolumeAndPanFollowTheDecibelLaw)
{
    struct Case
    {
        int32_t volume;
        int32_t pan;
        double left;
        double right;
    };
    // Volume and pan are in hundredths of a decibel, so a gain is 10^(x / 2000): -600 gives
    // 10^-0.3 = 0.5012. A positive pan is taken off the left side and a negative one off the
    // right. For volume -2000 with pan 2000 the left side gets -4000, which is 0.01, and the right
    // keeps -2000, which is 0.1. At -10000 the side counts as silent.
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, 0.5012, 0.5012},
        {-2000, 0, 0.1, 0.1},
        {-6000, 0, 0.001, 0.001},
        {-10000, 0, 0.0, 0.0},
        {0, 10000, 0.0, 1.0},      // far right: the left side is silent
        {0, -10000, 1.0, 0.0},
        {0, 2000, 0.1, 1.0},       // pan attenuates only the far side
        {0, -600, 1.0, 0.5012},
        {-2000, 2000, 0.01, 0.1},  // volume and pan attenuations add
        {-5000, 5000, 0.0, 0.00316},
    };
    // With a constant signal, interpolation and looping cannot alter a sample, so the gains alone
    // decide the output.
    const std::vector<int16_t> loud(64, 20000);
    for (const Case& c : cases)
    {
        cSoundVoice voice = MakeVoice(loud, 1, true, 44100, c.volume, c.pan);
        const std::vector<int16_t> out = MixOne(voice, 32);
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        // Samples 20 and 21 are the left and right of frame 10. The tolerance of 1 covers rounding
        // and the four-digit gains in the table; silence gets an exact check in the next test.
        EXPECT_NEAR(out[20], 20000 * c.left, 1.0);
        EXPECT_NEAR(out[21], 20000 * c.right, 1.0);
    }
}

TEST(SoundMixer, SilenceIsExactlyZero)
{
    const std::vector<int16_t> fullScale(64, 32767);
    cSoundVoice voice = MakeVoice(fullScale, 1, true, 44100, -10000, 0);
    // Both sides of the 32 frames are compared without tolerance, so a remainder of a single step
    // at full scale fails.
    for (int16_t sample : MixOne(voice, 32))
    {
        ASSERT_EQ(sample, 0);
    }
}

TEST(SoundMixer, FrequencyScalesTheLengthPlayed)
{
    struct Case
    {
        int32_t frequency;
        int32_t expectedFrames;
    };
    // The length is 1000 source frames divided by frequency / 44100. At 200000 Hz the step is
    // about 4.535: output frame 220 still reads at 997.7, frame 221 would read past 1000, so
    // frames 0 to 220 sound, 221 in number.
    const Case cases[] = {{22050, 2000}, {44100, 1000}, {88200, 500}, {200000, 221}};
    const std::vector<int16_t> constant(1000, 1000);
    for (const Case& c : cases)
    {
        cSoundVoice voice = MakeVoice(constant, 1, false, c.frequency);
        // 3000 frames are more than the slowest case needs, so every voice reaches its end within
        // this one call.
        const std::vector<int16_t> out = MixOne(voice, 3000);
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(CountSoundingFrames(out), c.expectedFrames);
        EXPECT_FALSE(voice.playing);
        // A voice that runs out is stopped and also rewound, so its position is 0 and not the end
        // of the buffer.
        EXPECT_EQ(voice.position, 0u);
    }
}

TEST(SoundMixer, HalfFrequencyInterpolatesBetweenSamples)
{
    const std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000};
    cSoundVoice voice = MakeVoice(ramp, 1, false, 22050);
    const std::vector<int16_t> out = MixOne(voice, 12);
    // Each output frame moves half a source frame, so odd frames are the mean of two neighbours.
    // Frame 9 reads at 4.5, where a voice that does not loop has no next sample, and the last one
    // is held: 4000 again. Frame 10 would read at 5.0, the end, so silence starts there.
    const int16_t expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4000, 0, 0};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(out[2 * i], expected[i]) << "frame " << i;
        EXPECT_EQ(out[2 * i + 1], expected[i]) << "frame " << i;
    }
}

TEST(SoundMixer, StereoKeepsItsSides)
{
    std::vector<int16_t> stereo;
    for (int i = 0; i < 100; ++i)
    {
        stereo.push_back(int16_t(100 * i));
        // The right side is the left negated, so swapped or blended sides give a wrong sign or
        // value.
        stereo.push_back(int16_t(-100 * i));
    }
    cSoundVoice voice = MakeVoice(stereo, 2, false);
    const std::vector<int16_t> out = MixOne(voice, 120);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(out[2 * i], 100 * i);
        ASSERT_EQ(out[2 * i + 1], -100 * i);
    }
    // Frame 0 of the signal is 0 on both sides and would end the count at once. Starting one frame
    // later leaves frames 1 to 99, and the silence from frame 100 on stops the count at 99.
    EXPECT_EQ(CountSoundingFrames(std::vector<int16_t>(out.begin() + 2, out.end())), 99);
}

TEST(SoundMixer, SumOfLoudVoicesIsClampedNotWrapped)
{
    struct Case
    {
        int16_t sample;
        int voiceCount;
        int16_t expected;
    };
    // Three voices of 15000 add up to 45000, which would wrap to -20536 in 16 bits. The last row
    // sums to 30000, which fits, and must come through unchanged.
    const Case cases[] = {{30000, 32, 32767}, {-30000, 32, -32768}, {15000, 3, 32767}, {-15000, 3, -32768},
                          {10000, 3, 30000}};
    for (const Case& c : cases)
    {
        const std::vector<int16_t> samples(256, c.sample);
        // The copies share one sample buffer, but each has its own position. The vector gets its
        // full size here, so the addresses collected below stay valid.
        std::vector<cSoundVoice> voices(size_t(c.voiceCount), MakeVoice(samples, 1, true));
        std::vector<cSoundVoice*> pointers;
        for (cSoundVoice& voice : voices)
        {
            pointers.push_back(&voice);
        }
        // 600 frames take the 256-frame loop across its wrap twice, at 256 and 512.
        std::vector<int16_t> out(2 * 600);
        cMixer::Mix(pointers.data(), int32_t(pointers.size()), out.data(), 600);
        for (int16_t sample : out)
        {
            ASSERT_EQ(sample, c.expected) << c.voiceCount << " voices of " << c.sample;
        }
    }
}

TEST(SoundMixer, LoopingShortBufferIsSeamlessAcrossTheWrap)
{
    // A ramp of 100 frames, so that a seam would show as a jump or a repeat.
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i)
    {
        // The ramp climbs from -10000 to 9800 in steps of 200, so no two frames are equal and a
        // frame repeated or skipped at the wrap is noticed.
        ramp[size_t(i)] = int16_t(200 * i - 10000);
    }

    cSoundVoice exact = MakeVoice(ramp, 1, true);
    const std::vector<int16_t> out = MixOne(exact, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(out[2 * i], ramp[size_t(i % 100)]) << "frame " << i;
    }
    EXPECT_TRUE(exact.playing);

    // At an odd rate each output frame lies between two neighbours of the
    // periodic signal, the last frame's neighbour being the first frame.
    const int32_t frequency = 30011;
    cSoundVoice resampled = MakeVoice(ramp, 1, true, frequency);
    const std::vector<int16_t> bent = MixOne(resampled, 5000);
    for (int i = 0; i < 5000; ++i)
    {
        // The source position is worked out from i each time, so no rounding error builds up in
        // the expected values. Frame 146 reads at 99.356, between ramp[99] = 9800 and ramp[0] =
        // -10000, and should give about 2748.
        const double source = double(i) * frequency / 44100.0;
        const int frame = int(source) % 100;
        const double fraction = source - std::floor(source);
        const double expected = ramp[size_t(frame)] + (ramp[size_t((frame + 1) % 100)] - ramp[size_t(frame)]) * fraction;
        ASSERT_NEAR(bent[2 * i], expected, 2.0) << "frame " << i;
    }
    EXPECT_TRUE(resampled.playing);
    // The position is fixed point with the whole frame in the upper 32 bits. The voice has
    // travelled about 3402 source frames by now, yet a looping voice keeps its position below the
    // buffer's 100.
    EXPECT_LT(resampled.position, uint64_t(100) << 32);
}

TEST(SoundMixer, NullOutputAdvancesVoicesOnly)
{
    const std::vector<int16_t> samples(1000, 500);
    cSoundVoice voice = MakeVoice(samples, 1, false);
    cSoundVoice* voices[] = {&voice};
    cMixer::Mix(voices, 1, nullptr, 600);
    // At a step of one frame, 600 output frames move the position to exactly 600 even though
    // nothing is written.
    EXPECT_EQ(voice.position >> 32, 600u);
    // This call would reach frame 1200 of 1000, so the voice has to stop just as it would with an
    // output buffer.
    cMixer::Mix(voices, 1, nullptr, 600);
    EXPECT_FALSE(voice.playing);
}

TEST(SoundMixer, NothingPlayingGivesSilence)
{
    const std::vector<int16_t> samples(100, 500);
    cSoundVoice stopped = MakeVoice(samples, 1, true);
    // The voice loops over non-zero samples, so the cleared flag is the one thing that keeps it
    // quiet. Mix must still overwrite MixOne's fill with zeros.
    stopped.playing = false;
    const std::vector<int16_t> out = MixOne(stopped, 50);
    for (int16_t sample : out)
    {
        ASSERT_EQ(sample, 0);
    }
    EXPECT_EQ(stopped.position, 0u);
}

TEST(SoundMixer, OutputDoesNotDependOnHowManyFramesEachCallMixes)
{
    // The audio callback's period must not change a single sample: mixing in
    // small pieces (the scalar path) gives what one long call (four frames at
    // a time) gives, across wraps, ends and every pitch and pan.
    uint32_t noise = 99;
    // The state is captured by reference, so successive calls continue one sequence, and the fixed
    // seed repeats it on every run. Unsigned arithmetic wraps by definition; the sample comes from
    // the upper half because the low bits of such a generator repeat quickly.
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return int16_t(noise >> 16);
    };
    std::vector<int16_t> mono(3001), stereo(2 * 1777);
    for (int16_t& sample : mono)
    {
        sample = next();
    }
    for (int16_t& sample : stereo)
    {
        sample = next();
    }
    // Every run needs voices that start at frame 0, since mixing moves them. The voices point into
    // mono and stereo, which are not touched again.
    auto makeVoices = [&] {
        return std::vector<cSoundVoice>{
            MakeVoice(mono, 1, true, 44100, -300, 0),  MakeVoice(mono, 1, true, 30011, 0, 2500),
            MakeVoice(mono, 1, false, 88200, -50, -4000), MakeVoice(stereo, 2, true, 22050, -1000, 700),
            MakeVoice(stereo, 2, true, 199999, 0, -10000), MakeVoice(stereo, 2, false, 50000, 0, 0),
        };
    };
    // Long enough for the first voice to wrap twice and for both voices that do not loop to end:
    // the 88200 Hz one after 1501 frames, the 50000 Hz one after 1568.
    constexpr int32_t kFrames = 9000;

    std::vector<cSoundVoice> whole = makeVoices();
    std::vector<cSoundVoice*> wholePointers;
    for (cSoundVoice& voice : whole)
    {
        wholePointers.push_back(&voice);
    }
    std::vector<int16_t> expected(2 * kFrames);
    cMixer::Mix(wholePointers.data(), int32_t(wholePointers.size()), expected.data(), kFrames);

    for (int32_t piece : {1, 3, 7, 1024})
    {
        std::vector<cSoundVoice> pieces = makeVoices();
        std::vector<cSoundVoice*> pointers;
        for (cSoundVoice& voice : pieces)
        {
            pointers.push_back(&voice);
        }
        std::vector<int16_t> out(2 * kFrames);
        for (int32_t done = 0; done < kFrames; done += piece)
        {
            // The offset counts samples, two per frame. The minimum shortens the last call to what
            // is left: with pieces of 1024, eight full calls cover 8192 frames and the ninth mixes
            // 808.
            cMixer::Mix(pointers.data(), int32_t(pointers.size()), out.data() + 2 * done,
                        std::min(piece, kFrames - done));
        }
        ASSERT_EQ(out, expected) << "pieces of " << piece;
        for (size_t v = 0; v < pieces.size(); ++v)
        {
            // Equal samples are not enough: a position that differs slightly would only be heard
            // in later calls.
            EXPECT_EQ(pieces[v].position, whole[v].position) << "voice " << v;
            EXPECT_EQ(pieces[v].playing, whole[v].playing) << "voice " << v;
        }
    }
}

TEST(SoundMixer, EveryPathGivesTheScalarPathsSamples)
{
    // Full-scale noise (both extremes included) through every shape of voice: the
    // four- and eight-at-a-time paths must match the scalar code sample for
    // sample, and leave each voice where the scalar code leaves it.
    uint32_t noise = 2024;
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return int16_t(noise >> 16);
    };
    struct Case
    {
        int32_t channels;
        int32_t bufferFrames;  // odd and tiny lengths put the edges inside a four-frame block
        int32_t frequency;
        int32_t volume;
        int32_t pan;
        bool looping;
        int32_t mixFrames;
    };
    // The rows include extremes of the step. At 1 Hz, 511 output frames stay within the first
    // source frame; at 199999 Hz the step of about 4.5 frames is longer than the 3-frame loop, so
    // one step can pass the wrap more than once.
    const Case cases[] = {
        {1, 3001, 44100, 0, 0, true, 4099},         {1, 3001, 22050, -300, 2500, true, 5001},
        {1, 1777, 30011, -1200, -6000, false, 2001}, {1, 5, 44100, 0, 0, true, 1023},
        {1, 2, 7919, 0, -10000, true, 257},          {1, 999, 199999, -50, 10000, true, 3333},
        {1, 1000, 88200, 0, 0, false, 601},          {1, 4097, 1, 0, 0, true, 511},
        {2, 1777, 44100, 0, 0, true, 4099},          {2, 1777, 22050, -1000, 700, true, 2047},
        {2, 3, 199999, 0, -10000, true, 1031},       {2, 1001, 50000, -6000, 0, false, 3001},
        {2, 64, 65537, 0, 333, true, 77},            {2, 2049, 43999, -2000, -1, false, 4095},
    };
    std::vector<std::vector<int16_t>> buffers;
    for (const Case& c : cases)
    {
        std::vector<int16_t> samples(size_t(c.channels) * size_t(c.bufferFrames));
        for (int16_t& sample : samples)
        {
            sample = next();
        }
        // The extremes sit at both ends, so a looping mono voice interpolates from 32767 to -32768
        // at its wrap. That difference, 65535, does not fit in 16 bits.
        samples[0] = -32768;
        samples[samples.size() - 1] = 32767;
        buffers.push_back(std::move(samples));
    }
    auto makeVoice = [&](size_t index) {
        const Case& c = cases[index];
        return MakeVoice(buffers[index], c.channels, c.looping, c.frequency, c.volume, c.pan);
    };
    std::vector<cMixer::ePath> paths;
    for (cMixer::ePath path : {cMixer::ePath::kVector, cMixer::ePath::kWide})
    {
        if (cMixer::HasPath(path))
        {
            paths.push_back(path);
        }
    }
    // Without this check a machine that has neither path would pass the test with nothing
    // compared.
    ASSERT_FALSE(paths.empty()) << "no vector path to compare on this machine";
    for (cMixer::ePath path : paths)
    {
        SCOPED_TRACE("path " + std::to_string(int(path)));
        for (size_t index = 0; index < std::size(cases); ++index)
        {
            cSoundVoice vector = makeVoice(index);
            cSoundVoice scalar = makeVoice(index);
            cSoundVoice* vectorVoices[] = {&vector};
            cSoundVoice* scalarVoices[] = {&scalar};
            std::vector<int16_t> fromVector(size_t(2 * cases[index].mixFrames));
            std::vector<int16_t> fromScalar(fromVector.size());
            cMixer::MixOnPath(vectorVoices, 1, fromVector.data(), cases[index].mixFrames, path);
            cMixer::MixOnPath(scalarVoices, 1, fromScalar.data(), cases[index].mixFrames, cMixer::ePath::kScalar);
            ASSERT_EQ(fromVector, fromScalar) << "case " << index;
            // Two silent outputs would be equal as well, so at least one sample has to differ from
            // 0.
            EXPECT_NE(std::count(fromVector.begin(), fromVector.end(), int16_t(0)), std::ptrdiff_t(fromVector.size()))
                << "case " << index << " mixed nothing";
            EXPECT_EQ(vector.position, scalar.position) << "case " << index;
            EXPECT_EQ(vector.playing, scalar.playing) << "case " << index;
        }

        // All of them at once, loud enough to clamp, and part of one buffer locked.
        std::vector<cSoundVoice> vectors, scalars;
        for (size_t index = 0; index < std::size(cases); ++index)
        {
            vectors.push_back(makeVoice(index));
            scalars.push_back(makeVoice(index));
        }
        // Both sets get the same locked range, as any difference in the voices themselves would
        // make the outputs incomparable.
        vectors[0].lockedFirst = scalars[0].lockedFirst = 100;
        vectors[0].lockedEnd = scalars[0].lockedEnd = 900;
        std::vector<cSoundVoice*> vectorPointers, scalarPointers;
        for (size_t index = 0; index < vectors.size(); ++index)
        {
            vectorPointers.push_back(&vectors[index]);
            scalarPointers.push_back(&scalars[index]);
        }
        // 6007 is a multiple of neither 4 nor 8, so both block sizes leave frames over at the end:
        // 3 and 7.
        constexpr int32_t kFrames = 6007;
        std::vector<int16_t> fromVector(2 * kFrames), fromScalar(2 * kFrames);
        cMixer::MixOnPath(vectorPointers.data(), int32_t(vectorPointers.size()), fromVector.data(), kFrames, path);
        cMixer::MixOnPath(scalarPointers.data(), int32_t(scalarPointers.size()), fromScalar.data(), kFrames,
                          cMixer::ePath::kScalar);
        ASSERT_EQ(fromVector, fromScalar);
        // Shows that the sum reached the upper limit, so the comparison above covered loud output
        // too.
        EXPECT_NE(std::find(fromVector.begin(), fromVector.end(), int16_t(32767)), fromVector.end());
        for (size_t index = 0; index < vectors.size(); ++index)
        {
            EXPECT_EQ(vectors[index].position, scalars[index].position) << "voice " << index;
        }
    }
}
