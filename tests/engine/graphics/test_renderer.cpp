// The renderer on the headless device: its lifecycle and log lines, the state caches (only
// changes reach the device; a forced send is every field in a fixed order), the material colour
// rules, the services the GUI and the game read, and the device-loss recovery.
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cScreen.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cHeadlessDevice.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"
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

// Leaves Open to each test, so a test can first change the capabilities, the graphics system
// factory or the desktop that creation will read. The members are torn down in reverse order and
// before the base class, so the heap check of the base spans the whole life of the log and the
// display.
class RendererTest : public cHeapCheckedTest
{
protected:
    cRenderer& Renderer() { return display.Renderer(); }
    // Asks the display anew at each call, because a device exists only between creation and
    // release and a test may create several.
    cHeadlessDevice* Device() { return display.Device(); }

    // The calls a step sent, as text.
    template <typename Step> Lines CallsOf(Step step)
    {
        // Drops what was recorded earlier, above all the long list from device creation, so the
        // result holds the step's own calls. The record is not cleared afterwards, so a later
        // query still sees them.
        Device()->ClearCalls();
        step();
        return Device()->DescribeCalls();
    }

    // The renderer's own log lines (the resource manager logs too).
    Lines RendererLines()
    {
        Lines texts;
        for (const cLoggedLine& line : log.Lines())
        {
            // Matches on the tag and keeps the order of the lines. Tests that compare log.Texts()
            // instead see the lines of all tags, the blank separators included.
            if (line.tag == "RENDERER")
            {
                texts.push_back(line.text);
            }
        }
        return texts;
    }

    // Must stay above display: members are built in order and destroyed in reverse, so the capture
    // is in place before the renderer exists and outlives its teardown.
    cLogCapture log;
    cHeadlessDisplay display;
};

// Thirteen cached fields give sixteen calls: nine render states, three filters sent to samplers 0
// and 1 each, then the texture factor. The order is part of the expectation, since the lists are
// compared as a whole. The values are those of a default RenderStateBlock, so a changed default or
// a new field has to be reflected here.
const Lines kForcedDefaultStates = {
    "SetRenderState(AlphaBlendEnable, 0)",
    "SetRenderState(SrcBlend, 5)",
    "SetRenderState(DestBlend, 6)",
    "SetRenderState(AlphaFunc, 7)",
    "SetRenderState(AlphaRef, 1)",
    "SetRenderState(AlphaTestEnable, 1)",
    "SetRenderState(Lighting, 0)",
    "SetRenderState(ZEnable, 1)",
    "SetRenderState(ZWriteEnable, 1)",
    "SetSamplerState(0, MagFilter, 2)",
    "SetSamplerState(1, MagFilter, 2)",
    "SetSamplerState(0, MinFilter, 2)",
    "SetSamplerState(1, MinFilter, 2)",
    "SetSamplerState(0, MipFilter, 2)",
    "SetSamplerState(1, MipFilter, 2)",
    "SetRenderState(TextureFactor, 0xFFFFFFFF)",
};

// ---- Lifecycle -------------------------------------------------------------------------------

TEST_F(RendererTest, InitLogsTheCapabilitiesOnce)
{
    // The second Init must return without doing the work again; otherwise the five lines below
    // would appear twice. No device is needed for the capabilities: they are read by Init alone,
    // as Open has not been called.
    Renderer().Init();
    Renderer().Init();
    EXPECT_EQ(log.Texts(), (Lines{"Creating OpenGL renderer...", "MaxTextureSize: 4096",
                                  "MaxTextureBlendStages: 8", "Initialized.", " "}));
    EXPECT_TRUE(Renderer().IsInitialised());
    EXPECT_EQ(cRenderer::GetMaxTextureSize(), 4096u);
    EXPECT_EQ(cRenderer::GetMaxSimultaneousTextures(), 8u);
    EXPECT_TRUE(display.Boxes().empty());
}

TEST_F(RendererTest, SmallTexturesAreReportedAndTheDeviceIsUsedAnyway)
{
    // Has to come before Open, which reads the limits. The sides differ, 256 and 1024, so that the
    // reported size shows which one was taken.
    display.System().SetCaps(DeviceCaps{256, 1024, 4, 4, 8, true, true});
    display.Open(640, 480);
    EXPECT_EQ(display.Boxes(), (Lines{"Fatal Error!: GPU cannot support large textures!"}));
    EXPECT_EQ(cRenderer::GetMaxTextureSize(), 256u) << "the smaller side";
    EXPECT_TRUE(Renderer().IsDeviceCreated());
}

TEST_F(RendererTest, WithoutAGraphicsSystemNoDeviceIsCreated)
{
    // Replaces the factory after the fixture has built its display but before Open, so the
    // renderer is the first to meet the null system. The failure must show as a message box and
    // leave the device and screen pointers null, not half set.
    cGraphicsSystem::SetFactory([]() -> cGraphicsSystem* { return nullptr; });
    display.Open(640, 480);
    EXPECT_EQ(display.Boxes(), (Lines{"Fatal Error!: OpenGL cannot be initialized."}));
    EXPECT_FALSE(Renderer().IsInitialised());
    EXPECT_FALSE(Renderer().IsDeviceCreated());
    EXPECT_EQ(cRenderer::GetDevice(), nullptr);
    EXPECT_EQ(Renderer().GetScreen(), nullptr);
    Renderer().Frame(0.02f);  // nothing to draw with, and no fault
}

