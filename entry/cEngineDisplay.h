#pragma once
// The program's display: what the application root creates, draws, resizes
// and destroys through its cDisplay. It owns the renderer (and through it the
// window, the device and the resource manager) from Create to Destroy, hangs
// it below the application; after it the GUI root (hung below the application
// too, and the window input) with the console view as its top-level widget,
// all reported through cQorrin::SetDisplayModules. Destroy takes them down in
// reverse, the GUI root before the renderer whose layer list it is in.
// Main thread only.
#include "engine/core/cDisplay.h"

class cConsoleView;
class cInterface;
class cRenderer;

class cEngineDisplay : public cDisplay
{
public:
    cEngineDisplay() = default;
    // Whatever Create made and Destroy did not take down goes too.
    ~cEngineDisplay() override;
    cEngineDisplay(const cEngineDisplay&) = delete;
    cEngineDisplay& operator=(const cEngineDisplay&) = delete;

    void Create(cQorrin& application) override;
    void Destroy(cQorrin& application) override;

    bool HasBackBuffer() override;
    void Render(float dt) override;
    void ResizeWindow(int width, int height) override;
    void ShowWindow(bool shown) override;

    // Null outside Create .. Destroy.
    cRenderer* GetRenderer() const { return renderer; }
    cInterface* GetGui() const { return gui; }
    cConsoleView* GetConsoleView() const { return consoleView; }

private:
    void CreateRenderer(cQorrin& application);
    void CreateGui(cQorrin& application);
    // The console view out of the GUI root, then both deleted.
    void DeleteGui();
    void DestroyRenderer(cQorrin& application);

    cRenderer* renderer = nullptr;
    cInterface* gui = nullptr;
    cConsoleView* consoleView = nullptr;
    // The application the modules hang below (for the destructor).
    cQorrin* owner = nullptr;
};
