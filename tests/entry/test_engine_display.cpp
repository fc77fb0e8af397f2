// The program's display over the headless graphics system: what it makes from
// the root's settings, what it reports to the root and hangs below it, one
// frame per Render, resizing, hiding and showing the window, a display whose
// device could not be made, and the whole cycle driven by the application
// root (start, ticks, "screensize", "reset", shutdown). Every test ends with
// nothing left on the tracked heap.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/core/cConsole.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cScreen.h"
#include "engine/gui/cConsoleView.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cHeadlessDevice.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"
#include "engine/platform/cHeadlessWindow.h"
#include "entry/cEngineDisplay.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cFakeEditor.h"
#include "tests/support/cTestApplication.h"

namespace
{
// Runs cEngineDisplay against a headless graphics system and checks what the application root, the
// renderer, the GUI and the window report afterwards. The fixture installs a factory, so a Create
// ends up with a cHeadlessGraphicsSystem that the test can configure beforehand and inspect
// through Window() and Device(). Some tests call Create and Destroy themselves; others hand the
// display to the application and let Start, Frame and Shutdown drive it. Whatever a Create made
// has to be taken down again, by Destroy, by Shutdown or by the display's destructor, before the
// next round can start clean.
bool IsTopLevel(const cInterface& gui, const cBody* widget)
{
    for (int index = 0; index < gui.GetBodyCount(); ++index)
    {
        // Compared by address among the root's direct bodies; a widget nested inside another one
        // is not found.
        if (gui.GetBody(index) == widget)
        {
            return true;
        }
    }
    return false;
}

// The members configure and noSystem steer the next Create, so a test sets them before calling it.
// The order of the members is part of the design: they are destroyed in reverse, the application
// first.
class cEngineDisplayTest : public cApplicationTest
{
protected:
    cEngineDisplayTest()
    {
        // Each renderer's Init takes a new system and deletes it at its Shutdown.
        cGraphicsSystem::SetFactory([this]() -> cGraphicsSystem* {
            // Stands for a machine without graphics. The stored pointer is cleared as well, so
            // Window() answers null and does not reach into a system of an earlier round.
            if (noSystem)
            {
                return system = nullptr;
            }
            system = new cHeadlessGraphicsSystem();
            if (configure)
            {
                // Runs before the renderer receives the system, so that failures set up here
                // already apply to its first window and device.
                configure(*system);
            }
            // Counts systems really made, not requests; the tests use it to tell a new display
            // from a reused one.
            systemsMade++;
            return system;
        });
        application.SetWindowStatus(&status);
    }
    // The factory is global and its lambda holds this fixture's address, so it must be replaced
    // before the fixture is gone. The body runs before the members are destroyed, so nothing may
    // ask the fixture for a new system from here on.
    ~cEngineDisplayTest() override { cGraphicsSystem::SetFactory({}); }

    // Valid while the display made by the latest Create exists.
    cHeadlessWindow* Window() { return system != nullptr ? system->GetWindow() : nullptr; }
    // The cast is unchecked and relies on the fixture's factory handing out headless systems.
    // Without a device it gives null.
    cHeadlessDevice* Device() { return static_cast<cHeadlessDevice*>(cRenderer::GetDevice()); }

    void Run(const std::string& line)
    {
        // A failed ASSERT leaves Run but not the test that called it.
        ASSERT_NE(application.GetInterpreter(), nullptr);
        application.GetInterpreter()->Execute(&application, line.c_str(), int(line.size()));
    }