TEST_F(RendererTest, CreateDeviceMakesScreenAndResourceManagerAsChildren)
{
    display.Open(640, 480);
    ASSERT_TRUE(Renderer().IsDeviceCreated());
    EXPECT_NE(cRenderer::GetDevice(), nullptr);
    EXPECT_TRUE(Renderer().HasBackBuffer());
    ASSERT_NE(Renderer().GetScreen(), nullptr);
    ASSERT_NE(Renderer().GetResourceManager(), nullptr);
    // The lookup by name must give the same objects as the getters, so renaming a child breaks
    // callers that search the tree.
    EXPECT_EQ(Renderer().FindChild("Screen"), Renderer().GetScreen());
    EXPECT_EQ(Renderer().FindChild("ResourceManager"), Renderer().GetResourceManager());
    Lines lines = RendererLines();
    ASSERT_FALSE(lines.empty());
    // The last line under the renderer's tag differs from the last line overall, which shows that
    // the blank separator is logged under another tag.
    EXPECT_EQ(lines.back(), "Device initialized.");
    EXPECT_EQ(log.Texts().back(), " ");
}

TEST_F(RendererTest, ReleaseAndShutdownUndoEverythingAndClearThePointers)
{
    display.Open(640, 480);
    // Release has to clear the static device pointer as well as the members, drop both children
    // and close the window. A pointer left behind would dangle for callers that go through the
    // static getter.
    Renderer().ReleaseDevice();
    EXPECT_EQ(cRenderer::GetDevice(), nullptr);
    EXPECT_EQ(Renderer().GetScreen(), nullptr);
    EXPECT_EQ(Renderer().GetResourceManager(), nullptr);
    EXPECT_EQ(Renderer().GetChildCount(), 0);
    EXPECT_FALSE(Renderer().HasBackBuffer());
    EXPECT_EQ(display.System().GetWindow(), nullptr);
    // A second release finds nothing to release and must be harmless.
    Renderer().ReleaseDevice();

    // A display reset creates again on the same renderer.
    Renderer().CreateDevice("Mandibo", 800, 600, true);
    EXPECT_TRUE(Renderer().IsDeviceCreated());
    Renderer().CreateDevice("Mandibo", 640, 480, true);
    EXPECT_EQ(Renderer().GetScreenWidth(), 640) << "a second creation releases the first device";
    // One window from Open and one from each of the two creations above; a creation does not reuse
    // the window of the device it replaces.
    EXPECT_EQ(display.System().GetWindowsCreated(), 3u);
    EXPECT_NE(display.System().GetWindow(), nullptr);

    // Releasing the device leaves the renderer itself registered; only the device pointer was
    // cleared.
    EXPECT_EQ(cRenderer::GetRenderer(), &Renderer());
    Renderer().Shutdown();
    EXPECT_FALSE(Renderer().IsInitialised());
    EXPECT_EQ(cRenderer::GetDevice(), nullptr);
}

TEST(RendererLifetimeTest, TheDestructorClearsTheRendererPointer)
{
    // A plain test and not the fixture, whose display would outlive the body. Here the inner scope
    // ends the renderer's life first, and the static pointers are examined afterwards, while the
    // leak check and the log are still alive.
    cHeapLeakCheck leaks;
    cLogCapture log;
    {
        cHeadlessDisplay display;
        display.Open(320, 240);
        EXPECT_EQ(cRenderer::GetRenderer(), &display.Renderer());
    }
    EXPECT_EQ(cRenderer::GetRenderer(), nullptr);
    EXPECT_EQ(cRenderer::GetDevice(), nullptr);
}

// ---- State caches ----------------------------------------------------------------------------

