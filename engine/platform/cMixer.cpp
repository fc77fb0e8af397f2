#include "engine/platform/cMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Every voice is mixed in two passes over a run of frames: the first gathers
// the two neighbouring samples of each output frame (a scalar walk of the
// position), the second interpolates, applies the gains and accumulates four
// frames at a time. Interpolation weights and gains are 2.14 fixed point, so
// that one 16 x 16-bit multiply-add does each step, exactly as the scalar
// code below that serves the edges and machines without SSE2.

namespace
{
// The sum is kept in 32 bits over chunks small enough to live on the stack.
constexpr int32_t kChunkFrames = 256;
constexpr int32_t kUnity = cMixer::kUnityGain;

inline int32_t Interpolate(int32_t first, int32_t second, uint64_t position)
{
    const int32_t weight = int32_t(uint32_t(position) >> 18);
    return (first * (kUnity - weight) + second * weight) >> 14;
}

inline int32_t Scale(int32_t sample, int32_t gain)
{
    return (sample * gain) >> 14;
}

inline int32_t SampleAt(const cSoundVoice& voice, int32_t frame, int32_t channel)
{
    if (frame >= voice.lockedFirst && frame < voice.lockedEnd)
        return 0;
    return voice.samples[frame * voice.channelCount + channel];
}

// Pass one: for each frame the neighbours' bytes, 4 per frame for mono (a, b)
// and 8 for stereo (left a, right a, left b, right b).
template <int kChannels>
void GatherNeighbours(const int16_t* samples, uint64_t position, uint64_t step, int32_t frameCount, void* out)
{
    auto* bytes = static_cast<uint8_t*>(out);
    constexpr size_t kBytes = 4 * kChannels;
    for (int32_t i = 0; i < frameCount; ++i)
    {
        std::memcpy(bytes + i * kBytes, samples + (position >> 32) * kChannels, kBytes);
        position += step;
    }
}

// Pass two, scalar, from frame `first` on.
template <int kChannels>
void BlendFramesScalar(const void* neighbours, uint64_t position, uint64_t step, int32_t gainLeft,
                       int32_t gainRight, int32_t* sum, int32_t first, int32_t frameCount)
{
    const auto* pairs = static_cast<const int16_t*>(neighbours);
    position += step * uint64_t(first);
    for (int32_t i = first; i < frameCount; ++i)
    {
        const int16_t* frame = pairs + i * 2 * kChannels;
        if constexpr (kChannels == 1)
        {
            const int32_t value = Interpolate(frame[0], frame[1], position);
            sum[2 * i] += Scale(value, gainLeft);
            sum[2 * i + 1] += Scale(value, gainRight);
        }
        else
        {
            sum[2 * i] += Scale(Interpolate(frame[0], frame[2], position), gainLeft);
            sum[2 * i + 1] += Scale(Interpolate(frame[1], frame[3], position), gainRight);
        }
        position += step;
    }
}

#if defined(__SSE2__)
// Pass two, four frames at a time; returns the frames done.
template <int kChannels>
int32_t BlendFramesVector(const void* neighbours, uint64_t position, uint64_t step, int32_t gainLeft,
                          int32_t gainRight, int32_t* sum, int32_t frameCount)
{
    const auto* pairs = static_cast<const uint8_t*>(neighbours);
    // Low 32 bits of four successive positions: their fractions.
    __m128i fractions = _mm_set_epi32(int32_t(position + 3 * step), int32_t(position + 2 * step),
                                      int32_t(position + step), int32_t(position));
    const __m128i advance = _mm_set1_epi32(int32_t(4 * step));
    const __m128i unity = _mm_set1_epi32(kUnity);
    // Each 32-bit lane is the 16-bit pair (gain, 0); a sample's upper half meets the 0.
    const __m128i gains = _mm_set_epi32(gainRight, gainLeft, gainRight, gainLeft);
    int32_t i = 0;
    for (; i + 4 <= frameCount; i += 4)
    {
        // The second neighbour's weight from the top 14 bits of each fraction, packed above the first's.
        const __m128i second = _mm_srli_epi32(fractions, 18);
        const __m128i weights = _mm_or_si128(_mm_slli_epi32(second, 16), _mm_sub_epi32(unity, second));
        fractions = _mm_add_epi32(fractions, advance);
        __m128i mixed[2];
        if constexpr (kChannels == 1)
        {
            const __m128i blended = _mm_srai_epi32(
                _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 4 * i)), weights), 14);
            mixed[0] = _mm_shuffle_epi32(blended, _MM_SHUFFLE(1, 1, 0, 0));  // frames 0, 1 as left, right
            mixed[1] = _mm_shuffle_epi32(blended, _MM_SHUFFLE(3, 3, 2, 2));
        }
        else
        {
            for (int half = 0; half < 2; ++half)
            {
                // (left a, right a, left b, right b) per frame becomes (left a, left b), (right a, right b).
                __m128i frames = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 8 * (i + 2 * half)));
                frames = _mm_shufflehi_epi16(_mm_shufflelo_epi16(frames, _MM_SHUFFLE(3, 1, 2, 0)),
                                             _MM_SHUFFLE(3, 1, 2, 0));
                const __m128i frameWeights =
                    half == 0 ? _mm_shuffle_epi32(weights, _MM_SHUFFLE(1, 1, 0, 0))
                              : _mm_shuffle_epi32(weights, _MM_SHUFFLE(3, 3, 2, 2));
                mixed[half] = _mm_srai_epi32(_mm_madd_epi16(frames, frameWeights), 14);
            }
        }
        for (int half = 0; half < 2; ++half)
        {
            auto* target = reinterpret_cast<__m128i*>(sum + 2 * i + 4 * half);
            const __m128i scaled = _mm_srai_epi32(_mm_madd_epi16(mixed[half], gains), 14);
            _mm_storeu_si128(target, _mm_add_epi32(_mm_loadu_si128(target), scaled));
        }
    }
    return i;
}
#endif

