// Pixel tests of whole scenes through the renderer on the OpenGL device (Mesa's llvmpipe under
// SDL's offscreen driver): layers, bodies and models as the engine builds them, drawn by
// cRenderer::Frame. Every frame ends with an invisible grabbing layer that copies the back
// buffer into a render target, which is read back and compared with a reference image under
// golden/; what was drawn goes to the build folder's test-output/engine/graphics. Without an
// OpenGL driver the tests skip, except in CI (CI set), where they must run.
#include <gtest/gtest.h>

#include "engine/graphics/cBody.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cLight.h"
#include "engine/graphics/cLine.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cShape.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestImage.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Quads of vertex format 4 (position, normal, colour, uv) facing the camera of a y-up
// perspective layer, wound clockwise as the front faces are.
class cQuadMesh : public cModel
{
public:
    cQuadMesh() { vertexFormat = kVertexNormalColorUv; }

    void AddQuad(const cVector& centre, float size, const cVector& normal, uint32_t argb)
    {
        int first = GetVertexCount();
        SetVertexCount(first + 4, true);
        auto* vertices = reinterpret_cast<cNormalColorUvVertex*>(vertexData) + first;
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i)
        {
            vertices[i] = cNormalColorUvVertex{centre.x + corners[i][0] * size / 2, centre.y + corners[i][1] * size / 2,
                                               centre.z, normal.x, normal.y, normal.z, argb,
                                               (corners[i][0] + 1) / 2, (1 - corners[i][1]) / 2};
        }
        int indexCount = GetSubsetIndexCount(0);
        SetSubsetIndexCount(0, indexCount + 6, true);
        auto* indices = reinterpret_cast<uint16_t*>(GetSubsetIndexData(0)) + indexCount;
        const int order[6] = {0, 1, 2, 3, 2, 1};
        for (int i = 0; i < 6; ++i)
        {
            indices[i] = uint16_t(first + order[i]);
        }
    }
};

class cSceneTest : public cHeapCheckedTest
{
protected:
    void SetUp() override
    {
        if (!OpenRenderer(renderer, "scene", kWidth, kHeight))
        {
            return Unavailable("no OpenGL device");
        }
        ASSERT_EQ(renderer->GetScreenWidth(), kWidth);
        capture = AddCaptureLayer(*renderer, captureLayer, kWidth, kHeight);
        ASSERT_NE(capture, nullptr);
    }

    void TearDown() override
    {
        DeleteAll(bodies);
        delete renderer;
    }

    void Unavailable(const char* why) { SkipWithoutOpenGl(why, "OpenGL pixel tests"); }

    cResourceManager& Resources() { return *renderer->GetResourceManager(); }
    cMaterial* Material(const char* name) { return Resources().GetMaterial(name, false); }

    // A layer over the whole back buffer, one unit a pixel, origin top left, y down.
    void PixelLayer(cLayer& layer, int priority, uint32_t clearColor, bool bodyTree = false)
    {
        layer.SetPriority(priority);
        layer.SetOrthographic(0, float(kWidth), float(kHeight), 0);
        layer.SetClearColor(clearColor);
        layer.SetBodyTree(bodyTree);
        layer.EnableBodyUpdates();
        renderer->AddLayer(&layer);
    }

    // A y-up perspective layer looking along +z from the origin.
    void WorldLayer(cLayer& layer, int priority, uint32_t clearColor)
    {
        layer.SetPriority(priority);
        layer.SetClearColor(clearColor);
        layer.EnableBodyUpdates();
        renderer->AddLayer(&layer);
    }

    cBody* Place(cLayer& layer, cModel* model, float x, float y, float z)
    {
        auto* body = QNEW cBody;
        body->AddModel(model);
        body->SetPositionXYZ(x, y, z);
        layer.AddBody(body);
        bodies.push_back(body);
        return body;
    }

    cRectangle* Rectangle(float width, float height, uint32_t argb, const char* material)
    {
        auto* rectangle = QNEW cRectangle;
        rectangle->SetSize(width, height);
        rectangle->SetColors(argb, argb, argb, argb);
        rectangle->MarkForRebuild();
        rectangle->SetMaterialByName(material);
        return rectangle;
    }

