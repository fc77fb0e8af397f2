// The battle world's camera control on a 1600-wide virtual screen: the zoom target from the
// mouse height, the right-button look, two-player play, a chosen bug type and the menu
// background, and a far distance equal to the near one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/graphics/cLayer.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/ceCamera.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "tests/game/world/WorldTestSupport.h"

namespace
{
// Min 150, Max 300: on a 1600-wide screen the far distance is 300 x 1920 / 1600.
constexpr float kMin = 150.0f;
constexpr float kFar = 360.0f;
// A camera step of this length reaches the target distance at once (t x 1.5 = 1).
constexpr float kJump = 2.0f / 3.0f;

class cWorldCameraTest : public cWorldTest
{
protected:
    bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

TEST_F(cWorldCameraTest, TheTargetDistanceFollowsTheCaseAtHand)
{
    enum eSetting
    {
        kPlain,
        kLooking,
        kTwoPlayer,
        kChosenType,
        kMenu
    };
    const struct
    {
        const char* name;
        eSetting setting;
        float mouseY;
        float target;
    } cases[] = {
        {"mouse at the top", kPlain, 0.0f, kMin + (kFar - kMin) * 0.75f},
        {"mouse at the bottom", kPlain, 1200.0f, kMin + (kFar - kMin) * 0.95f},
        {"looking", kLooking, 1200.0f, kMin},
        {"two players", kTwoPlayer, 0.0f, kFar},
        {"a bug type chosen", kChosenType, 0.0f, kFar},
        {"menu background", kMenu, 1200.0f, kMin},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        world->Clear();
        context.twoPlayer = testCase.setting == kTwoPlayer;
        level.SetMenuMode(testCase.setting == kMenu);
        world->Begin();
        world->SetMousePosition(cVector{800.0f, testCase.mouseY, 0.0f});
        cePlayer* player = world->GetPlayer(0);
        ASSERT_NE(player, nullptr);
        ceBugInfo card;
        if (testCase.setting == kLooking)
        {
            world->OnEvent(nullptr, kWidgetMouseDown, 0, 2.0f, 0.0f, 0);
            EXPECT_TRUE(world->IsLooking());
        }
        if (testCase.setting == kChosenType)
        {
            player->SetSelectedCard(&card);
        }
        world->UpdateCamera(kJump);
        EXPECT_FLOAT_EQ(world->GetTargetDistance(), testCase.target);
        EXPECT_FLOAT_EQ(world->GetCameraDistance(), testCase.target);
        player->SetSelectedCard(nullptr);
        world->OnEvent(nullptr, kWidgetMouseUp, 0, 2.0f, 0.0f, 0);
    }
}

TEST_F(cWorldCameraTest, TheHudSlidesBackTheStepAfterTheFollowedBugsTextEnds)
{
    world->Begin();
    auto* bug = static_cast<ceBug*>(world->SpawnEntity("scout", "BUG"));
    ASSERT_NE(bug, nullptr);
    bug->ShowText("Charge!", 10.0f, 0.0f, 0.0f);
    world->SetFollowedBug(bug);
    world->UpdateCamera(0.01f);
    EXPECT_TRUE(world->GetHUD()->IsSlidOut());

    // Its text now has less than 3 s to run: this step stops following, but a bug was
    // followed when it began, so the HUD stays slid out until the next one.
    bug->ShowText("Charge!", 2.0f, 0.0f, 0.0f);
    world->UpdateCamera(0.01f);
    EXPECT_EQ(world->GetFollowedBug(), nullptr);
    EXPECT_TRUE(world->GetHUD()->IsSlidOut());
    world->UpdateCamera(0.01f);
    EXPECT_FALSE(world->GetHUD()->IsSlidOut());
}

TEST_F(cWorldCameraTest, TheMenuBackgroundLooksAtItsFixedPointFromItsFixedAngles)
{
    level.SetMenuMode(true);
    world->Begin();
    EXPECT_EQ(world->GetCameraDistance(), kMin);
    world->UpdateCamera(kJump);
    ceCamera* camera = world->GetCamera();
    // Zoom 0 at Min: the look point (30, -30, 0) unscaled, reached in one jump.
    ExpectNear(camera->GetCentre(), cVector{30.0f, -30.0f, 0.0f});
    EXPECT_FLOAT_EQ(camera->GetOrbit().x, 0.95f);
    EXPECT_FLOAT_EQ(camera->GetOrbit().y, 0.74f);
    EXPECT_EQ(camera->GetMode(), ceCamera::kModeOrbitJump);
}

TEST_F(cWorldCameraTest, OutsideTheMenuTheCameraLooksOverTheOffsetAndYawsWithTheMouse)
{
    world->Begin();
    // Begin placed it over the battlefield's centre at the far distance, then took one 0.01 s
    // camera step toward the mouse's target (the mouse at the top: 0.75 of the range).
    ExpectNear(world->GetCamera()->GetCentre(), cVector{0.0f, -50.0f, 0.0f});
    const float top = kMin + (kFar - kMin) * 0.75f;
    EXPECT_NEAR(world->GetCameraDistance(), kFar + (top - kFar) * 0.015f, 1e-3f);
    // Zoomed in (looking), the mouse far right turns the camera left.
    world->OnEvent(nullptr, kWidgetMouseDown, 0, 2.0f, 0.0f, 0);
    world->SetMousePosition(cVector{1600.0f, 600.0f, 0.0f});
    world->UpdateCamera(kJump);
    EXPECT_FLOAT_EQ(world->GetTargetYaw(), -0.5f * 0.75f * 1.5f);
    // The pitch is MinAngle at zoom 0.
    EXPECT_FLOAT_EQ(world->GetCamera()->GetOrbit().x, 0.897598f);
}

// A duel drawn reversed turns the picture round the up axis: the camera stays above the ground
// (up is -z) at the unreversed height and still looks down at the field, zoomed in or out.
TEST_F(cWorldCameraTest, AReversedDuelLooksAtTheGroundFromAbove)
{
    for (bool zoomedOut : {true, false})
    {
        float heights[2] = {0.0f, 0.0f};
        for (bool reversed : {false, true})
        {
            SCOPED_TRACE(std::string(reversed ? "reversed" : "plain") + (zoomedOut ? ", zoomed out" : ", looking"));
            world->Clear();
            context.twoPlayer = zoomedOut;
            context.levelReversed = reversed;
            world->Begin();
            world->SetMousePosition(cVector{800.0f, 600.0f, 0.0f});
            if (!zoomedOut)
            {
                world->OnEvent(nullptr, kWidgetMouseDown, 0, 2.0f, 0.0f, 0);
            }
            for (int frame = 0; frame < 300; frame++)
            {
                world->Update(0.05f, 0.05f);
            }
            world->OnEvent(nullptr, kWidgetMouseUp, 0, 2.0f, 0.0f, 0);
            ceCamera* camera = world->GetCamera();
            const cVector eye = camera->GetPosition();
            EXPECT_LT(eye.z, -50.0f) << "above the ground";
            const cVector seen = TransformPoint(camera->GetCentre(), world->GetLayer()->GetView());
            EXPECT_GT(seen.z, 50.0f) << "the field lies ahead";
            heights[reversed ? 1 : 0] = eye.z;
        }
        EXPECT_NEAR(heights[1], heights[0], 0.5f);
    }
}

TEST_F(cWorldCameraTest, AFarDistanceEqualToTheNearOneStaysFinite)
{
    // 125 x 1920 / 1600 = 150 = Min.
    world->SetProperty("MaxCamDistance", 125.0f);
    world->Begin();
    world->SetMousePosition(cVector{1200.0f, 300.0f, 0.0f});
    for (int frame = 0; frame < 5; frame++)
    {
        world->Update(0.02f, 0.02f);
    }
    ceCamera* camera = world->GetCamera();
    EXPECT_TRUE(std::isfinite(world->GetCameraDistance()));
    EXPECT_TRUE(std::isfinite(world->GetCameraYaw()));
    EXPECT_TRUE(Finite(camera->GetCentre()));
    EXPECT_TRUE(Finite(camera->GetPosition()));
    EXPECT_TRUE(Finite(camera->GetOrbit()));
}

// The level's light sets the fog colour of a running world: the fog and the sky beyond the
// ground take it on the next frame.
TEST_F(cWorldCameraTest, TheSkyAndTheFogFollowTheLevelsFogColour)
{
    world->SetProperty("FogType", 1.0f);
    world->Begin();
    for (uint32_t fog : {0xFFB4D2E0u, 0xFF78AEE0u})
    {
        world->SetFogColor(fog);
        world->Update(0.02f, 0.02f);
        EXPECT_EQ(world->GetLayer()->GetFogColor(), fog);
        EXPECT_EQ(world->GetLayer()->GetClearColor(), fog);
    }
}

// The view is the camera's rows with the translation -position x rows: a point x is seen at
// (x - position) x rows, the camera's own position at the origin.
TEST_F(cWorldCameraTest, TheLayersViewIsTheCamerasRowsAroundItsPosition)
{
    world->Begin();
    world->SetMousePosition(cVector{400.0f, 900.0f, 0.0f});
    world->Update(0.03f, 0.03f);
    const cMatrix& view = world->GetLayer()->GetView();
    const cMatrix& rows = world->GetCamera()->GetLocalMatrix();
    for (int row = 0; row < 3; row++)
    {
        ExpectNear(view.GetRow(row), rows.GetRow(row));
    }
    const cVector eye = world->GetCamera()->GetPosition();
    const cVector seen = TransformPoint(eye, view);
    ExpectNear(seen, cVector{0.0f, 0.0f, 0.0f}, 1e-2f);
}

TEST_F(cWorldCameraTest, TheEditorSteersTheCameraItself)
{
    world->Begin();
    world->SetEditorMode(true);
    const cVector centre = world->GetCamera()->GetCentre();
    world->SetMousePosition(cVector{0.0f, 0.0f, 0.0f});
    world->Update(0.05f, 0.05f);
    EXPECT_EQ(world->GetCamera()->GetMode(), ceCamera::kModeFree);
    ExpectNear(world->GetCamera()->GetCentre(), centre);
}
}  // namespace
