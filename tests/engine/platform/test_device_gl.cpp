// Pixel tests of the OpenGL device on Mesa's llvmpipe (SDL's offscreen driver). Every scene is read
// back from the back buffer (or a render target) and compared with a reference image under
// golden/; what was drawn goes to the build folder's test-output/engine/platform. Without an
// OpenGL driver the tests skip, except in CI (CI set), where they must run.
#include "engine/platform/cDeviceBuffer.h"
#include "engine/platform/cDeviceTexture.h"
#include "engine/platform/cDeviceWindow.h"
#include "engine/platform/cGLGraphicsSystem.h"
#include "engine/platform/cDevice.h"
#include "tests/support/DevicePrinters.h"
#include "tests/support/cTestImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Draws small scenes on a 64 x 64 OpenGL device and checks the pixels that come back. The fixture
// builds a graphics system, a window and a device before a test; the test then sets states, draws
// quads through the helpers, copies the target into an image and compares single pixels or a
// golden picture. Device states last from one draw to the next, so the order of calls inside a
// test is part of what it checks. A second fixture changes the back buffer format and compares the
// window's own buffer with a render target.
constexpr uint32_t kSize = 64;
const char* const kGoldenFolder = QORRIN_SOURCE_DIR "/tests/engine/platform/golden";
const char* const kOutputFolder = QORRIN_TEST_OUTPUT_DIR "/engine/platform";

// The draws hand these structs over as plain bytes with sizeof as the stride, so the order and
// size of the fields are part of the format: three floats and a 32-bit colour make 16 bytes.
struct ColorVertex
{
    float x, y, z;
    uint32_t color;
};
struct TexturedVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
// Vertex format codes given to SetFVF before a draw. A code and the struct drawn with it must
// describe the same layout, because the draw receives just a pointer and a stride; a change to one
// needs a change to the other.
constexpr uint32_t kColorFvf = 0x42;
constexpr uint32_t kTexturedFvf = 0x142;
constexpr uint32_t kLitFvf = 0x152;

// Pixels (origin top left of a kSize square viewport) to clip space, where y points up.
float ClipX(float pixel, float size = kSize)
{
    // For a width of 64, pixel 0 gives -1, pixel 16 gives 16 / 64 * 2 - 1 = -0.5 and pixel 64
    // gives 1. Whole numbers are pixel edges, so a quad from 8 to 56 covers pixels 8 to 55.
    return pixel / size * 2.0f - 1.0f;
}
float ClipY(float pixel, float size = kSize)
{
    // The sign is turned round against ClipX: pixel row 0 gives 1, the top, and row 16 of 64 gives
    // 0.5.
    return 1.0f - pixel / size * 2.0f;
}

// Two triangles, clockwise on screen: top-left, top-right, bottom-left; top-right, bottom-right, bottom-left.
template <typename Vertex, typename Make>
void Quad(Vertex out[6], Make make)
{
    // The entries are (cx, cy) pairs, 0 for left or top and 1 for right or bottom. The order sets
    // the winding, which decides whether a quad survives culling, so the corners cannot be
    // reordered freely.
    const int corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i)
    {
        // The maker runs six times, twice for the two corners on the shared diagonal, so it must
        // give the same vertex for the same cx and cy or the triangles would not meet.
        out[i] = make(corners[i][0], corners[i][1]);
    }
}

// The shift picks the byte of an ARGB value: 16 is red, 8 green, 0 blue. Channel(0xFFA0FF20, 8)
// gives 0xFF.
int Channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

class GLDeviceTest : public ::testing::Test
{
protected:
    // Each step needs the one before it. Unavailable skips or fails the test, but its macros leave
    // just that helper, so the return here is what stops the set-up; GoogleTest then does not run
    // the test body, and the bodies can use the device without a null check.
    void SetUp() override
    {
        system.reset(cGLGraphicsSystem::Create());
        if (!system)
        {
            return Unavailable("SDL's video subsystem does not start");
        }
        window.reset(system->CreateWindow("pixel test", kSize, kSize, false));
        if (!window)
        {
            return Unavailable("no OpenGL window");
        }
        cDevice* created = nullptr;
        DeviceResult result = system->CreateDevice(window.get(), kCreateHardwareVertexProcessing | kCreateMultithreaded,
                                                   Parameters(), &created);
        // The pointer goes to the owning member after the result was checked, so a failed creation
        // leaves the device empty.
        if (result != DeviceResult::Ok)
        {
            return Unavailable("no OpenGL 2.1 device");
        }
        device.reset(created);
        // A new device starts with lighting on, as the reset test below shows. Most scenes here
        // use vertices without normals and expect their plain colour, so the fixture turns it off
        // and the lit tests turn it on again.
        device->SetRenderState(RenderState::Lighting, 0);
    }

    // Built anew at each call from the fixture's format, so a test can take a copy, change the
    // size and pass it to Reset while the other settings stay as they were at creation.
    PresentParameters Parameters() const
    {
        PresentParameters parameters{};
        parameters.backBufferWidth = kSize;
        parameters.backBufferHeight = kSize;
        parameters.backBufferFormat = backBufferFormat;
        parameters.backBufferCount = 1;
        parameters.windowed = true;
        parameters.autoDepthStencil = true;
        parameters.depthStencilFormat = DeviceFormat::D24X8;
        return parameters;
    }

    // With CI set, a missing driver is a failure, so a broken build machine cannot pass by
    // skipping the pixel tests; elsewhere it is a skip. Both macros return from this function
    // alone, so a caller has to return as well.
    void Unavailable(const char* why)
    {
        if (std::getenv("CI"))
        {
            FAIL() << why << ": in CI the OpenGL pixel tests must run";
        }
        GTEST_SKIP() << why << ": OpenGL pixel tests skipped";
    }

    // Reads a target (none: the back buffer) as the engine reads one back.
    cTestImage Capture(cDeviceTexture* source = nullptr)
    {
        // The copy needs a destination as large as its source, and a render target may be smaller
        // than the back buffer, so the size comes from the texture where there is one.
        uint32_t width = source ? source->GetWidth() : kSize;
        uint32_t height = source ? source->GetHeight() : kSize;
        cTestImage image(width, height);
        // A render target cannot be locked, so the pixels go first into a system-memory texture
        // that can. It has the A8R8G8B8 format whatever the source has, which gives four bytes a
        // pixel to the image.
        std::unique_ptr<cDeviceTexture> readBack(
            device->CreateTexture(width, height, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
        EXPECT_EQ(device->GetRenderTargetData(source, readBack.get()), DeviceResult::Ok);
        LockedRect locked;
        if (readBack->Lock(locked, true) == DeviceResult::Ok)
        {
            // One copy for the whole image: it relies on the locked rows following each other
            // without padding, at width * 4 bytes a row.
            std::memcpy(image.Bytes().data(), locked.bits, image.Bytes().size());
            readBack->Unlock();
        }
        return image;
    }

    void ExpectGolden(const cTestImage& image, const char* name)
    {
        // A mismatch is recorded without ending the test, so the checks after it still run.
        EXPECT_TRUE(image.MatchesGolden(kGoldenFolder, kOutputFolder, name));
    }

    // The last parameter is the side of the target being drawn into, since the clip positions
    // depend on it. A right edge of 16 is clip 0 on a target of 32 but -0.5 on one of 64. It
    // serves both axes, so it fits square targets exactly.
    void DrawColorQuad(float left, float top, float right, float bottom, float z, uint32_t color, float size = kSize)
    {
        ColorVertex vertices[6];
        Quad(vertices, [&](int cx, int cy) {
            return ColorVertex{ClipX(cx ? right : left, size), ClipY(cy ? bottom : top, size), z, color};
        });
        // The format stays set after the draw. A test that mixes this helper with draws of its own
        // has to set its format again before them.
        device->SetFVF(kColorFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(ColorVertex)),
                  DeviceResult::Ok);
    }

    // The texture is stretched once over the quad: u and v run from 0 at the left and top to 1 at
    // the right and bottom. With the default white vertices, modulating leaves the texture's
    // colours unchanged.
    void DrawTexturedQuad(float left, float top, float right, float bottom, uint32_t color = 0xFFFFFFFF)
    {
        TexturedVertex vertices[6];
        Quad(vertices, [&](int cx, int cy) {
            return TexturedVertex{
                ClipX(cx ? right : left), ClipY(cy ? bottom : top), 0.5f, color, float(cx), float(cy)};
        });
        device->SetFVF(kTexturedFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(TexturedVertex)),
                  DeviceResult::Ok);
    }

    // A managed texture filled by f(x, y) -> ARGB.
    template <typename F>
    std::unique_ptr<cDeviceTexture> MakeTexture(uint32_t width, uint32_t height, DeviceTextureUsage usage, F f)
    {
        std::unique_ptr<cDeviceTexture> texture(device->CreateTexture(width, height, DeviceFormat::A8R8G8B8, usage));
        LockedRect locked;
        EXPECT_EQ(texture->Lock(locked, false), DeviceResult::Ok);
        for (uint32_t y = 0; y < height; ++y)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                uint32_t argb = f(x, y);
                // Rows start a pitch apart, which need not be width * 4, so the offset is built
                // from the pitch. The copy goes byte by byte because the locked bits are a byte
                // pointer.
                std::memcpy(locked.bits + y * locked.pitch + x * 4, &argb, 4);  // little-endian: B, G, R, A
            }
        }
        texture->Unlock();
        return texture;
    }

    // Point sampling without mipmaps gives a texel's colour unmixed, which lets the tests ask for
    // exact pixels. The setting belongs to the stage, not to the texture, and stays until it is
    // changed.
    void PointSampling(uint32_t stage = 0)
    {
        device->SetSamplerState(stage, SamplerState::MinFilter, kTexfPoint);
        device->SetSamplerState(stage, SamplerState::MagFilter, kTexfPoint);
        device->SetSamplerState(stage, SamplerState::MipFilter, kTexfNone);
    }

    // The default tolerance takes up rounding in blending and filtering. Tests pass 0 where a
    // colour should arrive unchanged, and more where it is computed per vertex or interpolated.
    void ExpectPixel(const cTestImage& image, uint32_t x, uint32_t y, uint32_t argb, int tolerance = 2)
    {
        uint32_t actual = image.GetPixel(x, y);
        EXPECT_LE(ColorDistance(actual, argb), tolerance)
            << "at (" << x << ", " << y << "): " << std::hex << actual << ", expected " << argb;
    }

    // Read by Parameters during SetUp, so a derived fixture has to change it in its constructor;
    // later it would no longer reach the device's creation.
    DeviceFormat backBufferFormat = DeviceFormat::A8R8G8B8;
    // The order of these three matters: members are destroyed in reverse, so the device goes
    // before the window it was made for, and the system goes last.
    std::unique_ptr<cGraphicsSystem> system;
    std::unique_ptr<cDeviceWindow> window;
    std::unique_ptr<cDevice> device;
};

