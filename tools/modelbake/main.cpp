// modelbake <project folder> [text folder]: bakes the bugs' models, animations, skins and
// materials into the project's Data/ and prints one progress line. See cModelBaker.h.
#include <chrono>
#include <cstdio>
#include <string>

#include "tools/modelbake/cModelBaker.h"

int main(int argumentCount, char** arguments)
{
    if (argumentCount < 2 || argumentCount > 3)
    {
        std::fprintf(stderr, "usage: modelbake <project folder> [text folder]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    std::string error;
    if (!cModelBaker::BakeAll(arguments[1], argumentCount > 2 ? arguments[2] : "", count, error))
    {
        std::fprintf(stderr, "modelbake: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("modelbake: %d bugs baked in %.1f s\n", count, seconds);
    return 0;
}
