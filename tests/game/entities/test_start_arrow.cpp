// Start arrows: the look of each state by the gate's side, the size animation with the frame
// time (overshooting on long frames), pickability, the placement beyond the gate's reference
// point, and an arrow that outlives its gate.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/graphics/cSprite.h"
#include "engine/gui/cText.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"
#include "tests/game/entities/EntityTestSupport.h"
#include "tests/support/cFixedStepDriver.h"

namespace
{
// Drives one initialised arrow around a gate at x = 100 and a waypoint at the origin that links to
// it. Attaching reads the gate's links for the arrow's place, direction and tint; SetState then
// picks colour, target size, label and pickability from the state and the gate's side; Update
// moves the size towards the target and the sprite follows. The tests therefore attach and set the
// side before they set a state. Some run whole frames through the fixed-step driver, others call
// Update directly to choose the frame time.
class cArrowTest : public cEntityTest
{
protected:
    cArrowTest()
    {
        gate.SetName("start_a");
        gate.SetPositionXYZ(100.0f, 0.0f, 0.0f);
        path.SetName("wp_1");
        path.SetPositionXYZ(0.0f, 0.0f, 0.0f);
        // The link runs from the waypoint to the gate, so for the gate it is an incoming one.
        path.Connect(&gate, false);
        arrow.SetName("StartArrow");
        arrow.Init();
    }

    ceStart gate;
    ceWayPoint path;
    // Declared last and so destroyed first: the arrow goes before the gate it may still point to.
    ceGameGizmo arrow;
};

TEST_F(cArrowTest, InitBuildsTheSpriteAndTheLabelAndJoinsTheGroups)
{
    ceGameGizmo fresh;
    EXPECT_EQ(fresh.GetTag(), "GAMEGIZMO");
    EXPECT_EQ(fresh.GetRadius(), 1.0f);
    EXPECT_EQ(fresh.GetSprite(), nullptr);
    EXPECT_EQ(fresh.GetModelCount(), 0);

    EXPECT_EQ(arrow.GetRadius(), 15.0f);
    EXPECT_EQ(arrow.GetTargetSize(), 15.0f);
    // Size starts at 0 and the target at 15, so an arrow grows into view from nothing.
    EXPECT_EQ(arrow.GetSize(), 0.0f);
    ASSERT_NE(arrow.GetSprite(), nullptr);
    EXPECT_EQ(arrow.GetModel(0), arrow.GetSprite());
    EXPECT_EQ(arrow.GetSprite()->GetOwner(), &arrow);
    EXPECT_FALSE(arrow.GetSprite()->IsBillboard());
    EXPECT_EQ(arrow.GetSprite()->GetColor(), 0xFFFFFFFFu);
    ASSERT_NE(arrow.GetLabel(), nullptr);
    EXPECT_EQ(arrow.GetLabel()->GetParent(), &arrow);
    EXPECT_EQ(arrow.GetLabel()->GetText(), "");
    EXPECT_TRUE(InGroup(arrow, "GameGizmos"));
    EXPECT_TRUE(InGroup(arrow, "PhysicsEntities"));
    ASSERT_EQ(arrow.GetCollisionFilter().GetCount(), 1);
    EXPECT_EQ(arrow.GetCollisionFilter()[0]->GetName(), "Helpers");
}

struct cLookCase
{
    int32_t state;
    int32_t side;
    uint32_t color;
    float targetSize;
    bool labelShown;
    bool pickable;
};

TEST_F(cArrowTest, EachStateHasItsLookBySideAndOnlyTheSwitchedOffOneIsNotPickable)
{
    // The odd rows pin the fallbacks: states 7 and -1 look like state 0, and side 5 looks like
    // side 1. State 3 has the same colour for both sides.
    const cLookCase cases[] = {
        {0, 0, 0xC0C0C0FF, 50.0f, true, true},   {0, 1, 0xC0FFC0C0, 50.0f, true, true},
        {1, 0, 0xFFE0E0FF, 80.0f, true, true},   {1, 1, 0xFFFFE0E0, 80.0f, true, true},
        {2, 0, 0xC0C0C0FF, 0.0f, false, false},  {2, 1, 0xC0FFC0C0, 0.0f, false, false},
        {3, 0, 0xC0C02020, 30.0f, false, true},  {3, 1, 0xC0C02020, 30.0f, false, true},
        {4, 1, 0xC0202020, 30.0f, false, true},  {7, 1, 0xC0FFC0C0, 50.0f, true, true},
        {-1, 0, 0xC0C0C0FF, 50.0f, true, true},  {1, 5, 0xFFFFE0E0, 80.0f, true, true},
    };
    arrow.AttachToStart(&gate);
    for (const cLookCase& testCase : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << testCase.state << " side " << testCase.side);
        // Changed while the arrow is already attached: SetState reads the side from the gate each
        // time, so no new attach is needed.
        gate.SetProperty("SideID", float(testCase.side));
        arrow.SetState(testCase.state);
        EXPECT_EQ(arrow.GetState(), testCase.state);
        EXPECT_EQ(arrow.GetSprite()->GetColor(), testCase.color);
        EXPECT_EQ(arrow.GetTargetSize(), testCase.targetSize);
        EXPECT_EQ(!arrow.GetLabel()->IsHidden(), testCase.labelShown);
        EXPECT_EQ(arrow.IsCollidable(), testCase.pickable);
    }
}

