#pragma once
// The program's display for tests of the application object, on the headless
// graphics system: Create makes a renderer (windowed, the root's size or
// 800 x 600) and an initialised GUI root with its three faders, hangs both
// below the application and reports them; Destroy takes them down in reverse;
// Render draws one frame, so the faders move with the frame time. Any number of
// creations (display resets). No console view and no window; with failWindows
// the renderer is left without a device, as on a machine without OpenGL. A window
// stays within 3/4 of the work area: a larger one for big back buffers.
//
//   cHeadlessGameDisplay display;
//   cGame game; game.SetDisplay(&display); game.Start();
#include "engine/core/cDisplay.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cRenderer.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"

class cHeadlessGameDisplay : public cDisplay
{
public:
    cHeadlessGameDisplay()
    {
        // The renderer deletes its system at its shutdown: each creation gets a new one.
        cGraphicsSystem::SetFactory([this]() -> cGraphicsSystem* {
            auto* system = new cHeadlessGraphicsSystem();
            system->FailWindows(failWindows);
            system->SetWorkArea(workWidth, workHeight);
            return system;
        });
    }
    ~cHeadlessGameDisplay() override { cGraphicsSystem::SetFactory({}); }
    cHeadlessGameDisplay(const cHeadlessGameDisplay&) = delete;
    cHeadlessGameDisplay& operator=(const cHeadlessGameDisplay&) = delete;

    void Create(cQorrin& application) override
    {
        renderer = QNEW cRenderer();
        renderer->Init();
        renderer->CreateDevice(cQorrin::kWindowTitle, application.width > 0 ? application.width : 800,
                               application.height > 0 ? application.height : 600, true);
        application.SetDisplayModules(renderer, nullptr, nullptr, nullptr);
        gui = QNEW cInterface();
        gui->Init();
        gui->SetMouseMax(renderer->GetScreenWidth(), renderer->GetScreenHeight());
        renderer->AddToParent(&application);
        gui->AddToParent(&application);
        application.SetDisplayModules(renderer, gui, nullptr, gui);
        created++;
    }
    void Destroy(cQorrin& application) override
    {
        application.SetDisplayModules(renderer, nullptr, nullptr, nullptr);
        if (gui != nullptr)
        {
            application.RemoveChild(gui);
            gui->Shutdown();
            delete gui;
            gui = nullptr;
        }
        if (renderer != nullptr)
        {
            renderer->ReleaseDevice();
            renderer->Shutdown();
            application.RemoveChild(renderer);
            delete renderer;
            renderer = nullptr;
        }
        application.SetDisplayModules(nullptr, nullptr, nullptr, nullptr);
        destroyed++;
    }
    bool HasBackBuffer() override { return renderer != nullptr && renderer->HasBackBuffer(); }
    void Render(float dt) override
    {
        if (renderer != nullptr)
        {
            renderer->Frame(dt);
        }
    }
    void ResizeWindow(int, int) override {}
    void ShowWindow(bool) override {}

    cRenderer* GetRenderer() const { return renderer; }
    cInterface* GetGui() const { return gui; }

    // Every window creation fails: the renderer stands without a device.
    bool failWindows = false;
    // The headless system's own work area unless changed.
    uint32_t workWidth = 1920;
    uint32_t workHeight = 1050;
    int created = 0;
    int destroyed = 0;

private:
    cRenderer* renderer = nullptr;
    cInterface* gui = nullptr;
};