template <int kChannels>
void MixFrames(const cSoundVoice& voice, int32_t* sum, int32_t frameCount)
{
    alignas(16) int16_t neighbours[kChunkFrames * 2 * kChannels];
    GatherNeighbours<kChannels>(voice.samples, voice.position, voice.step, frameCount, neighbours);
    int32_t done = 0;
#if defined(__SSE2__)
    done = BlendFramesVector<kChannels>(neighbours, voice.position, voice.step, voice.gainLeft, voice.gainRight,
                                        sum, frameCount);
#endif
    BlendFramesScalar<kChannels>(neighbours, voice.position, voice.step, voice.gainLeft, voice.gainRight, sum,
                                 done, frameCount);
}
}

void cMixer::Mix(cSoundVoice* const* voices, int32_t voiceCount, int16_t* out, int32_t frameCount)
{
    alignas(16) int32_t sum[2 * kChunkFrames];
    for (int32_t done = 0; done < frameCount; done += kChunkFrames)
    {
        const int32_t chunk = std::min(kChunkFrames, frameCount - done);
        std::fill(sum, sum + 2 * chunk, 0);
        for (int32_t v = 0; v < voiceCount; ++v)
            MixVoice(*voices[v], sum, chunk);
        if (out)
        {
            for (int32_t i = 0; i < 2 * chunk; ++i)
                out[2 * done + i] = int16_t(std::clamp(sum[i], -32768, 32767));
        }
    }
}

int32_t cMixer::GainFromAttenuation(int32_t centibels)
{
    if (centibels <= kSilence)
        return 0;
    if (centibels >= 0)
        return kUnityGain;
    return int32_t(std::lround(kUnityGain * std::pow(10.0, centibels / 2000.0)));
}

void cMixer::ComputeGains(int32_t volume, int32_t pan, int32_t* gainLeft, int32_t* gainRight)
{
    *gainLeft = GainFromAttenuation(volume - std::max(pan, 0));
    *gainRight = GainFromAttenuation(volume - std::max(-pan, 0));
}

uint64_t cMixer::StepFromFrequency(int32_t frequency)
{
    return (uint64_t(std::max(frequency, 0)) << 32) / kSampleRate;
}

void cMixer::MixVoice(cSoundVoice& voice, int32_t* sum, int32_t frameCount)
{
    if (!voice.playing)
        return;
    if (voice.frameCount <= 0 || !voice.samples || voice.step == 0)
    {
        voice.playing = false;
        return;
    }
    const uint64_t end = uint64_t(voice.frameCount) << 32;
    int32_t done = 0;
    while (done < frameCount)
    {
        if (voice.position >= end)
        {
            if (!voice.looping)
                break;
            voice.position %= end;
        }
        done += MixRun(voice, sum + 2 * done, frameCount - done);
    }
    // A voice that has played its last frame reports so at once, not one mix later.
    if (voice.position >= end && !voice.looping)
    {
        voice.playing = false;
        voice.position = 0;
    }
}

// Mixes frames up to the next place that needs care (the last frame, whose
// neighbour is across the end, or any frame of a locked voice); returns how many.
int32_t cMixer::MixRun(cSoundVoice& voice, int32_t* sum, int32_t frameCount)
{
    const uint64_t lastFrame = uint64_t(voice.frameCount - 1) << 32;
    const bool locked = voice.lockedEnd > voice.lockedFirst;
    if (locked || voice.position >= lastFrame)
    {
        MixEdgeFrame(voice, sum);
        return 1;
    }
    const uint64_t framesToEdge = (lastFrame - voice.position + voice.step - 1) / voice.step;
    const int32_t run = int32_t(std::min<uint64_t>(framesToEdge, uint64_t(frameCount)));
    if (voice.channelCount == 2)
        MixFrames<2>(voice, sum, run);
    else
        MixFrames<1>(voice, sum, run);
    voice.position += voice.step * uint64_t(run);
    return run;
}

void cMixer::MixEdgeFrame(cSoundVoice& voice, int32_t* sum)
{
    const int32_t frame = int32_t(voice.position >> 32);
    // The last frame leads into the first when looping and holds otherwise.
    int32_t next = frame + 1;
    if (next >= voice.frameCount)
        next = voice.looping ? 0 : frame;
    if (voice.channelCount == 2)
    {
        sum[0] += Scale(Interpolate(SampleAt(voice, frame, 0), SampleAt(voice, next, 0), voice.position),
                        voice.gainLeft);
        sum[1] += Scale(Interpolate(SampleAt(voice, frame, 1), SampleAt(voice, next, 1), voice.position),
                        voice.gainRight);
    }
    else
    {
        const int32_t value = Interpolate(SampleAt(voice, frame, 0), SampleAt(voice, next, 0), voice.position);
        sum[0] += Scale(value, voice.gainLeft);
        sum[1] += Scale(value, voice.gainRight);
    }
    voice.position += voice.step;
}
