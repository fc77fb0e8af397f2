// Pixel tests of whole frames through the renderer on Mesa's llvmpipe (SDL's offscreen driver):
// clears, lighting, fog, the material passes, clipping, culling in both drawing orders and the
// two-sided billboard and the turned sprite. Each frame is read back from the back buffer after Present and compared
// with a reference image under golden/; what was drawn goes to the build folder's
// test-output/engine/graphics. Without an OpenGL driver the tests skip, except in CI.
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cBody.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cLight.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSprite.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cMessageBox.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/engine/graphics/TestMesh.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr int kSize = 64;

class RendererPixelTest : public cHeapCheckedTest
{
protected:
    void SetUp() override
    {
        previousSink = cMessageBox::SetSink(&boxes);
        if (const char* why = OpenSquareRenderer(renderer, "renderer pixels", kSize))
        {
            return Unavailable(why);
        }
    }
    void TearDown() override
    {
        layers.clear();
        delete renderer;
        cMessageBox::SetSink(previousSink);
    }

    void Unavailable(const char* why) { SkipWithoutOpenGl(why, "renderer's pixel tests"); }

    cResourceManager* Resources() { return renderer->GetResourceManager(); }

    // A layer in pixel units (origin top left, y down), or in the default perspective.
    cLayer* AddLayer(int priority, bool orthographic, bool bodyTree = false, uint32_t clearColor = 0)
    {
        layers.emplace_back(QNEW cLayer);
        cLayer* layer = layers.back().get();
        layer->SetPriority(priority);
        layer->SetBodyTree(bodyTree);
        layer->EnableBodyUpdates();
        layer->SetClearColor(clearColor);
        if (orthographic)
        {
            layer->SetOrthographic(0.0f, float(kSize), float(kSize), 0.0f);
        }
        else
        {
            // The first frame draws with the projection from before the layer's update.
            layer->GetProjection().SetPerspective(1.0471976f, 1.0f, 1.0f, 1000.0f);
        }
        renderer->AddLayer(layer);
        return layer;
    }

    cMaterial* AddMaterial(const char* name)
    {
        cMaterial* material = Resources()->CreateMaterial(name);
        EXPECT_NE(material, nullptr) << name;
        return material;
    }

    // A quad from (left, top) to (right, bottom) in the layer's x and y at depth z, wound
    // clockwise on screen (front facing) or, reversed, counter-clockwise; y grows downwards.
    cTestMesh* AddQuad(cLayer* layer, cMaterial* material, float left, float top, float right, float bottom, float z,
                       uint32_t color, bool clockwise = true)
    {
        auto* mesh = QNEW cTestMesh;
        mesh->SetVertices<cColorVertex>(kVertexColor, {{left, top, z, color},
                                                       {right, top, z, color},
                                                       {left, bottom, z, color},
                                                       {right, bottom, z, color}});
        mesh->SetIndices(0, clockwise ? std::vector<uint16_t>{0, 1, 2, 1, 3, 2} : std::vector<uint16_t>{0, 2, 1, 1, 2, 3});
        mesh->SetMaterial(material);
        layer->AddModel(mesh);
        return mesh;
    }

    // A quad of the perspective layer around the screen pixel (x, y), `half` pixels each way, at
    // eye depth z, with a normal and white vertices. The view is the identity: the camera looks
    // along +z with y up.
    cTestMesh* AddPerspectiveQuad(cLayer* layer, cMaterial* material, float x, float y, float half, float z,
                                  cVector normal = {0.0f, 0.0f, -1.0f}, uint32_t color = 0xFFFFFFFF)
    {
        const float cotangent = 1.0f / std::tan(1.0471976f / 2.0f);  // 60 degrees, aspect 1
        auto world = [&](float pixel) { return (pixel / kSize * 2.0f - 1.0f) * z / cotangent; };
        float left = world(x - half), right = world(x + half);
        float top = -world(y - half), bottom = -world(y + half);
        auto* mesh = QNEW cTestMesh;
        auto vertex = [&](float vx, float vy, float u, float v) {
            return cNormalColorUvVertex{vx, vy, z, normal.x, normal.y, normal.z, color, u, v};
        };
        mesh->SetVertices<cNormalColorUvVertex>(
            kVertexNormalColorUv,
            {vertex(left, top, 0, 0), vertex(right, top, 1, 0), vertex(left, bottom, 0, 1), vertex(right, bottom, 1, 1)});
        mesh->SetIndices(0, {0, 1, 2, 1, 3, 2});
        mesh->SetMaterial(material);
        layer->AddModel(mesh);
        return mesh;
    }