TEST_F(GLDeviceTest, ClearsFillTheViewportWithinTheScissorRectangle)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF204080, 1.0f, 0);
    // A viewport is x, y, width and height: this one covers columns 8 to 31 and rows 8 to 23.
    // OpenGL's own clear ignores the viewport, so the device has to limit the clear itself, and
    // the pixels at (31, 23) and (32, 24) check that edge.
    device->SetViewport(DeviceViewport{8, 8, 24, 16, 0.0f, 1.0f});
    device->Clear(kClearTarget, 0xFFFF0000, 1.0f, 0);
    // Back to the full viewport, so that the next clear is limited by the scissor rectangle alone.
    device->SetViewport(DeviceViewport{0, 0, kSize, kSize, 0.0f, 1.0f});
    device->SetRenderState(RenderState::ScissorTestEnable, 1);
    // Unlike a viewport, this is left, top, right and bottom, with right and bottom outside:
    // columns 40 to 55 are cleared and 56 keeps the first colour.
    device->SetScissorRect(DeviceRect{40, 0, 56, 64});
    device->Clear(kClearTarget, 0xFF00FF00, 1.0f, 0);
    cTestImage image = Capture();
    ExpectPixel(image, 0, 0, 0xFF204080, 0);
    ExpectPixel(image, 8, 8, 0xFFFF0000, 0);
    ExpectPixel(image, 31, 23, 0xFFFF0000, 0);
    ExpectPixel(image, 32, 24, 0xFF204080, 0);
    ExpectPixel(image, 40, 30, 0xFF00FF00, 0);
    ExpectPixel(image, 55, 63, 0xFF00FF00, 0);
    ExpectPixel(image, 56, 0, 0xFF204080, 0);
    ExpectGolden(image, "clear");
}

TEST_F(GLDeviceTest, DepthOnlyClearKeepsColourAndWritesDepthWhateverTheWriteState)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000040, 1.0f, 0);
    DrawColorQuad(8, 8, 56, 56, 0.5f, 0xFFFF0000);
    // OpenGL's depth mask also holds back glClear, so with depth writing off a plain clear would
    // leave 0.5 under the red quad and the green one at 0.9 would be hidden.
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    // The white colour passed here must have no effect, as the target flag is missing; the corner
    // and the red border are checked for it.
    device->Clear(kClearZBuffer, 0xFFFFFFFF, 1.0f, 0);
    // Nearer than the cleared depth, farther than the red quad: shows only if depth was cleared.
    DrawColorQuad(16, 16, 48, 48, 0.9f, 0xFF00FF00);
    cTestImage image = Capture();
    ExpectPixel(image, 2, 2, 0xFF000040, 0);
    ExpectPixel(image, 10, 10, 0xFFFF0000, 0);
    ExpectPixel(image, 32, 32, 0xFF00FF00, 0);
    ExpectGolden(image, "depth_clear");
}

TEST_F(GLDeviceTest, LitTrianglesTakeTheirColourFromVerticesAndLights)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, 0xFF202020);
    DeviceMaterial material{};
    // The white material leaves the light colours as they are, so the expected pixels follow from
    // ambient, light and vertex colour alone.
    material.diffuse = material.ambient = DeviceColorValue{1, 1, 1, 1};
    material.power = 1.0f;
    device->SetMaterial(material);
    DeviceLight light{};
    light.type = kLightDirectional;
    light.diffuse = DeviceColorValue{1, 1, 1, 1};
    light.direction = DeviceVector{0, 0, 1};  // into the screen: lights faces turned to the viewer
    device->SetLight(0, light);
    device->LightEnable(0, true);
    device->SetFVF(kLitFvf);
    // Takes left, right, top, bottom, an order different from the fixture's helpers, and the z of
    // the normal: -1 faces the viewer and +1 faces away.
    auto quad = [&](float left, float right, float top, float bottom, float nz) {
        LitVertex vertices[6];
        Quad(vertices, [&](int cx, int cy) {
            return LitVertex{ClipX(cx ? right : left), ClipY(cy ? bottom : top), 0.5f, 0, 0, nz, 0xFF80FF80, 0, 0};
        });
        EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(LitVertex)),
                  DeviceResult::Ok);
    };
    quad(4, 30, 4, 30, -1.0f);  // facing the light: ambient + vertex colour
    quad(34, 60, 4, 30, 1.0f);  // facing away: ambient only
    // A point light close to the lower quad, fading with distance.
    DeviceLight point{};
    point.type = kLightPoint;
    point.diffuse = DeviceColorValue{1, 1, 1, 1};
    // The position is in the same units as the vertices, as no transform is set: x 0 is pixel
    // column 32 and y -0.5 is row 48. With z 0.3 the light stands 0.2 in front of the quads at
    // 0.5.
    point.position = DeviceVector{0.0f, -0.5f, 0.3f};
    point.range = 100.0f;
    point.attenuation0 = 0.0f;
    // With the constant part 0, the light falls off as 1 / (2 * distance): half strength at
    // distance 1, a quarter at distance 2.
    point.attenuation1 = 2.0f;
    // The directional light goes off before the grid is drawn, or it would light the small quads
    // evenly and hide the fall-off. The two quads above are already drawn and keep their colours.
    device->LightEnable(0, false);
    device->SetLight(1, point);
    device->LightEnable(1, true);
    // Lighting is per vertex: a grid of small quads shows the fall-off.
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 8; ++column)
        {
            // Cells are 7 wide and 6.5 high, so the grid runs from column 4 to 60 and from row 34
            // to 60, around the light at (32, 48).
            quad(4.0f + column * 7.0f, 11.0f + column * 7.0f, 34.0f + row * 6.5f, 40.5f + row * 6.5f, -1.0f);
        }
    }
    cTestImage image = Capture();
    // Ambient 0x20 plus vertex colour 0x80 gives 0xA0 in red and blue; in green 0x20 + 0xFF is cut
    // off at 0xFF. The quad facing away gets no share of the light and keeps 0x20.
    ExpectPixel(image, 16, 16, 0xFFA0FFA0, 3);
    ExpectPixel(image, 48, 16, 0xFF202020, 3);
    // The first pixel lies beside the light's place on screen, the second in the grid's lower left
    // corner. Comparing the two avoids fixing exact values for per-vertex lighting.
    EXPECT_GT(Channel(image.GetPixel(32, 47), 8), Channel(image.GetPixel(6, 58), 8)) << "brightest under the light";
    ExpectGolden(image, "lit");
}

TEST_F(GLDeviceTest, LightsStayInWorldSpaceWhenTheViewChanges)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, 0xFF202020);
    DeviceMaterial material{};
    material.diffuse = material.ambient = DeviceColorValue{1, 1, 1, 1};
    device->SetMaterial(material);
    DeviceLight light{};
    light.type = kLightDirectional;
    light.diffuse = DeviceColorValue{1, 1, 1, 1};
    light.direction = DeviceVector{0, 0, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    device->SetFVF(kLitFvf);
    LitVertex vertices[6];
    Quad(vertices, [&](int cx, int cy) {
        return LitVertex{ClipX(cx ? 60.0f : 4.0f), ClipY(cy ? 60.0f : 4.0f), 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0};
    });
    device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(LitVertex));
    // The reference before the view changes: ambient and the full light add up to more than white
    // and are cut off at 0xFF.
    ExpectPixel(Capture(), 32, 32, 0xFFFFFFFF, 2);

    // Turn the camera round and the object with it: on screen nothing moves, but in the world
    // the quad now faces away from the light.
    DeviceMatrix half = DeviceMatrix::Identity();
    // Negating x and z is a half turn about the y axis. World and view together undo each other,
    // so a vertex at z 0.5 goes to -0.5 in the world and back to 0.5 in front of the camera.
    half.m[0][0] = -1.0f;
    half.m[2][2] = -1.0f;
    device->SetTransform(TransformType::View, half);
    device->SetTransform(TransformType::World, half);
    // With culling off, a dark pixel can come from the lighting but not from a dropped triangle.
    device->SetRenderState(RenderState::CullMode, kCullNone);
    // Drawn over the first quad without a clear, so this also needs a fragment of equal depth to
    // pass. The normal now points along the light in the world, which leaves ambient 0x20; a light
    // that had moved with the camera would give white again.
    device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(LitVertex));
    ExpectPixel(Capture(), 32, 32, 0xFF202020, 2);
}

TEST_F(GLDeviceTest, DepthRunsFromZeroToOne)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    struct Case
    {
        float z;
        bool drawn;
    };
    // OpenGL's own clip range for z is -1 to 1, so without a conversion the quad at -0.2 would
    // show. The values sit just inside and outside both ends of the 0 to 1 range.
    const Case cases[] = {{-0.2f, false}, {0.0f, true}, {0.5f, true}, {0.999f, true}, {1.2f, false}};
    for (int i = 0; i < 5; ++i)
    {
        // Quads are 10 wide with gaps of 2; quad i has its middle at column 12 * i + 7.
        DrawColorQuad(i * 12.0f + 2, 2, i * 12.0f + 12, 12, cases[i].z, 0xFFFFFFFF);
    }
    // Depth written is the z itself: a quad at 0.6 hides behind 0.5 but covers 0.999.
    DrawColorQuad(14, 0, 50, 14, 0.6f, 0xFFFF0000);
    cTestImage image = Capture();
    for (int i = 0; i < 5; ++i)
    {
        // Any colour but the black background counts as drawn, since the quad at 0.999 is red by
        // now.
        EXPECT_EQ(image.GetPixel(i * 12 + 7, 7) != 0xFF000000u, cases[i].drawn) << "z " << cases[i].z;
    }
    // Column 31 is the quad at 0.5, which keeps its white; column 43 is the one at 0.999, now
    // covered; column 19 is the one at 0.0, also nearer than 0.6.
    ExpectPixel(image, 31, 7, 0xFFFFFFFF, 0);
    ExpectPixel(image, 43, 7, 0xFFFF0000, 0);
    ExpectPixel(image, 19, 7, 0xFFFFFFFF, 0);
}

TEST_F(GLDeviceTest, FormatsWithoutNormalsGetOnlyAmbientLight)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, 0xFF303030);
    DeviceMaterial material{};
    material.diffuse = material.ambient = DeviceColorValue{1, 1, 1, 1};
    device->SetMaterial(material);
    DeviceLight light{};
    light.type = kLightDirectional;
    light.diffuse = DeviceColorValue{1, 1, 1, 1};
    light.direction = DeviceVector{0, 0, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    // This vertex format has no normal. OpenGL keeps a current normal for such vertices, so the
    // device must see to it that the light adds nothing: the result is the ambient 0x30 although
    // the vertices are white and a light is on.
    DrawColorQuad(0, 0, 64, 64, 0.5f, 0xFFFFFFFF);
    ExpectPixel(Capture(), 32, 32, 0xFF303030, 1);
}