TEST_F(RendererTest, CreateDeviceSendsTheDefaultsForcedInTheCacheOrder)
{
    // Creation sends two groups: the fixed states, then the cached block with force on. Looking up
    // the first forced entry splits the record between them.
    display.Open(640, 480);
    Lines calls = Device()->DescribeCalls();
    auto first = std::find(calls.begin(), calls.end(), kForcedDefaultStates.front());
    ASSERT_NE(first, calls.end());
    // Guards the range built on the next line, which would otherwise run past the end of a record
    // that is too short.
    ASSERT_GE(calls.end() - first, ptrdiff_t(kForcedDefaultStates.size()));
    EXPECT_EQ(Lines(first, first + ptrdiff_t(kForcedDefaultStates.size())), kForcedDefaultStates);
    // The fixed states come first.
    EXPECT_EQ(Lines(calls.begin(), first),
              (Lines{"SetTextureStageState(0, TexCoordIndex, 0)", "SetTextureStageState(1, TexCoordIndex, 0)",
                     "SetRenderState(ZFunc, 4)", "SetRenderState(FogEnable, 0)", "SetRenderState(FogTableMode, 3)",
                     "SetRenderState(ColorVertex, 1)", "SetRenderState(SpecularMaterialSource, 0)",
                     "SetRenderState(DiffuseMaterialSource, 0)", "SetRenderState(MultisampleAntialias, 0)",
                     "SetRenderState(LocalViewer, 1)"}));
    const DeviceState& state = Device()->GetState();
    // Stage 0 is the one stage left active after creation; the loop starts at 1 because the others
    // must be disabled and hold no texture.
    for (uint32_t stage = 1; stage < 8; ++stage)
    {
        EXPECT_EQ(state.Get(stage, TextureStageState::ColorOp), kTopDisable) << "stage " << stage;
        EXPECT_EQ(state.textures[stage], nullptr);
    }
    EXPECT_EQ(state.Get(0, TextureStageState::ColorOp), kTopModulate);
    EXPECT_EQ(state.Get(0, TextureStageState::AlphaArg2), kTaTexture);
    EXPECT_EQ(state.Get(2, SamplerState::MagFilter), kTexfPoint) << "samplers 2-7 keep the device defaults";
}

TEST_F(RendererTest, AForcedSendIsThirteenFieldsAsSixteenCalls)
{
    display.Open(640, 480);
    // The block equals what creation has already put in the cache, so without force nothing would
    // be sent. All sixteen calls therefore come from the force flag.
    Lines calls = CallsOf([&] { Renderer().ApplyRenderStates(RenderStateBlock{}, true); });
    EXPECT_EQ(calls, kForcedDefaultStates);
}

TEST_F(RendererTest, OnlyChangedRenderStatesReachTheDevice)
{
    struct Case
    {
        // Each change starts from a default block, and the expected calls follow the cache order,
        // not the order of the assignments. The alpha test case assigns enable, reference and
        // function, yet the calls come as function, reference and enable. One filter field gives
        // two calls, for samplers 0 and 1.
        const char* name;
        void (*change)(RenderStateBlock&);
        Lines calls;
    };
    const Case cases[] = {
        {"nothing", [](RenderStateBlock&) {}, {}},
        {"lighting", [](RenderStateBlock& b) { b.lighting = 1; }, {"SetRenderState(Lighting, 1)"}},
        {"z enable", [](RenderStateBlock& b) { b.zEnable = 0; }, {"SetRenderState(ZEnable, 0)"}},
        {"z write", [](RenderStateBlock& b) { b.zWrite = 0; }, {"SetRenderState(ZWriteEnable, 0)"}},
        {"blend pair", [](RenderStateBlock& b) { b.alphaBlend = 1; b.destBlend = kBlendOne; },
         {"SetRenderState(AlphaBlendEnable, 1)", "SetRenderState(DestBlend, 2)"}},
        {"source blend", [](RenderStateBlock& b) { b.srcBlend = kBlendOne; }, {"SetRenderState(SrcBlend, 2)"}},
        {"alpha test", [](RenderStateBlock& b) { b.alphaTest = 0; b.alphaRef = 64; b.alphaFunc = kCmpGreater; },
         {"SetRenderState(AlphaFunc, 5)", "SetRenderState(AlphaRef, 64)", "SetRenderState(AlphaTestEnable, 0)"}},
        {"magnification filter", [](RenderStateBlock& b) { b.magFilter = kTexfPoint; },
         {"SetSamplerState(0, MagFilter, 1)", "SetSamplerState(1, MagFilter, 1)"}},
        {"minification filter", [](RenderStateBlock& b) { b.minFilter = kTexfPoint; },
         {"SetSamplerState(0, MinFilter, 1)", "SetSamplerState(1, MinFilter, 1)"}},
        {"mip filter", [](RenderStateBlock& b) { b.mipFilter = kTexfNone; },
         {"SetSamplerState(0, MipFilter, 0)", "SetSamplerState(1, MipFilter, 0)"}},
        {"texture factor", [](RenderStateBlock& b) { b.textureFactor = 0xC0FFFFFF; },
         {"SetRenderState(TextureFactor, 0xC0FFFFFF)"}},
    };
    display.Open(640, 480);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderStateBlock block;
        c.change(block);
        EXPECT_EQ(CallsOf([&] { Renderer().ApplyRenderStates(block, false); }), c.calls);
        // The cache must take over the whole block, including the fields that caused no call; the
        // repeated send below relies on it.
        EXPECT_TRUE(Renderer().GetStateCache() == block);
        EXPECT_TRUE(CallsOf([&] { Renderer().ApplyRenderStates(block, false); }).empty()) << "cached now";
        // Puts the defaults back outside CallsOf. Without it the next case would also send the
        // calls that undo this one, and its expected list would not match.
        Renderer().ApplyRenderStates(RenderStateBlock{}, false);
    }
}

