// Textures on Mesa's llvmpipe (SDL's offscreen driver), drawn straight through the device:
// channel planes written back and sampled, a mipmapped texture minified (its mipmaps come from
// the upload), and a half-transparent texture blended over the background. The frame is read
// back and compared with golden/textures.png; what was drawn goes to the build folder's
// test-output/engine/graphics. Without an OpenGL driver the test skips, except in CI.
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cMessageBox.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cTestImage.h"

#include <gtest/gtest.h>


namespace
{
constexpr int kSize = 64;

struct TexturedVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kTexturedFvf = 0x142;

class TexturePixelTest : public cHeapCheckedTest
{
protected:
    void SetUp() override
    {
        previousSink = cMessageBox::SetSink(&boxes);
        const char* why = OpenSquareRenderer(renderer, "texture pixels", kSize);
        device = cRenderer::GetDevice();
        if (why != nullptr)
        {
            return Unavailable(why);
        }
    }
    void TearDown() override
    {
        delete renderer;
        cMessageBox::SetSink(previousSink);
    }

    void Unavailable(const char* why) { SkipWithoutOpenGl(why, "texture pixel tests"); }

    cResourceManager& Resources() { return *renderer->GetResourceManager(); }

    // Identity transforms: vertices are given in pixels and turned into clip space here.
    void DrawQuad(cTexture* texture, float left, float top, float right, float bottom)
    {
        auto clipX = [](float pixel) { return pixel / kSize * 2.0f - 1.0f; };
        auto clipY = [](float pixel) { return 1.0f - pixel / kSize * 2.0f; };
        const int corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
        TexturedVertex vertices[6];
        for (int i = 0; i < 6; ++i)
        {
            int cx = corners[i][0];
            int cy = corners[i][1];
            vertices[i] = {clipX(cx ? right : left), clipY(cy ? bottom : top), 0.5f, 0xFFFFFFFF, float(cx), float(cy)};
        }
        ASSERT_TRUE(texture->Prepare());
        device->SetTexture(0, texture->GetD3DTexture());
        device->SetFVF(kTexturedFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(TexturedVertex)),
                  DeviceResult::Ok);
    }

    void Filters(uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter)
    {
        device->SetSamplerState(0, SamplerState::MinFilter, minFilter);
        device->SetSamplerState(0, SamplerState::MagFilter, magFilter);
        device->SetSamplerState(0, SamplerState::MipFilter, mipFilter);
    }

    cTestImage Capture() { return ReadBack(nullptr, kSize, kSize); }

    void ExpectPixel(const cTestImage& image, uint32_t x, uint32_t y, uint32_t argb, int tolerance)
    {
        uint32_t actual = image.GetPixel(x, y);
        EXPECT_LE(ColorDistance(actual, argb), tolerance)
            << "at (" << x << ", " << y << "): " << std::hex << actual << ", expected " << argb;
    }

    cRecordingMessageSink boxes;
    cMessageSink* previousSink = nullptr;
    cRenderer* renderer = nullptr;
    cDevice* device = nullptr;
};

