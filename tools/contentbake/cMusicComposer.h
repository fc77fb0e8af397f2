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

class cMusicComposer
{
public:
    static constexpr float kLoudnessDecibels = -17.0f;  // RMS of every piece
    static constexpr float kLimitDecibels = -2.0f;       // peak after the soft limiter

    static std::vector<cMusicStyle> Styles();
    // Left and right channels of the finished piece.
    static std::vector<cSignal> Compose(const cMusicStyle& style);
    static int BarCount(const cMusicStyle& style);
};
