/*
 * Writes looping stereo pieces from a style. Score first turns the style into notes on a grid of
 * 16 steps a bar, then Compose renders each note with a small synthesised voice, mixes it into the
 * left and right buffers, adds the echo and evens out the loudness. The buffers are treated as
 * circles: note tails and echoes that run past the end come back at the start, so the loop has no
 * seam. Score and Compose both take the length from BarCount, which keeps each note's start inside
 * the buffers.
 */
#include "tools/contentbake/cMusicComposer.h"

#include "tools/contentbake/cSeededRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
using S = cSynth;

// Twelve semitones double the pitch: 0 is 440 Hz, 12 is 880 Hz and -12 is 220 Hz.
float Frequency(int semitonesFromA4)
{
    return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f);
}

// Adds a voice into a looping piece: samples past the end wrap to the start.
void AddWrapped(cSignal& piece, const cSignal& voice, size_t start, float gain)
{
    const size_t length = piece.size();
    for (size_t i = 0; i < voice.size(); ++i)
    {
        // The piece must not be empty, since its length divides here. In a piece of 100 samples, a
        // voice starting at 98 puts its third sample at 0.
        piece[(start + i) % length] += voice[i] * gain;
    }
}

cSignal Pad(float frequency, float seconds)
{
    // Three detuned soft voices with a slow swell.
    cSignal pad(S::Frames(seconds), 0.0f);
    // Slightly flat and sharp copies drift against the middle one: at 220 Hz they sit near 219.3
    // and 220.9 Hz, each beating with it less than once a second.
    const float detune[3] = {0.997f, 1.0f, 1.004f};
    for (float d : detune)
    {
        cSignal voice = S::Fm(seconds, [=](float) { return frequency * d; }, 1.0f, [](float t) { return 0.6f + 0.2f * std::sin(t * 1.3f); });
        S::Add(pad, voice, 0.0f, 0.33f);
    }
    S::Shape(pad, [=](float t) { return std::min(1.0f, t / 0.4f) * std::min(1.0f, (seconds + 0.6f - t) / 0.8f); });
    return pad;
}

cSignal Bass(float frequency, float seconds)
{
    cSignal bass = S::Fm(seconds, [=](float) { return frequency; }, 1.0f, [](float t) { return 1.2f * std::exp(-t * 5.0f) + 0.3f; });
    S::Shape(bass, [=](float t) { return S::Pluck(t, 0.008f, seconds * 0.6f); });
    return bass;
}

cSignal Lead(float frequency, float seconds)
{
    // A flute-like FM voice with a little vibrato after the attack.
    cSignal lead = S::Fm(seconds + 0.3f, [=](float t) { return frequency * (1.0f + 0.004f * std::sin(t * 33.0f) * std::min(1.0f, t * 4.0f)); },
                         2.0f, [](float t) { return 0.9f * std::exp(-t * 3.0f) + 0.25f; });
    // The 0.3 s added above is the release: past the note's length the level falls by a factor of
    // e every 0.08 s, to about 2 percent at the end.
    S::Shape(lead, [=](float t) { return std::min(1.0f, t / 0.02f) * (t < seconds ? 1.0f : std::exp(-(t - seconds) / 0.08f)); });
    return lead;
}

cSignal Kick()
{
    // The pitch drops from 155 Hz to about 50 Hz within a tenth of a second, which makes the
    // thump.
    cSignal kick = S::Tone(0.3f, [](float t) { return 45.0f + 110.0f * std::exp(-t * 30.0f); });
    S::Shape(kick, [](float t) { return S::Pluck(t, 0.002f, 0.09f); });
    return kick;
}

cSignal Hat(uint32_t seed)
{
    cSignal hat = S::Noise(0.08f, seed);
    S::HighPass(hat, [](float) { return 6500.0f; });
    S::Shape(hat, [](float t) { return S::Pluck(t, 0.001f, 0.015f); });
    return hat;
}

cSignal Snare(uint32_t seed)
{
    cSignal snare = S::Noise(0.22f, seed);
    S::BandPass(snare, [](float) { return 1800.0f; }, 0.8f);
    S::Shape(snare, [](float t) { return S::Pluck(t, 0.002f, 0.05f); });
    cSignal body = S::Tone(0.22f, [](float t) { return 190.0f - 40.0f * t; });
    S::Shape(body, [](float t) { return S::Pluck(t, 0.002f, 0.04f); });
    S::Add(snare, body, 0.0f, 0.6f);
    return snare;
}

// Semitones of a scale degree (any integer, wrapping into octaves).
int Degree(const cMusicStyle& style, int degree)
{
    const int size = int(style.scale.size());
    // Integer division rounds toward zero, so negative degrees need their own rounding down. In a
    // seven-note major scale, degree -1 gives octave -1 and index 6, thus 11 - 12 = -1 semitone.
    // The scale must not be empty.
    const int octave = degree >= 0 ? degree / size : -((-degree + size - 1) / size);
    const int index = degree - octave * size;
    return style.scale[size_t(index)] + 12 * octave;
}

