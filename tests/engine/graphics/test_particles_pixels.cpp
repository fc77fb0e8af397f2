// Pixel tests through the renderer on OpenGL (Mesa's llvmpipe behind SDL's offscreen driver):
// a particle system drawn from an atlas, and the loading screen's blurred grab. The pictures
// are compared with the reference images under golden/; what was drawn goes to the build
// folder's test-output/engine/graphics. Without an OpenGL driver the tests skip, except in CI.
#include "engine/graphics/cBody.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/graphics/cmatBlur.h"
#include "engine/graphics/cpeSimplePointEmitter.h"
#include "engine/graphics/cpsDynamic.h"
#include "engine/graphics/cpsFlow.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cMessageBox.h"
#include "source/base/FloatMath.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{


class cSilentBoxes : public cMessageSink
{
public:
    void Show(const char* caption, const char* text) override { shown.push_back(std::string(caption) + ": " + text); }
    std::vector<std::string> shown;
};

class ParticlePixelTest : public ::testing::Test
{
protected:
    ParticlePixelTest() { previousSink = cMessageBox::SetSink(&boxes); }
    ~ParticlePixelTest() override
    {
        if (renderer != nullptr)
        {
            for (cLayer* layer : layers)
            {
                renderer->GetLayers().RemoveValue(layer);
            }
        }
        for (cLayer* layer : layers)
        {
            delete layer;  // with the bodies AddModel made
        }
        for (cBody* body : bodies)
        {
            delete body;
        }
        delete renderer;
        cMessageBox::SetSink(previousSink);
    }

    // A renderer on OpenGL with a window of that size; false without a driver.
    bool Open(int width, int height)
    {
        renderer = QNEW cRenderer();
        renderer->SetWindowShown(false);
        renderer->SetSleepFunction([](int) {});
        renderer->Init();
        if (renderer->IsInitialised())
        {
            renderer->CreateDevice("pixel test", width, height, true);
        }
        return renderer->IsDeviceCreated();
    }

    void Unavailable() { SkipWithoutOpenGl("no OpenGL renderer", "pixel tests"); }

    cLayer* AddLayer(int priority)
    {
        cLayer* layer = QNEW cLayer();
        layer->SetPriority(priority);
        layer->EnableBodyUpdates();
        layers.push_back(layer);
        renderer->AddLayer(layer);
        return layer;
    }

    // A body of the layer holding the model; deleted by the test.
    void Show(cLayer* layer, cModel* model)
    {
        cBody* body = QNEW cBody();
        body->AddModel(model);
        bodies.push_back(body);
        layer->AddBody(body);
    }

    cResourceManager* Resources() { return renderer->GetResourceManager(); }

    // An argb32 texture of the resource manager filled by f(x, y) -> ARGB.
    template <typename F> cTexture* MakeTexture(const char* name, int size, F f)
    {
        cTexture* texture = Resources()->CreateTexture(name, size, size, kTextureFormatArgb32, kTextureNormal, false);
        const TextureInfo& info = texture->Lock(false);
        EXPECT_TRUE(info.locked);
        for (int y = 0; info.locked && y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const uint32_t argb = f(x, y);
                std::memcpy(info.bits + y * info.pitch + x * 4, &argb, 4);  // little-endian: B, G, R, A
            }
        }
        texture->Unlock();
        return texture;
    }

    // A blended material that samples the nearest texel, so edges stay exact.
    cMaterial* PointMaterial(const char* name)
    {
        cMaterial* material = Resources()->CreateMaterial(name);
        material->SetBlended(false);
        RenderStateBlock& states = material->GetRenderStates();
        states.minFilter = kTexfPoint;
        states.magFilter = kTexfPoint;
        states.mipFilter = kTexfNone;
        return material;
    }

    // A render target (none: the back buffer) as the engine reads one back.
    cTestImage Capture(uint32_t width, uint32_t height) { return ReadBack(nullptr, width, height); }

    static cTestImage CopyOf(cTexture* texture)
    {
        cTestImage image(texture->GetWidth(), texture->GetHeight());
        const TextureInfo& info = texture->Lock(true);
        for (uint32_t y = 0; info.locked && y < texture->GetHeight(); ++y)
        {
            std::memcpy(image.Bytes().data() + y * texture->GetWidth() * 4, info.bits + y * info.pitch,
                        texture->GetWidth() * 4);
        }
        texture->Unlock();
        return image;
    }

    static void ExpectPixel(const cTestImage& image, uint32_t x, uint32_t y, uint32_t argb, int tolerance = 2)
    {
        const uint32_t actual = image.GetPixel(x, y);
        EXPECT_LE(ColorDistance(actual, argb), tolerance)
            << "at (" << x << ", " << y << "): " << std::hex << actual << ", expected " << argb;
    }

    cLogCapture log;
    cSilentBoxes boxes;
    cMessageSink* previousSink = nullptr;
    cRenderer* renderer = nullptr;
    std::vector<cLayer*> layers;
    std::vector<cBody*> bodies;
};

