#pragma once
// The sound kit: mono or stereo signals at 44.1 kHz in floats (full scale
// 1.0), built from oscillators with a frequency that may sweep, FM pairs,
// seeded noise, simple filters and envelopes. Everything is deterministic:
// noise comes from a seeded generator, never from the clock.
#include <cstdint>
#include <functional>
#include <vector>

using cSignal = std::vector<float>;

class cSynth
{
public:
    static constexpr int kRate = 44100;

    static size_t Frames(float seconds) { return size_t(seconds * float(kRate) + 0.5f); }

    // A sine whose frequency at time t (seconds) is frequency(t).
    static cSignal Tone(float seconds, const std::function<float(float)>& frequency);
    // Frequency modulation: carrier at frequency(t), modulator at ratio x
    // that, with modulation index(t).
    static cSignal Fm(float seconds, const std::function<float(float)>& frequency, float ratio,
                      const std::function<float(float)>& index);
    static cSignal Noise(float seconds, uint32_t seed);

    // Filters with a cut-off that may move over time (state-variable filter).
    static void LowPass(cSignal& signal, const std::function<float(float)>& cutoff, float resonance = 0.7f);
    static void HighPass(cSignal& signal, const std::function<float(float)>& cutoff, float resonance = 0.7f);
    static void BandPass(cSignal& signal, const std::function<float(float)>& cutoff, float resonance = 1.5f);

    // Multiplies by an envelope of time.
    static void Shape(cSignal& signal, const std::function<float(float)>& envelope);
    // Attack then exponential decay to silence at the end of the signal.
    static float Pluck(float t, float attack, float decay);
    // Mixes source into target at the given start time and gain (grows target).
    static void Add(cSignal& target, const cSignal& source, float startSeconds, float gain);
    // Short raised-cosine fades at both ends, so a sound starts and ends at zero.
    static void FadeEnds(cSignal& signal, float seconds = 0.004f);
    // Scales so that the largest magnitude is peak (linear full scale).
    static void Normalise(cSignal& signal, float peak);
    static float Peak(const cSignal& signal);
    static float Rms(const cSignal& signal);
    static float DecibelsToGain(float decibels);
};