// A stereo echo inside the loop: two passes so the wrapped tail is settled.
void Echo(cSignal& left, cSignal& right, size_t delay, float feedback)
{
    const size_t length = left.size();
    cSignal wetLeft(length, 0.0f);
    cSignal wetRight(length, 0.0f);
    // In the first pass the opening frames read wet samples at the end that are still 0; in the
    // second they read what the first pass left there.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (size_t i = 0; i < length; ++i)
        {
            // Adding length first keeps the unsigned index from going below zero, so delay must
            // not exceed length: with length 100 and delay 30, frame 10 reads 80.
            const size_t from = (i + length - delay) % length;
            // Ping-pong: each side echoes the other.
            wetLeft[i] = (right[from] * 0.5f + wetRight[from]) * feedback;
            wetRight[i] = (left[from] * 0.5f + wetLeft[from]) * feedback;
        }
    }
    for (size_t i = 0; i < length; ++i)
    {
        left[i] += wetLeft[i];
        right[i] += wetRight[i];
    }
}
}

std::vector<cMusicStyle> cMusicComposer::Styles()
{
    // Semitones above the key note. Score counts seven degrees to an octave when it looks for
    // chord tones, so a scale of another size would need a change there too.
    const std::vector<int> major{0, 2, 4, 5, 7, 9, 11};
    const std::vector<int> dorian{0, 2, 3, 5, 7, 9, 10};
    const std::vector<int> minor{0, 2, 3, 5, 7, 8, 10};
    return {
        // The title: a warm, unhurried tune in F major.
        {"music/title", 1007, 96.0f, -4, major, {0, 5, 3, 4, 0, 5, 1, 4}, 60.0f, 0.6f, 0.35f},
        // Battle music for the levels: brisker, in dorian and minor.
        {"music/meadow_01", 2011, 112.0f, -2, dorian, {0, 3, 0, 6, 0, 3, 4, 6}, 60.0f, 0.9f, 0.45f},
        {"music/battle_01", 3023, 128.0f, 1, minor, {0, 5, 2, 6, 0, 5, 3, 4}, 60.0f, 1.0f, 0.5f},
        // The campaign's gardens, marshes and last battle.
        {"music/garden_01", 4051, 104.0f, 2, major, {0, 3, 4, 0, 5, 3, 1, 4}, 60.0f, 0.7f, 0.4f},
        {"music/marsh_01", 5077, 92.0f, -3, dorian, {0, 6, 3, 0, 0, 6, 4, 3}, 60.0f, 0.8f, 0.4f},
        {"music/finale_01", 6091, 136.0f, 0, minor, {0, 5, 3, 4, 0, 2, 5, 4}, 60.0f, 1.0f, 0.55f},
    };
}

// Only whole progressions are counted, so the loop returns from the last chord to the first. At
// tempo 96 a bar lasts 2.5 s, so eight chords make 20 s, and a minimum of 60 s takes 24 bars. The
// chords must not be empty, or the count could never grow.
int cMusicComposer::BarCount(const cMusicStyle& style)
{
    const float barSeconds = 4.0f * 60.0f / style.tempo;
    const int progression = int(style.chords.size());
    int bars = progression;
    while (float(bars) * barSeconds < style.minimumSeconds)
    {
        bars += progression;
    }
    return bars;
}