    // One frame, read back from the back buffer after Present.
    cTestImage DrawFrame()
    {
        renderer->Frame(0.02f);
        return ReadBack(nullptr, kSize, kSize);
    }

    void ExpectGolden(const cTestImage& image, const char* name)
    {
        EXPECT_TRUE(image.MatchesGolden(kGoldenFolder, kOutputFolder, name));
    }

    void ExpectNear(uint32_t actual, uint32_t expected, const char* where, int tolerance = 3)
    {
        EXPECT_LE(ColorDistance(actual, expected), tolerance)
            << where << ": got " << std::hex << actual << ", expected " << expected;
    }

    cLogCapture log;
    cRecordingMessageSink boxes;
    cMessageSink* previousSink = nullptr;
    cRenderer* renderer = nullptr;
    std::vector<std::unique_ptr<cLayer>> layers;
};

TEST_F(RendererPixelTest, ClearColoursAndADepthOnlyClear)
{
    cMaterial* plain = AddMaterial("plain");
    cLayer* first = AddLayer(1, true, false, 0xFF204080);
    AddQuad(first, plain, 8, 8, 32, 32, -500.0f, 0xFFFF0000);
    // Clear colour 0 on the same target: only depth is cleared, so the green quad, far
    // behind in depth, still covers the red one.
    cLayer* second = AddLayer(2, true);
    AddQuad(second, plain, 24, 24, 56, 56, 500.0f, 0xFF00FF00);

    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_clears");
    ExpectNear(image.GetPixel(4, 60), 0xFF204080, "the first layer's clear colour");
    ExpectNear(image.GetPixel(12, 12), 0xFFFF0000, "the first layer's quad stays");
    ExpectNear(image.GetPixel(28, 28), 0xFF00FF00, "the second layer draws over it");
}

TEST_F(RendererPixelTest, ALayerIntoATextureThenTheBackBufferClearedAgain)
{
    cMaterial* plain = AddMaterial("plain");
    cTexture* target = Resources()->CreateTexture("target", 64, 64, 3, 3, false);
    ASSERT_NE(target, nullptr);
    cLayer* early = AddLayer(1, true, false, 0xFFFF00FF);
    AddQuad(early, plain, 0, 0, 32, 32, 0.0f, 0xFFFFFFFF);
    cLayer* intoTexture = AddLayer(2, true, false, 0xFF000000);
    intoTexture->SetRenderTarget(target);
    intoTexture->SetGrab(false);
    AddQuad(intoTexture, plain, 0, 0, 64, 64, 0.0f, 0xFF00FF00);
    cLayer* late = AddLayer(3, true, false, 0xFF303030);
    AddQuad(late, plain, 32, 32, 64, 64, 0.0f, 0xFF0000FF);

    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_targets");
    ExpectNear(image.GetPixel(8, 8), 0xFF303030, "the back buffer was cleared again, wiping the early layer");
    ExpectNear(image.GetPixel(48, 48), 0xFF0000FF, "the late layer's quad");
}

