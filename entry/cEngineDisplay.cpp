#include "entry/cEngineDisplay.h"

#include "engine/core/cQorrin.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cScreen.h"
#include "engine/gui/cConsoleView.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/cClock.h"
#include "engine/platform/cDeviceWindow.h"

cEngineDisplay::~cEngineDisplay()
{
    if (renderer == nullptr)
    {
        return;
    }
    if (owner != nullptr && owner == cQorrin::Get())
    {
        Destroy(*owner);
        return;
    }
    // The application went first: its pointers to our modules went with it. The GUI root
    // takes its layer out of the renderer's list, so it goes before the renderer.
    DeleteGui();
    delete renderer;
    renderer = nullptr;
}

void cEngineDisplay::Create(cQorrin& application)
{
    if (renderer != nullptr)
    {
        Destroy(*owner);
    }
    owner = &application;
    CreateRenderer(application);
    // Made from here on, the GUI and the console view find the renderer through the application too.
    application.SetDisplayModules(renderer, nullptr, nullptr, nullptr);

    CreateGui(application);

    renderer->AddToParent(&application);
    gui->AddToParent(&application);
    // The GUI root is also what the window procedure hands the mouse and characters to.
    application.SetDisplayModules(renderer, gui, consoleView, gui);
}

void cEngineDisplay::CreateGui(cQorrin& application)
{
    gui = QNEW cInterface();
    gui->Init();
    // 0 by 0 without a screen, which the GUI root ignores.
    gui->SetMouseMax(renderer->GetScreenWidth(), renderer->GetScreenHeight());

    consoleView = QNEW cConsoleView();
    consoleView->CreateGraphics();
    consoleView->SetConsole(application.GetConsole());
    consoleView->MarkDirty();
    gui->AddWidget(consoleView);
    gui->SortWidgets();
}

void cEngineDisplay::CreateRenderer(cQorrin& application)
{
    renderer = QNEW cRenderer();
    renderer->Init();
    renderer->SetWindowShown(application.windowShown);
    renderer->SetEditorPresent(application.IsEditorRunning());
    // Also keeps the width as the renderer's width setting.
    renderer->CreateDevice(cQorrin::kWindowTitle, application.width, application.height, application.windowed);
}

void cEngineDisplay::Destroy(cQorrin& application)
{
    // From here the window procedure must find no GUI input.
    application.SetDisplayModules(renderer, nullptr, nullptr, nullptr);
    if (gui != nullptr)
    {
        application.RemoveChild(gui);
    }
    DeleteGui();

    DestroyRenderer(application);
    application.SetDisplayModules(nullptr, nullptr, nullptr, nullptr);
    owner = nullptr;
}

void cEngineDisplay::DeleteGui()
{
    if (gui == nullptr)
    {
        return;
    }
    if (consoleView != nullptr)
    {
        gui->RemoveWidget(consoleView);
        delete consoleView;
        consoleView = nullptr;
    }
    gui->Shutdown();
    delete gui;
    gui = nullptr;
}

void cEngineDisplay::DestroyRenderer(cQorrin& application)
{
    if (renderer == nullptr)
    {
        return;
    }
    renderer->ReleaseDevice();
    renderer->Shutdown();
    application.RemoveChild(renderer);
    delete renderer;
    renderer = nullptr;
}

bool cEngineDisplay::HasBackBuffer()
{
    return renderer != nullptr && renderer->HasBackBuffer();
}

void cEngineDisplay::Render(float dt)
{
    if (renderer == nullptr)
    {
        return;
    }
    renderer->Frame(dt);
    // Without a device nothing presents, and so nothing paces the main loop: yield as the
    // root does when it has no display, instead of spinning a core.
    if (!renderer->IsDeviceCreated())
    {
        cClock::Sleep(1);
    }
}

void cEngineDisplay::ResizeWindow(int width, int height)
{
    if (renderer == nullptr)
    {
        return;
    }
    renderer->SetWindowSize(width, height);
    renderer->SetWidthSetting(width);
}

void cEngineDisplay::ShowWindow(bool shown)
{
    cScreen* screen = renderer != nullptr ? renderer->GetScreen() : nullptr;
    cDeviceWindow* window = screen != nullptr ? screen->GetWindow() : nullptr;
    if (window == nullptr)
    {
        return;
    }
    if (shown)
    {
        window->Show();
    }
    else
    {
        window->Hide();
    }
}
