// The main of every test program: a headless, single-threaded environment for
// SDL and Mesa unless the caller chose otherwise, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// gcc 12's runtime takes a dynamic TLS block that happens to start 16 bytes
// into a page for an old glibc's block with a header, and reads a range from
// before it; the leak check's scan of the exiting thread then crashes now and
// then (Mesa's libraries hold such blocks). Not following __tls_get_addr avoids it.
#define QORRIN_NO_TLS_GET_ADDR "intercept_tls_get_addr=0"

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1:" QORRIN_NO_TLS_GET_ADDR;
}

// The test program's own leak check reads the suppressions from here; the
// programs it starts (the real game, in the end-to-end runs) get them through
// LSAN_OPTIONS (AddLeakSuppressions).
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" QORRIN_LSAN_SUPPRESSIONS ":" QORRIN_NO_TLS_GET_ADDR;
}

namespace
{
// Adds an option to the caller's LSAN_OPTIONS unless they set it themselves.
void AddLeakOption(std::string& options, const std::string& name, const std::string& option)
{
    if (options.find(name + "=") == std::string::npos)
    {
        options += (options.empty() ? "" : ":") + option;
    }
}

// The suppressions file and the TLS setting above, for the programs the tests start.
void AddLeakSuppressions()
{
    const char* given = std::getenv("LSAN_OPTIONS");
    std::string options = given != nullptr ? given : "";
    AddLeakOption(options, "suppressions", "suppressions=" QORRIN_LSAN_SUPPRESSIONS);
    AddLeakOption(options, "intercept_tls_get_addr", QORRIN_NO_TLS_GET_ADDR);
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
