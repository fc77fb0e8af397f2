#pragma once
// The program's display on the system's OpenGL device (hidden window), with a capture layer
// drawn after everything else; Grab() reads the last frame back. Without a device (or a back
// buffer) there is no capture layer and the tests that grab skip.
#include "engine/core/cDisplay.h"
#include "engine/core/cQorrin.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cInterface.h"
#include "tests/engine/graphics/PixelTestSupport.h"

class cCapturingDisplay : public cDisplay
{
public:
    // keepCapture: the capture's target survives a level load's purge of unreferenced textures.
    cCapturingDisplay(int width, int height, bool keepCapture = false)
        : width(width), height(height), keepCapture(keepCapture)
    {
    }

    void Create(cQorrin& application) override
    {
        cGraphicsSystem::SetFactory({});
        renderer = QNEW cRenderer();
        renderer->SetWindowShown(false);
        renderer->Init();
        renderer->CreateDevice(cQorrin::kWindowTitle, width, height, true);
        application.SetDisplayModules(renderer, nullptr, nullptr, nullptr);
        gui = QNEW cInterface();
        gui->Init();
        gui->SetMouseMax(width, height);
        renderer->AddToParent(&application);
        gui->AddToParent(&application);
        application.SetDisplayModules(renderer, gui, nullptr, gui);
        if (cRenderer::GetDevice() != nullptr && renderer->HasBackBuffer())
        {
            captureLayer = QNEW cLayer();
            capture = AddCaptureLayer(*renderer, *captureLayer, width, height);
            if (capture != nullptr && keepCapture)
            {
                capture->SetKept(true);
            }
        }
    }
    void Destroy(cQorrin& application) override
    {
        application.SetDisplayModules(renderer, nullptr, nullptr, nullptr);
        application.RemoveChild(gui);
        gui->Shutdown();
        delete gui;
        gui = nullptr;
        renderer->GetLayers().RemoveValue(captureLayer);
        renderer->ReleaseDevice();
        renderer->Shutdown();
        application.RemoveChild(renderer);
        delete renderer;
        renderer = nullptr;
        delete captureLayer;
        captureLayer = nullptr;
        capture = nullptr;
        application.SetDisplayModules(nullptr, nullptr, nullptr, nullptr);
    }
    bool HasBackBuffer() override { return renderer != nullptr && renderer->HasBackBuffer(); }
    void Render(float dt) override { renderer->Frame(dt); }
    void ResizeWindow(int, int) override {}
    void ShowWindow(bool) override {}

    // The last frame drawn.
    cTestImage Grab() { return ReadBack(capture->GetLevelSurface(), width, height); }

    cRenderer* renderer = nullptr;
    cInterface* gui = nullptr;
    cLayer* captureLayer = nullptr;
    cTexture* capture = nullptr;

private:
    int width;
    int height;
    bool keepCapture;
};
