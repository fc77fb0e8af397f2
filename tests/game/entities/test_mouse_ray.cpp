// The picking ray: the segment it casts through a layer's view, the nearest contact among its
// pick groups one step later, and what it does without a layer, without a screen and when
// the entity it picked goes away. Runs against a real physics space and the orbit camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/graphics/cLayer.h"
#include "engine/physics/cPhysicsSpace.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceMouseRayCast.h"
#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tests/support/cHeadlessDisplay.h"

namespace
{
constexpr float kStep = 0.01f;
// 800 x 600: the virtual screen is 1600 x 1200.
constexpr float kVirtualWidth = 1600.0f;

class ceMouseRayCastTest : public cPhysicsTest
{
protected:
    void SetUp() override
    {
        cPhysicsTest::SetUp();
        display = std::make_unique<cHeadlessDisplay>();
        display->Open(800, 600);
        ray.Init();
        ray.SetLayer(&layer);
        ray.SetScreenPosition(cVector{kVirtualWidth / 2.0f, 600.0f, 0.0f});
        space.AddEntity(&ray);
    }
    void TearDown() override { space.Clear(); }

    cpSphere* AddSphere(const cVector& at, float radius, const char* group)
    {
        auto sphere = std::make_unique<cpSphere>();
        PlaceSphere(*sphere, at, radius, 0.0f);
        sphere->SetMovable(false);
        if (group != nullptr)
        {
            sphere->AddToGroup(group);
        }
        space.AddEntity(sphere.get());
        spheres.push_back(std::move(sphere));
        return spheres.back().get();
    }
    // The world's order in one fixed step: the space, then the bodies.
    void Step()
    {
        space.Step();
        ray.Update(kStep, kStep);
    }

