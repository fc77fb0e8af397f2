#include "engine/platform/cMixer.h"

#include "engine/platform/cMixLimiter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QORRIN_MIXER_WIDE 1
#endif

// Every voice is mixed over runs of frames whose two neighbouring samples are
// both inside the buffer. With SSE2 a run goes four frames at a time: the
// neighbours are loaded into a register, interpolated, scaled by the gains and
// accumulated. Interpolation weights and gains are 2.14 fixed point, so that
// one 16 x 16-bit multiply-add does each step, exactly as the scalar code below
// that serves the tails, the edges and machines without SSE2. Where the
// processor has AVX2 (asked at run time; the build stays x86-64 baseline) a mono
// run at under twice the rate goes eight frames at a time, its neighbours taken
// from a window of the buffer by permutes. Every path gives the same samples bit
// for bit (MixOnPath runs any one of them).

namespace
{
// The sum is kept in 32 bits over chunks small enough to live on the stack (8 KiB)
// and long enough that each voice reads a long stretch of its buffer at a time.
constexpr int32_t kChunkFrames = 1024;
constexpr int32_t kUnity = cMixer::kUnityGain;
// How far ahead of a voice's reading the vector paths prefetch: about a chunk of frames.
constexpr int32_t kPrefetchBytes = 2048;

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
    {
        return 0;
    }
    return voice.samples[frame * voice.channelCount + channel];
}

// Scalar pass one: for each frame the neighbours' bytes, 4 per frame for mono (a, b)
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

