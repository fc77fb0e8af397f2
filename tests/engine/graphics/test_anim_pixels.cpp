// An animated skinned model drawn by the renderer on Mesa's llvmpipe (SDL's offscreen driver):
// the frame is read back from the back buffer after Present and compared with a reference image
// under golden/; what was drawn goes to the build folder's test-output/engine/graphics. Without
// an OpenGL driver the test skips, except in CI (CI set), where it must run.
#include "engine/core/cFileSystem.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cLight.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cSkin.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cMessageBox.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestImage.h"

#include <gtest/gtest.h>


namespace
{
constexpr int kSize = 64;

// A square flag two units wide: its left edge (the exporter's +x) stands still, its right edge
// follows the bone "Arm", which the animation lifts by one unit over a second. Its normals face
// the camera once the model is turned upright.
const char* const kFlag =
    "*BONE Arm\r\n*PARENT Scene_Root\r\n"
    "*MESH Flag\r\n*PARENT Scene_Root\r\n"
    "*VERTICES 4\r\n1 -1 0\r\n-1 -1 0\r\n1 1 0\r\n-1 1 0\r\n"
    "*NORMALS\r\n0 0 -1\r\n0 0 -1\r\n0 0 -1\r\n0 0 -1\r\n"
    "*INDICES 2\r\n0 1 2\r\n1 3 2\r\n"
    "*DEFORMERS\r\nArm\r\n*WEIGHTS\r\n0\r\n1\r\n0\r\n1\r\n";
const char* const kLift =
    "*BONE Arm\r\n*LOCALPOS 0 0 0 0\r\n*LOCALROT 0 0 0 0\r\n*LOCALPOS 15 0 1 0\r\n*LOCALROT 15 0 0 0\r\n";

class cAnimatedPixelTest : public cHeapCheckedTest
{
protected:
    void SetUp() override
    {
        MakeFolder("Data");
        MakeFolder("Data/Models");
        previousSink = cMessageBox::SetSink(&boxes);
        if (const char* why = OpenSquareRenderer(renderer, "animation pixels", kSize))
        {
            return Unavailable(why);
        }
    }
    void TearDown() override
    {
        delete renderer;
        cMessageBox::SetSink(previousSink);
    }

    void Unavailable(const char* why) { SkipWithoutOpenGl(why, "animation pixel tests"); }

    // One frame, read back from the back buffer after Present.
    cTestImage DrawFrame(float dt)
    {
        renderer->Frame(dt);
        return ReadBack(nullptr, kSize, kSize);
    }

    cScratchFolder folder{true};
    cLogCapture log;
    cRecordingMessageSink boxes;
    cMessageSink* previousSink = nullptr;
    cFileSystem files;
    cRenderer* renderer = nullptr;
};

TEST_F(cAnimatedPixelTest, ASkinnedFlagFollowsItsBone)
{
    WriteTextFile("Data/Models/flag.q3dt", kFlag);
    WriteTextFile("Data/Models/lift.qant", kLift);
    cAnimatedObject flag;
    flag.LoadModel(1.0f, 0xFFFF8000, "flag");
    flag.LoadAnimation(0, false, 1.0f, "lift");
    ASSERT_EQ(flag.GetPartCount(), 2);
    flag.SetAnimation(0);

    cLayer layer;
    layer.SetPriority(128);
    layer.SetBodyTree(true);
    layer.EnableBodyUpdates();
    layer.SetClearColor(0xFF203040);
    layer.GetProjection().SetPerspective(1.0471976f, 1.0f, 1.0f, 1000.0f);
    // The camera 4 units before the flag, looking along +y with up (0, 0, -1): view x is world
    // x, view y is world -z, view z is world y.
    cMatrix& view = layer.GetView();
    view = cMatrix();
    view.At(1, 1) = 0.0f;
    view.At(1, 2) = 1.0f;
    view.At(2, 1) = -1.0f;
    view.At(2, 2) = 0.0f;
    view.SetTranslation(cVector{0.0f, 0.0f, 4.0f});
    cLight sun;
    sun.SetDirectional(cVector{0.0f, 1.0f, 0.0f}, 0xFFFFFFFF, 1.0f);
    cArray<cLight*> lights;
    lights.Add(&sun);
    layer.SetLights(&lights);
    layer.AddBody(&flag);
    renderer->AddLayer(&layer);

    cTestImage still = DrawFrame(0.0f);  // paused: the rest pose
    DrawFrame(0.25f);
    cTestImage lifted = DrawFrame(0.25f);  // half a second: the right edge half a unit up
    renderer->GetLayers().SetCount(0);
    layer.ClearBodies();

    EXPECT_FLOAT_EQ(flag.GetAnimationTime(), 0.5f);
    EXPECT_TRUE(still.MatchesGolden(kGoldenFolder, kOutputFolder, "anim_flag_rest"));
    EXPECT_TRUE(lifted.MatchesGolden(kGoldenFolder, kOutputFolder, "anim_flag_lifted"));
    // The right edge rose: flag above the old top right corner, background below the old
    // bottom right one; the middle stays flag.
    const uint32_t background = 0xFF203040;
    EXPECT_EQ(ColorDistance(still.GetPixel(44, 14), background), 0);
    EXPECT_GT(ColorDistance(lifted.GetPixel(44, 14), background), 64);
    EXPECT_GT(ColorDistance(still.GetPixel(44, 42), background), 64);
    EXPECT_EQ(ColorDistance(lifted.GetPixel(44, 42), background), 0);
    EXPECT_LE(ColorDistance(still.GetPixel(32, 32), lifted.GetPixel(32, 32)), 2);
}
}  // namespace
