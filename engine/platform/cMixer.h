#pragma once
// The software mixer behind the sound device: a pure function from voices to
// 16-bit stereo samples at 44100 Hz, so that it runs the same in the audio
// callback, in the fake device of the tests and in a benchmark.
// Per voice: linear resampling by frequency, gain 10^(cB / 2000) from volume
// and pan (attenuation of the far side only), 32-bit accumulation, and the
// sum clamped to 16 bits, or, given a limiter (the device's master mix),
// turned down below full scale by it. A looping voice wraps without a seam; any other
// stops at its end and goes back to frame 0.
#include <cstdint>

#include "engine/platform/cSoundVoice.h"

class cMixLimiter;

class cMixer
{
public:
    static constexpr int32_t kSampleRate = 44100;
    static constexpr int32_t kSilence = -10000;   // centibels at and below which nothing is heard
    static constexpr int32_t kUnityGain = 16384;  // gains are 2.14 fixed point

    // Mixes frameCount interleaved stereo frames (left, right) of every playing
    // voice into out, replacing what out held, and advances the voices. out
    // may be null to advance the voices only. With a limiter the sum goes out
    // through it instead of being clamped.
    static void Mix(cSoundVoice* const* voices, int32_t voiceCount, int16_t* out, int32_t frameCount,
                    cMixLimiter* limiter = nullptr);
    // The code paths Mix may take; each gives the same samples bit for bit.
    enum class ePath
    {
        kScalar,  // one frame at a time, any machine
        kVector,  // four frames at a time, SSE2
        kWide,    // mono at under twice the rate eight frames at a time, AVX2 (when the processor has it)
    };
    // Whether this build and processor can run the path.
    static bool HasPath(ePath path);
    // Mix on that path (the scalar one when it cannot run here), for tests and the benchmark.
    static void MixOnPath(cSoundVoice* const* voices, int32_t voiceCount, int16_t* out, int32_t frameCount, ePath path,
                          cMixLimiter* limiter = nullptr);

    // 2.14 gain of an attenuation in hundredths of a decibel (0 = kUnityGain).
    static int32_t GainFromAttenuation(int32_t centibels);

    // Gains of each side for a volume (-10000..0) and a pan (-10000..10000):
    // pan > 0 attenuates the left by pan cB, pan < 0 the right by -pan cB.
    static void ComputeGains(int32_t volume, int32_t pan, int32_t* gainLeft, int32_t* gainRight);

    // Position advance per output frame for a playback frequency in Hz.
    static uint64_t StepFromFrequency(int32_t frequency);

private:
    static void MixVoice(cSoundVoice& voice, int32_t* sum, int32_t frameCount, ePath path);
    static int32_t MixRun(cSoundVoice& voice, int32_t* sum, int32_t frameCount, ePath path);
    static void MixEdgeFrame(cSoundVoice& voice, int32_t* sum);
};
