// The program takes a driver that shows nothing only when it was asked for by
// name; left to itself, SDL's offscreen fallback means "no display".
#include "engine/platform/cVideoDriver.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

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

TEST(VideoDriverTest, AnyDriverAskedForByNameIsTaken)
{
    cEnvironmentGuard environment;
    environment.Clear("DISPLAY");
    environment.Clear("WAYLAND_DISPLAY");
    for (const char* driver : {"offscreen", "dummy", "x11"})
    {
        environment.Set("SDL_VIDEODRIVER", driver);
        EXPECT_EQ(cVideoDriver::GetRequested(), driver);
        EXPECT_TRUE(cVideoDriver::CanShowWindows()) << driver;
    }
}

TEST(VideoDriverTest, SdlsOwnFallbackWithoutADisplayIsNoDisplay)
{
    cEnvironmentGuard environment;
    environment.Set("SDL_VIDEODRIVER", "");
    environment.Clear("DISPLAY");
    environment.Clear("WAYLAND_DISPLAY");
    // A text console's display (KMSDRM) only when the test owns the screen.
    environment.Set("SDL_KMSDRM_REQUIRE_DRM_MASTER", "1");
    EXPECT_EQ(cVideoDriver::GetRequested(), "");
    EXPECT_FALSE(cVideoDriver::CanShowWindows());
    environment.Clear("SDL_VIDEODRIVER");
    EXPECT_FALSE(cVideoDriver::CanShowWindows());
}

} // namespace