    // Not owned here. It is not cleared when the renderer deletes the system, so after a Destroy
    // it dangles until the next Create.
    cHeadlessGraphicsSystem* system = nullptr;
    // Left empty, the system is handed over as it was constructed.
    std::function<void(cHeadlessGraphicsSystem&)> configure;
    bool noSystem = false;
    int systemsMade = 0;
    cFakeWindowStatus status;
    // Outlives the application, whose shutdown destroys the display through it.
    cEngineDisplay display;
    std::vector<std::string> trace;
    cTestApplication application{trace};
};

TEST_F(cEngineDisplayTest, CreateMakesTheRendererWithItsDeviceAndReportsItToTheRoot)
{
    application.windowed = true;
    application.width = 640;
    application.height = 480;
    display.Create(application);

    cRenderer* renderer = display.GetRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(cRenderer::GetRenderer(), renderer);
    EXPECT_TRUE(renderer->IsInitialised());
    EXPECT_TRUE(renderer->IsDeviceCreated());
    EXPECT_NE(Device(), nullptr);
    EXPECT_EQ(application.GetRenderer(), renderer);
    EXPECT_EQ(renderer->GetParent(), &application);
    EXPECT_EQ(application.FindChild("Renderer"), renderer);
    // The GUI root hangs below the application and takes the window's input; the console
    // view is its top-level widget, showing the application's console.
    cInterface* gui = display.GetGui();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(cQorrin::GetGUIRoot(), gui);
    EXPECT_EQ(cInterface::GetCurrent(), gui);
    EXPECT_TRUE(gui->IsInitialised());
    EXPECT_EQ(gui->GetParent(), &application);
    EXPECT_EQ(application.FindChild("Interface"), gui);
    // The root stores the base class pointer, so the GUI is converted to the same base before the
    // addresses are compared.
    EXPECT_EQ(application.GetWindowInput(), static_cast<cWindowInput*>(gui));
    // The mouse range follows the size of the screen that was made.
    EXPECT_EQ(gui->GetMouseMaxX(), 640);
    EXPECT_EQ(gui->GetMouseMaxY(), 480);
    cConsoleView* view = display.GetConsoleView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(application.GetConsoleView(), view);
    EXPECT_EQ(view->GetParent(), gui);
    EXPECT_EQ(view->GetConsole(), application.GetConsole());
    EXPECT_NE(view->GetModel(), nullptr);
    EXPECT_TRUE(IsTopLevel(*gui, view));

    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->GetTitle(), "Mandibo");
    EXPECT_TRUE(Window()->IsVisible());
    EXPECT_TRUE(display.HasBackBuffer());
    EXPECT_TRUE(Boxes().empty());
    display.Destroy(application);
}

// Four settings as the root holds them, followed by what the screen and the window must report
// once the display is made from them.
struct cSettingsCase
{
    const char* name;
    bool windowed;
    int width, height;
    bool windowShown;
    bool expectWindowed;
    int expectWidth, expectHeight;
    bool expectVisible;
};

TEST_F(cEngineDisplayTest, TheRootsSettingsReachTheScreen)
{
    // A full-screen size of 0 by 0 asks for the desktop's size, which the headless system gives as
    // 1920 by 1080. The last row shows that a hidden window still gets its full-size screen.
    const cSettingsCase cases[] = {
        {"windowed", true, 800, 600, true, true, 800, 600, true},
        {"full screen at a listed mode", false, 1024, 768, true, false, 1024, 768, true},
        {"full screen at the desktop's size", false, 0, 0, true, false, 1920, 1080, true},
        {"window kept hidden", true, 800, 600, false, true, 800, 600, false},
    };
    for (const cSettingsCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        application.windowed = test.windowed;
        application.width = test.width;
        application.height = test.height;
        application.windowShown = test.windowShown;
        display.Create(application);
        cScreen* screen = display.GetRenderer()->GetScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->IsCreated());
        EXPECT_EQ(screen->IsWindowed(), test.expectWindowed);
        EXPECT_EQ(display.GetRenderer()->GetScreenWidth(), test.expectWidth);
        EXPECT_EQ(display.GetRenderer()->GetScreenHeight(), test.expectHeight);
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(Window()->IsVisible(), test.expectVisible);
        // Taken down in every round, so that the next row's window and screen come from its own
        // settings.
        display.Destroy(application);
    }
}