TEST_F(GLDeviceTest, LinearFogDeepensWithDepth)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::FogEnable, 1);
    device->SetRenderState(RenderState::FogTableMode, kFogLinear);
    device->SetRenderState(RenderState::FogColor, 0xFFFF0000);
    // Render states are 32-bit integers, so a float state is passed as the bits of the float.
    // Passing 1.0f directly would convert it to the integer 1, which read as a float is almost 0.
    device->SetRenderState(RenderState::FogStart, DeviceFloatBits(0.0f));
    device->SetRenderState(RenderState::FogEnd, DeviceFloatBits(1.0f));
    ColorVertex vertices[6];
    Quad(vertices, [&](int cx, int cy) {
        // The depth follows the column, 0 at the left edge and 1 at the right, so one quad shows
        // the whole fog range. Rows 0 to 7 and 56 to 63 stay background.
        return ColorVertex{ClipX(cx ? 64.0f : 0.0f), ClipY(cy ? 56.0f : 8.0f), cx ? 1.0f : 0.0f, 0xFFFFFFFF};
    });
    device->SetFVF(kColorFvf);
    device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(ColorVertex));
    cTestImage image = Capture();
    ExpectPixel(image, 0, 32, 0xFFFFFFFF, 6);   // no fog at depth 0
    ExpectPixel(image, 63, 32, 0xFFFF0000, 6);  // all fog at depth 1
    // Half way, white and red mix evenly: green and blue fall to about 0x80. Pixel centres lie
    // half a pixel off the exact depths, (32 + 0.5) / 64 = 0.508, which the tolerance of 6 takes
    // up.
    ExpectPixel(image, 32, 32, 0xFFFF8080, 6);
    ExpectGolden(image, "fog");
}

TEST_F(GLDeviceTest, BlendingAndAlphaTest)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF0000FF, 1.0f, 0);
    // As for untextured geometry: stage 0 off passes the vertex colour and alpha on.
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopDisable);
    // Without the depth test, the result depends on blending and the alpha test alone.
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    // Alpha 0x80 weighs red with 128 / 255 and the blue behind it with 127 / 255, which gives 0x80
    // red and 0x7F blue.
    DrawColorQuad(4, 4, 28, 60, 0.5f, 0x80FF0000);
    // Blending has to be off again before the ramp, or the pixels that pass would mix with the
    // blue and the vertex alpha could not be read back.
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(RenderState::AlphaTestEnable, 1);
    device->SetRenderState(RenderState::AlphaFunc, kCmpGreaterEqual);
    device->SetRenderState(RenderState::AlphaRef, 0x80);
    // Alpha from 0 on the left to 255 on the right: only the right half passes.
    ColorVertex ramp[6];
    Quad(ramp, [&](int cx, int cy) {
        return ColorVertex{ClipX(cx ? 60.0f : 32.0f), ClipY(cy ? 60.0f : 4.0f), 0.5f, cx ? 0xFFFFFFFFu : 0x00FFFFFFu};
    });
    device->SetFVF(kColorFvf);
    device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, ramp, sizeof(ColorVertex));
    cTestImage image = Capture();
    // The target's alpha blends too: 0x80 x 0x80 + 0xFF x 0x7F.
    ExpectPixel(image, 16, 32, 0xBF80007F, 2);
    // Column 34 is near the transparent end, with alpha about 23, below the reference of 128, so
    // the blue background stays.
    ExpectPixel(image, 34, 32, 0xFF0000FF, 0);
    // The ramp runs from column 32 to 60: (58.5 - 32) / 28 * 255 is about 241, or 0xF1.
    ExpectPixel(image, 58, 32, 0xF1FFFFFF, 3);  // written unblended, with the vertex alpha
    ExpectGolden(image, "blend");
}

TEST_F(GLDeviceTest, CullingRemovesTheNamedWindingEitherWay)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    // Per band: a clockwise triangle on the left, a counter-clockwise one on the right.
    const uint32_t cullModes[3] = {kCullCounterClockwise, kCullClockwise, kCullNone};
    device->SetFVF(kColorFvf);
    for (uint32_t band = 0; band < 3; ++band)
    {
        // Three bands of 21 rows take up 63 of the 64. The same clip coordinates serve in each,
        // because the viewport moves and scales them.
        device->SetViewport(DeviceViewport{0, band * 21, kSize, 21, 0.0f, 1.0f});
        device->SetRenderState(RenderState::CullMode, cullModes[band]);
        // Listed top-left, top-right, bottom-left: clockwise on screen. The second triangle swaps
        // its last two corners, which reverses the winding, and has another colour, so a pixel
        // tells which of the two was drawn.
        const ColorVertex clockwise[3] = {
            {-0.9f, 0.9f, 0.5f, 0xFF00FF00}, {-0.1f, 0.9f, 0.5f, 0xFF00FF00}, {-0.9f, -0.9f, 0.5f, 0xFF00FF00}};
        const ColorVertex counter[3] = {
            {0.1f, 0.9f, 0.5f, 0xFFFF00FF}, {0.1f, -0.9f, 0.5f, 0xFFFF00FF}, {0.9f, 0.9f, 0.5f, 0xFFFF00FF}};
        device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, clockwise, sizeof(ColorVertex));
        device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, counter, sizeof(ColorVertex));
    }
    cTestImage image = Capture();
    struct Case
    {
        uint32_t band;
        bool clockwiseShown, counterShown;
    };
    // A mode names the winding that is removed: culling counter-clockwise in band 0 leaves the
    // clockwise triangle on the left.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const Case& c : cases)
    {
        // Six rows below the top of a band, where both triangles are still wide: columns 10 and 40
        // lie inside the left and the right one.
        uint32_t y = c.band * 21 + 6;
        EXPECT_EQ(image.GetPixel(10, y), c.clockwiseShown ? 0xFF00FF00u : 0xFF000000u) << "band " << c.band;
        EXPECT_EQ(image.GetPixel(40, y), c.counterShown ? 0xFFFF00FFu : 0xFF000000u) << "band " << c.band;
    }
    ExpectGolden(image, "cull");
}

TEST_F(GLDeviceTest, ScissorRectangleClipsDrawing)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFFFF0000, 1.0f, 0);
    device->SetRenderState(RenderState::ScissorTestEnable, 1);
    // Right and bottom are outside, so the green covers columns 16 to 47 and rows 16 to 39. The
    // checks sit on both sides of these edges.
    device->SetScissorRect(DeviceRect{16, 16, 48, 40});
    DrawColorQuad(0, 0, 64, 64, 0.5f, 0xFF00FF00);
    cTestImage image = Capture();
    ExpectPixel(image, 16, 16, 0xFF00FF00, 0);
    ExpectPixel(image, 47, 39, 0xFF00FF00, 0);
    ExpectPixel(image, 48, 39, 0xFFFF0000, 0);
    ExpectPixel(image, 47, 40, 0xFFFF0000, 0);
    ExpectPixel(image, 15, 20, 0xFFFF0000, 0);
    ExpectGolden(image, "scissor");
}

