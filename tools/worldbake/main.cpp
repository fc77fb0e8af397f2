// worldbake <project folder>: bakes the worlds, their grounds, the props and the missions into
// the project's Data/ and prints one progress line. See cMapBaker.h and cMissionBaker.h.
#include <chrono>
#include <cstdio>
#include <string>

#include "tools/worldbake/cMapBaker.h"
#include "tools/worldbake/cMissionBaker.h"

int main(int argumentCount, char** arguments)
{
    if (argumentCount != 2)
    {
        std::fprintf(stderr, "usage: worldbake <project folder>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    std::string error;
    if (!cMapBaker::BakeAll(arguments[1], count, error))
    {
        std::fprintf(stderr, "worldbake: %s\n", error.c_str());
        return 1;
    }
    int missions = 0;
    if (!cMissionBaker::BakeAll(arguments[1], missions, error))
    {
        std::fprintf(stderr, "worldbake: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("worldbake: %d worlds and %d missions baked in %.1f s\n", count, missions, seconds);
    return 0;
}