// Scalar pass two, from frame `first` on.
template <int kChannels>
void BlendFramesScalar(const void* neighbours, uint64_t position, uint64_t step, int32_t gainLeft, int32_t gainRight,
                       int32_t* sum, int32_t first, int32_t frameCount)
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
// Four frames at a time straight from the samples: the neighbours of each frame are loaded
// into a register (no trip through memory), interpolated and scaled with 16 x 16-bit
// multiply-adds, and added to the sum; returns the frames done.
template <int kChannels>
int32_t MixFramesVector(const int16_t* samples, uint64_t position, uint64_t step, int32_t gainLeft, int32_t gainRight,
                        int32_t* sum, int32_t frameCount)
{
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
        const int16_t* first = samples + (position >> 32) * kChannels;
        _mm_prefetch(reinterpret_cast<const char*>(first) + kPrefetchBytes * kChannels, _MM_HINT_T0);
        const int16_t* second = samples + ((position + step) >> 32) * kChannels;
        const int16_t* third = samples + ((position + 2 * step) >> 32) * kChannels;
        const int16_t* fourth = samples + ((position + 3 * step) >> 32) * kChannels;
        position += 4 * step;
        // The second neighbour's weight from the top 14 bits of each fraction, packed above the first's.
        const __m128i next = _mm_srli_epi32(fractions, 18);
        const __m128i weights = _mm_or_si128(_mm_slli_epi32(next, 16), _mm_sub_epi32(unity, next));
        fractions = _mm_add_epi32(fractions, advance);
        __m128i mixed[2];
        if constexpr (kChannels == 1)
        {
            int32_t pairs[4];
            std::memcpy(&pairs[0], first, 4);
            std::memcpy(&pairs[1], second, 4);
            std::memcpy(&pairs[2], third, 4);
            std::memcpy(&pairs[3], fourth, 4);
            const __m128i neighbours = _mm_set_epi32(pairs[3], pairs[2], pairs[1], pairs[0]);
            const __m128i blended = _mm_srai_epi32(_mm_madd_epi16(neighbours, weights), 14);
            mixed[0] = _mm_shuffle_epi32(blended, _MM_SHUFFLE(1, 1, 0, 0));  // frames 0, 1 as left, right
            mixed[1] = _mm_shuffle_epi32(blended, _MM_SHUFFLE(3, 3, 2, 2));
        }
        else
        {
            int64_t quads[4];
            std::memcpy(&quads[0], first, 8);
            std::memcpy(&quads[1], second, 8);
            std::memcpy(&quads[2], third, 8);
            std::memcpy(&quads[3], fourth, 8);
            for (int half = 0; half < 2; ++half)
            {
                // (left a, right a, left b, right b) per frame becomes (left a, left b), (right a, right b).
                __m128i frames = _mm_set_epi64x(quads[2 * half + 1], quads[2 * half]);
                frames =
                    _mm_shufflehi_epi16(_mm_shufflelo_epi16(frames, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
                const __m128i frameWeights = half == 0 ? _mm_shuffle_epi32(weights, _MM_SHUFFLE(1, 1, 0, 0))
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

#if defined(QORRIN_MIXER_WIDE)
// Eight mono frames at a time with AVX2, for steps below two source frames: the
// eight frames' neighbours lie within 17 samples from the first one's, so two
// window loads and two in-register permutes replace the eight scalar fetches.
// The fraction of frame k is that of the first plus k steps (wrapping), and
// the wrap is the carry into its offset. The arithmetic after the fetch is the
// four-frame path's. Stops where the window would leave the buffer (bufferFrames);
// returns the frames done.
__attribute__((target("avx2"))) int32_t MixMonoWindowed(const int16_t* samples, int32_t bufferFrames, uint64_t position,
                                                        uint64_t step, int32_t gainLeft, int32_t gainRight,
                                                        int32_t* sum, int32_t frameCount)
{
    constexpr int32_t kWindow = 17;
    // Lanes hold frames 0 1 4 5 | 2 3 6 7, so that doubling each value for left
    // and right leaves frames 0-3 in one register and 4-7 in the other.
    constexpr int kFrameOfLane[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    alignas(32) int32_t stepLow[8];
    alignas(32) int32_t stepHigh[8];
    for (int lane = 0; lane < 8; ++lane)
    {
        const uint64_t ahead = step * uint64_t(kFrameOfLane[lane]);
        stepLow[lane] = int32_t(uint32_t(ahead));
        stepHigh[lane] = int32_t(ahead >> 32);
    }
    const __m256i lows = _mm256_load_si256(reinterpret_cast<const __m256i*>(stepLow));
    const __m256i highs = _mm256_load_si256(reinterpret_cast<const __m256i*>(stepHigh));
    const __m256i sign = _mm256_set1_epi32(INT32_MIN);
    const __m256i lastLow = _mm256_set1_epi32(7);
    const __m256i unity = _mm256_set1_epi32(kUnity);
    const __m256i gains =
        _mm256_set_epi32(gainRight, gainLeft, gainRight, gainLeft, gainRight, gainLeft, gainRight, gainLeft);
    int32_t i = 0;
    for (; i + 8 <= frameCount; i += 8)
    {
        const int64_t first = int64_t(position >> 32);
        if (first + kWindow > bufferFrames)
        {
            break;
        }
        // The buffers are far larger than the caches: ask for the bytes of the next chunk now,
        // so that they come while the other voices mix.
        _mm_prefetch(reinterpret_cast<const char*>(samples + first) + kPrefetchBytes, _MM_HINT_T0);
        const __m256i start = _mm256_set1_epi32(int32_t(uint32_t(position)));
        position += 8 * step;
        const __m256i fractions = _mm256_add_epi32(start, lows);
        // Unsigned fraction < start where adding wrapped: a carry of one frame (the mask is -1).
        const __m256i carry = _mm256_cmpgt_epi32(_mm256_xor_si256(start, sign), _mm256_xor_si256(fractions, sign));
        const __m256i offsets = _mm256_sub_epi32(highs, carry);

        // Pairs (sample j, sample j + 1) for j = 0..15 from the window.
        const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + first));
        const __m256i shifted = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + first + 1));
        const __m256i low = _mm256_unpacklo_epi16(window, shifted);   // 0-3 | 8-11
        const __m256i high = _mm256_unpackhi_epi16(window, shifted);  // 4-7 | 12-15
        const __m256i pairsLow = _mm256_permute2x128_si256(low, high, 0x20);
        const __m256i pairsHigh = _mm256_permute2x128_si256(low, high, 0x31);
        const __m256i neighbours =
            _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(pairsLow, offsets),
                               _mm256_permutevar8x32_epi32(pairsHigh, offsets), _mm256_cmpgt_epi32(offsets, lastLow));

        const __m256i next = _mm256_srli_epi32(fractions, 18);
        const __m256i weights = _mm256_or_si256(_mm256_slli_epi32(next, 16), _mm256_sub_epi32(unity, next));
        const __m256i blended = _mm256_srai_epi32(_mm256_madd_epi16(neighbours, weights), 14);
        // (0 0 1 1 | 2 2 3 3) and (4 4 5 5 | 6 6 7 7): each frame's value as its left and right.
        const __m256i frames[2] = {_mm256_shuffle_epi32(blended, _MM_SHUFFLE(1, 1, 0, 0)),
                                   _mm256_shuffle_epi32(blended, _MM_SHUFFLE(3, 3, 2, 2))};
        for (int half = 0; half < 2; ++half)
        {
            auto* target = reinterpret_cast<__m256i*>(sum + 2 * i + 8 * half);
            const __m256i scaled = _mm256_srai_epi32(_mm256_madd_epi16(frames[half], gains), 14);
            _mm256_storeu_si256(target, _mm256_add_epi32(_mm256_loadu_si256(target), scaled));
        }
    }
    return i;
}

bool HasWidePath()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

template <int kChannels>
void MixFrames(const cSoundVoice& voice, int32_t* sum, int32_t frameCount, cMixer::ePath path)
{
    (void)path;  // without SSE2 only the scalar code is built
    int32_t done = 0;
#if defined(QORRIN_MIXER_WIDE)
    if (kChannels == 1 && path == cMixer::ePath::kWide && voice.step < (2ull << 32))
    {
        done = MixMonoWindowed(voice.samples, voice.frameCount, voice.position, voice.step, voice.gainLeft,
                               voice.gainRight, sum, frameCount);
    }
#endif
#if defined(__SSE2__)
    if (path != cMixer::ePath::kScalar)
    {
        done += MixFramesVector<kChannels>(voice.samples, voice.position + voice.step * uint64_t(done), voice.step,
                                           voice.gainLeft, voice.gainRight, sum + 2 * done, frameCount - done);
    }
#endif
    if (done == frameCount)
    {
        return;
    }
    alignas(16) int16_t neighbours[kChunkFrames * 2 * kChannels];
    GatherNeighbours<kChannels>(voice.samples, voice.position + voice.step * uint64_t(done), voice.step,
                                frameCount - done, neighbours + done * 2 * kChannels);
    BlendFramesScalar<kChannels>(neighbours, voice.position, voice.step, voice.gainLeft, voice.gainRight, sum, done,
                                 frameCount);
}
}  // namespace