TEST_F(GLDeviceTest, TextureRowZeroIsTheTop)
{
    // Row 0 red (its first texel black), then green, blue and white rows.
    const uint32_t rows[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // The single black texel marks the corner. A texture upside down or mirrored would put it
    // elsewhere, which rows of one colour could not show for the horizontal direction.
    auto texture = MakeTexture(4, 4, DeviceTextureUsage::Managed,
                               [&](uint32_t x, uint32_t y) { return x == 0 && y == 0 ? 0xFF000000u : rows[y]; });
    device->Clear(kClearTarget | kClearZBuffer, 0xFF808080, 1.0f, 0);
    device->SetTexture(0, texture.get());
    PointSampling();
    // Four texels over 64 pixels make blocks of 16: (4, 4) reads texel (0, 0), (40, 4) reads
    // column 2 of the red row and (40, 20) falls in the green one.
    DrawTexturedQuad(0, 0, 64, 64);
    cTestImage image = Capture();
    ExpectPixel(image, 4, 4, 0xFF000000, 0);
    ExpectPixel(image, 40, 4, 0xFFFF0000, 0);
    ExpectPixel(image, 40, 20, 0xFF00FF00, 0);
    ExpectPixel(image, 40, 36, 0xFF0000FF, 0);
    ExpectPixel(image, 40, 60, 0xFFFFFFFF, 0);
    ExpectGolden(image, "texture_rows");
}

TEST_F(GLDeviceTest, RenderTargetsAreGrabbedDrawnIntoAndSampledTopFirst)
{
    // The back buffer: four quadrants.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    // Four different colours, so that a flip in either direction changes which colour is found in
    // which corner of the grab.
    DrawColorQuad(0, 0, 32, 32, 0.5f, 0xFFFF0000);
    DrawColorQuad(32, 0, 64, 32, 0.5f, 0xFF00FF00);
    DrawColorQuad(0, 32, 32, 64, 0.5f, 0xFF0000FF);
    DrawColorQuad(32, 32, 64, 64, 0.5f, 0xFFFFFFFF);
    std::unique_ptr<cDeviceTexture> grab(
        device->CreateTexture(32, 32, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
    std::unique_ptr<cDeviceTexture> drawn(
        device->CreateTexture(32, 32, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
    // A null source is the back buffer. It is 64 wide and the target 32, so each quadrant shrinks
    // to 16 x 16 pixels.
    ASSERT_EQ(device->StretchRect(nullptr, grab.get(), kTexfLinear), DeviceResult::Ok);

    // Drawing straight into a target: its viewport is the whole 32 x 32 target.
    ASSERT_EQ(device->SetRenderTarget(drawn.get()), DeviceResult::Ok);
    EXPECT_EQ(device->GetViewport().width, 32u);
    device->Clear(kClearTarget | kClearZBuffer, 0xFFFFFF00, 1.0f, 0);
    // The size 32 makes the helper convert for this target: 16 x 8 pixels in the upper left. With
    // the default of 64 the quad would be half as wide and half as high.
    DrawColorQuad(0, 0, 16, 8, 0.5f, 0xFFFF00FF, 32);
    cTestImage target = Capture(drawn.get());
    ExpectPixel(target, 2, 2, 0xFFFF00FF, 0);
    ExpectPixel(target, 20, 2, 0xFFFFFF00, 0);
    ExpectPixel(target, 2, 20, 0xFFFFFF00, 0);

    // Back to the back buffer before the texture is sampled: a texture that is still the target
    // cannot be read reliably in the same draw.
    ASSERT_EQ(device->SetRenderTarget(nullptr), DeviceResult::Ok);
    device->Clear(kClearTarget | kClearZBuffer, 0xFF404040, 1.0f, 0);
    PointSampling();
    device->SetTexture(0, grab.get());
    // The grab fills the left half, stretched to twice its height, so its quadrants become 16 x 32
    // blocks: red at (8, 8), blue at (8, 56).
    DrawTexturedQuad(0, 0, 32, 64);
    device->SetTexture(0, drawn.get());
    // The second target fills the right half. Its 16 x 8 magenta corner grows to 16 x 16 at
    // columns 32 to 47 and rows 0 to 15, so (36, 4) is magenta and (60, 40) yellow.
    DrawTexturedQuad(32, 0, 64, 64);
    cTestImage image = Capture();
    ExpectPixel(image, 8, 8, 0xFFFF0000, 2);
    ExpectPixel(image, 24, 8, 0xFF00FF00, 2);
    ExpectPixel(image, 8, 56, 0xFF0000FF, 2);
    ExpectPixel(image, 24, 56, 0xFFFFFFFF, 2);
    ExpectPixel(image, 36, 4, 0xFFFF00FF, 0);
    ExpectPixel(image, 60, 40, 0xFFFFFF00, 0);
    ExpectGolden(image, "render_target");
}

TEST_F(GLDeviceTest, ReadBackGivesBlueGreenRedAlphaBytes)
{
    // Four different bytes, so that any swap of channels shows. The value 0x80402010 lies in
    // memory as 10 20 40 80.
    device->Clear(kClearTarget, 0x80402010, 1.0f, 0);
    cTestImage image = Capture();
    const uint8_t expected[4] = {0x10, 0x20, 0x40, 0x80};
    EXPECT_EQ(std::memcmp(image.Bytes().data(), expected, 4), 0);
    // The last pixel as well as the first, which shows that the copy reaches the end of the image.
    EXPECT_EQ(std::memcmp(image.Bytes().data() + (kSize * kSize - 1) * 4, expected, 4), 0);

    // A target without alpha reads back opaque.
    std::unique_ptr<cDeviceTexture> opaque(
        device->CreateTexture(8, 8, DeviceFormat::X8R8G8B8, DeviceTextureUsage::RenderTarget));
    device->SetRenderTarget(opaque.get());
    device->Clear(kClearTarget, 0x80402010, 1.0f, 0);
    // The clear asked for alpha 0x80, but a format without alpha has nowhere to keep it and must
    // read as 0xFF.
    EXPECT_EQ(Capture(opaque.get()).GetPixel(3, 3), 0xFF402010u);
}

TEST_F(GLDeviceTest, MipmapFiltersNeverBlackenTexturesWithoutMipmaps)
{
    // Neighbouring texels differ, so any averaging shows: a 2 x 2 block has two white and two
    // black texels and comes to about 0x80.
    auto checker = [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
    auto mipmapped = MakeTexture(64, 64, DeviceTextureUsage::AutoMipmap, checker);
    auto plain = MakeTexture(64, 64, DeviceTextureUsage::Managed, checker);
    device->Clear(kClearTarget | kClearZBuffer, 0xFFFF0000, 1.0f, 0);
    device->SetSamplerState(0, SamplerState::MinFilter, kTexfLinear);
    device->SetSamplerState(0, SamplerState::MagFilter, kTexfLinear);
    // A mipmap filter on a texture that has no mipmaps makes it incomplete for OpenGL. The device
    // has to keep such a filter away from the plain texture, while the mipmapped one still uses
    // it.
    device->SetSamplerState(0, SamplerState::MipFilter, kTexfLinear);
    device->SetTexture(0, mipmapped.get());
    // 64 texels on 8 pixels is a reduction by 8, well into the mipmap chain.
    DrawTexturedQuad(0, 0, 8, 8);
    device->SetTexture(0, plain.get());
    DrawTexturedQuad(16, 0, 24, 8);
    cTestImage image = Capture();
    // The mipmap chain averages the checker to grey.
    ExpectPixel(image, 4, 4, 0xFF808080, 8);
    int brightest = 0;
    for (uint32_t y = 0; y < 8; ++y)
    {
        for (uint32_t x = 16; x < 24; ++x)
        {
            // Without mipmaps, a pixel's value depends on which texels its sample hits, so the
            // test looks for the brightest of the 64 pixels and not for a fixed colour.
            brightest = std::max(brightest, Channel(image.GetPixel(x, y), 8));
        }
    }
    EXPECT_GT(brightest, 60) << "a texture without mipmaps was sampled as incomplete (black)";
}

TEST_F(GLDeviceTest, StagesCombineAndADisabledStageStopsTheOnesAbove)
{
    auto blue = MakeTexture(2, 2, DeviceTextureUsage::Managed, [](uint32_t, uint32_t) { return 0xFF0000FFu; });
    auto white = MakeTexture(2, 2, DeviceTextureUsage::Managed, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    PointSampling(0);
    PointSampling(1);

    // 1: stage 0 disabled, stage 1 would turn everything blue: the vertex colour shows.
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopDisable);
    // Stage 1 is set up in full, with a texture, so that blue would show if the device looked at
    // it in spite of the disabled stage below.
    device->SetTextureStageState(1, TextureStageState::ColorOp, kTopSelectArg1);
    device->SetTextureStageState(1, TextureStageState::ColorArg1, kTaTexture);
    device->SetTexture(1, blue.get());
    DrawTexturedQuad(0, 0, 16, 16, 0xFF00FF00);

    // 2: a stage without a texture reads white: modulate keeps the vertex colour.
    device->SetTexture(1, nullptr);
    // Stage 1 must be off from here on, or its select of the texture would replace what stage 0
    // computes.
    device->SetTextureStageState(1, TextureStageState::ColorOp, kTopDisable);
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
    DrawTexturedQuad(16, 0, 32, 16, 0xFF804020);

    // 3: modulate twice: grey vertices on white come out full.
    device->SetTexture(0, white.get());
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopModulate2x);
    // 1.0 x 0x80 x 2 is 0x100, just over the limit, and is cut off at 0xFF.
    DrawTexturedQuad(32, 0, 48, 16, 0xFF808080);

    // 4: the water stage: keep the texture factor's alpha of the stage below, the rest from the texture.
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
    // Stage 0 now passes on the vertex colour. The white texture is still set on it but no longer
    // read.
    device->SetTextureStageState(0, TextureStageState::ColorArg1, kTaDiffuse);
    device->SetRenderState(RenderState::TextureFactor, 0xC0FFFFFF);
    device->SetTextureStageState(1, TextureStageState::ColorOp, kTopBlendFactorAlpha);
    device->SetTextureStageState(1, TextureStageState::ColorArg1, kTaCurrent);
    device->SetTextureStageState(1, TextureStageState::ColorArg2, kTaTexture);
    // The alpha has an operation of its own. Taking it from the current value keeps the vertex
    // alpha of 0xFF, so the factor's 0xC0 weighs the colours and does not reach the target.
    device->SetTextureStageState(1, TextureStageState::AlphaOp, kTopSelectArg1);
    device->SetTextureStageState(1, TextureStageState::AlphaArg1, kTaCurrent);
    device->SetTexture(1, blue.get());
    DrawTexturedQuad(48, 0, 64, 16, 0xFFFF0000);

    cTestImage image = Capture();
    ExpectPixel(image, 8, 8, 0xFF00FF00, 0);
    ExpectPixel(image, 24, 8, 0xFF804020, 1);
    ExpectPixel(image, 40, 8, 0xFFFFFFFF, 2);
    // The factor weighs the first argument and its remainder the second: red 255 * 192 / 255 =
    // 0xC0 and blue 255 * 63 / 255 = 0x3F.
    ExpectPixel(image, 56, 8, 0xFFC0003F, 2);  // red x 0xC0/255 + blue x 0x3F/255
    ExpectGolden(image, "stages");
}

TEST_F(GLDeviceTest, BuffersDrawWithBaseVertexAndSixteenBitIndices)
{
    // Room for exactly two quads of four vertices. The refused draw below depends on this size.
    std::unique_ptr<cDeviceBuffer> vertices(device->CreateVertexBuffer(8 * sizeof(ColorVertex), kColorFvf));
    std::unique_ptr<cDeviceBuffer> indices(device->CreateIndexBuffer(6 * sizeof(uint16_t), DeviceFormat::Index16));
    ColorVertex* vertex = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, reinterpret_cast<void**>(&vertex)), DeviceResult::Ok);
    // Two quads of four corners: top-left, top-right, bottom-left, bottom-right.
    for (int quad = 0; quad < 2; ++quad)
    {
        float left = quad ? 34.0f : 2.0f, right = left + 28.0f;
        uint32_t color = quad ? 0xFF00FFFFu : 0xFFFFFF00u;
        vertex[quad * 4 + 0] = ColorVertex{ClipX(left), ClipY(2), 0.5f, color};
        vertex[quad * 4 + 1] = ColorVertex{ClipX(right), ClipY(2), 0.5f, color};
        vertex[quad * 4 + 2] = ColorVertex{ClipX(left), ClipY(30), 0.5f, color};
        vertex[quad * 4 + 3] = ColorVertex{ClipX(right), ClipY(30), 0.5f, color};
    }
    vertices->Unlock();
    uint16_t* index = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&index)), DeviceResult::Ok);
    // Corners 1 and 2 are shared by both triangles, and both run clockwise like those of Quad, so
    // either quad is treated alike by culling.
    const uint16_t values[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(index, values, sizeof(values));
    indices->Unlock();

    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetFVF(kColorFvf);
    device->SetStreamSource(vertices.get(), 0, sizeof(ColorVertex));
    device->SetIndices(indices.get());
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), DeviceResult::Ok);
    // The base is added to the indices: 0 to 3 become vertices 4 to 7, the cyan quad, without
    // touching the index buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2), DeviceResult::Ok);
    // Base 5 with four vertices would reach vertex 8, one past the end of the buffer, so the
    // device has to refuse the draw.
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 5, 0, 4, 0, 2), DeviceResult::InvalidCall);
    // A strip through the first quad's corners, without indices, from vertex 4.
    device->SetViewport(DeviceViewport{0, 32, kSize, 32, 0.0f, 1.0f});
    // Two triangles of a strip use four vertices, 4 to 7. Their rows 2 to 30 of 64 are squeezed
    // into a viewport of 32 rows that starts at 32, so the quad lands on rows 33 to 46.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 4, 2), DeviceResult::Ok);
    cTestImage image = Capture();
    ExpectPixel(image, 16, 16, 0xFFFFFF00, 0);
    ExpectPixel(image, 48, 16, 0xFF00FFFF, 0);
    ExpectPixel(image, 48, 40, 0xFF00FFFF, 0);
    // Nothing of the yellow quad shows in the lower half, which proves that the strip started at
    // vertex 4.
    ExpectPixel(image, 16, 40, 0xFF000000, 0);
}

// The job thread makes and fills textures; OpenGL objects are made on the main thread when drawn.
TEST_F(GLDeviceTest, TexturesMadeOnAnotherThreadDrawOnTheMainThread)
{
    cDeviceTexture* made = nullptr;
    std::thread loader([&] {
        made = device->CreateTexture(4, 4, DeviceFormat::A8R8G8B8, DeviceTextureUsage::AutoMipmap);
        LockedRect locked;
        if (made && made->Lock(locked, false) == DeviceResult::Ok)
        {
            for (uint32_t i = 0; i < 16; ++i)
            {
                const uint32_t cyan = 0xFF00FFFF;
                // Writes 16 texels one after the other, which relies on a 4-wide row taking
                // exactly 16 bytes.
                std::memcpy(locked.bits + i * 4, &cyan, 4);
            }
            made->Unlock();
        }
    });
    // The join comes before the pointer is read: the thread writes it by reference, and the join
    // makes that write visible here.
    loader.join();
    ASSERT_TRUE(made);
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, made);
    PointSampling();
    DrawTexturedQuad(0, 0, 32, 32);
    // Destroyed on another thread: its OpenGL texture goes at the next main-thread call.
    std::thread unloader([&] { delete made; });
    unloader.join();
    EXPECT_EQ(device->GetTexture(0), nullptr);
    // Stage 0 has no texture now and reads white, so the quad shows its vertex colour.
    DrawTexturedQuad(32, 0, 64, 32, 0xFFFF00FF);
    cTestImage image = Capture();
    ExpectPixel(image, 16, 16, 0xFF00FFFF, 0);
    ExpectPixel(image, 48, 16, 0xFFFF00FF, 0);
}