// The random choices share one generator, so the order of draws is part of the piece: adding or
// removing one can change all the notes that follow.
std::vector<cMusicNote> cMusicComposer::Score(const cMusicStyle& style)
{
    std::vector<cMusicNote> notes;
    cSeededRandom random(style.seed);
    const int bars = BarCount(style);
    const int root = style.keyFromA;
    // Semitones count from A4, as Frequency expects: key -4, degree 0 and octave -2 give -28,
    // about 87 Hz.
    auto pitched = [&](cMusicNote::cVoice voice, int step, int length, int degree, int octave, float gain, float pan) {
        notes.push_back({voice, step, length, degree, root + Degree(style, degree) + 12 * octave, gain, pan, 0});
    };
    int melodyDegree = 7;
    for (int bar = 0; bar < bars; ++bar)
    {
        const int chord = style.chords[size_t(bar) % style.chords.size()];
        const int barStep = bar * 16;
        // Pad: the triad, spread across the sides.
        for (int voice = 0; voice < 3; ++voice)
        {
            pitched(cMusicNote::kPad, barStep, 16, chord + voice * 2, -1, 0.10f, 0.3f + 0.2f * float(voice));
        }
        // Bass: root on beats 1 and 3, the fifth pushed before beat 3 now and then.
        for (int step : {0, 8})
        {
            pitched(cMusicNote::kBass, barStep + step, 7, chord, -2, 0.32f, 0.5f);
        }
        if (random.Unit() < 0.5f)
        {
            pitched(cMusicNote::kBass, barStep + 6, 2, chord + 4, -2, 0.22f, 0.5f);
        }
        // Melody: eighth-note grid; strong beats take the chord tone nearest to
        // the line, the others walk the scale.
        const bool answer = bar % 4 == 3;  // every fourth bar breathes
        for (int step = 0; step < 16; step += 2)
        {
            const bool strong = step % 8 == 0;
            if (answer && step >= 8)
            {
                break;
            }
            if (!strong && random.Unit() > style.melodyDensity)
            {
                continue;
            }
            if (strong)
            {
                // Far below the melody, so the first chord tone in range replaces it. Candidates
                // rise, and the strict comparison keeps the lower of two equally near ones. The
                // melody range must hold a tone of each chord, or -100 would become the line.
                int best = -100;
                for (int octave = -1; octave <= 2; ++octave)
                {
                    for (int third : {0, 2, 4})
                    {
                        const int candidate = chord + octave * 7 + third;
                        if (candidate >= kLowestMelodyDegree && candidate <= kHighestMelodyDegree &&
                            std::abs(candidate - melodyDegree) < std::abs(best - melodyDegree))
                            best = candidate;
                    }
                }
                melodyDegree = best;
            }
            else
            {
                melodyDegree = std::clamp(melodyDegree + random.Below(5) - 2, kLowestMelodyDegree, kHighestMelodyDegree);
            }
            const int length = strong && random.Unit() < 0.5f ? 4 : 2;
            pitched(cMusicNote::kLead, barStep + step, length, melodyDegree, 0, 0.16f, 0.5f + 0.2f * std::sin(float(bar) * 0.7f));
        }
        if (style.drums <= 0.0f)
        {
            continue;
        }
        for (int step = 0; step < 16; ++step)
        {
            if (step % 8 == 0 || (step == 10 && style.drums > 0.8f))
            {
                notes.push_back({cMusicNote::kKick, barStep + step, 1, 0, 0, 0.45f * style.drums, 0.5f, 0});
            }
            if (step % 8 == 4)
            {
                // The seed depends on the step alone, so steps 4 and 12 repeat theirs in every
                // bar; the hats below add barStep and get a new seed each time.
                notes.push_back({cMusicNote::kSnare, barStep + step, 1, 0, 0, 0.22f * style.drums, 0.5f, style.seed + uint32_t(step)});
            }
            if (step % 2 == 0)
            {
                notes.push_back({cMusicNote::kHat, barStep + step, 1, 0, 0, 0.06f * (step % 4 == 0 ? 1.0f : 0.6f) * style.drums, 0.58f,
                                 style.seed + uint32_t(barStep + step)});
            }
        }
    }
    return notes;
}

std::vector<cSignal> cMusicComposer::Compose(const cMusicStyle& style)
{
    const float beat = 60.0f / style.tempo;
    // The length is a whole number of frames per step, so every bar lines up with the loop.
    const size_t stepFrames = S::Frames(beat / 4.0f);
    const size_t length = stepFrames * 16 * size_t(BarCount(style));
    cSignal left(length, 0.0f);
    cSignal right(length, 0.0f);
    // Taken back from the rounded frame count, so note lengths follow the grid the notes are
    // placed on and not the exact tempo.
    const float stepSeconds = float(stepFrames) / float(S::kRate);
    for (const cMusicNote& note : Score(style))
    {
        const float seconds = stepSeconds * float(note.lengthSteps);
        const float frequency = Frequency(note.semitone);
        cSignal sound;
        switch (note.voice)
        {
        case cMusicNote::kPad: sound = Pad(frequency, seconds); break;
        case cMusicNote::kBass: sound = Bass(frequency, seconds); break;
        case cMusicNote::kLead: sound = Lead(frequency, seconds * 0.9f); break;
        case cMusicNote::kKick: sound = Kick(); break;
        case cMusicNote::kSnare: sound = Snare(note.seed); break;
        case cMusicNote::kHat: sound = Hat(note.seed); break;
        }
        const size_t at = size_t(note.step) * stepFrames;
        // Equal-power-ish pan: 0.5 is the middle.
        AddWrapped(left, sound, at, note.gain * std::min(1.0f, 2.0f * (1.0f - note.pan)));
        // A pan of 0.5 keeps both sides at full level; 0.3 leaves the left at 1 and lowers the
        // right to 0.6.
        AddWrapped(right, sound, at, note.gain * std::min(1.0f, 2.0f * note.pan));
    }
    // Runs after the notes are mixed, so their wrapped tails echo too, and before the loudness is
    // measured, so the echo counts in it.
    Echo(left, right, stepFrames * 3, 0.28f);

    // The same loudness for every piece, then a soft limiter for the peaks.
    const float rms = std::sqrt((S::Rms(left) * S::Rms(left) + S::Rms(right) * S::Rms(right)) * 0.5f);
    // One gain for both sides keeps the stereo balance; a silent piece gets a gain of 1, which
    // avoids dividing by zero.
    const float gain = rms > 0.0f ? S::DecibelsToGain(kLoudnessDecibels) / rms : 1.0f;
    const float limit = S::DecibelsToGain(kLimitDecibels);
    for (cSignal* side : {&left, &right})
    {
        for (float& sample : *side)
        {
            // tanh leaves quiet samples nearly as they are and bends loud ones toward limit
            // without passing it: a sample at the limit itself comes out at about 0.76 of it.
            sample = limit * std::tanh(sample * gain / limit);
        }
    }
    return {left, right};
}