TEST_F(RendererPixelTest, ALitModel)
{
    cMaterial* lit = AddMaterial("lit");
    lit->GetRenderStates().lighting = 1;
    lit->GetColors() = MaterialColors{0xFF141414, 0xFF404040, 0, 0, 1.0f};  // diffuse 1.0 each
    cLayer* layer = AddLayer(128, false, false, 0xFF000000);
    cLight sun;
    sun.SetDirectional(cVector{0.0f, 0.0f, 1.0f}, 0xFFFFFFFF, 1.0f);
    cArray<cLight*> lights;
    lights.Add(&sun);
    layer->SetLights(&lights);
    const float tilt = 1.0471976f;  // 60 degrees: half the light
    AddPerspectiveQuad(layer, lit, 12, 32, 9, 10.0f);
    AddPerspectiveQuad(layer, lit, 32, 32, 9, 10.0f, cVector{std::sin(tilt), 0.0f, -std::cos(tilt)});
    AddPerspectiveQuad(layer, lit, 52, 32, 9, 10.0f, cVector{0.0f, 0.0f, 1.0f});

    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_lit");
    // Light 0.5 per channel (intensity x 0.5); ambient 0x40 x the default modulation = 0x20.
    ExpectNear(image.GetPixel(12, 32), 0xFFA0A0A0, "facing the light");
    ExpectNear(image.GetPixel(32, 32), 0xFF606060, "turned 60 degrees away");
    ExpectNear(image.GetPixel(52, 32), 0xFF202020, "facing away: ambient only");
}

TEST_F(RendererPixelTest, AFoggedModel)
{
    cMaterial* plain = AddMaterial("plain");
    cLayer* layer = AddLayer(128, false, false, 0xFF000000);
    layer->SetLinearFog(10.0f, 50.0f, 0xFFFF0000);
    AddPerspectiveQuad(layer, plain, 12, 32, 7, 10.0f);
    AddPerspectiveQuad(layer, plain, 32, 32, 7, 30.0f);
    AddPerspectiveQuad(layer, plain, 52, 32, 7, 50.0f);

    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_fog");
    ExpectNear(image.GetPixel(12, 32), 0xFFFFFFFF, "at the fog's start");
    ExpectNear(image.GetPixel(32, 32), 0xFFFF8080, "half way");
    ExpectNear(image.GetPixel(52, 32), 0xFFFF0000, "at the fog's end");
    ExpectNear(image.GetPixel(2, 2), 0xFF000000, "the clear colour is not fogged");
}

TEST_F(RendererPixelTest, OpaqueThenBlendedThenTwoSided)
{
    cLayer* layer = AddLayer(128, true, false, 0xFF000000);
    // The blended material's name sorts first; it is drawn second all the same. It lies in
    // front without writing depth: drawn first, the opaque quad behind would cover it.
    cMaterial* blended = AddMaterial("a/blended");
    blended->SetBlended(false);
    cMaterial* opaque = AddMaterial("b/opaque");
    cMaterial* twoSided = AddMaterial("c/twosided");
    twoSided->SetTwoSided(true);
    AddQuad(layer, opaque, 4, 4, 36, 36, 0.0f, 0xFF0000FF);
    AddQuad(layer, blended, 20, 20, 52, 52, -100.0f, 0x80FF0000);
    AddQuad(layer, twoSided, 4, 44, 20, 60, 0.0f, 0xFF00FF00, false);
    AddQuad(layer, opaque, 44, 4, 60, 20, 0.0f, 0xFFFFFFFF, false);

    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_passes");
    ExpectNear(image.GetPixel(8, 8), 0xFF0000FF, "opaque");
    ExpectNear(image.GetPixel(28, 28), 0xFF80007F, "blended over the opaque quad");
    ExpectNear(image.GetPixel(48, 48), 0xFF800000, "blended over the clear colour");
    ExpectNear(image.GetPixel(12, 52), 0xFF00FF00, "a back face of a two-sided material");
    ExpectNear(image.GetPixel(52, 12), 0xFF000000, "a back face of a one-sided material is culled");
}

