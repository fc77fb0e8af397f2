/*
 * Generates and processes sound one sample at a time in plain float vectors. Sources return a new
 * signal, while filters, envelopes, fades and scaling change one in place. Callbacks receive the
 * time in seconds from the signal's own start, not from its place in a mix. Nothing here limits
 * levels while mixing, so sums may pass full scale until the caller normalises.
 */
#include "tools/contentbake/cSynth.h"
#include "tools/contentbake/cSeededRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

enum class cFilterOutput
{
    Low,
    High,
    Band
};

// Chamberlin state-variable filter, stable below a sixth of the rate.
void Filter(cSignal& signal, const std::function<float(float)>& cutoff, float resonance, cFilterOutput output)
{
    float low = 0.0f;
    float band = 0.0f;
    // Damping is the inverse of resonance; the floor of 0.1 avoids a division by zero.
    const float damping = 1.0f / std::max(0.1f, resonance);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const float t = float(i) / float(cSynth::kRate);
        // The upper bound is about 6785 Hz, which keeps f below about 0.93 whatever the sweep asks
        // for.
        const float frequency = std::clamp(cutoff(t), 10.0f, float(cSynth::kRate) / 6.5f);
        const float f = 2.0f * std::sin(float(kTwoPi * 0.5) * frequency / float(cSynth::kRate));
        // The order matters: low uses the previous sample's band, then high uses the new low, and
        // band uses the new high.
        low += f * band;
        const float high = signal[i] - low - damping * band;
        band += f * high;
        signal[i] = output == cFilterOutput::Low ? low : output == cFilterOutput::High ? high : band;
    }
}
}

cSignal cSynth::Tone(float seconds, const std::function<float(float)>& frequency)
{
    cSignal signal(Frames(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        signal[i] = float(std::sin(phase));
        // Adding up phase keeps a sweep continuous and at the right pitch. Computing sin(2 pi f(t)
        // t) for f = 1500 + 2500t would sound at 1500 + 5000t instead.
        phase += kTwoPi * double(frequency(float(i) / float(kRate))) / kRate;
    }
    return signal;
}

cSignal cSynth::Fm(float seconds, const std::function<float(float)>& frequency, float ratio,
                   const std::function<float(float)>& index)
{
    cSignal signal(Frames(seconds));
    double carrier = 0.0;
    double modulator = 0.0;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const float t = float(i) / float(kRate);
        const double f = frequency(t);
        // The modulator shifts the carrier's phase by up to index radians, so an index of 0 leaves
        // a plain sine.
        signal[i] = float(std::sin(carrier + index(t) * std::sin(modulator)));
        carrier += kTwoPi * f / kRate;
        modulator += kTwoPi * f * ratio / kRate;
    }
    return signal;
}

cSignal cSynth::Noise(float seconds, uint32_t seed)
{
    cSignal signal(Frames(seconds));
    cSeededRandom random(seed);
    for (float& sample : signal)
    {
        sample = random.Unit() * 2.0f - 1.0f;
    }
    return signal;
}

void cSynth::LowPass(cSignal& signal, const std::function<float(float)>& cutoff, float resonance)
{
    Filter(signal, cutoff, resonance, cFilterOutput::Low);
}

void cSynth::HighPass(cSignal& signal, const std::function<float(float)>& cutoff, float resonance)
{
    Filter(signal, cutoff, resonance, cFilterOutput::High);
}

void cSynth::BandPass(cSignal& signal, const std::function<float(float)>& cutoff, float resonance)
{
    Filter(signal, cutoff, resonance, cFilterOutput::Band);
}

void cSynth::Shape(cSignal& signal, const std::function<float(float)>& envelope)
{
    for (size_t i = 0; i < signal.size(); ++i)
    {
        signal[i] *= envelope(float(i) / float(kRate));
    }
}

// Rises linearly to 1 at attack, then falls to about 0.37 after each further decay seconds. It
// doesn't know the signal's length, so it may still be above zero at the end. Negative time gives
// 0, which lets callers delay it by passing t minus an offset.
float cSynth::Pluck(float t, float attack, float decay)
{
    if (t < 0.0f)
    {
        return 0.0f;
    }
    if (t < attack)
    {
        return t / attack;
    }
    return std::exp(-(t - attack) / decay);
}

void cSynth::Add(cSignal& target, const cSignal& source, float startSeconds, float gain)
{
    // startSeconds must not be negative, as Frames converts to an unsigned count.
    const size_t start = Frames(startSeconds);
    if (target.size() < start + source.size())
    {
        target.resize(start + source.size(), 0.0f);
    }
    for (size_t i = 0; i < source.size(); ++i)
    {
        target[start + i] += source[i] * gain;
    }
}

void cSynth::FadeEnds(cSignal& signal, float seconds)
{
    // Half the signal at most, so the two fades never overlap in a short sound.
    const size_t length = std::min(signal.size() / 2, Frames(seconds));
    for (size_t i = 0; i < length; ++i)
    {
        const float gain = 0.5f - 0.5f * float(std::cos(kTwoPi * 0.5 * double(i) / double(length)));
        signal[i] *= gain;
        signal[signal.size() - 1 - i] *= gain;
    }
    if (!signal.empty())
    {
        // Covers a single sample, where length is 0 and the loop doesn't run.
        signal.front() = 0.0f;
        signal.back() = 0.0f;
    }
}

float cSynth::Peak(const cSignal& signal)
{
    float peak = 0.0f;
    for (float sample : signal)
    {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

float cSynth::Rms(const cSignal& signal)
{
    double sum = 0.0;
    for (float sample : signal)
    {
        sum += double(sample) * sample;
    }
    return signal.empty() ? 0.0f : float(std::sqrt(sum / double(signal.size())));
}

void cSynth::Normalise(cSignal& signal, float peak)
{
    const float largest = Peak(signal);
    // Silence has no peak to scale from and would divide by zero.
    if (largest <= 0.0f)
    {
        return;
    }
    const float gain = peak / largest;
    for (float& sample : signal)
    {
        sample *= gain;
    }
}

float cSynth::DecibelsToGain(float decibels)
{
    // Amplitude decibels: -20 gives 0.1 and -3 gives about 0.708.
    return std::pow(10.0f, decibels / 20.0f);
}
