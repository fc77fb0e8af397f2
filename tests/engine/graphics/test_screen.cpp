// The screen on the headless graphics system: window sizing, the twelve device tries with their
// mode checks, the fallbacks to 800 x 600 and to a window, the fatal failures, and that nothing
// of a failed or destroyed screen is left behind.
#include "engine/graphics/cScreen.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"
#include "engine/platform/cHeadlessWindow.h"
#include "tests/support/DevicePrinters.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

const DisplayMode kXrgb800{800, 600, 60, DeviceFormat::X8R8G8B8};
const DisplayMode kXrgb1024{1024, 768, 60, DeviceFormat::X8R8G8B8};
const DisplayMode kArgb1024{1024, 768, 60, DeviceFormat::A8R8G8B8};

const char* const kCreating = "Creating OpenGL device...";
const char* const kSuccess = "Device successfully created.";

class ScreenTest : public cHeapCheckedTest
{
protected:
    ScreenTest()
    {
        previousSink = cMessageBox::SetSink(&boxes);
        screen.SetDirect3D(&system);
    }
    ~ScreenTest() override
    {
        screen.Close();
        cMessageBox::SetSink(previousSink);
    }

    void Create(int width, int height, bool windowed)
    {
        screen.Create("Mandibo", width, height, 32, windowed, &device);
    }

    void WithoutHardwareTransform()
    {
        DeviceCaps caps{4096, 4096, 8, 8, 8, false, true};
        system.SetCaps(caps);
    }

    std::vector<uint32_t> AttemptFlags() const
    {
        std::vector<uint32_t> flags;
        for (const auto& attempt : system.GetCreateAttempts())
        {
            flags.push_back(attempt.flags);
        }
        return flags;
    }

    cLogCapture log;
    cHeadlessGraphicsSystem system;
    cRecordingMessageSink boxes;
    cMessageSink* previousSink = nullptr;
    cScreen screen;
    cDevice* device = nullptr;
};

struct SizingCase
{
    const char* name;
    int width, height;
    bool windowed;
    std::vector<DisplayMode> modes;
    bool hardwareTransform;
    Lines log;
    int finalWidth, finalHeight;
    bool finalWindowed;
};

const SizingCase kSizingCases[] = {
    {"windowed 0x0 takes three quarters of the work area", 0, 0, true, {kXrgb800}, true,
     {kCreating, "Window 1440X786.", "Trying backbuffer format ARGB32...", kSuccess, " "}, 1440, 786, true},
    {"windowed 1024x768 fits and stays", 1024, 768, true, {kXrgb800}, true,
     {kCreating, "Window 1024X768.", "Trying backbuffer format ARGB32...", kSuccess, " "}, 1024, 768, true},
    {"windowed 1600x900 is too large on both sides", 1600, 900, true, {kXrgb800}, true,
     {kCreating, "Window 1440X786.", "Trying backbuffer format ARGB32...", kSuccess, " "}, 1440, 786, true},
    {"windowed 1024x800 is too high only: both sides are replaced", 1024, 800, true, {kXrgb800}, true,
     {kCreating, "Window 1440X786.", "Trying backbuffer format ARGB32...", kSuccess, " "}, 1440, 786, true},
    {"full screen 0x0 takes the desktop's size", 0, 0, false, {{1920, 1080, 60, DeviceFormat::X8R8G8B8}}, true,
     {kCreating, "Fullscreen 1920X1080.", "Trying backbuffer format XRGB32...", kSuccess, " "}, 1920, 1080, false},
    {"full screen 960x600 without that mode falls to 800x600", 960, 600, false, {kXrgb800, kXrgb1024}, true,
     {kCreating, "Fullscreen 960X600.", "Trying 800x600 mode...", kCreating, "Fullscreen 800X600.",
      "Trying backbuffer format XRGB32...", kSuccess, " "},
     800, 600, false},
    {"full screen 960x600 without 800x600 either ends in a window", 960, 600, false, {kXrgb1024}, true,
     {kCreating, "Fullscreen 960X600.", "Trying 800x600 mode...", kCreating, "Fullscreen 800X600.",
      "Trying windowed mode...", kCreating, "Window 800X600.", "Trying backbuffer format ARGB32...", kSuccess, " "},
     800, 600, true},
    {"full screen 1280x720 without that mode goes straight to a window", 1280, 720, false, {kXrgb1024}, true,
     {kCreating, "Fullscreen 1280X720.", "Trying windowed mode...", kCreating, "Window 1280X720.",
      "Trying backbuffer format ARGB32...", kSuccess, " "},
     1280, 720, true},
    {"without hardware T&L an ARGB32 mode list starts with the software ARGB32 try", 1024, 768, false,
     {kXrgb1024, kArgb1024}, false,
     {kCreating, "Fullscreen 1024X768.", "Trying backbuffer format ARGB32 with software vertex processing...",
      kSuccess, " "},
     1024, 768, false},
    {"without hardware T&L and no ARGB32 modes the software XRGB32 try is first", 1024, 768, true, {kXrgb1024},
     false,
     {kCreating, "Window 1024X768.", "Trying backbuffer format XRGB32 with software vertex processing...", kSuccess,
      " "},
     1024, 768, true},
};