TEST_F(RendererPixelTest, ScissorClipsAModelToItsRectangle)
{
    // GUI units: 1200 high, the virtual width wide (1200 on a square back buffer).
    ASSERT_EQ(renderer->GetVirtualWidth(), 1200);
    cLayer* gui = AddLayer(5000, false, true, 0xFF000000);
    gui->SetOrthographic(0.0f, 1200.0f, 1200.0f, 0.0f);
    cMaterial* plain = AddMaterial("plain");
    cTestMesh* clipped = AddQuad(gui, plain, 0, 0, 1200, 1200, 0.0f, 0xFFFFFF00);
    clipped->SetTranslation(300.0f, 300.0f, 0.0f);
    clipped->SetClipSize(600.0f, 600.0f);
    cTestMesh* open = AddQuad(gui, plain, 0, 1050, 150, 1200, 0.0f, 0xFF00FFFF);
    (void)open;

    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_scissor");
    ExpectNear(image.GetPixel(20, 20), 0xFFFFFF00, "inside the clip rectangle");
    ExpectNear(image.GetPixel(52, 52), 0xFF000000, "outside it, though the quad covers it");
    ExpectNear(image.GetPixel(2, 62), 0xFF00FFFF, "an unclipped model after it draws everywhere");
}

// Mended: a clipped model drawn last leaves the scissor on; the next layer on the same target
// and the next frame still clear the whole target, colour and depth. GUI units, 18.75 to a pixel.
TEST_F(RendererPixelTest, ClipOfTheLastModelEndsBeforeTheNextClears)
{
    ASSERT_EQ(renderer->GetVirtualWidth(), 1200);
    cMaterial* plain = AddMaterial("plain");
    auto guiLayer = [&](int priority, uint32_t clearColor) {
        cLayer* layer = AddLayer(priority, false, true, clearColor);
        layer->SetOrthographic(0.0f, 1200.0f, 1200.0f, 0.0f);
        return layer;
    };
    auto clip = [](cTestMesh* mesh, float x, float y, float size) {
        mesh->SetTranslation(x, y, 0.0f);
        mesh->SetClipSize(size, size);
    };
    // Near (depth 0.25) everywhere, then a clipped quad last: pixels 16 to 48.
    cLayer* first = guiLayer(1, 0);
    AddQuad(first, plain, 0, 0, 1200, 1200, -500.0f, 0xFFFF0000);
    clip(AddQuad(first, plain, 0, 0, 1200, 1200, -500.0f, 0xFFFFFF00), 300.0f, 300.0f, 600.0f);
    // Cleared green, a far quad (depth 0.75) over the left half, a quad clipped to the bottom
    // right corner (pixels 48 to 64) last.
    cLayer* second = guiLayer(2, 0xFF00FF00);
    AddQuad(second, plain, 0, 0, 600, 1200, 500.0f, 0xFF0000FF);
    clip(AddQuad(second, plain, 0, 0, 1200, 1200, 0.0f, 0xFFFF00FF), 900.0f, 900.0f, 300.0f);

    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_clip_then_clear");
    ExpectNear(image.GetPixel(60, 4), 0xFF00FF00, "the second layer's colour clear outside the first's clip");
    ExpectNear(image.GetPixel(4, 4), 0xFF0000FF, "its depth clear there too: the far quad is drawn");
    ExpectNear(image.GetPixel(40, 32), 0xFF00FF00, "inside the first layer's clip");
    ExpectNear(image.GetPixel(20, 32), 0xFF0000FF, "the far quad inside it");
    ExpectNear(image.GetPixel(60, 60), 0xFFFF00FF, "the clipped quad at the end");
    ExpectNear(image.GetPixel(44, 44), 0xFF00FF00, "and only inside its clip");

    first->SetVisible(false);
    second->SetVisible(false);
    cTestImage next = DrawFrame();
    for (const auto& [x, y] : {std::pair{4u, 4u}, std::pair{60u, 4u}, std::pair{32u, 32u}, std::pair{60u, 60u}})
    {
        ExpectNear(next.GetPixel(x, y), 0xFF000000, "the next frame's clear reaches every pixel");
    }
}