TEST(RendererStageTest, StagesSendOnlyChangesAndKeepTheRequestedSphereMap)
{
    struct Case
    {
        const char* name;
        bool sphereMaps;
        const char* sent;
    };
    const Case cases[] = {{"device with sphere maps", true, "SetTextureStageState(1, TexCoordIndex, 0x40000)"},
                          {"device without: camera-space normals", false,
                           "SetTextureStageState(1, TexCoordIndex, 0x10000)"}};
    cHeapLeakCheck leaks;
    cLogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh display for each case, because the capabilities must be set before the device is
        // created.
        cHeadlessDisplay display;
        display.System().SetCaps(DeviceCaps{4096, 4096, 8, 8, 8, true, c.sphereMaps});
        display.Open(320, 240);
        cRenderer& renderer = display.Renderer();
        cHeadlessDevice* device = display.Device();
        // Stage 1 holds the disabled stage after creation, so a default stage already differs from
        // it in the alpha operation. With the two changes below that makes three calls; the
        // remaining fields agree and stay silent.
        cMaterialStage stage = renderer.GetDefaultStage();
        stage.texCoordIndex = kTciSphereMap;
        stage.colorOp = kTopModulate2x;
        device->ClearCalls();
        renderer.ApplyStage(1, stage, false);
        EXPECT_EQ(device->DescribeCalls(),
                  (Lines{"SetTextureStageState(1, ColorOp, 5)", "SetTextureStageState(1, AlphaOp, 4)", c.sent}))
            << "stage 1 held the disabled stage";
        // The substitute goes to the device only. Were it stored in the cache, the next request
        // for a sphere map would differ from the cached value and be sent again each time, and the
        // empty record below would fail.
        EXPECT_EQ(renderer.GetStageCache(1).texCoordIndex, kTciSphereMap) << "the cache keeps the request";
        device->ClearCalls();
        renderer.ApplyStage(1, stage, false);
        EXPECT_TRUE(device->DescribeCalls().empty());
    }
}

TEST_F(RendererTest, AChangedTextureMatrixIsSentAsTheStageTransform)
{
    display.Open(640, 480);
    cMaterialStage stage = Renderer().GetDefaultStage();
    // Flat index 12 is row 3, column 0 of the four by four matrix (3 * 4 + 0), which is why the
    // device's copy is read back as m[3][0].
    stage.textureMatrix.m[12] = 0.5f;
    stage.textureTransformFlags = kTtffCount2;
    EXPECT_EQ(CallsOf([&] { Renderer().ApplyStage(0, stage, false); }),
              (Lines{"SetTextureStageState(0, TextureTransformFlags, 2)", "SetTransform(Texture0)"}));
    EXPECT_EQ(Device()->GetState().Get(TransformType::Texture0).m[3][0], 0.5f);
    // Stage 3 is forced, so the unchanged states go out as well. The transform follows them as the
    // last call and is addressed by the stage's own number.
    Lines forced = CallsOf([&] { Renderer().ApplyStage(3, stage, true); });
    ASSERT_EQ(forced.size(), 9u) << "eight stage states and the transform";
    EXPECT_EQ(forced.back(), "SetTransform(Texture3)");
    // An index past the eighth stage must be dropped before it reaches the device, even with force
    // on.
    EXPECT_TRUE(CallsOf([&] { Renderer().ApplyStage(8, stage, true); }).empty()) << "stages 8-15 are never addressed";
}

