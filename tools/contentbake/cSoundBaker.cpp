/*
 * Bakes a list of sounds in two phases: it first encodes them into memory, one slot per sound,
 * then writes the files in list order. Effects are made and levelled here, while music arrives
 * finished from the composer. An empty encoding stands for a failure and is noticed only in the
 * writing phase.
 */
#include "tools/contentbake/cSoundBaker.h"

#include "tools/contentbake/InParallel.h"
#include "tools/contentbake/cMusicComposer.h"
#include "tools/contentbake/cOggWriter.h"
#include "tools/fontbake/cDataWriter.h"

namespace
{
// Pairs names and files by index. The first failure ends the loop, and files written before it
// stay on disk.
bool WriteAll(const std::string& projectFolder, const std::vector<std::string>& names,
              const std::vector<std::vector<uint8_t>>& files, std::string& error)
{
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (files[i].empty())
        {
            error = "Cannot encode '" + names[i] + "'.";
            return false;
        }
        const std::string path = projectFolder + "/" + cSoundBaker::OutputPath(names[i]);
        if (!cDataWriter::WriteFile(path, files[i].data(), files[i].size(), error))
        {
            return false;
        }
    }
    return true;
}
}

cSignal cSoundBaker::Make(const cSoundRecipe& recipe)
{
    cSignal signal = recipe.maker();
    cSynth::Normalise(signal, cSynth::DecibelsToGain(kPeakDecibels));
    // Fading only lowers samples, so the peak set above still holds as an upper bound.
    cSynth::FadeEnds(signal);
    return signal;
}

bool cSoundBaker::BakeEffects(const std::string& projectFolder, std::string& error)
{
    const std::vector<cSoundRecipe> recipes = Recipes();
    std::vector<std::vector<uint8_t>> files(recipes.size());
    // Each task writes only its own slot, so the order in which tasks finish doesn't matter.
    InParallel(recipes.size(), [&](size_t i) { files[i] = cOggWriter::Encode({Make(recipes[i])}, 0.5f); });
    std::vector<std::string> names;
    for (const cSoundRecipe& recipe : recipes)
    {
        names.push_back(recipe.name);
    }
    return WriteAll(projectFolder, names, files, error);
}

bool cSoundBaker::BakeMusic(const std::string& projectFolder, std::string& error)
{
    const std::vector<cMusicStyle> styles = cMusicComposer::Styles();
    std::vector<std::vector<uint8_t>> files(styles.size());
    InParallel(styles.size(), [&](size_t i) { files[i] = cOggWriter::Encode(cMusicComposer::Compose(styles[i]), 0.4f); });
    std::vector<std::string> names;
    for (const cMusicStyle& style : styles)
    {
        names.push_back(style.name);
    }
    return WriteAll(projectFolder, names, files, error);
}