TEST_F(RendererPixelTest, CullingInBothDrawingOrders)
{
    cMaterial* plain = AddMaterial("plain");
    cLayer* materialOrder = AddLayer(1, true, false, 0xFF000000);
    AddQuad(materialOrder, plain, 4, 4, 28, 28, 0.0f, 0xFFFF0000);
    AddQuad(materialOrder, plain, 36, 4, 60, 28, 0.0f, 0xFFFF0000, false);
    cLayer* bodyTree = AddLayer(2, true, true);
    AddQuad(bodyTree, plain, 4, 36, 28, 60, 0.0f, 0xFF00FF00);
    AddQuad(bodyTree, plain, 36, 36, 60, 60, 0.0f, 0xFF00FF00, false);

    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_culling");
    ExpectNear(image.GetPixel(16, 16), 0xFFFF0000, "material order: front face");
    ExpectNear(image.GetPixel(48, 16), 0xFF000000, "material order: back face culled");
    ExpectNear(image.GetPixel(16, 48), 0xFF00FF00, "body tree: front face");
    ExpectNear(image.GetPixel(48, 48), 0xFF00FF00, "body tree: back face drawn too");
}

TEST_F(RendererPixelTest, ATwoSidedBillboardIsTurnedBeforeItsBackFaces)
{
    cMaterial* twoSided = AddMaterial("billboards");
    twoSided->SetTwoSided(true);
    cLayer* layer = AddLayer(128, false, false, 0xFF000000);
    // The camera looks along -z; the quad lies 10 in front of it, to the right of its origin.
    layer->GetView().RotateY(3.14159265f);
    auto* quad = QNEW cTestMesh;
    quad->SetVertices<cColorVertex>(kVertexColor, {{0, 1, 0, 0xFFFFFFFF},
                                                   {2, 1, 0, 0xFFFFFFFF},
                                                   {0, -1, 0, 0xFFFFFFFF},
                                                   {2, -1, 0, 0xFFFFFFFF}});
    quad->SetIndices(0, {0, 1, 2, 1, 3, 2});
    quad->SetMaterial(twoSided);
    quad->SetBillboard(true);
    quad->SetTranslation(0.0f, 0.0f, -10.0f);
    layer->AddModel(quad);

    // Turned, the quad faces the camera right of the centre and its back-face pass draws
    // nothing; unturned it would show its back face, mirrored, left of the centre.
    cTestImage image = DrawFrame();
    ExpectGolden(image, "renderer_billboard");
    ExpectNear(image.GetPixel(36, 32), 0xFFFFFFFF, "the turned front face");
    ExpectNear(image.GetPixel(27, 32), 0xFF000000, "no unturned back face");
}

TEST_F(RendererPixelTest, ASpriteIsDrawnTurnedByItsRotation)
{
    cLayer* layer = AddLayer(128, true, false, 0xFF000000);
    // A white bar 24 wide and 6 high from its corner at the centre; a quarter turn carries the
    // screen's x onto its y (down in this layer), so the bar hangs below the centre, left of it.
    const struct
    {
        const char* name;
        float rotation;
        int litX, litY, darkX, darkY;
    } cases[] = {
        {"unturned", 0.0f, 50, 35, 29, 50},
        {"turned a quarter", 1.5707964f, 29, 50, 50, 35},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* bar = QNEW cSprite();
        bar->SetMaterial(AddMaterial(c.name));
        bar->SetCornerPivot(true);
        bar->SetYDown(true);
        bar->SetSize(24.0f, 6.0f);
        bar->SetTranslation(32.0f, 32.0f, 0.5f);
        bar->SetRotation(c.rotation);
        EXPECT_FLOAT_EQ(bar->GetRotation(), c.rotation);
        cBody* body = layer->AddModel(bar);
        cTestImage image = DrawFrame();
        if (c.rotation != 0.0f)
        {
            ExpectGolden(image, "renderer_turned_sprite");
        }
        ExpectNear(image.GetPixel(uint32_t(c.litX), uint32_t(c.litY)), 0xFFFFFFFF, "on the bar");
        ExpectNear(image.GetPixel(uint32_t(c.darkX), uint32_t(c.darkY)), 0xFF000000, "off the bar");
        layer->RemoveBody(body);
        delete body;
    }
}

}  // namespace