    std::unique_ptr<cHeadlessDisplay> display;
    cLayer layer;
    cPhysicsSpace space;
    std::vector<std::unique_ptr<cpSphere>> spheres;
    ceMouseRayCast ray;
};

TEST_F(ceMouseRayCastTest, ConstructionAndInitSetTheRayUp)
{
    EXPECT_STREQ(ray.GetTag().GetText(), "MOUSERAYCAST");
    EXPECT_TRUE(ray.IsCollidable());
    EXPECT_TRUE(ray.KeepsContacts());
    EXPECT_FALSE(ray.IsCollidableByOthers());
    EXPECT_FALSE(ray.IsMovable());
    EXPECT_EQ(ray.GetShape(), ePhysicsShape::Line);
    EXPECT_NE(ray.IsInGroup("Helpers"), nullptr);
    EXPECT_NE(ray.IsInGroup("PhysicsEntities"), nullptr);
    EXPECT_EQ(ray.GetHit(), nullptr);

    ray.AddPickGroup("EOs");
    ray.AddPickGroup("EOs");
    ray.AddPickGroup("Gates");
    ASSERT_EQ(ray.GetPickGroups().GetCount(), 2);
    EXPECT_EQ(ray.GetPickGroups()[0], interpreter->GetGroup("EOs"));

    cBody* spawned = ray.Spawn("SelectRayCast");
    ASSERT_NE(dynamic_cast<ceMouseRayCast*>(spawned), nullptr);
    EXPECT_STREQ(spawned->GetName().GetText(), "SelectRayCast");
    delete spawned;
}

// Leaving its groups on deletion, so no group keeps a dangling member.
TEST_F(ceMouseRayCastTest, DeletedRayLeavesItsGroups)
{
    auto* other = QNEW ceMouseRayCast();
    other->Init();
    cGroup* helpers = interpreter->GetGroup("Helpers");
    int members = helpers->GetMembers().GetCount();
    delete other;
    EXPECT_EQ(helpers->GetMembers().GetCount(), members - 1);
}

struct cScreenCase
{
    const char* name;
    cVector mouse;
    float sx, sy;  // camera-space slope of the ray
};

TEST_F(ceMouseRayCastTest, ScreenPositionBecomesASegmentFromTenToAThousandUnits)
{
    const float k = std::tan(0.5235987901687622f);
    const std::vector<cScreenCase> cases = {
        {"centre", {kVirtualWidth / 2.0f, 600.0f, 0.0f}, 0.0f, 0.0f},
        {"top left", {0.0f, 0.0f, 0.0f}, -0.5f * k * 4.0f / 3.0f, 0.5f * k},
        {"bottom right", {kVirtualWidth, 1200.0f, 0.0f}, 0.5f * k * 4.0f / 3.0f, -0.5f * k},
        {"third component ignored", {400.0f, 300.0f, 99.0f}, -0.25f * k * 4.0f / 3.0f, 0.25f * k},
    };
    // A view that turns and moves the camera: its inverse carries the segment into the world.
    cMatrix view;
    view.RotateY(0.7f);
    view.SetTranslation(cVector{1.0f, -2.0f, 3.0f});
    layer.GetView() = view;
    cMatrix cameraToWorld;
    MatrixInverse(view, cameraToWorld);
    for (const cScreenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ray.SetScreenPosition(c.mouse);
        ray.Update(kStep, kStep);
        ExpectVectorNear(ray.GetPosition(), TransformPoint(cVector{20.0f * c.sx, 20.0f * c.sy, 10.0f}, cameraToWorld),
                         1e-4f);
        ExpectVectorNear(ray.GetEnd(), TransformPoint(cVector{2000.0f * c.sx, 2000.0f * c.sy, 1000.0f}, cameraToWorld),
                         1e-2f);
        // The boxes follow the new ends within the same update.
        EXPECT_LE(ray.GetWorldBox().min.x, std::min(ray.GetPosition().x, ray.GetEnd().x));
        EXPECT_GE(ray.GetWorldBox().max.z, std::max(ray.GetPosition().z, ray.GetEnd().z));
    }
}

// The ray keeps the inverse of the view it last cast through: a view that moves between steps,
// and one that comes back, must each carry the segment as a ray that never saw another would.
TEST_F(ceMouseRayCastTest, EachStepCastsThroughTheViewItFinds)
{
    std::vector<cMatrix> views(3);
    views[1].RotateY(0.7f);
    views[1].SetTranslation(cVector{1.0f, -2.0f, 3.0f});
    views[2].RotateX(-0.4f);
    views[2].SetTranslation(cVector{-5.0f, 0.5f, 8.0f});
    const cVector mouse{300.0f, 200.0f, 0.0f};
    for (int order : {0, 1, 2, 1, 1, 0, 2})
    {
        SCOPED_TRACE(order);
        layer.GetView() = views[order];
        ray.SetScreenPosition(mouse);
        ray.Update(kStep, kStep);
        ceMouseRayCast fresh;
        fresh.SetLayer(&layer);
        fresh.SetScreenPosition(mouse);
        fresh.Update(kStep, kStep);
        const cVector start = ray.GetPosition();
        const cVector freshStart = fresh.GetPosition();
        const cVector end = ray.GetEnd();
        const cVector freshEnd = fresh.GetEnd();
        EXPECT_EQ(std::memcmp(&start, &freshStart, sizeof start), 0);
        EXPECT_EQ(std::memcmp(&end, &freshEnd, sizeof end), 0);
    }
}

// The battle world's arrangement: the camera orbits, the layer's view is [C; -p C], and a
// click at the centre of the screen finds what the camera looks at, one step later.
TEST_F(ceMouseRayCastTest, CentreClickThroughTheOrbitCameraPicksTheOrbitCentreOneStepLater)
{
    ceCamera camera;
    camera.SetMode(ceCamera::kModeOrbitJump);
    const cVector centre{5.0f, 6.0f, 7.0f};
    camera.SetCentre(centre);
    camera.SetDistance(50.0f);
    camera.SetTarget(cVector{0.6f, 0.4f, 0.0f});
    camera.Update(kStep, kStep);
    cMatrix view = camera.GetLocalMatrix();
    view.SetTranslation(-TransformVector(camera.GetPhysicsPosition(), view));
    layer.GetView() = view;
    cpSphere* target = AddSphere(centre, 2.0f, nullptr);

    Step();
    cVector eye = camera.GetPhysicsPosition();
    cVector forward = Normalized(centre - eye);
    ExpectVectorNear(ray.GetPosition(), eye + forward * 10.0f, 1e-3f);
    ExpectVectorNear(ray.GetEnd(), eye + forward * 1000.0f, 1e-2f);
    // The contacts of this step belonged to the segment before the cast.
    EXPECT_EQ(ray.GetHit(), nullptr);

    Step();
    EXPECT_EQ(ray.GetHit(), target);
    cVector point;
    ASSERT_TRUE(ray.GetContactPoint(target, point));
    EXPECT_LE((point - centre).Length(), 2.0f + 1e-4f);
}

struct cOrderCase
{
    const char* name;
    bool nearerFirst;
};

// With the pick group "EOs", the grid plane (a helper) is touched but never picked; of two
// markers the one whose contact is nearer to the near point wins, whichever came first.
TEST_F(ceMouseRayCastTest, NearestMarkerOfThePickGroupsWinsWhileTheGridStillHasItsContact)
{
    for (const cOrderCase& c : {cOrderCase{"nearer first", true}, cOrderCase{"farther first", false}})
    {
        SCOPED_TRACE(c.name);
        space.Clear();
        spheres.clear();
        ceMouseRayCast pick;
        pick.Init();
        pick.SetLayer(&layer);
        pick.SetScreenPosition(cVector{kVirtualWidth / 2.0f, 600.0f, 0.0f});
        pick.AddPickGroup("EOs");
        space.AddEntity(&pick);
        cpPlane grid;
        grid.AddToGroup("Helpers");
        grid.SetPosition(cVector{0.0f, 0.0f, 500.0f});
        grid.UpdateTransform(cMatrix(), false);
        space.AddEntity(&grid);
        cpSphere* nearer = nullptr;
        cpSphere* farther = nullptr;
        if (c.nearerFirst)
        {
            nearer = AddSphere(cVector{0.0f, 0.0f, 100.0f}, 5.0f, "EOs");
            farther = AddSphere(cVector{0.0f, 0.0f, 300.0f}, 5.0f, "EOs");
        }
        else
        {
            farther = AddSphere(cVector{0.0f, 0.0f, 300.0f}, 5.0f, "EOs");
            nearer = AddSphere(cVector{0.0f, 0.0f, 100.0f}, 5.0f, "EOs");
        }
        for (int i = 0; i < 2; ++i)
        {
            space.Step();
            pick.Update(kStep, kStep);
        }
        EXPECT_EQ(pick.GetHit(), nearer);
        cVector fartherPoint;
        ASSERT_TRUE(pick.GetContactPoint(farther, fartherPoint));
        cVector gridPoint;
        ASSERT_TRUE(pick.GetContactPoint(&grid, gridPoint));
        ExpectVectorNear(gridPoint, cVector{0.0f, 0.0f, 500.0f}, 1e-3f);
        // The plane and the ray are both unmovable: the contact moved neither.
        ExpectVectorNear(pick.GetPosition(), cVector{0.0f, 0.0f, 10.0f}, 1e-5f);
        space.Clear();
    }
}

TEST_F(ceMouseRayCastTest, AContactPointKeptByItsCallerStaysAsItWasFound)
{
    cpPlane grid;
    grid.SetPosition(cVector{0.0f, 0.0f, 500.0f});
    grid.UpdateTransform(cMatrix(), false);
    space.AddEntity(&grid);
    Step();
    Step();
    cVector kept;
    ASSERT_TRUE(ray.GetContactPoint(&grid, kept));
    // The next detections refill the ray's contacts with the grid where it is now.
    grid.SetPosition(cVector{0.0f, 0.0f, 300.0f});
    grid.UpdateTransform(cMatrix(), false);
    Step();
    Step();
    ExpectVectorNear(kept, cVector{0.0f, 0.0f, 500.0f}, 1e-3f);
    cVector now;
    ASSERT_TRUE(ray.GetContactPoint(&grid, now));
    ExpectVectorNear(now, cVector{0.0f, 0.0f, 300.0f}, 1e-3f);
    space.RemoveEntity(&grid);
}

TEST_F(ceMouseRayCastTest, NoContactsOrNoneInThePickGroupsPickNothing)
{
    cpSphere* helper = AddSphere(cVector{0.0f, 0.0f, 200.0f}, 5.0f, "Helpers");
    Step();
    Step();
    ASSERT_EQ(ray.GetHit(), helper);  // no pick groups: every entity may be picked

    ray.AddPickGroup("EOs");
    Step();
    EXPECT_EQ(ray.GetHit(), nullptr);
    cVector helperPoint;
    EXPECT_TRUE(ray.GetContactPoint(helper, helperPoint));

    // Looking away: no contacts at all.
    ray.SetScreenPosition(cVector{0.0f, 0.0f, 0.0f});
    AddSphere(cVector{0.0f, 0.0f, 400.0f}, 5.0f, "EOs");
    Step();
    Step();
    EXPECT_EQ(ray.GetContacts().GetCount(), 0);
    EXPECT_EQ(ray.GetHit(), nullptr);
}

TEST_F(ceMouseRayCastTest, NullLayerCastsNothingAndKeepsTheHit)
{
    cpSphere* target = AddSphere(cVector{0.0f, 0.0f, 200.0f}, 5.0f, nullptr);
    Step();
    Step();
    ASSERT_EQ(ray.GetHit(), target);
    cVector start = ray.GetPosition();
    ray.SetLayer(nullptr);
    ray.SetScreenPosition(cVector{0.0f, 0.0f, 0.0f});
    Step();
    Step();
    EXPECT_EQ(ray.GetHit(), target);
    ExpectVectorNear(ray.GetPosition(), start, 0.0f);
}

TEST_F(ceMouseRayCastTest, EqualDistancesKeepTheEarlierContact)
{
    AddSphere(cVector{0.0f, 0.0f, 200.0f}, 5.0f, nullptr);
    AddSphere(cVector{0.0f, 0.0f, 200.0f}, 5.0f, nullptr);
    Step();
    Step();
    ASSERT_EQ(ray.GetContacts().GetCount(), 2);
    const cContact& first = ray.GetContacts()[0];
    EXPECT_EQ(ray.GetHit(), first.a == &ray ? first.b : first.a);
}

// Once the cast divided by the zero sizes of a missing screen.
TEST_F(ceMouseRayCastTest, WithoutAScreenNothingIsCastAndTheHitIsCleared)
{
    for (bool withRenderer : {false, true})
    {
        SCOPED_TRACE(withRenderer ? "a renderer without a screen" : "no renderer");
        display = std::make_unique<cHeadlessDisplay>();
        display->Open(800, 600);
        spheres.clear();
        space.Clear();
        space.AddEntity(&ray);
        cpSphere* target = AddSphere(cVector{0.0f, 0.0f, 200.0f}, 5.0f, nullptr);
        Step();
        Step();
        ASSERT_EQ(ray.GetHit(), target);
        cVector start = ray.GetPosition();
        cVector end = ray.GetEnd();
        display.reset();
        if (withRenderer)
        {
            display = std::make_unique<cHeadlessDisplay>();
            display->Renderer();
            ASSERT_EQ(cRenderer::GetRenderer()->GetScreen(), nullptr);
        }
        for (int i = 0; i < 3; ++i)
        {
            Step();
            EXPECT_EQ(ray.GetHit(), nullptr);
            ASSERT_TRUE(IsFinite(ray.GetPosition()) && IsFinite(ray.GetEnd()));
        }
        ExpectVectorNear(ray.GetPosition(), start, 0.0f);
        ExpectVectorNear(ray.GetEnd(), end, 0.0f);
    }
}

// Once the hit outlived its entity, even with a null layer; the space tells the ray on removal.
TEST_F(ceMouseRayCastTest, RemovedEntityIsForgottenAsHitAndContact)
{
    for (bool withLayer : {true, false})
    {
        SCOPED_TRACE(withLayer ? "with a layer" : "with a null layer");
        ray.SetLayer(&layer);
        cpSphere* target = AddSphere(cVector{0.0f, 0.0f, 200.0f}, 5.0f, nullptr);
        Step();
        Step();
        ASSERT_EQ(ray.GetHit(), target);
        ray.SetLayer(withLayer ? &layer : nullptr);
        space.RemoveEntity(target);
        spheres.pop_back();  // deleted: ASan reports any later use
        EXPECT_EQ(ray.GetHit(), nullptr);
        EXPECT_EQ(ray.GetContacts().GetCount(), 0);
        ray.Update(kStep, kStep);
        EXPECT_EQ(ray.GetHit(), nullptr);
    }
}
}  // namespace
