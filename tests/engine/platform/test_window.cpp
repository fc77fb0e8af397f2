// The registered engine window answers the frame's questions, and the cursor
// keeps Windows' display count.
#include "engine/platform/cCursor.h"
#include "engine/platform/cEngineWindow.h"
#include "engine/platform/cGLWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{

TEST(EngineWindowTest, RegisteredWindowIsInFrontOnTheOffscreenDriver)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_FALSE(cEngineWindow::HasFocus()); // no window yet

    SDL_Window* window = SDL_CreateWindow("Mandibo", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_EnableScreenSaver();
    cEngineWindow::Set(window);
    EXPECT_EQ(cEngineWindow::Get(), window);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(cEngineWindow::HasFocus());
    EXPECT_FALSE(cEngineWindow::IsMinimised());
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    cEngineWindow::GetSizes(windowWidth, windowHeight, drawableWidth, drawableHeight);
    EXPECT_EQ(windowWidth, 640);
    EXPECT_EQ(windowHeight, 480);
    cEngineWindow::Raise();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);

    cEngineWindow::Set(nullptr);
    EXPECT_FALSE(cEngineWindow::HasFocus());
    cEngineWindow::GetSizes(windowWidth, windowHeight, drawableWidth, drawableHeight);
    EXPECT_EQ(windowWidth + windowHeight + drawableWidth + drawableHeight, 0);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

TEST(EngineWindowTest, TheGameWindowIsResizable)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Loaded for the test's life, as the OpenGL tests keep it: unloaded with each window, Mesa's
    // driver would leave blocks the leak check at the end finds unreachable and cannot name.
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    for (bool fullscreen : {false, true})
    {
        cGLWindow* window = cGLWindow::Create("Mandibo", 320, 200, fullscreen);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        EXPECT_TRUE(SDL_GetWindowFlags(window->GetSDLWindow()) & SDL_WINDOW_RESIZABLE) << fullscreen;
        delete window;
    }
}

TEST(CursorTest, DisplayCountAsOnWindows)
{
    ASSERT_EQ(cCursor::GetDisplayCount(), 0);
    // The window procedure hides until the count is negative ...
    int loops = 0;
    while (cCursor::ShowCursor(false) >= 0)
    {
        ++loops;
    }
    EXPECT_EQ(loops, 0);
    EXPECT_FALSE(cCursor::IsVisible());
    EXPECT_EQ(cCursor::ShowCursor(false), -2);
    // ... and shows until it is 0 or more.
    while (cCursor::ShowCursor(true) < 0)
    {
        ++loops;
    }
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(cCursor::IsVisible());
    EXPECT_EQ(cCursor::GetDisplayCount(), 0);
}

} // namespace