    // A texture of four colour cells, made on the processor and written into its device texture.
    cTexture* QuadrantTexture(const char* name, int size, const uint32_t (&cells)[4])
    {
        cTexture* texture = Resources().CreateTexture(name, size, size, kTextureFormatArgb32, kTextureNormal, false);
        const TextureInfo& locked = texture->Lock(false);
        EXPECT_TRUE(locked.locked);
        if (locked.locked)
        {
            for (int y = 0; y < size; ++y)
            {
                auto* row = reinterpret_cast<uint32_t*>(locked.bits + size_t(y) * locked.pitch);
                for (int x = 0; x < size; ++x)
                {
                    row[x] = cells[(y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0)];
                }
            }
            texture->Unlock();
        }
        return texture;
    }

    cTestImage Draw()
    {
        renderer->Frame(0.02f);
        return ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
    }

    void ExpectGolden(const cTestImage& image, const char* name)
    {
        EXPECT_TRUE(image.MatchesGolden(kGoldenFolder, kOutputFolder, name));
    }

    cLogCapture log;
    cRenderer* renderer = nullptr;
    cTexture* capture = nullptr;
    cLayer captureLayer;
    std::vector<cBody*> bodies;
};

// The first layer clears to its colour; the second, with clear colour 0 on the same target,
// clears only depth: its far quad covers the first layer's near one.
TEST_F(cSceneTest, ClearColoursAndDepthOnlyClear)
{
    cLayer first, second;
    PixelLayer(first, 10, 0xFF802020);
    PixelLayer(second, 20, 0);
    Place(first, Rectangle(60, 60, 0xFF2040FF, "SYSTEM/default"), 20, 20, -500);
    // Behind the blue quad in depth, but drawn after the depth clear.
    Place(second, Rectangle(60, 60, 0xFF20FF40, "SYSTEM/blended"), 50, 50, 500);
    cTestImage image = Draw();
    EXPECT_EQ(image.GetPixel(5, 5), 0xFF802020u);
    EXPECT_LE(ColorDistance(image.GetPixel(60, 60), 0xFF20FF40), 2);
    ExpectGolden(image, "scene_clears");
}

// Lit quads: one facing the directional light, one turned half away, one facing away (ambient
// only) and one beside a red point light.
TEST_F(cSceneTest, LitModels)
{
    cLayer world;
    WorldLayer(world, 10, 0xFF000000);
    cLight sun, lamp;
    sun.SetDirectional(cVector{0, 0, 1}, 0xFFFFFFFF, 1.0f);
    lamp.SetPoint(cVector{6, -3, 16}, 2.0f, 2.0f, 0xFFFF2020);
    cArray<cLight*> lights;
    lights.Add(&sun);
    lights.Add(&lamp);
    world.SetLights(&lights);
    auto* mesh = QNEW cQuadMesh;
    mesh->AddQuad({-6, 3, 20}, 5, {0, 0, -1}, 0xFFFFFFFF);
    mesh->AddQuad({0, 3, 20}, 5, Normalized({-1, 0, -1}), 0xFFFFFFFF);
    mesh->AddQuad({6, 3, 20}, 5, {0, 0, 1}, 0xFFFFFFFF);
    mesh->AddQuad({6, -3, 20}, 5, {0, 0, -1}, 0xFF808080);
    mesh->SetMaterialByName("SYSTEM/lightedbright");
    Place(world, mesh, 0, 0, 0);
    ExpectGolden(Draw(), "scene_lit");
    lights.Free();
}

