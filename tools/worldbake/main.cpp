// worldbake <project folder>: bakes the worlds, their grounds and the props into the project's
// Data/ and prints one progress line. See cMapBaker.h.
#include <chrono>
#include <cstdio>
#include <string>

#include "tools/worldbake/cMapBaker.h"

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
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("worldbake: %d worlds baked in %.1f s\n", count, seconds);
    return 0;
}