TEST_F(RendererTest, StageTexturesGoThroughTheTextureCache)
{
    display.Open(640, 480);
    // Made directly on the device, not through the resource manager, so the test owns it and has
    // to delete it at the end.
    cDeviceTexture* texture = Device()->CreateTexture(8, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(CallsOf([&] { Renderer().SetStageTexture(2, texture, false); }).size(), 1u);
    // The same pointer again is no change and sends nothing, while the forced repeat below does.
    // Null counts as a value like any other: it empties the stage with one call.
    EXPECT_TRUE(CallsOf([&] { Renderer().SetStageTexture(2, texture, false); }).empty());
    EXPECT_EQ(CallsOf([&] { Renderer().SetStageTexture(2, texture, true); }).size(), 1u);
    EXPECT_EQ(CallsOf([&] { Renderer().SetStageTexture(2, nullptr, false); }), (Lines{"SetTexture(2, none)"}));
    delete texture;
}

TEST_F(RendererTest, ATextureMadeWhereADestroyedOneWasIsStillSent)
{
    display.Open(640, 480);
    cDeviceTexture* first = Device()->CreateTexture(8, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed);
    Renderer().SetStageTexture(1, first, false);
    // A cache that compared addresses alone would take a new texture at this address for the one
    // already bound, skip the call and leave the stage empty. Destroying a texture therefore has
    // to make the cached entry stale.
    delete first;  // the device's stage empties; the heap may hand the same address out again
    cDeviceTexture* second = Device()->CreateTexture(8, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::Managed);
    Renderer().SetStageTexture(1, second, false);
    // Asks the device what is bound instead of counting calls, so the check holds whether or not
    // the heap reused the address.
    EXPECT_EQ(Device()->GetTexture(1), second);
    delete second;
}

// ---- Material colours ------------------------------------------------------------------------

TEST_F(RendererTest, DiffuseSourceSpecularAndAmbientFollowTheColours)
{
    struct Case
    {
        const char* name;
        int widthSetting;
        MaterialColors colors;
        uint32_t modulation;
        uint32_t diffuseSource, specularEnable, ambient;
    };
    // The ambient state is colour times modulation divided by 0x40, for each channel, capped at
    // 0xFF. With 0x20, alpha 0xFF gives 255 * 32 / 64 = 127, or 0x7F, and 0x40 gives 0x20. In the
    // last case blue is 16 * 255 / 64 = 63, or 0x3F, red is zero and green is capped. Vertex
    // diffuse needs exactly 0xFFFFFFFF. Highlights need a specular colour and a width above 960,
    // where a setting of 0 stands for the desktop's width.
    const Case cases[] = {
        {"white diffuse comes from the vertices", 0, {0xFFFFFFFF, 0xFF404040, 0, 0, 1.0f}, 0x20202020,
         kMaterialSourceColor1, 0, 0x7F202020},
        {"one bit less comes from the material", 0, {0xFFFFFFFE, 0xFF404040, 0, 0, 1.0f}, 0x20202020,
         kMaterialSourceMaterial, 0, 0x7F202020},
        {"specular off at width 960", 960, {0xFF808080, 0, 0, 0xFFFFFFFF, 20.0f}, 0x20202020,
         kMaterialSourceMaterial, 0, 0},
        {"specular on at width 961", 961, {0xFF808080, 0, 0, 0xFFFFFFFF, 20.0f}, 0x20202020,
         kMaterialSourceMaterial, 1, 0},
        {"specular on at the desktop's width", 0, {0xFF808080, 0, 0, 0xFF010101, 20.0f}, 0x20202020,
         kMaterialSourceMaterial, 1, 0},
        {"no specular colour, no highlights", 1600, {0xFF808080, 0, 0, 0, 20.0f}, 0x20202020,
         kMaterialSourceMaterial, 0, 0},
        {"modulation 0x40 keeps the ambient colour", 0, {0xFF808080, 0xFF404040, 0, 0, 1.0f}, 0x40404040,
         kMaterialSourceMaterial, 0, 0xFF404040},
        {"the ambient state saturates per channel", 0, {0xFF808080, 0xFFFFFF10, 0, 0, 1.0f}, 0xFF00FFFF,
         kMaterialSourceMaterial, 0, 0xFF00FF3F},
    };
    display.Open(640, 480);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The width and the modulation are read while the colours are applied, so both must be set
        // first.
        Renderer().SetWidthSetting(c.widthSetting);
        Renderer().SetAmbientModulation(c.modulation);
        // Forced, because the cases for widths 960 and 961 have identical colours. An unforced
        // call would find them cached, send nothing and leave specular off from the case before.
        Renderer().SetMaterialColors(c.colors, true);
        const DeviceState& state = Device()->GetState();
        EXPECT_EQ(state.Get(RenderState::DiffuseMaterialSource), c.diffuseSource);
        EXPECT_EQ(state.Get(RenderState::SpecularEnable), c.specularEnable);
        EXPECT_EQ(state.Get(RenderState::AmbientMaterialSource), kMaterialSourceColor1);
        EXPECT_EQ(state.Get(RenderState::Ambient), c.ambient);
    }
}

TEST_F(RendererTest, TheWidthSettingComesFromCreateDevice)
{
    // Width 960 is the largest that still turns highlights off. The colours are those that enable
    // them at 961, so the result can only come from the width passed at creation.
    display.Open(960, 600);
    Renderer().SetMaterialColors(MaterialColors{0xFF808080, 0, 0, 0xFFFFFFFF, 20.0f}, true);
    EXPECT_EQ(Device()->GetState().Get(RenderState::SpecularEnable), 0u);
}

