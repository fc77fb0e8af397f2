// A generated terrain on screen: the generator's colour map and its lit final map, each the
// stage texture of a material, drawn by the renderer on the OpenGL device (Mesa's llvmpipe
// under SDL's offscreen driver) and compared with a reference image under golden/. The
// materials write the generator's planes into their device textures at the frame's start.
// Without an OpenGL driver the test skips, except in CI (CI set), where it must run.
#include <gtest/gtest.h>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cBody.h"
#include "engine/graphics/cFractalTerrain.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestImage.h"

#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 160;
constexpr int kHeight = 120;

class cTerrainPixelTest : public cHeapCheckedTest
{
protected:
    void SetUp() override
    {
        if (!OpenRenderer(renderer, "terrain", kWidth, kHeight))
        {
            return SkipWithoutOpenGl("no OpenGL device", "OpenGL pixel tests");
        }
        capture = AddCaptureLayer(*renderer, captureLayer, kWidth, kHeight);
        ASSERT_NE(capture, nullptr);
    }

    void TearDown() override
    {
        DeleteAll(bodies);
        delete terrain;
        delete renderer;
        delete interpreter;
    }

    cResourceManager& Resources() { return *renderer->GetResourceManager(); }

    // A rectangle at (x, y) in a pixel layer, drawn with a material whose stage 0 is the map.
    void Show(cLayer& layer, const char* mapName, float x, float y, float size)
    {
        cMaterial* material = Resources().CreateMaterial(cString("TEST/") + mapName);
        ASSERT_NE(material, nullptr);
        material->SetStageTexture(0, Resources().GetTexture(mapName, false));
        auto* rectangle = QNEW cRectangle;
        rectangle->SetSize(size, size);
        rectangle->MarkForRebuild();
        rectangle->SetMaterial(material);
        auto* body = QNEW cBody;
        body->AddModel(rectangle);
        body->SetPositionXYZ(x, y, 0);
        layer.AddBody(body);
        bodies.push_back(body);
    }

    cTestImage Draw()
    {
        renderer->Frame(0.02f);
        return ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
    }

    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
    cRenderer* renderer = nullptr;
    cFractalTerrain* terrain = nullptr;
    cTexture* capture = nullptr;
    cLayer captureLayer;
    std::vector<cBody*> bodies;
};

// Water, sand, grass, rock and snow by height on the left; the same lit from the upper left
// on the right.
TEST_F(cTerrainPixelTest, GeneratedColourAndFinalMaps)
{
    terrain = QNEW cFractalTerrain;
    const char* const script[] = {
        "Gradient/addcolor 0 FF1A3A6B",    "Gradient/addcolor 0.3 FF3C78B4", "Gradient/addcolor 0.34 FFD8C890",
        "Gradient/addcolor 0.4 FF4C9A3A",  "Gradient/addcolor 0.7 FF6B5A44", "Gradient/addcolor 0.85 FF8A8078",
        "Gradient/addcolor 1 FFF4F4F4",    "GenerateHeightMap heightmap 64 2024 0 1 0.55 1.3",
        "ComputeMeshHeightMap meshheightmap heightmap 16",                  "ComputeNormalMap",
        "ComputeLightMap lightmap normalmap -1 -1 2 FFFFF0D8 1.3 0",         "ComputeHeightColorMap",
        "ComputeFinalMap",
    };
    for (const char* line : script)
    {
        interpreter->Execute(terrain, line);
    }
    for (const cLoggedLine& line : log.Lines())
    {
        EXPECT_NE(line.tag, "FRACTALTERRAIN") << line.text;
    }
    cLayer layer;
    layer.SetPriority(10);
    layer.SetOrthographic(0, float(kWidth), float(kHeight), 0);
    layer.SetClearColor(0xFF202020);
    layer.EnableBodyUpdates();
    renderer->AddLayer(&layer);
    Show(layer, "colormap", 4, 20, 74);
    Show(layer, "finalmap", 82, 20, 74);
    cTestImage image = Draw();
    EXPECT_FALSE(Resources().GetTexture("finalmap", false)->AreChannelsDirty()) << "written at the frame's start";
    EXPECT_EQ(image.GetPixel(2, 2), 0xFF202020u);
    EXPECT_NE(image.GetPixel(40, 57), 0xFF202020u);
    EXPECT_TRUE(image.MatchesGolden(kGoldenFolder, kOutputFolder, "terrain_maps"));
}
}  // namespace
