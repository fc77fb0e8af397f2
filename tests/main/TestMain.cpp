// The main of every test program: a headless, single-threaded environment for
// SDL and Mesa unless the caller chose otherwise, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1";
}

// The test program's own leak check reads the suppressions from here; the
// programs it starts (the real game, in the end-to-end runs) get them through
// LSAN_OPTIONS (AddLeakSuppressions).
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" QORRIN_LSAN_SUPPRESSIONS;
}

namespace
{
// Adds the suppressions to the caller's LSAN_OPTIONS unless they name a file of their own.
void AddLeakSuppressions()
{
    const char* given = std::getenv("LSAN_OPTIONS");
    std::string options = given != nullptr ? given : "";
    if (options.find("suppressions=") != std::string::npos)
    {
        return;
    }
    options += std::string(options.empty() ? "" : ":") + "suppressions=" QORRIN_LSAN_SUPPRESSIONS;
    setenv("LSAN_OPTIONS", options.c_str(), 1);
}
}  // namespace

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Mesa's rasterizer and shader-cache threads still running at exit trip
    // LeakSanitizer's end-of-run check under load: draw on the calling thread, no cache.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    AddLeakSuppressions();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
