#pragma once
// A renderer on the headless graphics system, for graphics tests that need no pixels.
//
//   cHeadlessDisplay display;                    // installs the headless system and a box sink
//   display.System().SetWorkArea(1920, 1050);    // script the adapter before Init
//   display.Open(640, 480);                      // Init + CreateDevice, windowed
//   cHeadlessDevice* device = display.Device();  // every call the renderer made
//
// The renderer takes over the graphics system at Init and deletes it at Shutdown: System() is
// valid until then. Message boxes are recorded instead of shown, and the recovery's pauses are
// recorded instead of slept. Everything is undone by the destructor.
#include "engine/graphics/cRenderer.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cHeadlessDevice.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"
#include "engine/platform/cMessageBox.h"

#include <string>
#include <vector>

class cRecordingMessageSink : public cMessageSink
{
public:
    void Show(const char* caption, const char* text) override { boxes.push_back(std::string(caption) + ": " + text); }
    std::vector<std::string> boxes;
};

class cHeadlessDisplay
{
public:
    cHeadlessDisplay()
    {
        system = new cHeadlessGraphicsSystem();
        cGraphicsSystem::SetFactory([this]() -> cGraphicsSystem* {
            cGraphicsSystem* handed = system;
            handedOver = true;
            return handed;
        });
        previousSink = cMessageBox::SetSink(&sink);
        Sleeps().clear();
    }
    ~cHeadlessDisplay()
    {
        delete renderer;
        if (!handedOver)
        {
            delete system;
        }
        cGraphicsSystem::SetFactory({});
        cMessageBox::SetSink(previousSink);
    }
    cHeadlessDisplay(const cHeadlessDisplay&) = delete;
    cHeadlessDisplay& operator=(const cHeadlessDisplay&) = delete;

    cHeadlessGraphicsSystem& System() { return *system; }
    // Made on first use; the factory then hands it the system at Init.
    cRenderer& Renderer()
    {
        if (renderer == nullptr)
        {
            renderer = QNEW cRenderer();
            renderer->SetSleepFunction(&RecordSleep);
        }
        return *renderer;
    }
    void Open(int width, int height, bool windowed = true)
    {
        Renderer().Init();
        Renderer().CreateDevice("Mandibo", width, height, windowed);
    }
    cHeadlessDevice* Device() { return static_cast<cHeadlessDevice*>(cRenderer::GetDevice()); }
    const std::vector<std::string>& Boxes() const { return sink.boxes; }
    static std::vector<int>& Sleeps()
    {
        static std::vector<int> sleeps;
        return sleeps;
    }

private:
    static void RecordSleep(int milliseconds) { Sleeps().push_back(milliseconds); }

    cHeadlessGraphicsSystem* system = nullptr;
    bool handedOver = false;
    cRenderer* renderer = nullptr;
    cRecordingMessageSink sink;
    cMessageSink* previousSink = nullptr;
};
