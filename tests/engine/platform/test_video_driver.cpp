// The program takes a driver that shows nothing only when it was asked for by
// name; left to itself, SDL's offscreen fallback means "no display".
#include "engine/platform/cVideoDriver.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(VideoDriverTest, OnlyOffscreenDummyAndEvdevAreHeadlessInAnyCase)
{
    struct Case
    {
        const char* name;
        bool headless;
    };
    const Case cases[] = {
        {"offscreen", true}, {"OffScreen", true}, {"dummy", true},    {"DUMMY", true},     {"evdev", true},
        {"x11", false},      {"wayland", false},  {"KMSDRM", false},  {"", false},         {nullptr, false},
        {"offscreen2", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "null");
        EXPECT_EQ(cVideoDriver::IsHeadless(c.name), c.headless);
    }
}

// Without a display: what was asked for decides, and a named driver must start.
TEST(VideoDriverTest, ADriverAskedForByNameIsTakenWhenItStarts)
{
    cEnvironmentGuard environment;
    environment.Clear("DISPLAY");
    environment.Clear("WAYLAND_DISPLAY");
    // A text console's display (KMSDRM) only when the test owns the screen.
    environment.Set("SDL_KMSDRM_REQUIRE_DRM_MASTER", "1");
    struct Case
    {
        const char* requested;  // null: unset
        bool opens;
        const char* reasonStart;
    };
    const Case cases[] = {
        {"offscreen", true, ""},
        {"dummy", true, ""},
        {"x11", false, "the video driver 'x11' that SDL_VIDEODRIVER asks for does not start ("},
        {"", false, "neither DISPLAY nor WAYLAND_DISPLAY names one that answers"},
        {nullptr, false, "neither DISPLAY nor WAYLAND_DISPLAY names one that answers"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested != nullptr ? c.requested : "unset");
        c.requested != nullptr ? environment.Set("SDL_VIDEODRIVER", c.requested) : environment.Clear("SDL_VIDEODRIVER");
        EXPECT_EQ(cVideoDriver::GetRequested(), c.requested != nullptr ? c.requested : "");
        std::string reason;
        EXPECT_EQ(cVideoDriver::CanOpenWindows(reason), c.opens);
        EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << reason;
        // The probe leaves the video subsystem as it found it.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        // Kept started, it stays so only when windows can open.
        EXPECT_EQ(cVideoDriver::CanOpenWindows(reason, true), c.opens);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, c.opens);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

} // namespace
