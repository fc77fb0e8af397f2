#pragma once
// contentbake's sound baker: the game's sound effects, synthesised from the
// recipes in cSoundRecipes.cpp, and its music, composed by cMusicComposer,
// written as 44.1 kHz Ogg Vorbis to "Data/Audio/<name>.ogg", where the sound
// manager finds "sfx/..." and "music/..." names. Effects are mono, music is
// stereo. Every sound starts and ends at zero (no click) and peaks at most
// kPeakDecibels below full scale after encoding.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentbake/cSynth.h"

struct cSoundRecipe
{
    using cMaker = cSignal (*)();

    std::string name;  // "sfx/menu_buttonclick_02"
    cMaker maker;
};

class cSoundBaker
{
public:
    // The level the samples are scaled to before encoding: the encoder's
    // ripple adds a little, and the files must stay below -1 dBFS.
    static constexpr float kPeakDecibels = -3.0f;

    static std::vector<cSoundRecipe> Recipes();
    // The finished samples of one effect: made, faded at both ends, scaled to the peak.
    static cSignal Make(const cSoundRecipe& recipe);
    static std::string OutputPath(const std::string& name) { return "Data/Audio/" + name + ".ogg"; }

    static bool BakeEffects(const std::string& projectFolder, std::string& error);
    static bool BakeMusic(const std::string& projectFolder, std::string& error);
};