TEST_F(ScreenTest, SizesTheWindowAndFallsBackAsTheModesAllow)
{
    for (const SizingCase& c : kSizingCases)
    {
        SCOPED_TRACE(c.name);
        system.SetModes(c.modes);
        if (!c.hardwareTransform)
        {
            WithoutHardwareTransform();
        }
        log.Clear();
        Create(c.width, c.height, c.windowed);
        EXPECT_EQ(log.Texts(), c.log);
        ASSERT_TRUE(screen.IsCreated());
        EXPECT_EQ(screen.GetWidth(), c.finalWidth);
        EXPECT_EQ(screen.GetHeight(), c.finalHeight);
        EXPECT_EQ(screen.IsWindowed(), c.finalWindowed);
        EXPECT_EQ(device, screen.GetDevice());
        ASSERT_NE(device, nullptr);
        const PresentParameters& made = device->GetPresentParameters();
        EXPECT_EQ(made.backBufferWidth, uint32_t(c.finalWidth));
        EXPECT_EQ(made.backBufferHeight, uint32_t(c.finalHeight));
        EXPECT_EQ(screen.GetPresentParameters().backBufferWidth, uint32_t(c.finalWidth));
        EXPECT_EQ(system.GetWindowsCreated(), 1u) << "a full-screen window is made only for a try that may succeed";
        EXPECT_TRUE(boxes.boxes.empty());
        screen.Destroy();
        system = cHeadlessGraphicsSystem();
    }
}

TEST_F(ScreenTest, SoftwareTriesUseSoftwareVertexProcessing)
{
    WithoutHardwareTransform();
    system.SetModes({kXrgb1024, kArgb1024});
    Create(1024, 768, false);
    EXPECT_EQ(AttemptFlags(), (std::vector<uint32_t>{0x24}));
    ASSERT_EQ(system.GetCreateAttempts().size(), 1u);
    EXPECT_EQ(system.GetCreateAttempts()[0].parameters.backBufferFormat, DeviceFormat::A8R8G8B8);
}

TEST_F(ScreenTest, PresentParametersAreThoseOfTheDeviceMade)
{
    Create(1024, 768, true);
    ASSERT_TRUE(screen.IsCreated());
    PresentParameters stored = screen.GetPresentParameters();
    EXPECT_EQ(stored.backBufferWidth, 1024u) << "windowed, the device takes the window's client size";
    EXPECT_EQ(stored.backBufferHeight, 768u);
    EXPECT_EQ(stored.backBufferFormat, DeviceFormat::X8R8G8B8) << "the desktop's format";
    EXPECT_EQ(stored.backBufferCount, 1u);
    EXPECT_TRUE(stored.windowed);
    EXPECT_TRUE(stored.autoDepthStencil);
    EXPECT_EQ(stored.depthStencilFormat, DeviceFormat::D24X8);
    EXPECT_TRUE(stored.vsync) << "frames wait for the display where it can pace them";
    EXPECT_EQ(stored.window, screen.GetWindow());
    ASSERT_EQ(system.GetCreateAttempts().size(), 1u);
    EXPECT_EQ(system.GetCreateAttempts()[0].parameters.backBufferWidth, 0u) << "asked for 0 x 0";
    EXPECT_EQ(system.GetCreateAttempts()[0].flags, 0x44u);
}