// Linear fog from 10 to 50 over a row of red quads going away from the camera.
TEST_F(cSceneTest, FoggedModels)
{
    cLayer world;
    WorldLayer(world, 10, 0xFF8090A0);
    world.SetLinearFog(10.0f, 50.0f, 0xFF8090A0);
    auto* mesh = QNEW cQuadMesh;
    const float depths[4] = {12, 25, 38, 60};
    for (int i = 0; i < 4; ++i)
    {
        float z = depths[i];
        mesh->AddQuad({(-1.5f + float(i)) * z * 0.28f, 0, z}, z * 0.22f, {0, 0, -1}, 0xFFE02020);
    }
    mesh->SetMaterialByName("SYSTEM/default");
    Place(world, mesh, 0, 0, 0);
    cTestImage image = Draw();
    ExpectGolden(image, "scene_fog");
}

// Opaque materials first, blended ones after them whatever their names; a two-sided material
// shows the back faces that the one-sided default culls.
TEST_F(cSceneTest, MaterialPasses)
{
    cLayer layer;
    PixelLayer(layer, 10, 0xFF202020);
    Place(layer, Rectangle(70, 50, 0xFFE03030, "SYSTEM/default"), 10, 10, -100);
    // Nearer, not writing depth, sorted before "SYSTEM/default" by name: blended over the red.
    Place(layer, Rectangle(70, 50, 0x8030E030, "SYSTEM/blended"), 40, 30, -200);
    // Mirrored in x: wound the other way round.
    cBody* culled = Place(layer, Rectangle(50, 30, 0xFFFFFFFF, "SYSTEM/default"), 150, 10, 0);
    cBody* twoSided = Place(layer, Rectangle(50, 30, 0xFF3060FF, "SYSTEM/zadditive"), 150, 80, 0);
    for (cBody* mirrored : {culled, twoSided})
    {
        mirrored->GetLocalMatrix().SetRow(0, cVector{-1, 0, 0});
    }
    cTestImage image = Draw();
    EXPECT_EQ(image.GetPixel(125, 20), 0xFF202020u) << "the one-sided back face is culled";
    EXPECT_NE(image.GetPixel(125, 90), 0xFF202020u) << "the two-sided back face shows";
    ExpectGolden(image, "scene_passes");
}

// A clip rectangle starts at the model's position, in virtual units (1200 high); a model after
// it draws unclipped again.
TEST_F(cSceneTest, ScissorClipsAModel)
{
    cLayer layer;
    layer.SetPriority(10);
    layer.EnableBodyUpdates();
    float virtualWidth = float(renderer->GetVirtualWidth());
    layer.SetOrthographic(0, virtualWidth, 1200, 0);
    renderer->AddLayer(&layer);
    cRectangle* clipped = Rectangle(virtualWidth / 2, 600, 0xFFFFC020, "SYSTEM/default");
    clipped->SetClipSize(virtualWidth / 4, 300);
    Place(layer, clipped, virtualWidth / 4, 300, 0);
    Place(layer, Rectangle(virtualWidth / 8, 150, 0xFF20C0FF, "SYSTEM/default"), virtualWidth * 0.75f, 900, 0);
    cTestImage image = Draw();
    EXPECT_NE(image.GetPixel(50, 40), 0xFF000000u);
    EXPECT_EQ(image.GetPixel(70, 70), 0xFF000000u) << "outside the clip rectangle";
    ExpectGolden(image, "scene_scissor");
}

// A layer draws straight into a render target (cleared to transparent black); the next layer,
// on the back buffer, clears to its own colour and shows the target on a rectangle, the
// untouched texels dropped by the alpha test.
TEST_F(cSceneTest, LayerRenderedIntoATextureAndDrawn)
{
    cTexture* target = Resources().CreateTexture("TEST/target", 64, 64, kTextureFormatArgb32, kTextureRenderTarget, false);
    ASSERT_NE(target, nullptr);
    cLayer inner, outer;
    inner.SetPriority(10);
    inner.SetOrthographic(0, 64, 64, 0);
    inner.SetClearColor(0xFFFFFFFF);  // a texture target is cleared to 0 all the same
    inner.EnableBodyUpdates();
    inner.SetRenderTarget(target);
    inner.SetGrab(false);
    renderer->AddLayer(&inner);
    Place(inner, Rectangle(40, 20, 0xFFFF4040, "SYSTEM/default"), 4, 4, 0);
    Place(inner, Rectangle(20, 40, 0xFF4040FF, "SYSTEM/default"), 40, 20, 0);

    PixelLayer(outer, 20, 0xFF104010);
    cRectangle* screen = Rectangle(128, 96, 0xFFFFFFFF, "SYSTEM/default");
    screen->SetSubsetTexture(0, target, 0);
    Place(outer, screen, 16, 12, 0);
    cTestImage image = Draw();
    EXPECT_EQ(image.GetPixel(150, 110), 0xFF104010u);
    EXPECT_EQ(image.GetPixel(140, 20), 0xFF104010u) << "transparent texels are not drawn";
    ExpectGolden(image, "scene_render_target");
}