TEST_F(GLDeviceTest, DrawingIsRefusedOffTheMainThread)
{
    // Starts as Ok, the opposite of what is expected, so the check passes only if the call itself
    // returned the refusal. The comparison is made after the join, on the test's own thread.
    DeviceResult cleared = DeviceResult::Ok;
    std::thread other([&] { cleared = device->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0); });
    other.join();
    EXPECT_EQ(cleared, DeviceResult::InvalidCall);
}

TEST_F(GLDeviceTest, RenderTargetsCannotBeLocked)
{
    std::unique_ptr<cDeviceTexture> target(
        device->CreateTexture(16, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
    std::unique_ptr<cDeviceTexture> dynamic(
        device->CreateTexture(16, 16, DeviceFormat::A8, DeviceTextureUsage::Dynamic));
    LockedRect locked;
    // The dynamic texture beside it shows that the refusal belongs to the render target and not to
    // locking as such.
    EXPECT_EQ(target->Lock(locked, false), DeviceResult::InvalidCall);
    EXPECT_EQ(dynamic->Lock(locked, false), DeviceResult::Ok);
    // The format has one byte a texel, so 16 texels make a pitch of 16.
    EXPECT_EQ(locked.pitch, 16u);
    dynamic->Unlock();
}

TEST_F(GLDeviceTest, PresentsAndResetsToANewSize)
{
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::Ok);
    device->Clear(kClearTarget | kClearZBuffer, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(device->Present(), DeviceResult::Ok);
    std::unique_ptr<cDeviceTexture> target(
        device->CreateTexture(8, 8, DeviceFormat::A8R8G8B8, DeviceTextureUsage::RenderTarget));
    PresentParameters parameters = Parameters();
    parameters.backBufferWidth = 32;
    parameters.backBufferHeight = 16;
    // A living render target blocks the reset. The call must be refused without harm to the
    // device, since the same parameters are used again as soon as the target is gone.
    EXPECT_EQ(device->Reset(parameters), DeviceResult::InvalidCall) << "a render target still lives";
    target.reset();
    // Lighting is already off from the fixture; setting it here makes plain that the 1 read after
    // the reset is the default coming back and not a leftover.
    device->SetRenderState(RenderState::Lighting, 0);
    ASSERT_EQ(device->Reset(parameters), DeviceResult::Ok);
    EXPECT_EQ(device->GetRenderState(RenderState::Lighting), 1u);
    // The viewport follows the new back buffer without a call to set it.
    EXPECT_EQ(device->GetViewport().width, 32u);
    device->Clear(kClearTarget, 0xFF123456, 1.0f, 0);
    std::unique_ptr<cDeviceTexture> readBack(
        device->CreateTexture(32, 16, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
    ASSERT_EQ(device->GetRenderTargetData(nullptr, readBack.get()), DeviceResult::Ok);
    LockedRect locked;
    ASSERT_EQ(readBack->Lock(locked, true), DeviceResult::Ok);
    // The last pixel of the 32 x 16 buffer: column 31, row 15, and byte 2 of blue, green, red,
    // alpha is the red 0x12 of the clear colour.
    EXPECT_EQ(locked.bits[31 * 4 + 15 * locked.pitch + 2], 0x12);
    readBack->Unlock();
    EXPECT_EQ(device->Present(), DeviceResult::Ok);
}

// The lit specular part is added after the stages: a black texture darkens the lit colour but
// leaves the highlight; with specular off there is none.
TEST_F(GLDeviceTest, SpecularHighlightsAreAddedAfterTheStages)
{
    auto black = MakeTexture(2, 2, DeviceTextureUsage::Managed, [](uint32_t, uint32_t) { return 0xFF000000u; });
    // The background has no green, and the checks read green, so what they find comes from the
    // quads.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000080, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, 0xFF404040);
    DeviceMaterial material{};
    material.diffuse = material.ambient = DeviceColorValue{1, 1, 1, 1};
    material.specular = DeviceColorValue{1, 1, 1, 1};
    // A low power spreads the highlight widely, so it is strong over the whole quad and not in one
    // spot that the vertices could miss.
    material.power = 1.0f;
    device->SetMaterial(material);
    DeviceLight light{};
    light.type = kLightDirectional;
    light.diffuse = light.specular = DeviceColorValue{1, 1, 1, 1};
    light.direction = DeviceVector{0, 0, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    // Modulating with black turns the lit colour to 0, ambient included. Any brightness left must
    // have been added after the stage.
    device->SetTexture(0, black.get());
    PointSampling();
    device->SetFVF(kLitFvf);
    auto quad = [&](float left) {
        LitVertex vertices[6];
        Quad(vertices, [&](int cx, int cy) {
            return LitVertex{ClipX(cx ? left + 24 : left),
                             ClipY(cy ? 40.0f : 16.0f),
                             0.5f,
                             0,
                             0,
                             -1,
                             0xFFFFFFFF,
                             float(cx),
                             float(cy)};
        });
        EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(LitVertex)),
                  DeviceResult::Ok);
    };
    struct Case
    {
        uint32_t specularEnable;
        float left;
        bool highlight;
    };
    // The same quad twice, at columns 4 to 27 with specular on and 36 to 59 with it off, so the
    // one difference in state accounts for the difference in colour.
    const Case cases[] = {{1, 4, true}, {0, 36, false}};
    for (const Case& c : cases)
    {
        device->SetRenderState(RenderState::SpecularEnable, c.specularEnable);
        quad(c.left);
    }
    cTestImage image = Capture();
    for (const Case& c : cases)
    {
        // The middle of the quad, 12 columns from its left edge and in row 28 between 16 and 40.
        int green = Channel(image.GetPixel(uint32_t(c.left) + 12, 28), 8);
        if (c.highlight)
        {
            EXPECT_GT(green, 200) << "specular on";
        }
        else
        {
            EXPECT_LT(green, 8) << "specular off";
        }
    }
}

// Matrices are sent only when they differ from what OpenGL holds: each change between draws must
// still reach the next draw, whichever matrix changed and whatever was loaded in between.
TEST_F(GLDeviceTest, TransformsChangedBetweenDrawsMoveTheNextDraw)
{
    // The offset sits in row 3, as positions are row vectors multiplied from the left. In column 3
    // it would change w and not move the quad.
    auto translation = [](float x, float y) {
        DeviceMatrix matrix = DeviceMatrix::Identity();
        matrix.m[3][0] = x;
        matrix.m[3][1] = y;
        return matrix;
    };
    struct Case
    {
        TransformType type;
        float x, y;          // clip units: 0.25 is 8 pixels
        // The offsets of the three matrices add up. In the fifth step the world gives 0.5 and the
        // projection -0.5, so the quad returns to column 0, while the view's y of -0.5 keeps it in
        // row 16. If one change were lost, the quad would land in another step's place.
        uint32_t left, top;  // where the 8 x 8 quad lands
    };
    // Each step changes one matrix and keeps the others.
    const Case cases[] = {
        {TransformType::World, 0.0f, 0.0f, 0, 0},
        {TransformType::Projection, 0.5f, 0.0f, 16, 0},
        {TransformType::View, 0.0f, -0.5f, 16, 16},
        {TransformType::World, 0.5f, 0.0f, 32, 16},
        {TransformType::Projection, -0.5f, 0.0f, 0, 16},
        {TransformType::View, 0.0f, -1.0f, 0, 32},
        // The view is kept with its mirror between draws: a world after a new view takes that one.
        {TransformType::View, 1.0f, -1.0f, 32, 32},
        {TransformType::World, 0.0f, 0.0f, 16, 32},
    };
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    const uint32_t colors[count] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                    0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF, 0xFF808080};
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::ZEnable, 0);
    for (int i = 0; i < count; ++i)
    {
        device->SetTransform(cases[i].type, translation(cases[i].x, cases[i].y));
        // The vertices are the same in each step, so the place of the colour on screen comes from
        // the matrices alone.
        DrawColorQuad(0, 0, 8, 8, 0.5f, colors[i]);
    }
    cTestImage image = Capture();
    for (int i = 0; i < count; ++i)
    {
        ExpectPixel(image, cases[i].left + 4, cases[i].top + 4, colors[i], 0);
    }
    // A place no step leads to, which must still have the clear colour.
    ExpectPixel(image, 4, 52, 0xFF000000, 0);
}

// A stage's texture matrix is loaded with the matrix mode switched; the world that follows must
// still go to the modelview, and a stage that comes back must use the matrix it has by then.
TEST_F(GLDeviceTest, TextureMatricesAndTheWorldKeepToTheirOwnStacks)
{
    // Left texel red, right texel green.
    auto halves = MakeTexture(2, 1, DeviceTextureUsage::Managed,
                              [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; });
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetTexture(0, halves.get());
    PointSampling();
    DeviceMatrix halfU = DeviceMatrix::Identity();
    halfU.m[0][0] = 0.5f;  // u from 0..1 to 0..0.5: the red texel only
    device->SetTransform(TransformType::Texture0, halfU);
    // Without this flag the stage would pass the coordinates on untouched and the matrix set above
    // would have no effect.
    device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, kTtffCount2);
    DrawTexturedQuad(0, 0, 16, 16);

    DeviceMatrix right = DeviceMatrix::Identity();
    right.m[3][0] = 0.5f;  // 16 pixels
    device->SetTransform(TransformType::World, right);
    device->SetTransform(TransformType::Texture0, DeviceMatrix::Identity());
    // World and texture matrix both changed since the last draw. The quad has to move 16 pixels to
    // the right and show both texels again: red at column 18, green at column 30.
    DrawTexturedQuad(0, 0, 16, 16);

    // The stage goes off, its matrix changes, and it comes back with the new one.
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopDisable);
    // The world still shifts by 16 pixels, so this quad lands on columns 16 to 31. Blue is in
    // neither texel, which shows that the stage was off.
    DrawTexturedQuad(0, 16, 16, 32, 0xFF0000FF);
    DeviceMatrix rightHalf = DeviceMatrix::Identity();
    rightHalf.m[0][0] = 0.5f;
    // For two coordinates the offset stands in row 2, unlike the row 3 of a position: u becomes u
    // * 0.5 + 0.5.
    rightHalf.m[2][0] = 0.5f;  // u from 0.5 to 1: the green texel only
    device->SetTransform(TransformType::Texture0, rightHalf);
    // The matrix was changed while the stage was off. On its return the stage must load the new
    // one and not the identity it last used.
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
    DrawTexturedQuad(16, 16, 32, 32);

    cTestImage image = Capture();
    ExpectPixel(image, 2, 8, 0xFFFF0000, 0);
    ExpectPixel(image, 14, 8, 0xFFFF0000, 0);
    ExpectPixel(image, 18, 8, 0xFFFF0000, 0);  // moved by the world, both texels
    ExpectPixel(image, 30, 8, 0xFF00FF00, 0);
    ExpectPixel(image, 24, 24, 0xFF0000FF, 0);  // stage off: the vertex colour
    ExpectPixel(image, 34, 24, 0xFF00FF00, 0);
    ExpectPixel(image, 46, 24, 0xFF00FF00, 0);
}