TEST_F(cEngineDisplayTest, RenderDrawsOneFramePerCall)
{
    application.windowed = true;
    application.width = 640;
    application.height = 480;
    display.Create(application);
    ASSERT_NE(Device(), nullptr);
    // Read after Create, so that frames presented while the display was being made do not count;
    // the check below is on the difference.
    uint32_t presented = Device()->GetPresentCount();
    display.Render(0.02f);
    display.Render(0.03f);
    EXPECT_EQ(Device()->GetPresentCount(), presented + 2);
    EXPECT_EQ(display.GetRenderer()->GetFrameCount(), 2);
    // The times passed to Render add up: 0.02 + 0.03.
    EXPECT_FLOAT_EQ(display.GetRenderer()->GetTotalTime(), 0.05f);
    display.Destroy(application);
}

TEST_F(cEngineDisplayTest, ResizeShowAndHideActOnTheWindow)
{
    application.windowed = true;
    application.width = 640;
    application.height = 480;
    display.Create(application);
    ASSERT_NE(Window(), nullptr);

    display.ResizeWindow(800, 600);
    uint32_t width = 0;
    uint32_t height = 0;
    // The new size is asked from the window here and from the renderer below, as the two keep it
    // separately and must agree.
    Window()->GetClientSize(width, height);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 600u);
    EXPECT_EQ(display.GetRenderer()->GetScreenWidth(), 800);
    EXPECT_EQ(display.GetRenderer()->GetScreenHeight(), 600);

    display.ShowWindow(false);
    EXPECT_FALSE(Window()->IsVisible());
    display.ShowWindow(true);
    EXPECT_TRUE(Window()->IsVisible());
    display.Destroy(application);

    // With nothing made they do nothing.
    display.ResizeWindow(320, 200);
    display.ShowWindow(false);
    display.Render(0.01f);
    // Window() is not used after the Destroy above, because the system behind it no longer exists.
    EXPECT_FALSE(display.HasBackBuffer());
}

TEST_F(cEngineDisplayTest, DestroyTakesEverythingDownAndAnotherCreateStartsAfresh)
{
    application.windowed = true;
    application.width = 640;
    application.height = 480;
    display.Create(application);
    display.Destroy(application);

    // The renderer and the GUI are reachable from the display, from static accessors and from the
    // application. Each route has to be cleared, or a later call would follow a pointer to a
    // deleted object.
    EXPECT_EQ(display.GetRenderer(), nullptr);
    EXPECT_EQ(cRenderer::GetRenderer(), nullptr);
    EXPECT_EQ(cRenderer::GetDevice(), nullptr);
    EXPECT_EQ(application.GetRenderer(), nullptr);
    EXPECT_EQ(application.FindChild("Renderer"), nullptr);
    EXPECT_EQ(application.GetChildCount(), 0);
    EXPECT_FALSE(display.HasBackBuffer());
    EXPECT_EQ(display.GetGui(), nullptr);
    EXPECT_EQ(display.GetConsoleView(), nullptr);
    EXPECT_EQ(cQorrin::GetGUIRoot(), nullptr);
    EXPECT_EQ(cInterface::GetCurrent(), nullptr);
    EXPECT_EQ(application.GetConsoleView(), nullptr);
    EXPECT_EQ(application.GetWindowInput(), nullptr);

    // A different size shows that the second Create reads the settings again and keeps nothing of
    // the first.
    application.width = 320;
    application.height = 240;
    display.Create(application);
    EXPECT_EQ(systemsMade, 2);
    ASSERT_NE(display.GetRenderer(), nullptr);
    EXPECT_EQ(display.GetRenderer()->GetScreenWidth(), 320);
    EXPECT_TRUE(display.HasBackBuffer());
    EXPECT_EQ(application.GetChildCount(), 2) << "the renderer and the GUI root";
    display.Destroy(application);
    // A second Destroy finds nothing to take down.
    display.Destroy(application);
    EXPECT_EQ(application.GetRenderer(), nullptr);
}

TEST_F(cEngineDisplayTest, CreateTwiceReplacesTheFirstDisplay)
{
    application.windowed = true;
    application.width = 640;
    application.height = 480;
    display.Create(application);
    // No Destroy in between: Create itself has to take the first display down. Otherwise the
    // application would end up with four children and not two.
    display.Create(application);
    EXPECT_EQ(systemsMade, 2);
    EXPECT_EQ(application.GetChildCount(), 2) << "one renderer and one GUI root";
    EXPECT_EQ(application.GetRenderer(), display.GetRenderer());
    EXPECT_EQ(cQorrin::GetGUIRoot(), display.GetGui());
    EXPECT_EQ(cInterface::GetCurrent(), display.GetGui());
    EXPECT_EQ(application.GetConsoleView(), display.GetConsoleView());
    display.Destroy(application);
}

