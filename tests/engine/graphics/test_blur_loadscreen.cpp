// The engine's side of the loading screen, on the headless device: a stand-in builds what the
// game's loading screen builds ("GAME/Blur" registered with the resource manager, its "rt" the
// grab target of a layer at priority 192, a full-screen rectangle with the blur on a GUI-like
// layer), and the renderer's frames carry the grab through the blur onto the rectangle.
#include "engine/graphics/cBody.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/graphics/cmatBlur.h"
#include "engine/platform/cDeviceTexture.h"
#include "engine/platform/cHeadlessDevice.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

constexpr uint32_t kLoadingBrown = 0xFF302000;

// What the game's loading screen does with the engine, and no more.
class cLoadScreenStandIn
{
public:
    explicit cLoadScreenStandIn(cLayer& guiLayer)
    {
        cRenderer* renderer = cRenderer::GetRenderer();
        layer = QNEW cLayer();
        layer->SetPriority(192);
        renderer->AddLayer(layer);
        layer->SetVisible(false);
        layer->SetClearColor(kLoadingBrown);
        layer->SetLinearFog(100.0f, 400.0f, kLoadingBrown);
        layer->EnableBodyUpdates();

        blur = QNEW cmatBlur();
        renderer->GetResourceManager()->AddMaterial(blur, "GAME/Blur");
        blur->Setup();
        layer->SetRenderTarget(blur->FindLocalTexture("rt"));

        rectangle = QNEW cRectangle();
        rectangle->SetColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        rectangle->SetSize(float(renderer->GetVirtualWidth()), 1200.0f);
        rectangle->Rebuild();
        rectangle->SetMaterialByName("GAME/Blur");
        guiLayer.AddModel(rectangle);
    }
    ~cLoadScreenStandIn()
    {
        cRenderer::GetRenderer()->GetLayers().RemoveValue(layer);
        delete layer;
    }

    cLayer* layer = nullptr;
    cmatBlur* blur = nullptr;          // the resource manager's
    cRectangle* rectangle = nullptr;  // the GUI layer's
};

class LoadScreenBlurTest : public cHeapCheckedTest
{
protected:
    LoadScreenBlurTest()
    {
        display.Open(320, 240);
        gui = QNEW cLayer();
        gui->SetPriority(5000);
        gui->SetBodyTree(true);
        gui->EnableBodyUpdates();
        cRenderer::GetRenderer()->AddLayer(gui);
        gui->SetOrthographic(0.0f, float(cRenderer::GetRenderer()->GetVirtualWidth()), 1200.0f, 0.0f);
        loadScreen = new cLoadScreenStandIn(*gui);
    }
    ~LoadScreenBlurTest() override
    {
        delete loadScreen;
        cRenderer::GetRenderer()->GetLayers().RemoveValue(gui);
        delete gui;
    }

    cHeadlessDevice* Device() { return display.Device(); }
    cTexture* Local(const char* name) { return loadScreen->blur->FindLocalTexture(name); }
    uint32_t Id(const char* name) { return Local(name)->GetLevelSurface()->GetId(); }

    uint32_t OutputPixel(int x, int y)
    {
        const TextureInfo& info = Local("output")->Lock(true);
        uint32_t argb = 0;
        if (info.locked)
        {
            std::memcpy(&argb, info.bits + y * info.pitch + x * 4, 4);
        }
        Local("output")->Unlock();
        return argb;
    }

    // Where in a frame's calls the first one that matches comes; the count when none does.
    template <typename Match> static size_t Position(const std::vector<DeviceCall>& calls, Match match)
    {
        return size_t(std::find_if(calls.begin(), calls.end(), match) - calls.begin());
    }

    cLogCapture log;
    cHeadlessDisplay display;
    cLayer* gui = nullptr;
    cLoadScreenStandIn* loadScreen = nullptr;
};

TEST_F(LoadScreenBlurTest, TheRectangleShowsTheBlurredGrabOfTheLoadingLayerFromTheNextFrameOn)
{
    ASSERT_EQ(cRenderer::GetRenderer()->GetLayers().GetCount(), 2);
    EXPECT_EQ(cRenderer::GetRenderer()->GetLayers()[0], loadScreen->layer);
    EXPECT_TRUE(loadScreen->layer->IsGrabbing());
    EXPECT_EQ(loadScreen->rectangle->GetSubsetMaterial(0), loadScreen->blur);

    loadScreen->layer->SetVisible(true);
    cRenderer::GetRenderer()->Frame(0.02f);
    EXPECT_EQ(OutputPixel(64, 64), 0xFF000000u);  // the target held nothing yet

    Device()->ClearCalls();
    cRenderer::GetRenderer()->Frame(0.02f);
    // Brown 30 20 00 thirty-seconded: red 1, green 1, blue 0.
    EXPECT_EQ(OutputPixel(64, 64), 0xFF010100u);
    EXPECT_EQ(OutputPixel(0, 127), 0xFF010100u);

    // The blur reads last frame's grab before any layer draws, the layer then grabs anew, and the
    // GUI draws the rectangle with the output on stage 0 and the blur's additive states.
    const std::vector<DeviceCall> calls = Device()->GetCalls();
    const size_t readBack = Position(calls, [&](const DeviceCall& call) {
        return call.kind == DeviceCallKind::GetRenderTargetData && call.objectId == Id("rt");
    });
    const size_t grab = Position(calls, [&](const DeviceCall& call) {
        return call.kind == DeviceCallKind::StretchRect && call.objectId == 0 && call.objectId2 == Id("rt");
    });
    const size_t drawn = Position(calls, [&](const DeviceCall& call) {
        return call.kind == DeviceCallKind::DrawIndexedPrimitiveUP;
    });
    ASSERT_LT(readBack, calls.size());
    ASSERT_LT(grab, calls.size());
    EXPECT_LT(readBack, grab);
    EXPECT_EQ(calls[grab].value, kTexfLinear);  // the whole back buffer scaled down smoothly
    ASSERT_LT(drawn, calls.size());
    EXPECT_LT(grab, drawn);
    cDevice* device = cRenderer::GetDevice();
    EXPECT_EQ(device->GetTexture(0), Local("output")->GetD3DTexture());
    EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::SrcBlend), kBlendSrcAlpha);
    EXPECT_EQ(device->GetRenderState(RenderState::DestBlend), kBlendOne);
    EXPECT_EQ(device->GetRenderState(RenderState::ZEnable), kZBufferFalse);
}

TEST_F(LoadScreenBlurTest, AHiddenLoadingLayerStillGrabsAndTheBlurFadesBackToTheFrameBelow)
{
    loadScreen->layer->SetVisible(true);
    for (int frame = 0; frame < 60; ++frame)
    {
        cRenderer::GetRenderer()->Frame(0.02f);
    }
    // As close as the integer history gets to 30 20 00: 31 below red, green stuck at 1.
    const uint32_t shown = OutputPixel(64, 64);
    EXPECT_EQ(shown, 0xFF110100u);

    loadScreen->layer->SetVisible(false);
    Device()->ClearCalls();
    for (int frame = 0; frame < 10; ++frame)
    {
        cRenderer::GetRenderer()->Frame(0.02f);
    }
    EXPECT_EQ(Device()->CountCalls(DeviceCallKind::StretchRect), 10u);
    const uint32_t faded = OutputPixel(64, 64);
    EXPECT_LT((faded >> 16) & 0xFF, (shown >> 16) & 0xFF);  // the frame below is black
    EXPECT_EQ(faded >> 24, 0xFFu);
}

}  // namespace