TEST_F(cArrowTest, ASideOneArrowGrowsTowardsFiftyAndAShrinkFollowsTheRemainingDifference)
{
    gate.SetProperty("SideID", 1.0f);
    arrow.AttachToStart(&gate);
    arrow.SetState(ceGameGizmo::kArrowReady);
    EXPECT_EQ(arrow.GetSprite()->GetColor(), 0xC0FFC0C0u);
    cFixedStepDriver driver;
    driver.Run(arrow, 5.0f);
    EXPECT_NEAR(arrow.GetSize(), 50.0f, 0.01f);
    // The sprite is drawn at half the arrow's size, so 50 gives 25.
    EXPECT_NEAR(arrow.GetSprite()->GetWidth(), 25.0f, 0.01f);
    EXPECT_NEAR(arrow.GetSprite()->GetHeight(), 25.0f, 0.01f);
    // The physics update with no mass and no velocity leaves it where the gate put it.
    ExpectNear(arrow.GetPosition(), {-5.0f, 0.0f, -10.0f});

    arrow.SetState(ceGameGizmo::kArrowHighlighted);
    // Lets the arrow reach 80 first, since the figures below start from there.
    driver.Run(arrow, 5.0f);
    arrow.SetState(ceGameGizmo::kArrowBurning);
    // 80 towards 30: the gap shrinks by 4 x frame time of itself each frame.
    driver.Frame(arrow, 0.01f);
    // The gap is 80 - 30 = 50 and the frame closes 4 x 0.01 = 0.04 of it, which is 2, leaving 78.
    EXPECT_NEAR(arrow.GetSize(), 80.0f - 50.0f * 0.04f, 0.01f);
    driver.Frame(arrow, 0.01f);
    // The second frame starts from the remaining gap of 48 and keeps 0.96 of it: 30 + 46.08 =
    // 76.08.
    EXPECT_NEAR(arrow.GetSize(), 30.0f + 48.0f * 0.96f, 0.01f);
    // Paused frames leave the size.
    float before = arrow.GetSize();
    driver.Run(arrow, 1.0f, 0.01f, true);
    EXPECT_EQ(arrow.GetSize(), before);
}

TEST_F(cArrowTest, ALongFrameOvershootsAndKeepsTheOvershootAsTarget)
{
    arrow.SetState(ceGameGizmo::kArrowReady);
    // The step is (50 - 0) x 4 x 0.5 = 100, twice the gap. Any frame longer than a quarter of a
    // second goes past the target like this.
    arrow.Update(0.0f, 0.5f);
    EXPECT_EQ(arrow.GetSize(), 100.0f);
    EXPECT_EQ(arrow.GetTargetSize(), 100.0f);
    EXPECT_EQ(arrow.GetSprite()->GetWidth(), 50.0f);
    // Size and target are now equal, so the gap is 0 and the arrow stays at 100 instead of
    // swinging back to 50.
    arrow.Update(0.0f, 0.5f);
    EXPECT_EQ(arrow.GetSize(), 100.0f);
}