// One way in which making the device fails, with the message boxes the user must then see.
struct cFailureCase
{
    const char* name;
    std::function<void(cHeadlessGraphicsSystem&)> configure;  // null: no graphics system at all
    std::vector<std::string> boxes;
};

TEST_F(cEngineDisplayTest, WithoutADeviceTheDisplayStaysUsableAndHasNoBackBuffer)
{
    // The rows fail at different stages: no window, a window for which no device can be made, and
    // no graphics system to begin with. Each has its own message.
    const cFailureCase cases[] = {
        {"no window", [](cHeadlessGraphicsSystem& made) { made.FailWindows(true); }, {"Cannot create window."}},
        {"every device configuration refused",
         [](cHeadlessGraphicsSystem& made) {
             // Enough refusals for all the configurations the renderer tries in this case, so that
             // it gives up and does not find a device after a few attempts.
             made.QueueCreateResults(std::vector<DeviceResult>(12, DeviceResult::NotAvailable));
         },
         {"Suitable video mode cannot be found!"}},
        {"no graphics system", nullptr, {"OpenGL cannot be initialized."}},
    };
    for (const cFailureCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The shown boxes pile up in the fixture, so they are cleared for each row; the comparison
        // below is with that row's box alone.
        sink.shown.clear();
        configure = test.configure;
        // A row without a configure function is the one without a graphics system.
        noSystem = !test.configure;
        application.windowed = true;
        application.width = 640;
        application.height = 480;
        display.Create(application);

        ASSERT_NE(display.GetRenderer(), nullptr);
        EXPECT_EQ(application.GetRenderer(), display.GetRenderer());
        EXPECT_FALSE(display.GetRenderer()->IsDeviceCreated());
        EXPECT_NE(application.GetWindowInput(), nullptr) << "the GUI is made without a device too";
        EXPECT_NE(application.GetConsoleView(), nullptr);
        EXPECT_EQ(cRenderer::GetDevice(), nullptr);
        EXPECT_FALSE(display.HasBackBuffer());
        EXPECT_EQ(Boxes(), test.boxes);

        // Nothing is checked after these four calls: the point is that they return normally with
        // no device behind them.
        display.Render(0.01f);
        display.ResizeWindow(800, 600);
        display.ShowWindow(false);
        display.ShowWindow(true);
        display.Destroy(application);
        EXPECT_EQ(application.GetRenderer(), nullptr);
        EXPECT_EQ(application.GetWindowInput(), nullptr);
        EXPECT_EQ(application.GetChildCount(), 0);
    }
}

TEST_F(cEngineDisplayTest, TheDestructorTakesDownWhatIsLeft)
{
    application.windowed = true;
    application.width = 640;
    application.height = 480;
    {
        // A display of its own in an inner scope, so that its destructor runs while the
        // application is still alive and can be asked what is left.
        cEngineDisplay local;
        local.Create(application);
        EXPECT_EQ(application.GetChildCount(), 2);
    }
    EXPECT_EQ(application.GetWindowInput(), nullptr);
    EXPECT_EQ(cInterface::GetCurrent(), nullptr);
    EXPECT_EQ(application.GetRenderer(), nullptr);
    EXPECT_EQ(application.GetChildCount(), 0);
    EXPECT_EQ(cRenderer::GetRenderer(), nullptr);
}