// The same texture on the same stage from draw to draw: each kind of change in between must
// reach the next draw on its own.
TEST_F(GLDeviceTest, StageChangesBetweenDrawsOfOneTextureReachTheNextDraw)
{
    // Left texel red, right texel green: linear filtering mixes them between the texel centres,
    // and at u = 1 as well when u wraps.
    auto halves = MakeTexture(2, 1, DeviceTextureUsage::Managed,
                              [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; });
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, halves.get());
    PointSampling();
    // The first cases read the texture factor while the texture stays bound, so a new factor has
    // to reach the draw although no texture changed.
    device->SetTextureStageState(0, TextureStageState::ColorArg1, kTaTFactor);
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
    struct Case
    {
        const char* change;
        // Run just before the case's draw. The changes add up from case to case, so their order
        // cannot be altered: the clamped and wrapped cases need the linear filter set before them.
        std::function<void()> apply;
        float u;            // in the middle of the quad, which spans u - 0.25 to u + 0.25
        uint32_t expected;  // there
    };
    const Case cases[] = {
        {"texture factor", [&] { device->SetRenderState(RenderState::TextureFactor, 0xFF0000FF); }, 0.5f, 0xFF0000FF},
        {"texture factor again", [&] { device->SetRenderState(RenderState::TextureFactor, 0xFFFFFF00); }, 0.5f,
         0xFFFFFF00},
        {"colour argument", [&] { device->SetTextureStageState(0, TextureStageState::ColorArg1, kTaTexture); }, 0.75f,
         0xFF00FF00},
        {"filter",
         [&] {
             device->SetSamplerState(0, SamplerState::MagFilter, kTexfLinear);
             device->SetSamplerState(0, SamplerState::MinFilter, kTexfLinear);
         },
         0.5f, 0xFF808000},
        {"clamped", [&] { device->SetSamplerState(0, SamplerState::AddressU, kAddressClamp); }, 1.0f, 0xFF00FF00},
        {"wrapped", [&] { device->SetSamplerState(0, SamplerState::AddressU, kAddressWrap); }, 1.0f, 0xFF808000},
        {"point again", [&] { PointSampling(); }, 0.25f, 0xFFFF0000},
    };
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    for (int i = 0; i < count; ++i)
    {
        // At u = 0.5 linear filtering takes half of each texel, 0xFF808000. At u = 1, clamping
        // stays in the green texel, while wrapping reaches round to the red one and mixes again.
        cases[i].apply();
        TexturedVertex vertices[6];
        // Four cells of 16 pixels in a row: case 5 is drawn at column 16, row 16.
        float left = float(i % 4) * 16.0f, top = float(i / 4) * 16.0f;
        Quad(vertices, [&](int cx, int cy) {
            return TexturedVertex{ClipX(cx ? left + 16 : left),
                                  ClipY(cy ? top + 16 : top),
                                  0.5f,
                                  0xFFFFFFFF,
                                  cases[i].u + (cx ? 0.25f : -0.25f),
                                  0.5f};
        });
        device->SetFVF(kTexturedFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices, sizeof(TexturedVertex)),
                  DeviceResult::Ok);
    }
    cTestImage image = Capture();
    for (int i = 0; i < count; ++i)
    {
        uint32_t x = uint32_t(i % 4) * 16 + 8, y = uint32_t(i / 4) * 16 + 8;
        uint32_t actual = image.GetPixel(x, y);
        // The pixel centre lies half a pixel right of the quad's middle, which is 0.016 in u and
        // moves a linear mix by about 8 of 255, so the tolerance is wider here.
        EXPECT_LE(ColorDistance(actual, cases[i].expected), 8)
            << cases[i].change << ": " << std::hex << actual << ", expected " << cases[i].expected;
    }
}

// Render states are looked at again only after one was set (or the viewport, the scissor
// rectangle or the target): each change between two draws must reach the second one.
TEST_F(GLDeviceTest, RenderStatesChangedBetweenDrawsReachTheNextDraw)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    DeviceMaterial material{};
    material.ambient = material.diffuse = DeviceColorValue{1, 1, 1, 1};
    device->SetMaterial(material);
    // Lets the alpha test and the blending cases work with the alpha written in the vertex colour.
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, kTaDiffuse);  // the vertices' alpha
    auto cellRect = [](int cell) {
        // Eight cells of 8 pixels in a row: cell 9 gets column 8, row 8.
        uint32_t left = uint32_t(cell % 8) * 8, top = uint32_t(cell / 8) * 8;
        return DeviceRect{int32_t(left), int32_t(top), int32_t(left + 8), int32_t(top + 8)};
    };
    struct Case
    {
        const char* change;
        // Gets the number of its cell, because some cases put the scissor rectangle or the
        // viewport on that cell. As in the test before, a case builds on the states left by
        // earlier ones.
        std::function<void(int cell)> apply;
        uint32_t color;     // of the quad drawn over the cell
        uint32_t expected;  // red, green, blue in the middle of the cell
        bool wholeTarget;   // the quad covers the whole target (the viewport makes it the cell)
    };
    const Case cases[] = {
        {"alpha test rejects",
         [&](int) {
             // Alpha 0x40 is not greater than 0x80, so nothing is written. The next case lowers
             // the reference to 0x20 and the same colour passes.
             device->SetRenderState(RenderState::AlphaTestEnable, 1);
             device->SetRenderState(RenderState::AlphaFunc, kCmpGreater);
             device->SetRenderState(RenderState::AlphaRef, 0x80);
         },
         0x40FF0000, 0x000000, false},
        {"alpha reference lowered", [&](int) { device->SetRenderState(RenderState::AlphaRef, 0x20); }, 0x40FF0000,
         0xFF0000, false},
        {"alpha test off",
         [&](int) {
             // The reference goes back to a value that would reject alpha 0x40, so the quad shows
             // only if the test is really off.
             device->SetRenderState(RenderState::AlphaRef, 0x80);
             device->SetRenderState(RenderState::AlphaTestEnable, 0);
         },
         0x40FF0000, 0xFF0000, false},
        {"blending",
         [&](int) {
             // Half red over black gives 0x80. The next case has the same alpha with blending off
             // and must show its green in full.
             device->SetRenderState(RenderState::AlphaBlendEnable, 1);
             device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
             device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
         },
         0x80FF0000, 0x800000, false},
        {"blending off", [&](int) { device->SetRenderState(RenderState::AlphaBlendEnable, 0); }, 0x8000FF00, 0x00FF00,
         false},
        {"clockwise culled", [&](int) { device->SetRenderState(RenderState::CullMode, kCullClockwise); }, 0xFF0000FF,
         0x000000, false},
        {"culling off", [&](int) { device->SetRenderState(RenderState::CullMode, kCullNone); }, 0xFF0000FF, 0x0000FF,
         false},
        {"depth test fails", [&](int) { device->SetRenderState(RenderState::ZFunc, kCmpGreater); }, 0xFFFFFF00,
         0x000000, false},
        {"depth test passes", [&](int) { device->SetRenderState(RenderState::ZFunc, kCmpLessEqual); }, 0xFFFFFF00,
         0xFFFF00, false},
        {"scissor elsewhere",
         [&](int) {
             // These 4 x 4 pixels lie in cell 0, far from the cell being drawn, so the quad must
             // vanish without changing cell 0's colour.
             device->SetScissorRect(DeviceRect{0, 0, 4, 4});
             device->SetRenderState(RenderState::ScissorTestEnable, 1);
         },
         0xFFFF00FF, 0x000000, false},
        {"scissor over the cell", [&](int cell) { device->SetScissorRect(cellRect(cell)); }, 0xFFFF00FF, 0xFF00FF,
         false},
        {"scissor off", [&](int) { device->SetRenderState(RenderState::ScissorTestEnable, 0); }, 0xFF00FFFF, 0x00FFFF,
         false},
        {"viewport on the cell",
         [&](int cell) {
             DeviceRect r = cellRect(cell);
             // The quad for this case covers the whole target in clip space and is shrunk into the
             // cell by the viewport. With the old viewport it would paint over the cells checked
             // later.
             device->SetViewport(DeviceViewport{uint32_t(r.left), uint32_t(r.top), 8, 8, 0.0f, 1.0f});
         },
         0xFFFF8000, 0xFF8000, true},
        {"viewport back",
         [&](int) {
             device->SetViewport(DeviceViewport{0, 0, kSize, kSize, 0.0f, 1.0f});
         },
         0xFF80FF00, 0x80FF00, false},
        {"lit by ambient light",
         [&](int) {
             // The vertices have no normals and no light is enabled, so white vertices come out in
             // the ambient colour.
             device->SetRenderState(RenderState::Ambient, 0xFF404040);
             device->SetRenderState(RenderState::Lighting, 1);
         },
         0xFFFFFFFF, 0x404040, false},
        {"ambient light changed", [&](int) { device->SetRenderState(RenderState::Ambient, 0xFF808080); }, 0xFFFFFFFF,
         0x808080, false},
        {"lighting off", [&](int) { device->SetRenderState(RenderState::Lighting, 0); }, 0xFFFFFFFF, 0xFFFFFF, false},
    };
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    for (int i = 0; i < count; ++i)
    {
        cases[i].apply(i);
        // The quad's corners are worked out for the full 64 x 64 target. That is why the case that
        // narrows the viewport asks for the whole target.
        DeviceRect r = cases[i].wholeTarget ? DeviceRect{0, 0, int32_t(kSize), int32_t(kSize)} : cellRect(i);
        DrawColorQuad(float(r.left), float(r.top), float(r.right), float(r.bottom), 0.5f, cases[i].color);
    }
    cTestImage image = Capture();
    for (int i = 0; i < count; ++i)
    {
        DeviceRect r = cellRect(i);
        // The alpha is set to opaque on both sides, since the cases write various alphas and the
        // table lists red, green and blue alone.
        uint32_t actual = image.GetPixel(uint32_t(r.left) + 4, uint32_t(r.top) + 4) | 0xFF000000;
        uint32_t expected = cases[i].expected | 0xFF000000;
        EXPECT_LE(ColorDistance(actual, expected), 2)
            << cases[i].change << ": " << std::hex << actual << ", expected " << expected;
    }
}