TEST_F(RendererTest, MaterialChannelsAreScaledByOneTwentieth)
{
    display.Open(640, 480);
    // Channels are divided by 20, not 255, and are not clamped to 1: 0x14 is 20 and gives 1.0,
    // 0xFF gives 12.75, 0x0A gives 0.5, 0x28 gives 2.0 and 0x01 gives 0.05. The power passes
    // through unscaled.
    Renderer().SetMaterialColors(MaterialColors{0x14FF0A00, 0xFF404040, 0x28000014, 0x00000001, 7.5f}, true);
    const DeviceMaterial& material = Device()->GetState().material;
    EXPECT_FLOAT_EQ(material.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(material.diffuse.r, 12.75f);
    EXPECT_FLOAT_EQ(material.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(material.diffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(material.emissive.a, 2.0f);
    EXPECT_FLOAT_EQ(material.emissive.b, 1.0f);
    EXPECT_FLOAT_EQ(material.specular.b, 0.05f);
    EXPECT_FLOAT_EQ(material.ambient.r, 0.0f) << "the ambient colour goes through the render state";
    EXPECT_FLOAT_EQ(material.ambient.a, 0.0f);
    EXPECT_FLOAT_EQ(material.power, 7.5f);
}

TEST_F(RendererTest, UnchangedColoursSendNothing)
{
    display.Open(640, 480);
    MaterialColors colors{0xFF808080, 0xFF404040, 0, 0, 100.0f};
    // Fills the cache; the same colours again must then be silent.
    Renderer().SetMaterialColors(colors, false);
    EXPECT_TRUE(CallsOf([&] { Renderer().SetMaterialColors(colors, false); }).empty());
    // The colours are cached as one unit, unlike the render states: changing the power alone sends
    // the full set of five calls.
    colors.power = 50.0f;
    EXPECT_EQ(CallsOf([&] { Renderer().SetMaterialColors(colors, false); }).size(), 5u)
        << "specular, diffuse source, material, ambient source and ambient";
    EXPECT_TRUE(Renderer().GetColorCache() == colors);
}

// ---- Services --------------------------------------------------------------------------------

TEST_F(RendererTest, VirtualWidthFollowsTheScreen)
{
    struct Case
    {
        int width, height;
        int virtualWidth;
    };
    // The virtual height is fixed at 1200, so the virtual width is 1200 * width / height as a
    // whole number: 1440 by 786 gives 2198.47 and so 2198, and 1280 by 720 gives 2133. Screens of
    // the same shape get the same result, as 800 by 600 and 1600 by 1200 do.
    const Case cases[] = {{1600, 1200, 1600}, {1440, 786, 2198}, {800, 600, 1600}, {1280, 720, 2133}};
    EXPECT_EQ(Renderer().GetVirtualWidth(), 0) << "no screen";
    // Larger than each screen in the table, so the work area does not limit the windows.
    display.System().SetWorkArea(2560, 1600);
    Renderer().Init();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Renderer().CreateDevice("Mandibo", c.width, c.height, true);
        EXPECT_EQ(Renderer().GetScreenWidth(), c.width);
        EXPECT_EQ(Renderer().GetScreenHeight(), c.height);
        EXPECT_EQ(Renderer().GetVirtualWidth(), c.virtualWidth);
    }
    Renderer().ReleaseDevice();
    // Without a screen the sizes are zero, not the last known values, so a caller that divides by
    // them has to check first.
    EXPECT_EQ(Renderer().GetVirtualWidth(), 0);
    EXPECT_EQ(Renderer().GetScreenWidth(), 0);
}

TEST_F(RendererTest, WideScreenIsTheDesktopsAspect)
{
    struct Case
    {
        uint32_t width, height;
        bool wide;
    };
    // The limit is a ratio of 1.5, inclusive: 1500 by 1000 is wide and 1499 by 1000 is not.
    const Case cases[] = {{1920, 1080, true}, {1280, 1024, false}, {1500, 1000, true}, {1499, 1000, false}};
    Renderer().Init();
    for (const Case& c : cases)
    {
        // The mode changes after Init, and the answer must follow it, so the desktop is asked at
        // each call. No device is created in this test.
        display.System().SetDesktopMode(DisplayMode{c.width, c.height, 60, DeviceFormat::X8R8G8B8});
        EXPECT_EQ(Renderer().IsWideScreen(), c.wide) << c.width << "x" << c.height;
    }
}

TEST_F(RendererTest, WireframeIsSentAtOnce)
{
    display.Open(640, 480);
    // The fill mode is not one of the thirteen cached fields, so it goes straight to the device
    // and does not wait for the next block of render states. Value 2 draws lines, 3 solid faces.
    EXPECT_EQ(CallsOf([&] { Renderer().SetWireframe(true); }), (Lines{"SetRenderState(FillMode, 2)"}));
    EXPECT_TRUE(Renderer().IsWireframe());
    EXPECT_EQ(CallsOf([&] { Renderer().SetWireframe(false); }), (Lines{"SetRenderState(FillMode, 3)"}));
}

TEST_F(RendererTest, WindowSizeChangesOnlyAWindowedScreen)
{
    display.Open(640, 480);
    Renderer().SetWindowSize(800, 500);
    EXPECT_EQ(Renderer().GetScreenWidth(), 800);
    // The virtual width must follow the new size: 1200 * 800 / 500 = 1920.
    EXPECT_EQ(Renderer().GetVirtualWidth(), 1920);
    // The last argument chooses a window or full screen. With false, the resize below must be
    // ignored and the width stays 1024.
    Renderer().CreateDevice("Mandibo", 1024, 768, false);
    Renderer().SetWindowSize(800, 500);
    EXPECT_EQ(Renderer().GetScreenWidth(), 1024);
}

TEST_F(RendererTest, TextureFormatTables)
{
    // Both tables share one index, the format number used when a texture is created. The second
    // counts bytes per pixel, so X8R8G8B8 has 4 although its X byte carries no colour.
    const DeviceFormat* formats = nullptr;
    const uint32_t* channels = nullptr;
    cRenderer::GetTextureFormatTables(formats, channels);
    EXPECT_EQ((std::vector<DeviceFormat>(formats, formats + cRenderer::kTextureFormatCount)),
              (std::vector<DeviceFormat>{DeviceFormat::Unknown, DeviceFormat::A8, DeviceFormat::X8R8G8B8,
                                         DeviceFormat::A8R8G8B8}));
    EXPECT_EQ((std::vector<uint32_t>(channels, channels + cRenderer::kTextureFormatCount)),
              (std::vector<uint32_t>{0, 1, 4, 4}));
}

// ---- Frames and device loss ------------------------------------------------------------------

TEST_F(RendererTest, AFrameWithoutLayersClearsToOpaqueBlackAndPresents)
{
    display.Open(64, 48);
    Lines calls = CallsOf([&] { Renderer().Frame(0.02f); });
    // The order matters: the device is asked for its state before anything is drawn, the target is
    // cleared before the scene opens, and presenting comes after the scene has closed.
    EXPECT_EQ(calls, (Lines{"TestCooperativeLevel", "SetRenderTarget(backbuffer)", "Clear(3, 0xFF000000, 1)",
                            "BeginScene", "EndScene", "Present"}));
    EXPECT_EQ(Device()->GetBackBufferPixel(10, 10), 0xFF000000u);
    EXPECT_EQ(Device()->GetPresentCount(), 1u);
    EXPECT_FALSE(Renderer().IsInFrame());
    EXPECT_FALSE(Device()->IsInScene());
    EXPECT_EQ(Renderer().GetFrameCount(), 1);
    // The rate is the inverse of the time step: 1 / 0.02 = 50.
    EXPECT_FLOAT_EQ(Renderer().GetFrameRate(), 50.0f);
    // A step of zero must not be divided by. The rate becomes 0, and the total time stays at the
    // 0.02 of the first frame.
    Renderer().Frame(0.0f);
    EXPECT_EQ(Renderer().GetFrameRate(), 0.0f) << "a paused tick gives no rate";
    EXPECT_FLOAT_EQ(Renderer().GetTotalTime(), 0.02f);
}

TEST_F(RendererTest, ALostDeviceIsResetAndEveryStateSentAgain)
{
    display.Open(64, 48);
    Renderer().Frame(0.02f);
    // The argument is the number of status checks that still answer "lost" before the device can
    // be reset. With 1, the next frame sees the loss and the one after it resets.
    Device()->LoseDevice(1);
    log.Clear();
    cHeadlessDisplay::Sleeps().clear();

    Renderer().Frame(0.02f);
    // The frame that notices the loss gives up the back buffer and waits once; it does not try to
    // reset.
    EXPECT_FALSE(Renderer().HasBackBuffer());
    EXPECT_EQ(RendererLines(), (Lines{"Device lost."}));
    EXPECT_EQ(cHeadlessDisplay::Sleeps(), (std::vector<int>{500}));

    // The log and the sleeps are not cleared in between, so the lists below hold the entries of
    // both frames: one wait for the loss and two around the reset.
    Lines recovery = CallsOf([&] { Renderer().Frame(0.02f); });
    EXPECT_EQ(RendererLines(), (Lines{"Device lost.", "Device tries to reset...", "0", "Device reset."}));
    EXPECT_EQ(cHeadlessDisplay::Sleeps(), (std::vector<int>{500, 500, 500}));
    EXPECT_TRUE(Renderer().HasBackBuffer());
    EXPECT_EQ(std::count(recovery.begin(), recovery.end(), "Present"), 0) << "drawing resumes with the next frame";
    auto forced = std::find(recovery.begin(), recovery.end(), kForcedDefaultStates.front());
    // Also covers a failed search: if the entry is missing, the distance is 0 and the check stops
    // the test before the range is built.
    ASSERT_GE(recovery.end() - forced, ptrdiff_t(kForcedDefaultStates.size()));
    EXPECT_EQ(Lines(forced, forced + ptrdiff_t(kForcedDefaultStates.size())), kForcedDefaultStates);
    // A reset loses the device's states while the caches still hold the old values, so unforced
    // sends would be skipped. The fixed states and the disabled stages, which lie outside the
    // render state block, must be restored too.
    EXPECT_EQ(Device()->GetState().Get(1, TextureStageState::ColorOp), kTopDisable);
    EXPECT_EQ(Device()->GetState().Get(RenderState::ZFunc), kCmpLessEqual);

    uint32_t presents = Device()->GetPresentCount();
    Renderer().Frame(0.02f);
    EXPECT_EQ(Device()->GetPresentCount(), presents + 1);
}

TEST_F(RendererTest, WhileTheDeviceStaysLostFramesReturnAtOnce)
{
    display.Open(64, 48);
    // Three checks answer "lost": the frame below uses the first and releases the back buffer, the
    // loop uses the other two, and the fourth frame resets.
    Device()->LoseDevice(3);
    Renderer().Frame(0.02f);
    cHeadlessDisplay::Sleeps().clear();
    log.Clear();
    for (int i = 0; i < 2; ++i)
    {
        Lines calls = CallsOf([&] { Renderer().Frame(0.02f); });
        // With the back buffer already released, a frame makes the status check and leaves,
        // without waiting or logging again.
        EXPECT_EQ(calls, (Lines{"TestCooperativeLevel = DeviceLost"}));
    }
    EXPECT_TRUE(cHeadlessDisplay::Sleeps().empty());
    EXPECT_TRUE(RendererLines().empty());
    Renderer().Frame(0.02f);
    EXPECT_EQ(RendererLines(), (Lines{"Device tries to reset...", "0", "Device reset."}));
    EXPECT_EQ(Renderer().GetFrameCount(), 4) << "frames attempted count too";
}

TEST_F(RendererTest, ADeviceWaitingForResetWithTheBackBufferHeldIsReleasedFirst)
{
    display.Open(64, 48);
    // With 0 the device skips the "lost" answer and asks for a reset at once, while the renderer
    // still holds its back buffer. A reset cannot succeed with such resources held, so this frame
    // only releases and the next one resets.
    Device()->LoseDevice(0);
    log.Clear();
    Renderer().Frame(0.02f);
    EXPECT_EQ(RendererLines(), (Lines{"Device lost (and tries to reset)."}));
    EXPECT_FALSE(Renderer().HasBackBuffer());
    Renderer().Frame(0.02f);
    EXPECT_TRUE(Renderer().HasBackBuffer());
}

TEST_F(RendererTest, FailedResetsAreLoggedByTheirResult)
{
    struct Case
    {
        DeviceResult result;
        const char* line;
    };
    // Results with a line of their own are logged as text, others as their number: InvalidCall
    // shows as -4, just as success shows as 0.
    const Case cases[] = {{DeviceResult::DeviceLost, "... device lost."},
                          {DeviceResult::DeviceNotReset, "... not reset."},
                          {DeviceResult::OutOfVideoMemory, "... out of video memory."},
                          {DeviceResult::DriverInternalError, "... driver error."},
                          {DeviceResult::InvalidCall, "-4"}};
    display.Open(64, 48);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Device()->LoseDevice(0);
        // Applies to the next reset only. The queue is empty again for the try after it, which
        // then succeeds.
        Device()->QueueResetResults({c.result});
        Renderer().Frame(0.02f);  // releases the back buffer
        log.Clear();
        Renderer().Frame(0.02f);
        EXPECT_EQ(RendererLines(), (Lines{"Device tries to reset...", c.line}));
        EXPECT_FALSE(Renderer().HasBackBuffer());
        // The record is cleared only at the end of a round, so this covers the releasing frame as
        // well as the failed one: neither may present.
        EXPECT_EQ(Device()->CountCalls(DeviceCallKind::Present), 0u);
        // The next try succeeds.
        log.Clear();
        // The device is not lost anew here. A failed reset must leave the renderer in a state from
        // which the next frame simply tries again.
        Renderer().Frame(0.02f);
        EXPECT_EQ(RendererLines(), (Lines{"Device tries to reset...", "0", "Device reset."}));
        EXPECT_TRUE(Renderer().HasBackBuffer());
        Device()->ClearCalls();
    }
}

TEST_F(RendererTest, DefaultPoolTexturesGoBeforeTheResetAndComeBackAfterIt)
{
    display.Open(64, 48);
    cResourceManager* resources = Renderer().GetResourceManager();
    ASSERT_NE(resources, nullptr);
    // A render target (usage 3) of the argb32 format (3).
    cTexture* target = resources->CreateTexture("target", 64, 64, 3, 3, false);
    ASSERT_NE(target, nullptr);
    // The device texture counted below exists once Prepare has succeeded; a render target lives in
    // the default pool, which does not survive a reset.
    ASSERT_TRUE(target->Prepare());
    EXPECT_EQ(Device()->GetDefaultPoolTextureCount(), 1u);
    Device()->LoseDevice(1);
    Renderer().Frame(0.02f);
    // The frame that notices the loss must already free these textures, since a device refuses to
    // reset while one is alive.
    EXPECT_EQ(Device()->GetDefaultPoolTextureCount(), 0u);
    Renderer().Frame(0.02f);
    EXPECT_TRUE(Renderer().HasBackBuffer()) << "the reset was not refused";
    // The resource manager's texture has its device texture back without the test preparing it
    // again, so holders of the cTexture pointer can keep using it.
    EXPECT_EQ(Device()->GetDefaultPoolTextureCount(), 1u);
}

TEST_F(RendererTest, StatisticsReset)
{
    display.Open(64, 48);
    // GetStatistics hands out the live counters by reference, so the test can write through it and
    // then see the reset.
    Renderer().GetStatistics().subsets = 3;
    Renderer().GetStatistics().materials = 2;
    Renderer().ResetStatistics();
    EXPECT_EQ(Renderer().GetStatistics().subsets, 0);
    EXPECT_EQ(Renderer().GetStatistics().materials, 0);
}

}  // namespace
