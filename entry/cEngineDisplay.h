#pragma once
// The program's display: what the application root creates, draws, resizes
// and destroys through its cDisplay. It owns the renderer (and through it the
// window, the device and the resource manager) from Create to Destroy, hangs
// it below the application and reports it through cQorrin::SetDisplayModules.
// The GUI root and the console view are made here too once they exist; until
// then they are reported as null and the window procedure skips the GUI.
// Main thread only.
#include "engine/core/cDisplay.h"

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

private:
    void CreateRenderer(cQorrin& application);
    void DestroyRenderer(cQorrin& application);

    cRenderer* renderer = nullptr;
    // The application the modules hang below (for the destructor).
    cQorrin* owner = nullptr;
};