TEST_F(cArrowTest, AttachingPlacesTheArrowBeyondTheReferencePointFacingTheGate)
{
    // The reference point is the first incoming connection.
    ceWayPoint other;
    other.SetName("wp_2");
    other.SetPositionXYZ(100.0f, 300.0f, 0.0f);
    // The gate now has a link each way, and the position below shows that the incoming one wins.
    gate.Connect(&other, false);
    arrow.AttachToStart(&gate);
    EXPECT_EQ(arrow.GetGate(), &gate);
    // From the waypoint at the origin the gate lies along +x; the arrow stands 5 units behind the
    // waypoint on that line, with z at -10.
    ExpectNear(arrow.GetPosition(), {-5.0f, 0.0f, -10.0f});
    ExpectNear(arrow.GetDirection(), {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(arrow.GetSprite()->GetColor(), 0xC0C0C0FFu);

    // Without one, the first outgoing connection.
    path.Disconnect(&gate, false);
    arrow.AttachToStart(&gate);
    // Now the waypoint at y = 300 is the reference. The gate lies along -y from it, so 5 units
    // further back is y = 305.
    ExpectNear(arrow.GetPosition(), {100.0f, 305.0f, -10.0f});
    ExpectNear(arrow.GetDirection(), {0.0f, -1.0f, 0.0f});
}

TEST_F(cArrowTest, AGateWithoutLinksLeavesTheArrowInPlaceAndUntinted)
{
    ceStart lone;
    lone.SetPositionXYZ(50.0f, 50.0f, 0.0f);
    lone.SetProperty("SideID", 1.0f);
    arrow.SetPositionXYZ(7.0f, 8.0f, 9.0f);
    arrow.AttachToStart(&lone);
    EXPECT_EQ(arrow.GetGate(), &lone);
    ExpectNear(arrow.GetPosition(), {7.0f, 8.0f, 9.0f});
    // Still the white that Init set, although the gate's side is 1: without a link, attaching
    // skips the tint along with the placement.
    EXPECT_EQ(arrow.GetSprite()->GetColor(), 0xFFFFFFFFu);
}

TEST_F(cArrowTest, AnArrowWithoutAGateTakesSideZerosLookAndForgetsAGateThatGoes)
{
    ceGameGizmo orphan;
    orphan.Init();
    orphan.SetState(ceGameGizmo::kArrowHighlighted);
    EXPECT_EQ(orphan.GetSprite()->GetColor(), 0xFFE0E0FFu);

    auto* doomed = QNEW ceStart();
    doomed->SetProperty("SideID", 1.0f);
    doomed->Connect(&path, false);
    arrow.AttachToStart(doomed);
    arrow.SetState(ceGameGizmo::kArrowReady);
    EXPECT_EQ(arrow.GetSprite()->GetColor(), 0xC0FFC0C0u);
    // The waypoint is linked to the gate but is not the gate, so forgetting it must leave the
    // arrow attached.
    arrow.ForgetEntity(&path);
    EXPECT_EQ(arrow.GetGate(), doomed);
    // Told before the delete, so the gate is still a live object when the arrow lets go of it.
    arrow.ForgetEntity(doomed);
    EXPECT_EQ(arrow.GetGate(), nullptr);
    delete doomed;
    // Everything after is safe and looks like side 0.
    arrow.SetState(ceGameGizmo::kArrowHighlighted);
    EXPECT_EQ(arrow.GetSprite()->GetColor(), 0xFFE0E0FFu);
    arrow.Update(0.01f, 0.01f);
    arrow.AttachToStart(nullptr);
    arrow.SetState(ceGameGizmo::kArrowReady);
    EXPECT_EQ(arrow.GetSprite()->GetColor(), 0xC0C0C0FFu);
}

TEST_F(cArrowTest, ASpawnedArrowIsNamedAndUninitialised)
{
    cBody* spawned = arrow.Spawn("StartArrow");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetTag(), "GAMEGIZMO");
    EXPECT_EQ(spawned->GetName(), "StartArrow");
    // The sprite and the groups come from Init, which Spawn does not run; whoever spawns an arrow
    // has to call it.
    EXPECT_EQ(spawned->GetModelCount(), 0);
    EXPECT_EQ(spawned->GetGroups().GetCount(), 0);
    delete spawned;
}
}  // namespace