TEST_F(TexturePixelTest, TexturedMipmappedAndBlendedQuads)
{
    // Planes written back: four quadrants of red, green, blue and white.
    cTexture* quadrants = Resources().CreateTexture("quadrants", 4, 4, kTextureFormatArgb32, kTextureNormal, true);
    float* const* planes = quadrants->GetChannelPlanes();
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            int i = y * 4 + x;
            int quadrant = (y / 2) * 2 + x / 2;
            planes[kChannelAlpha][i] = 1.0f;
            planes[kChannelRed][i] = quadrant == 0 || quadrant == 3 ? 1.0f : 0.0f;
            planes[kChannelGreen][i] = quadrant == 1 || quadrant == 3 ? 1.0f : 0.0f;
            planes[kChannelBlue][i] = quadrant == 2 || quadrant == 3 ? 1.0f : 0.0f;
        }
    }
    quadrants->SetChannelsDirty();
    quadrants->UploadChannels();

    // One-texel black and white stripes: minified, the mipmaps give grey, the base level does not.
    auto stripes = [&](const char* name, int usage) {
        cTexture* texture = Resources().CreateTexture(name, 64, 64, kTextureFormatArgb32, usage, true);
        float* const* stripePlanes = texture->GetChannelPlanes();
        for (int i = 0; i < 64 * 64; ++i)
        {
            float value = (i % 64) % 2 == 0 ? 1.0f : 0.0f;
            stripePlanes[kChannelAlpha][i] = 1.0f;
            stripePlanes[kChannelRed][i] = stripePlanes[kChannelGreen][i] = stripePlanes[kChannelBlue][i] = value;
        }
        texture->WriteChannels();
        return texture;
    };
    cTexture* mipmapped = stripes("mipmapped", kTextureMipmapped);
    cTexture* plain = stripes("plain", kTextureNormal);

    // Half-transparent red.
    cTexture* glass = Resources().CreateTexture("glass", 2, 2, kTextureFormatArgb32, kTextureNormal, false);
    glass->Clear(0x80FF0000);
    glass->WriteChannels();

    for (int stage = 1; stage < 8; ++stage)
    {
        device->SetTexture(stage, nullptr);
        device->SetTextureStageState(stage, TextureStageState::ColorOp, kTopDisable);
        device->SetTextureStageState(stage, TextureStageState::AlphaOp, kTopDisable);
    }
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, kTopModulate);
    device->SetTransform(TransformType::World, DeviceMatrix::Identity());
    device->SetTransform(TransformType::View, DeviceMatrix::Identity());
    device->SetTransform(TransformType::Projection, DeviceMatrix::Identity());
    device->SetViewport(DeviceViewport{0, 0, kSize, kSize, 0.0f, 1.0f});
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);
    device->SetRenderState(RenderState::AlphaTestEnable, 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);

    ASSERT_EQ(device->BeginScene(), DeviceResult::Ok);
    device->Clear(kClearTarget | kClearZBuffer, 0xFF0000FF, 1.0f, 0);
    Filters(kTexfPoint, kTexfPoint, kTexfNone);
    DrawQuad(quadrants, 0, 0, 32, 32);
    Filters(kTexfLinear, kTexfLinear, kTexfLinear);
    DrawQuad(mipmapped, 32, 0, 48, 16);
    Filters(kTexfPoint, kTexfPoint, kTexfNone);
    DrawQuad(plain, 48, 0, 64, 16);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    Filters(kTexfPoint, kTexfPoint, kTexfNone);
    DrawQuad(glass, 8, 40, 56, 60);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    ASSERT_EQ(device->EndScene(), DeviceResult::Ok);

    cTestImage image = Capture();
    ExpectPixel(image, 4, 4, 0xFFFF0000, 2);
    ExpectPixel(image, 27, 4, 0xFF00FF00, 2);
    ExpectPixel(image, 4, 27, 0xFF0000FF, 2);
    ExpectPixel(image, 27, 27, 0xFFFFFFFF, 2);
    // The mipmapped stripes average to grey; the base level alone keeps black or white.
    for (uint32_t x : {34u, 38u, 41u, 45u})
    {
        ExpectPixel(image, x, 8, 0xFF808080, 12);
    }
    for (uint32_t x = 49; x < 63; ++x)
    {
        uint32_t pixel = image.GetPixel(x, 8) & 0xFFFFFF;
        EXPECT_TRUE(pixel == 0 || pixel == 0xFFFFFF) << "at " << x << ": " << std::hex << pixel;
    }
    // Half red over blue (0x80 / 256 of the alpha byte 128 written back).
    ExpectPixel(image, 32, 50, 0xFF80007F, 2);
    ExpectPixel(image, 2, 50, 0xFF0000FF, 0);
    EXPECT_TRUE(image.MatchesGolden(kGoldenFolder, kOutputFolder, "textures"));
}
}  // namespace