void cMixer::Mix(cSoundVoice* const* voices, int32_t voiceCount, int16_t* out, int32_t frameCount,
                 cMixLimiter* limiter)
{
    static const ePath best = HasPath(ePath::kWide)     ? ePath::kWide
                              : HasPath(ePath::kVector) ? ePath::kVector
                                                        : ePath::kScalar;
    MixOnPath(voices, voiceCount, out, frameCount, best, limiter);
}

bool cMixer::HasPath(ePath path)
{
    switch (path)
    {
    case ePath::kScalar:
        return true;
    case ePath::kVector:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case ePath::kWide:
#if defined(QORRIN_MIXER_WIDE)
        return HasWidePath();
#else
        return false;
#endif
    }
    return false;
}

void cMixer::MixOnPath(cSoundVoice* const* voices, int32_t voiceCount, int16_t* out, int32_t frameCount, ePath path,
                       cMixLimiter* limiter)
{
    if (!HasPath(path))
    {
        path = ePath::kScalar;
    }
    alignas(16) int32_t sum[2 * kChunkFrames];
    for (int32_t done = 0; done < frameCount; done += kChunkFrames)
    {
        const int32_t chunk = std::min(kChunkFrames, frameCount - done);
        std::fill(sum, sum + 2 * chunk, 0);
        for (int32_t v = 0; v < voiceCount; ++v)
        {
            MixVoice(*voices[v], sum, chunk, path);
        }
        if (out && limiter)
        {
            limiter->Apply(sum, out + 2 * done, chunk);
        }
        else if (out)
        {
            int32_t i = 0;
#if defined(__SSE2__)
            // Packing with signed saturation is the clamp to 16 bits.
            for (; i + 8 <= 2 * chunk; i += 8)
            {
                const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(sum + i));
                const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(sum + i + 4));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done + i), _mm_packs_epi32(low, high));
            }
#endif
            for (; i < 2 * chunk; ++i)
            {
                out[2 * done + i] = int16_t(std::clamp(sum[i], -32768, 32767));
            }
        }
    }
}

int32_t cMixer::GainFromAttenuation(int32_t centibels)
{
    if (centibels <= kSilence)
    {
        return 0;
    }
    if (centibels >= 0)
    {
        return kUnityGain;
    }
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

void cMixer::MixVoice(cSoundVoice& voice, int32_t* sum, int32_t frameCount, ePath path)
{
    if (!voice.playing)
    {
        return;
    }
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
            {
                break;
            }
            voice.position %= end;
        }
        done += MixRun(voice, sum + 2 * done, frameCount - done, path);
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
int32_t cMixer::MixRun(cSoundVoice& voice, int32_t* sum, int32_t frameCount, ePath path)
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
    {
        MixFrames<2>(voice, sum, run, path);
    }
    else
    {
        MixFrames<1>(voice, sum, run, path);
    }
    voice.position += voice.step * uint64_t(run);
    return run;
}

void cMixer::MixEdgeFrame(cSoundVoice& voice, int32_t* sum)
{
    const int32_t frame = int32_t(voice.position >> 32);
    // The last frame leads into the first when looping and holds otherwise.
    int32_t next = frame + 1;
    if (next >= voice.frameCount)
    {
        next = voice.looping ? 0 : frame;
    }
    if (voice.channelCount == 2)
    {
        sum[0] +=
            Scale(Interpolate(SampleAt(voice, frame, 0), SampleAt(voice, next, 0), voice.position), voice.gainLeft);
        sum[1] +=
            Scale(Interpolate(SampleAt(voice, frame, 1), SampleAt(voice, next, 1), voice.position), voice.gainRight);
    }
    else
    {
        const int32_t value = Interpolate(SampleAt(voice, frame, 0), SampleAt(voice, next, 0), voice.position);
        sum[0] += Scale(value, voice.gainLeft);
        sum[1] += Scale(value, voice.gainRight);
    }
    voice.position += voice.step;
}
