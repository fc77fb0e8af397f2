// The main of every test program: a headless, single-threaded environment for
// SDL and Mesa unless the caller chose otherwise, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1";
}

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
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