TEST_F(ScreenTest, EveryFailedWindowedTryIsLoggedThenTheBoxLeavesNothingBehind)
{
    // ARGB32 is no display format here: its three tries are skipped without a line.
    system.QueueCreateResults(std::vector<DeviceResult>(12, DeviceResult::NotAvailable));
    Create(1024, 768, true);
    EXPECT_EQ(log.Texts(), (Lines{kCreating, "Window 1024X768.", "Trying backbuffer format ARGB32...",
                                  "Trying backbuffer format XRGB32...", "Trying backbuffer format DESKTOP...",
                                  "Trying backbuffer format XRGB32 with software vertex processing...",
                                  "Trying backbuffer format DESKTOP with software vertex processing...",
                                  "Trying backbuffer format XRGB32 with 16 bit depth buffer...",
                                  "Trying backbuffer format DESKTOP with 16 bit depth buffer...",
                                  "Trying backbuffer format XRGB32 with 16 bit depth buffer and software processing...",
                                  "Trying backbuffer format DESKTOP with 16 bit depth buffer and software processing..."}));
    EXPECT_EQ(AttemptFlags(), (std::vector<uint32_t>{0x44, 0x44, 0x44, 0x24, 0x24, 0x44, 0x44, 0x24, 0x24}));
    std::vector<DeviceFormat> depths;
    for (const auto& attempt : system.GetCreateAttempts())
    {
        depths.push_back(attempt.parameters.depthStencilFormat);
    }
    const DeviceFormat d24 = DeviceFormat::D24X8, d16 = DeviceFormat::D16;
    EXPECT_EQ(depths, (std::vector<DeviceFormat>{d24, d24, d24, d24, d24, d16, d16, d16, d16}));
    EXPECT_EQ(boxes.boxes, (Lines{"Fatal Error!: Suitable video mode cannot be found!"}));
    EXPECT_FALSE(screen.IsCreated());
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(system.GetWindow(), nullptr) << "mended: the window of a failed windowed creation goes";
    EXPECT_EQ(screen.GetWidth(), 0);

    // The next display reset can create again.
    Create(1024, 768, true);
    EXPECT_TRUE(screen.IsCreated());
    EXPECT_NE(device, nullptr);
}

TEST_F(ScreenTest, FailedFullScreenTriesFallToAWindowWithOneWindowAtATime)
{
    // Full screen, the ARGB32 tries have no mode and are skipped: eight tries are made.
    system.QueueCreateResults(std::vector<DeviceResult>(8, DeviceResult::NotAvailable));
    Create(1024, 768, false);
    Lines texts = log.Texts();
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(Lines(texts.end() - 6, texts.end()),
              (Lines{"Trying windowed mode...", kCreating, "Window 1024X768.", "Trying backbuffer format ARGB32...",
                     kSuccess, " "}));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("Trying windowed mode...")), 1);
    EXPECT_EQ(system.GetCreateAttempts().size(), 9u);
    EXPECT_TRUE(screen.IsCreated());
    EXPECT_TRUE(screen.IsWindowed());
    EXPECT_EQ(system.GetWindowsCreated(), 2u);
    auto* window = system.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, screen.GetWindow()) << "the full-screen window was destroyed";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ScreenTest, CannotCreateWindowIsFatalAndLeavesNothing)
{
    struct Case
    {
        const char* name;
        int width, height;
        bool windowed;
    };
    const Case cases[] = {{"windowed", 1024, 768, true}, {"full screen, no fallback follows", 1024, 768, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        log.Clear();
        system.FailWindows(true);
        Create(c.width, c.height, c.windowed);
        EXPECT_EQ(boxes.boxes, (Lines{"Fatal Error!: Cannot create window."}));
        EXPECT_FALSE(screen.IsCreated());
        EXPECT_EQ(device, nullptr);
        EXPECT_TRUE(system.GetCreateAttempts().empty());
        Lines texts = log.Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("Trying windowed mode...")), 0);

        system.FailWindows(false);
        Create(c.width, c.height, c.windowed);
        EXPECT_TRUE(screen.IsCreated());
        screen.Destroy();
        system = cHeadlessGraphicsSystem();
    }
}