TEST_F(cEngineDisplayTest, TheRootDrivesItFromStartToShutdown)
{
    MakeUserFolder();
    // Run again by the reset: it must not set the size the test changes.
    WriteConfig({"fullscreen 0"});
    application.width = 640;
    application.height = 480;
    // From here on the test calls neither Create nor Destroy; the root does so through this
    // pointer.
    application.SetDisplay(&display);
    application.Start();
    ASSERT_TRUE(application.IsRunning());
    ASSERT_NE(display.GetRenderer(), nullptr);
    EXPECT_EQ(application.GetRenderer(), display.GetRenderer());
    EXPECT_EQ(display.GetRenderer()->GetScreenWidth(), 640);
    ASSERT_NE(Device(), nullptr);
    ASSERT_NE(display.GetConsoleView(), nullptr);
    EXPECT_NE(application.GetConsole(), nullptr);
    EXPECT_EQ(display.GetConsoleView()->GetConsole(), application.GetConsole());
    EXPECT_EQ(application.GetWindowInput(), static_cast<cWindowInput*>(display.GetGui()));

    // Each tick updates the application (the back buffer is there) and draws one frame.
    uint32_t presented = Device()->GetPresentCount();
    for (int i = 0; i < 3; ++i)
    {
        // Three ticks must give three presented frames and three updates, one of each per tick.
        EXPECT_FALSE(application.Frame());
    }
    EXPECT_EQ(Device()->GetPresentCount(), presented + 3);
    EXPECT_EQ(application.updates.size(), 3u);

    // The window takes a new size at once; a reset makes a new display at it.
    Run("screensize 800 600");
    ASSERT_NE(Window(), nullptr);
    uint32_t width = 0;
    uint32_t height = 0;
    Window()->GetClientSize(width, height);
    EXPECT_EQ(width, 800u);
    Run("reset");
    // The second display is checked after one more frame has run. It takes 800 by 600 from the
    // earlier command, not the 640 by 480 the test started with.
    application.Frame();
    EXPECT_EQ(systemsMade, 2);
    ASSERT_NE(display.GetRenderer(), nullptr);
    EXPECT_EQ(display.GetRenderer()->GetScreenWidth(), 800);
    EXPECT_EQ(display.GetRenderer()->GetScreenHeight(), 600);
    ASSERT_NE(display.GetGui(), nullptr);
    EXPECT_EQ(display.GetGui()->GetMouseMaxX(), 800);
    EXPECT_EQ(cQorrin::GetGUIRoot(), display.GetGui());
    ASSERT_NE(Device(), nullptr);
    // Counted anew, since the device is now another one with a count of its own; the value read
    // before the reset says nothing about it.
    presented = Device()->GetPresentCount();
    application.Frame();
    EXPECT_EQ(Device()->GetPresentCount(), presented + 1);

    // "hide" and "show" reach the window.
    Run("hide");
    EXPECT_FALSE(Window()->IsVisible());
    Run("show");
    EXPECT_TRUE(Window()->IsVisible());

    // Shutdown alone has to take the display down. The pointers are checked here, before the
    // fixture's own destruction could hide something left over.
    application.Shutdown();
    EXPECT_EQ(display.GetRenderer(), nullptr);
    EXPECT_EQ(application.GetRenderer(), nullptr);
    EXPECT_EQ(cRenderer::GetRenderer(), nullptr);
    EXPECT_EQ(display.GetGui(), nullptr);
    EXPECT_EQ(cInterface::GetCurrent(), nullptr);
    EXPECT_EQ(application.GetWindowInput(), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(cEngineDisplayTest, WithTheEditorLinkedTheDisplayOpensWindowed)
{
    // The fake editor listens on a socket in the test's folder and is started before the
    // application, whose Start makes the link.
    cFakeEditor editor(folder / "editor.sock");
    ASSERT_TRUE(editor.Start());
    // Full screen is asked for on purpose: the link to the editor must override it, while the size
    // of 1024 by 768 is kept.
    application.windowed = false;
    application.width = 1024;
    application.height = 768;
    application.SetDisplay(&display);
    application.Start();
    // Checked first, because without the link the rest would test an ordinary start.
    ASSERT_TRUE(application.IsEditorRunning());
    ASSERT_NE(display.GetRenderer(), nullptr);
    ASSERT_NE(display.GetRenderer()->GetScreen(), nullptr);
    EXPECT_TRUE(display.GetRenderer()->GetScreen()->IsWindowed());
    EXPECT_EQ(display.GetRenderer()->GetScreenWidth(), 1024);
    application.Shutdown();
}
}  // namespace