// Small vertex arrays are copied into one block the arrays keep pointing at, larger ones are read
// where they are: draws from either kind, one after the other, must each show their own vertices.
TEST_F(GLDeviceTest, SmallAndLargeVertexArraysInTurnDrawTheirOwnVertices)
{
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    struct Case
    {
        uint32_t vertices;  // in the array; the quad is made of its last four
        uint32_t color;
    };
    // 16 bytes a vertex: 4,000 of them are past what is copied.
    const Case cases[] = {{4, 0xFFFF0000},    {4000, 0xFF00FF00}, {8, 0xFF0000FF}, {6, 0xFFFFFF00},
                          {4000, 0xFFFF00FF}, {4001, 0xFF00FFFF}, {4, 0xFFFFFFFF}};
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    device->SetFVF(kColorFvf);
    for (int i = 0; i < count; ++i)
    {
        const Case& c = cases[i];
        float left = float(i % 4) * 16.0f, top = float(i / 4) * 16.0f;
        // Every vertex but the quad's lies off the target, so a draw from the wrong array shows nowhere.
        std::vector<ColorVertex> vertices(c.vertices, ColorVertex{5.0f, 5.0f, 0.5f, 0xFF808080});
        // The quad takes the end of the array: with 4,000 vertices it is 3996 to 3999. A copy cut
        // short, or a pointer left on an earlier small array, would miss it.
        uint32_t first = c.vertices - 4;
        const int corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k)
        {
            vertices[first + k] = ColorVertex{ClipX(left + 16.0f * float(corners[k][0])),
                                              ClipY(top + 16.0f * float(corners[k][1])), 0.5f, c.color};
        }
        const uint16_t indices[6] = {uint16_t(first),     uint16_t(first + 1), uint16_t(first + 2),
                                     uint16_t(first + 1), uint16_t(first + 3), uint16_t(first + 2)};
        // The indices also come from client memory. The vertex count covers the whole array, as
        // the quad lies at its end.
        EXPECT_EQ(device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, c.vertices, 2, indices,
                                                 DeviceFormat::Index16, vertices.data(), sizeof(ColorVertex)),
                  DeviceResult::Ok);
    }
    cTestImage image = Capture();
    for (int i = 0; i < count; ++i)
    {
        ExpectPixel(image, uint32_t(i % 4) * 16 + 8, uint32_t(i / 4) * 16 + 8, cases[i].color, 0);
    }
    // The seven cells fill the two upper rows but for one place, so this corner must still be
    // black.
    ExpectPixel(image, 56, 56, 0xFF000000, 0);
}

// Two stages reading two coordinate sets: each unit's array must point at its own set, also when
// the next draw brings other vertices.
TEST_F(GLDeviceTest, EachStageReadsItsOwnCoordinateSet)
{
    // Two coordinate pairs after the colour make 32 bytes a vertex. The format code below has to
    // describe this layout.
    struct TwoSetVertex
    {
        float x, y, z;
        uint32_t color;
        float u0, v0, u1, v1;
    };
    constexpr uint32_t kTwoSetFvf = 0x242;
    // Stage 0: red on the left, white on the right. Stage 1: white on the left, blue on the right.
    auto first = MakeTexture(2, 1, DeviceTextureUsage::Managed,
                             [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF0000u : 0xFFFFFFFFu; });
    auto second = MakeTexture(2, 1, DeviceTextureUsage::Managed,
                              [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFFFFFFu : 0xFF0000FFu; });
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, first.get());
    device->SetTexture(1, second.get());
    PointSampling(0);
    PointSampling(1);
    device->SetTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
    device->SetTextureStageState(1, TextureStageState::ColorOp, kTopModulate);
    device->SetTextureStageState(1, TextureStageState::ColorArg1, kTaTexture);
    device->SetTextureStageState(1, TextureStageState::ColorArg2, kTaCurrent);
    // Stage 1 reads the second pair of coordinates. Left at the first, the third quad would give
    // red x white and stay red, where red x blue is black.
    device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    device->SetFVF(kTwoSetFvf);
    // u0 picks stage 0's texel, u1 stage 1's, per quad: (0.25, 0.25) red x white, (0.75, 0.75)
    // white x blue, (0.25, 0.75) red x blue. Each quad has vertices of its own.
    const float sets[3][2] = {{0.25f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
    TwoSetVertex vertices[3][6];
    for (int i = 0; i < 3; ++i)
    {
        float left = i * 16.0f;
        Quad(vertices[i], [&](int cx, int cy) {
            return TwoSetVertex{ClipX(cx ? left + 16 : left),
                                ClipY(cy ? 16.0f : 0.0f),
                                0.5f,
                                0xFFFFFFFF,
                                sets[i][0],
                                0.5f,
                                sets[i][1],
                                0.5f};
        });
        // Each quad is drawn from its own array with no state change in between, so both units'
        // pointers must move with the vertices.
        EXPECT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, vertices[i], sizeof(TwoSetVertex)),
                  DeviceResult::Ok);
    }
    cTestImage image = Capture();
    ExpectPixel(image, 8, 8, 0xFFFF0000, 0);
    ExpectPixel(image, 24, 8, 0xFF0000FF, 0);
    ExpectPixel(image, 40, 8, 0xFF000000, 0);
}

// Buffers made after others were destroyed draw their own data: OpenGL unbinds a deleted buffer,
// and drivers that hand its name out again must not find the old binding standing in.
TEST_F(GLDeviceTest, NewBuffersDrawAfterOldOnesWereDestroyed)
{
    // The ASSERT macros return from this lambda alone, which is why it returns nothing and hands
    // the buffers back through references.
    auto makeQuad = [&](float left, uint32_t color, std::unique_ptr<cDeviceBuffer>& vertices,
                        std::unique_ptr<cDeviceBuffer>& indices) {
        vertices.reset(device->CreateVertexBuffer(4 * sizeof(ColorVertex), kColorFvf));
        indices.reset(device->CreateIndexBuffer(6 * sizeof(uint16_t), DeviceFormat::Index16));
        ColorVertex* vertex = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, reinterpret_cast<void**>(&vertex)), DeviceResult::Ok);
        vertex[0] = ColorVertex{ClipX(left), ClipY(0), 0.5f, color};
        vertex[1] = ColorVertex{ClipX(left + 16), ClipY(0), 0.5f, color};
        vertex[2] = ColorVertex{ClipX(left), ClipY(16), 0.5f, color};
        vertex[3] = ColorVertex{ClipX(left + 16), ClipY(16), 0.5f, color};
        vertices->Unlock();
        uint16_t* index = nullptr;
        ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&index)), DeviceResult::Ok);
        const uint16_t values[6] = {0, 1, 2, 1, 3, 2};
        std::memcpy(index, values, sizeof(values));
        indices->Unlock();
    };
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetFVF(kColorFvf);
    const uint32_t colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int round = 0; round < 3; ++round)
    {
        // Declared inside the loop, so both buffers are destroyed at the end of a round, while the
        // device still has them set, and the next round makes its own after that.
        std::unique_ptr<cDeviceBuffer> vertices, indices;
        makeQuad(round * 16.0f, colors[round], vertices, indices);
        device->SetStreamSource(vertices.get(), 0, sizeof(ColorVertex));
        device->SetIndices(indices.get());
        EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), DeviceResult::Ok);
        // Drawn from client memory in between, which unbinds the buffers.
        if (round == 1)
        {
            // Round 1 leaves client memory as the vertex source, so round 2 has to bind its new
            // buffers again, even if they have the names of old ones.
            DrawColorQuad(0, 32, 16, 48, 0.5f, 0xFFFFFFFF);
        }
    }
    cTestImage image = Capture();
    for (int round = 0; round < 3; ++round)
    {
        // A round that drew with old data would repeat an earlier place and colour and leave its
        // own cell black.
        ExpectPixel(image, round * 16 + 8, 8, colors[round], 0);
    }
    ExpectPixel(image, 8, 40, 0xFFFFFFFF, 0);
}

// A back buffer without alpha on a window of its size: on the offscreen driver the device draws
// into the window's own framebuffer, whose rows run bottom first. Nothing may tell it from a
// render target: the same drawing gives the same pixels in both, read back or grabbed.
class GLWindowBackBufferTest : public GLDeviceTest
{
protected:
    // Set in the constructor because the base fixture's SetUp, which creates the device, runs
    // after it.
    GLWindowBackBufferTest() { backBufferFormat = DeviceFormat::X8R8G8B8; }