TEST_F(ScreenTest, WithTheEditorLinkedTheScreenOpensWindowed)
{
    screen.SetEditorPresent(true);
    Create(1024, 768, false);
    Lines texts = log.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Editor found.");
    EXPECT_EQ(texts[1], kCreating);
    EXPECT_EQ(texts[2], "Window 1024X768.");
    EXPECT_TRUE(screen.IsWindowed());
    ASSERT_NE(system.GetWindow(), nullptr);
    EXPECT_FALSE(system.GetWindow()->IsFullscreen());
}

TEST_F(ScreenTest, TheWindowIsShownOnlyWhenTheRootSaysSo)
{
    for (bool shown : {true, false})
    {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        screen.SetWindowShown(shown);
        Create(640, 480, true);
        auto* window = system.GetWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->IsVisible(), shown);
        EXPECT_EQ(window->IsFocused(), shown);
        EXPECT_EQ(window->GetTitle(), "Mandibo");
        screen.Destroy();
    }
}

TEST_F(ScreenTest, DestroyReleasesEverythingOnceAndMayRepeat)
{
    Create(640, 480, true);
    ASSERT_NE(device, nullptr);
    screen.Destroy();
    EXPECT_EQ(device, nullptr) << "the released device's pointer is cleared";
    EXPECT_EQ(screen.GetDevice(), nullptr);
    EXPECT_EQ(system.GetDevice(), nullptr);
    EXPECT_EQ(system.GetWindow(), nullptr);
    EXPECT_FALSE(screen.IsCreated());
    EXPECT_EQ(screen.GetWidth(), 0);
    EXPECT_EQ(screen.GetBitsPerPixel(), 0);
    screen.Destroy();
    screen.Close();
    EXPECT_EQ(screen.GetDirect3D(), nullptr);
}

TEST_F(ScreenTest, CreatingAgainDestroysTheFirstScreen)
{
    Create(640, 480, true);
    Create(800, 600, true);
    EXPECT_EQ(system.GetWindowsCreated(), 2u);
    EXPECT_EQ(screen.GetWidth(), 800);
    ASSERT_NE(system.GetWindow(), nullptr);
    uint32_t width = 0, height = 0;
    system.GetWindow()->GetClientSize(width, height);
    EXPECT_EQ(width, 800u);
}

TEST_F(ScreenTest, OnlyTheFirstGraphicsSystemAfterCloseIsTaken)
{
    cHeadlessGraphicsSystem other;
    screen.SetDirect3D(&other);
    EXPECT_EQ(screen.GetDirect3D(), &system);
    screen.Close();
    screen.SetDirect3D(&other);
    EXPECT_EQ(screen.GetDirect3D(), &other);
}

TEST_F(ScreenTest, ResizeChangesOnlyAWindowedScreen)
{
    Create(640, 480, true);
    screen.Resize(800, 500);
    EXPECT_EQ(screen.GetWidth(), 800);
    EXPECT_EQ(screen.GetHeight(), 500);
    uint32_t width = 0, height = 0;
    system.GetWindow()->GetClientSize(width, height);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 500u);

    Create(1024, 768, false);
    screen.Resize(800, 500);
    EXPECT_EQ(screen.GetWidth(), 1024);
    system.GetWindow()->GetClientSize(width, height);
    EXPECT_EQ(width, 1024u);
}

TEST_F(ScreenTest, TheBlankLineAfterSuccessCarriesNoModuleName)
{
    Create(640, 480, true);
    std::vector<cLoggedLine> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, kSuccess);
    EXPECT_EQ(lines[lines.size() - 2].tag, "SCREEN");
    EXPECT_EQ(lines.back().text, " ");
    EXPECT_EQ(lines.back().name, "");
    EXPECT_EQ(lines.back().tag, "");
}

}  // namespace