// The GUI's kinds in one body-tree scene: sprites (a tinted one, an atlas cell, a textured one
// turned off billboard), a polygon shape and ribbons (a lit closed border and an open path with
// bands on both sides).
TEST_F(cSceneTest, SpritesShapesAndRibbons)
{
    cLayer gui;
    PixelLayer(gui, 10, 0xFF303848, true);
    const uint32_t cells[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    cTexture* atlas = QuadrantTexture("TEST/atlas", 32, cells);

    auto* root = QNEW cBody;
    root->SetName("Root");
    gui.AddBody(root);
    bodies.push_back(root);
    auto attach = [&](cModel* model, float x, float y) {
        auto* body = QNEW cBody;
        body->AddModel(model);
        body->SetPositionXYZ(x, y, 0);
        body->Attach(root, "Part");
        model->SetMaterialByName("SYSTEM/blendedgui");
        return body;
    };

    auto* tinted = QNEW cSprite;
    tinted->SetYDown(true);
    tinted->SetSize(30, 30);
    tinted->SetColor(0xC0FF8000);
    attach(tinted, 20, 20);

    auto* cell = QNEW cSprite;
    cell->SetYDown(true);
    cell->SetSize(30, 30);
    cell->SetColumns(2);
    cell->SetFrame(1);
    attach(cell, 60, 20);
    cell->SetSubsetTexture(0, atlas, 0);

    auto* mirrored = QNEW cSprite;
    mirrored->SetYDown(true);
    mirrored->SetSize(30, 30);
    mirrored->SetBillboard(false);
    attach(mirrored, 100, 20);
    mirrored->SetSubsetTexture(0, atlas, 0);

    auto* shape = QNEW cShape;
    const float outline[5][2] = {{0, -18}, {17, -6}, {11, 15}, {-11, 15}, {-17, -6}};
    for (int i = 0; i < 5; ++i)
    {
        shape->SetPoint(i, outline[i][0], outline[i][1], 0);
    }
    shape->SetFillColor(0xFF40C0A0);
    shape->MarkForRebuild();
    attach(shape, 140, 24);

    auto* border = QNEW cLine;
    const float square[4][2] = {{0, 0}, {50, 0}, {50, 40}, {0, 40}};
    for (int i = 0; i < 4; ++i)
    {
        border->SetPoint(i, square[i][0], square[i][1], 0);
    }
    border->SetFlatSegments(true);
    border->ApplyLighting(std::sin(3.14159265f / 4), 1, 2, -2, false);
    border->SetCenterColor(0xFFC0C0FF);
    border->SetBand(4, 0xFFC0C0FF);
    border->SetClosed(true);
    border->MarkForRebuild();
    attach(border, 10, 60);

    auto* path = QNEW cLine;
    const float zigzag[4][2] = {{0, 40}, {25, 0}, {50, 40}, {75, 5}};
    for (int i = 0; i < 4; ++i)
    {
        path->SetPoint(i, zigzag[i][0], zigzag[i][1], 0);
    }
    path->SetCenterColor(0xFFFFFFFF);
    path->AddLeftBand(3, 0x00FFFFFF);
    path->AddRightBand(2, 0xFFFF2080);
    path->AddRightBand(2, 0x00FF2080);
    path->MarkForRebuild();
    attach(path, 76, 66);

    cTestImage image = Draw();
    ExpectGolden(image, "scene_gui_models");
}
}  // namespace