    // Clears in a viewport and a scissor rectangle, both windings culled in a viewport band,
    // diagonal edges, a texture's rows, depth, lines, a lit quad and fog.
    void DrawScene(cDeviceTexture* texture)
    {
        // The scene is drawn twice and compared, so it starts by setting what it needs and ends by
        // restoring the states it changed.
        device->SetRenderState(RenderState::Lighting, 0);
        device->Clear(kClearTarget | kClearZBuffer, 0xFF204080, 1.0f, 0);
        // Rows 6 to 15, not centred on the target, so that a viewport counted from the wrong edge
        // would move the red block.
        device->SetViewport(DeviceViewport{4, 6, 24, 10, 0.0f, 1.0f});
        device->Clear(kClearTarget, 0xFFFF0000, 1.0f, 0);
        device->SetViewport(DeviceViewport{0, 0, kSize, kSize, 0.0f, 1.0f});
        device->SetRenderState(RenderState::ScissorTestEnable, 1);
        device->SetScissorRect(DeviceRect{40, 2, 60, 20});
        device->Clear(kClearTarget, 0xFF00FF00, 1.0f, 0);
        // The quad spans rows 0 to 11, but the scissor rectangle cuts it to columns 40 to 59 from
        // row 2 on. Below row 11 the green of the clear stays visible.
        DrawColorQuad(30, 0, 64, 12, 0.5f, 0xFFFFFF00);
        device->SetRenderState(RenderState::ScissorTestEnable, 0);

        device->SetViewport(DeviceViewport{0, 24, kSize, 20, 0.0f, 1.0f});
        // Turning the rows over also reverses the winding on screen, so the device must adapt
        // culling to the target. Here the clockwise triangle stays and the counter-clockwise one
        // goes.
        device->SetRenderState(RenderState::CullMode, kCullCounterClockwise);
        device->SetFVF(kColorFvf);
        // Uneven corners and a different colour at each one: slanted edges and interpolated
        // colours show a shift of a single row that a plain rectangle could hide.
        const ColorVertex clockwise[3] = {
            {-0.93f, 0.87f, 0.5f, 0xFF00FF00}, {-0.11f, 0.71f, 0.5f, 0xFFFF00FF}, {-0.77f, -0.91f, 0.5f, 0xFF00FFFF}};
        const ColorVertex counter[3] = {
            {0.13f, 0.83f, 0.5f, 0xFFFF00FF}, {0.21f, -0.77f, 0.5f, 0xFFFFFFFF}, {0.89f, 0.61f, 0.5f, 0xFFFF0000}};
        device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, clockwise, sizeof(ColorVertex));
        device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, counter, sizeof(ColorVertex));
        device->SetRenderState(RenderState::CullMode, kCullClockwise);
        // With the mode reversed, a counter-clockwise triangle must now appear in the right half.
        const ColorVertex counterRight[3] = {
            {0.33f, 0.9f, 0.5f, 0xFF8080FF}, {0.41f, -0.9f, 0.5f, 0xFF8080FF}, {0.97f, 0.2f, 0.5f, 0xFF8080FF}};
        device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, counterRight, sizeof(ColorVertex));
        device->SetRenderState(RenderState::CullMode, kCullNone);
        device->SetViewport(DeviceViewport{0, 0, kSize, kSize, 0.0f, 1.0f});

        device->SetTexture(0, texture);
        PointSampling();
        TexturedVertex textured[6];
        Quad(textured, [&](int cx, int cy) {
            return TexturedVertex{
                ClipX(cx ? 20.0f : 2.0f), ClipY(cy ? 62.0f : 46.0f), 0.3f, 0xFFFFFFFF, float(cx), float(cy)};
        });
        device->SetFVF(kTexturedFvf);
        device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, textured, sizeof(TexturedVertex));
        device->SetTexture(0, nullptr);
        // Off for the plain quads, lines and lit quad, so that their vertex colours pass
        // unchanged. The last line of the scene sets it back to modulate for the next run's
        // texture.
        device->SetTextureStageState(0, TextureStageState::ColorOp, kTopDisable);
        DrawColorQuad(10, 50, 30, 60, 0.6f, 0xFF0000FF);  // behind the textured quad
        DrawColorQuad(10, 40, 30, 50, 0.2f, 0xFFFF8000);

        // Two crossing diagonals, one falling and one rising, since the pixels chosen for a
        // slanted line depend on the direction of the rows.
        const ColorVertex lines[4] = {{ClipX(33), ClipY(45), 0.5f, 0xFFFFFFFF},
                                      {ClipX(62), ClipY(63), 0.5f, 0xFFFFFFFF},
                                      {ClipX(34), ClipY(63), 0.5f, 0xFFFF0000},
                                      {ClipX(61), ClipY(47), 0.5f, 0xFFFF0000}};
        device->SetFVF(kColorFvf);
        device->DrawPrimitiveUP(PrimitiveType::LineList, 2, lines, sizeof(ColorVertex));

        device->SetRenderState(RenderState::Lighting, 1);
        device->SetRenderState(RenderState::Ambient, 0xFF202020);
        DeviceMaterial material{};
        material.diffuse = material.ambient = DeviceColorValue{1, 1, 1, 1};
        device->SetMaterial(material);
        DeviceLight light{};
        light.type = kLightDirectional;
        light.diffuse = DeviceColorValue{1, 1, 1, 1};
        // The light comes in at a slant, so its y part matters: a view mirrored for the window
        // must not mirror the light as well.
        light.direction = DeviceVector{0.3f, -0.4f, 1};
        device->SetLight(0, light);
        device->LightEnable(0, true);
        device->SetRenderState(RenderState::FogEnable, 1);
        device->SetRenderState(RenderState::FogTableMode, kFogLinear);
        device->SetRenderState(RenderState::FogColor, 0xFF808000);
        device->SetRenderState(RenderState::FogStart, DeviceFloatBits(0.0f));
        device->SetRenderState(RenderState::FogEnd, DeviceFloatBits(1.0f));
        LitVertex lit[6];
        Quad(lit, [&](int cx, int cy) {
            // Depth runs from left to right for the fog and the normal changes from top to bottom,
            // so both directions carry a gradient.
            return LitVertex{ClipX(cx ? 62.0f : 36.0f),
                             ClipY(cy ? 44.0f : 30.0f),
                             cx ? 0.9f : 0.1f,
                             0,
                             0,
                             cy ? -1.0f : -0.5f,
                             0xFF80FF80,
                             0,
                             0};
        });
        device->SetFVF(kLitFvf);
        device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, lit, sizeof(LitVertex));
        device->SetRenderState(RenderState::FogEnable, 0);
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetTextureStageState(0, TextureStageState::ColorOp, kTopModulate);
    }

    std::unique_ptr<cDeviceTexture> RowTexture()
    {
        const uint32_t rows[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        return MakeTexture(4, 4, DeviceTextureUsage::Managed,
                           [&](uint32_t x, uint32_t y) { return x == 0 && y == 0 ? 0xFF000000u : rows[y]; });
    }

    void ExpectSameImage(const cTestImage& image, const cTestImage& reference, const char* what)
    {
        int differing = 0;
        for (uint32_t y = 0; y < kSize; ++y)
        {
            for (uint32_t x = 0; x < kSize; ++x)
            {
                // The counter goes up just for a differing pixel, because the comparison comes
                // first. With 7 differences, five are listed and the final check reports 7, which
                // keeps a total mismatch readable.
                if (image.GetPixel(x, y) != reference.GetPixel(x, y) && differing++ < 5)
                {
                    ADD_FAILURE() << what << " at (" << x << ", " << y << "): " << std::hex << image.GetPixel(x, y)
                                  << ", in the render target " << reference.GetPixel(x, y);
                }
            }
        }
        EXPECT_EQ(differing, 0) << what;
    }
};

TEST_F(GLWindowBackBufferTest, DrawsTheSamePixelsAsARenderTarget)
{
    auto texture = RowTexture();
    std::unique_ptr<cDeviceTexture> target(
        device->CreateTexture(kSize, kSize, DeviceFormat::X8R8G8B8, DeviceTextureUsage::RenderTarget));
    // The render target goes first and gives the reference; then the same calls draw into the
    // window's buffer.
    ASSERT_EQ(device->SetRenderTarget(target.get()), DeviceResult::Ok);
    DrawScene(texture.get());
    cTestImage reference = Capture(target.get());
    ASSERT_EQ(device->SetRenderTarget(nullptr), DeviceResult::Ok);
    DrawScene(texture.get());
    cTestImage image = Capture();
    // Written before the comparison, so the picture is there to look at also when the images
    // differ.
    image.WritePng(std::string(kOutputFolder) + "/window_back_buffer.png");
    ExpectSameImage(image, reference, "back buffer");
    // Spot checks that the scene is the one meant, top row first.
    ExpectPixel(image, 5, 7, 0xFFFF0000, 0);
    ExpectPixel(image, 45, 10, 0xFFFFFF00, 0);
    ExpectPixel(image, 45, 16, 0xFF00FF00, 0);
    ExpectPixel(image, 2, 2, 0xFF204080, 0);
    ExpectPixel(image, 6, 47, 0xFF000000, 0);  // the texture's first texel, top left
    ExpectPixel(image, 15, 60, 0xFFFFFFFF, 0);
    ExpectPixel(image, 25, 55, 0xFF0000FF, 0);
    ExpectPixel(image, 25, 45, 0xFFFF8000, 0);

    // Grabbed into a target of the same size and of half the size: the top stays on top.
    std::unique_ptr<cDeviceTexture> grab(
        device->CreateTexture(kSize, kSize, DeviceFormat::X8R8G8B8, DeviceTextureUsage::RenderTarget));
    // A same-size copy has to match the reference exactly, which shows that the rows are turned
    // over for the copy as well as for reading back.
    ASSERT_EQ(device->StretchRect(nullptr, grab.get(), kTexfPoint), DeviceResult::Ok);
    ExpectSameImage(Capture(grab.get()), reference, "grabbed back buffer");
    std::unique_ptr<cDeviceTexture> half(
        device->CreateTexture(kSize / 2, kSize / 2, DeviceFormat::X8R8G8B8, DeviceTextureUsage::RenderTarget));
    ASSERT_EQ(device->StretchRect(nullptr, half.get(), kTexfPoint), DeviceResult::Ok);
    cTestImage halved = Capture(half.get());
    ExpectPixel(halved, 1, 1, 0xFF204080, 0);
    // Halving maps (3, 4) to about (6, 8), inside the red viewport block, and (12, 29) to about
    // (24, 58), inside the blue quad near the bottom.
    ExpectPixel(halved, 3, 4, 0xFFFF0000, 0);
    ExpectPixel(halved, 12, 29, 0xFF0000FF, 0);
}

TEST_F(GLWindowBackBufferTest, PresentKeepsThePixelsAndResetsChangeTheSize)
{
    auto texture = RowTexture();
    DrawScene(texture.get());
    cTestImage drawn = Capture();
    ASSERT_EQ(device->Present(), DeviceResult::Ok);
    // Read again without drawing: the pixels have to survive the buffer swap.
    ExpectSameImage(Capture(), drawn, "after Present");
    texture.reset();

    // A back buffer of another size than the window, and back to the window's own.
    struct Case
    {
        uint32_t width, height;
    };
    // The first size differs from the 64 x 64 window, the second equals it again, so the back
    // buffer changes its kind in both directions.
    const Case cases[] = {{32, 16}, {kSize, kSize}};
    for (const Case& size : cases)
    {
        PresentParameters parameters = Parameters();
        parameters.backBufferWidth = size.width;
        parameters.backBufferHeight = size.height;
        ASSERT_EQ(device->Reset(parameters), DeviceResult::Ok) << size.width;
        // The reset turned lighting on again, and these vertices have no normals, so without this
        // line the quad would not come out green.
        device->SetRenderState(RenderState::Lighting, 0);
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        // The width serves for both axes. At 32 x 16 the bottom edge of 8 becomes clip 0.5, which
        // is row 4 of 16, so the quad still covers (1, 1) and leaves the bottom row black.
        DrawColorQuad(0, 0, float(size.width / 2), float(size.height / 2), 0.5f, 0xFF00FF00, float(size.width));
        std::unique_ptr<cDeviceTexture> readBack(
            device->CreateTexture(size.width, size.height, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory));
        ASSERT_EQ(device->GetRenderTargetData(nullptr, readBack.get()), DeviceResult::Ok);
        LockedRect locked;
        ASSERT_EQ(readBack->Lock(locked, true), DeviceResult::Ok);
        auto pixel = [&](uint32_t x, uint32_t y) {
            uint32_t value;
            // Uses the pitch for the row and copies the four bytes, as the locked bits are not
            // typed as 32-bit values.
            std::memcpy(&value, locked.bits + y * locked.pitch + x * 4, 4);
            return value;
        };
        EXPECT_EQ(pixel(1, 1), 0xFF00FF00u) << size.width;
        EXPECT_EQ(pixel(size.width - 1, size.height - 1), 0xFF000000u) << size.width;
        // Bottom left is the telling corner: it would be green if the rows were turned over.
        EXPECT_EQ(pixel(1, size.height - 1), 0xFF000000u) << size.width;
        readBack->Unlock();
        EXPECT_EQ(device->Present(), DeviceResult::Ok);
    }
}

// Needs neither window nor device, so it stands outside the fixture and checks for the graphics
// system itself. It skips without one, whether or not CI is set.
TEST(GLGraphicsSystem, ReportsTheDesktopAndItsModes)
{
    std::unique_ptr<cGraphicsSystem> system(cGLGraphicsSystem::Create());
    if (!system)
    {
        GTEST_SKIP() << "SDL's video subsystem does not start";
    }
    DisplayMode desktop{};
    ASSERT_TRUE(system->GetDesktopMode(desktop));
    EXPECT_GT(desktop.width, 0u);
    EXPECT_GE(system->GetModeCount(DeviceFormat::X8R8G8B8), 1u);
    // Desktop modes are listed under the format without alpha; asking with the alpha format must
    // give an empty list and not the same modes.
    EXPECT_EQ(system->GetModeCount(DeviceFormat::A8R8G8B8), 0u);
    DisplayMode mode{};
    EXPECT_TRUE(system->GetMode(DeviceFormat::X8R8G8B8, 0, mode));
    EXPECT_GT(mode.width, 0u);
    uint32_t width = 0, height = 0;
    system->GetWorkAreaSize(width, height);
    EXPECT_GT(width, 0u);
    DeviceCaps caps{};
    // The limits are checked just where the query succeeds, so a machine that cannot answer it
    // still passes the display part of the test.
    if (system->GetCaps(caps))
    {
        EXPECT_GE(caps.maxTextureWidth, 512u);
        EXPECT_EQ(caps.maxSimultaneousTextures, 8u);
    }
}

}  // namespace
