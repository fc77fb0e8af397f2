// contentbake <kind> <project folder> [extra]: bakes one kind of the game's
// content (textures, sounds, texts) into the project's Data/ and prints one
// progress line. See cTextureBaker.h, cSoundBaker.h and cTextCompiler.h.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/contentbake/cMusicComposer.h"
#include "tools/contentbake/cSoundBaker.h"
#include "tools/contentbake/cTextCompiler.h"
#include "tools/contentbake/cTextureBaker.h"

namespace
{
int Usage()
{
    std::fprintf(stderr,
                 "usage: contentbake textures <project folder> [contact sheet png]\n"
                 "       contentbake sounds <project folder>\n"
                 "       contentbake music <project folder>\n"
                 "       contentbake texts <project folder> <text source>\n");
    return 2;
}
}

int main(int argumentCount, char** arguments)
{
    if (argumentCount < 3)
    {
        return Usage();
    }
    const std::string kind = arguments[1];
    const std::string project = arguments[2];
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    bool done = false;
    std::string what;
    if (kind == "textures")
    {
        done = cTextureBaker::BakeAll(project, argumentCount > 3 ? arguments[3] : "", error);
        what = std::to_string(cTextureBaker::Recipes().size()) + " pictures";
    }
    else if (kind == "sounds")
    {
        done = cSoundBaker::BakeEffects(project, error);
        what = std::to_string(cSoundBaker::Recipes().size()) + " sound effects";
    }
    else if (kind == "music")
    {
        done = cSoundBaker::BakeMusic(project, error);
        what = std::to_string(cMusicComposer::Styles().size()) + " pieces of music";
    }
    else if (kind == "texts" && argumentCount == 4)
    {
        size_t count = 0;
        done = cTextCompiler::BakeAll(project, arguments[3], count, error);
        what = std::to_string(count) + " texts";
    }
    else
    {
        return Usage();
    }
    if (!done)
    {
        std::fprintf(stderr, "contentbake %s: %s\n", kind.c_str(), error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("contentbake %s: %s baked in %.1f s\n", kind.c_str(), what.c_str(), seconds);
    return 0;
}
