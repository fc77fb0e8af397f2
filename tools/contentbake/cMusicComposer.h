#pragma once
// Composes the game's music from a seed and a style: a chord progression in
// a key and mode, a bass line on the chords' roots, a melody that lands on
// chord tones on strong beats and walks the scale between them, and a drum
// pattern. A piece is a whole number of bars, at least the style's minimum
// length, and loops without a seam: whatever rings past the last bar (note
// tails, the echo) is folded back onto the start, so the end flows into the
// beginning. Every piece is scaled to the same loudness (RMS) and then
// softly limited below the peak.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentbake/cSynth.h"

struct cMusicStyle
{
    std::string name;           // "music/title"
    uint32_t seed;
    float tempo;                // beats per minute, four beats a bar
    int keyFromA;               // the key's root in semitones from A
    std::vector<int> scale;     // semitone steps of the mode from the root
    std::vector<int> chords;    // scale degrees (0-based) of the progression, one per bar
    float minimumSeconds;
    float drums;                // 0 none, 1 full
    float melodyDensity;        // chance of a note on an off step
};

// One note of a score, on a grid of sixteenth-note steps from the piece's start.
struct cMusicNote
{
    enum cVoice
    {
        kPad,
        kBass,
        kLead,
        kKick,
        kSnare,
        kHat
    };

    cVoice voice;
    int step;
    int lengthSteps;
    int degree;    // scale degree from the key's root (pitched voices)
    int semitone;  // pitch from A4 (pitched voices)
    float gain;
    float pan;      // 0 left, 0.5 middle, 1 right
    uint32_t seed;  // the noise of a drum
};

class cMusicComposer
{
public:
    static constexpr int kLowestMelodyDegree = 3;
    static constexpr int kHighestMelodyDegree = 13;

    static constexpr float kLoudnessDecibels = -17.0f;  // RMS of every piece
    static constexpr float kLimitDecibels = -2.0f;       // peak after the soft limiter

    static std::vector<cMusicStyle> Styles();
    // The notes of the piece, the same for the same style.
    static std::vector<cMusicNote> Score(const cMusicStyle& style);
    // Left and right channels of the finished piece.
    static std::vector<cSignal> Compose(const cMusicStyle& style);
    static int BarCount(const cMusicStyle& style);
};