// Cells of a 2 x 2 atlas of 16 x 16 texels: red, green, blue, white, each with a black 3 x 3
// mark in its top-left corner so that turns and flips show.
uint32_t AtlasTexel(int x, int y)
{
    const uint32_t cells[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const int cell = (y / 8) * 2 + x / 8;
    return x % 8 < 3 && y % 8 < 3 ? 0xFF000000 : cells[cell];
}

TEST_F(ParticlePixelTest, ParticlesShowTheirAtlasCellsTurnedScaledAndTinted)
{
    if (!Open(64, 64))
    {
        return Unavailable();
    }
    cLayer* world = AddLayer(128);
    world->SetClearColor(0xFF303030);
    // Pixels with y up: x from 0 to 64 left to right, y from 0 to 64 bottom to top.
    cMatrix& projection = world->GetProjection();
    projection = cMatrix{};
    projection.At(0, 0) = 2.0f / 64.0f;
    projection.At(1, 1) = 2.0f / 64.0f;
    projection.At(2, 2) = 0.0005f;
    projection.SetTranslation({-1.0f, -1.0f, 0.5f});
    world->SetProjectionMode(cLayer::kProjectionFixed);

    auto* system = QNEW cpsDynamic();
    system->SetCapacity(8);
    system->SetFrame(0);  // per-particle cells need a system cell
    system->SetColumns(2);
    system->SetMaterial(PointMaterial("particles/points"));
    system->SetTexture(MakeTexture("particles/atlas", 16, AtlasTexel));
    struct Placed
    {
        float x, y, size, scale, angle;
        int8_t frame;
        uint32_t color;
    };
    const Placed placed[4] = {
        {16, 48, 20, 1.0f, 0.0f, 0, 0xFFFFFFFF},          // upright red
        {48, 48, 20, 1.0f, kPi / 4.0f, 1, 0xFFFFFFFF},    // green, an eighth turn anticlockwise
        {16, 16, 20, 0.8f, kPi / 2.0f, 2, 0xFFFFFFFF},    // blue, a quarter turn, smaller
        {48, 16, 20, 1.0f, 0.0f, 3, 0x80FFFF00},          // white tinted yellow, half transparent
    };
    for (const Placed& p : placed)
    {
        cParticle particle = system->GetParticleTemplate();
        particle.position = {p.x, p.y, 0.0f};
        particle.width = particle.height = p.size;
        particle.scale = p.scale;
        particle.angle = p.angle;
        particle.frame = p.frame;
        particle.color = p.color;
        system->AddParticle(particle, cParticleMotion{});
    }
    Show(world, system);

    renderer->Frame(0.02f);
    cTestImage image = Capture(64, 64);
    ExpectPixel(image, 16 + 5, 64 - 48 + 5, 0xFFFF0000);  // red, away from the mark
    ExpectPixel(image, 16 - 9, 64 - 48 - 9, 0xFF000000);  // its mark at the top left
    ExpectPixel(image, 10, 64 - 16 + 5, 0xFF000000);      // blue turned: the mark at the bottom left
    ExpectPixel(image, 21, 64 - 16 - 5, 0xFF0000FF);
    ExpectPixel(image, 48, 64 - 16, 0xFF989818);          // yellow at half over the grey
    ExpectPixel(image, 2, 2, 0xFF303030);
    EXPECT_TRUE(image.MatchesGolden(kGoldenFolder, kOutputFolder, "particles_quads"));
}

TEST_F(ParticlePixelTest, TheLoadingScreensBlurredGrabFollowsItsLayer)
{
    if (!Open(160, 120))
    {
        return Unavailable();
    }
    // The loading screen's layer: brown, a white bar at the top left and a red square at the
    // bottom right, grabbed into the blur's target.
    cLayer* loading = AddLayer(192);
    loading->SetClearColor(0xFF302000);
    loading->SetBodyTree(true);
    loading->SetOrthographic(0.0f, 160.0f, 120.0f, 0.0f);
    auto* blur = QNEW cmatBlur();
    Resources()->AddMaterial(blur, "GAME/Blur");
    blur->Setup();
    loading->SetRenderTarget(blur->FindLocalTexture("rt"));
    auto* bar = QNEW cRectangle();
    bar->SetSize(60.0f, 20.0f);
    bar->SetTranslation(10.0f, 10.0f, 0.0f);
    bar->MarkForRebuild();
    bar->SetMaterialByName("SYSTEM/default");
    Show(loading, bar);
    auto* square = QNEW cRectangle();
    square->SetColors(0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000);
    square->SetSize(30.0f, 30.0f);
    square->SetTranslation(110.0f, 70.0f, 0.0f);
    square->MarkForRebuild();
    square->SetMaterialByName("SYSTEM/default");
    Show(loading, square);

    // The GUI's full-screen rectangle with the blur.
    cLayer* gui = AddLayer(5000);
    gui->SetBodyTree(true);
    gui->SetOrthographic(0.0f, float(renderer->GetVirtualWidth()), 1200.0f, 0.0f);
    auto* screen = QNEW cRectangle();
    screen->SetSize(float(renderer->GetVirtualWidth()), 1200.0f);
    screen->Rebuild();
    screen->SetMaterialByName("GAME/Blur");
    Show(gui, screen);

    for (int frame = 0; frame < 40; ++frame)
    {
        renderer->Frame(0.02f);
    }
    const cTestImage output = CopyOf(blur->FindLocalTexture("output"));
    // Row 0 at the top, bytes in their places: the bar top left, the red square bottom right.
    // Inside them, 39 frames of the integer history (the first frame reads an empty target)
    // with its truncating passes give 9D for white and 9B for red; the brown settles at 11 01 00.
    ExpectPixel(output, 30, 21, 0xFF9D9D9D, 1);
    ExpectPixel(output, 100, 90, 0xFF9B0000, 1);
    ExpectPixel(output, 64, 64, 0xFF110100, 0);
    EXPECT_TRUE(output.MatchesGolden(kGoldenFolder, kOutputFolder, "particles_blur_output"));
    EXPECT_TRUE(Capture(160, 120).MatchesGolden(kGoldenFolder, kOutputFolder, "particles_blur_screen"));
}

}  // namespace
