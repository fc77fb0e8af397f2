/*
 * Checks how a single body turns forces, impulses and property lines into momentum, velocity,
 * position, turn and bounds, and which bodies may collide. No space is involved: the tests set
 * values on a body, call Update, mostly with a step of 0.01, and read the result. Update moves the
 * body with the velocity it already has and then derives a new one from momentum, so a force
 * reaches the position one call late. Inertia and bounds are likewise brought up to date in
 * Update, not in the setters.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cProperty.h"
#include "engine/physics/cPhysicsEntity.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace
{
class cRigidBodyTest : public cPhysicsTest
{
};

TEST_F(cRigidBodyTest, FirstUpdateComputesBoundsAroundThePosition)
{
    // No radius is set, so the expected values also pin the default of 1.
    cpSphere sphere;
    sphere.SetPosition(cVector{10.0f, -4.0f, 2.0f});
    sphere.Update(0.01f, 0.0f);
    EXPECT_FLOAT_EQ(sphere.GetBoundingRadius(), 1.0f);
    ExpectVectorNear(sphere.GetLocalBox().min, cVector{-1.0f, -1.0f, -1.0f});
    ExpectVectorNear(sphere.GetLocalBox().max, cVector{1.0f, 1.0f, 1.0f});
    ExpectVectorNear(sphere.GetWorldBox().min, cVector{9.0f, -5.0f, 1.0f});
    ExpectVectorNear(sphere.GetWorldBox().max, cVector{11.0f, -3.0f, 3.0f});

    // The new radius counts from the next Update: the far corner goes from 11, -3, 3 to 13, -1, 5.
    sphere.SetRadius(3.0f);
    sphere.Update(0.01f, 0.0f);
    EXPECT_FLOAT_EQ(sphere.GetBoundingRadius(), 3.0f);
    ExpectVectorNear(sphere.GetWorldBox().max, cVector{13.0f, -1.0f, 5.0f});
    // 0.4 m r^2 with mass 0: the singular inertia the resolver must cope with.
    EXPECT_EQ(sphere.GetInertia().At(0, 0), 0.0f);
    EXPECT_EQ(sphere.GetInertia().At(3, 3), 1.0f);
}

TEST_F(cRigidBodyTest, ForceShowsInMomentumAtOnceAndInPositionOneCallLater)
{
    cpSphere sphere;
    sphere.SetMass(2.0f);
    // Over 0.01 this gives momentum 100 * 0.01 = 1 and, with mass 2, velocity 0.5; along z it is
    // -0.5 and -0.25.
    sphere.AddForce(cVector{100.0f, 0.0f, -50.0f});
    sphere.Update(0.01f, 0.0f);
    ExpectVectorNear(sphere.GetLinearMomentum(), cVector{1.0f, 0.0f, -0.5f});
    ExpectVectorNear(sphere.GetVelocity(), cVector{0.5f, 0.0f, -0.25f});
    ExpectVectorNear(sphere.GetPosition(), cVector{});

    // The force was used up; the position moves with the velocity of the previous call.
    sphere.Update(0.01f, 0.0f);
    ExpectVectorNear(sphere.GetLinearMomentum(), cVector{1.0f, 0.0f, -0.5f});
    // The previous velocity times the step, 0.5 * 0.01. The box follows in the same call: 0.005 -
    // 1 = -0.995.
    ExpectVectorNear(sphere.GetPosition(), cVector{0.005f, 0.0f, -0.0025f});
    ExpectVectorNear(sphere.GetWorldBox().min, cVector{-0.995f, -1.0f, -1.0025f});
}

TEST_F(cRigidBodyTest, LinearDampingScalesMomentumAndClampsAtZero)
{
    struct cCase
    {
        float damping;
        float expected;
    };
    // Damping comes before the step's force: with k 200 the force still lands.
    const cCase cases[] = {{0.0f, 10.0f}, {50.0f, 5.0f}, {100.0f, 0.0f}, {200.0f, 0.0f}};
    {
        cpSphere stopped;
        stopped.SetMass(1.0f);
        stopped.SetLinearMomentum(cVector{10.0f, 0.0f, 0.0f});
        stopped.SetLinearDamping(200.0f);
        stopped.Update(0.01f, 0.0f);
        // Compared exactly: the factor 1 - 200 * 0.01 is about -1, and without the clamp the body
        // would be thrown back at full speed.
        EXPECT_EQ(stopped.GetLinearMomentum().x, 0.0f);
    }
    for (const cCase& c : cases)
    {
        cpSphere sphere;
        sphere.SetMass(1.0f);
        sphere.SetLinearMomentum(cVector{10.0f, -10.0f, 0.0f});
        sphere.SetLinearDamping(c.damping);
        sphere.Update(0.01f, 0.0f);
        // 0.01f is a little under 0.01: k 100 leaves a trace, k 200 is clamped to exactly 0.
        EXPECT_NEAR(sphere.GetLinearMomentum().x, c.expected, 1e-5f) << "k = " << c.damping;
        EXPECT_NEAR(sphere.GetLinearMomentum().y, -c.expected, 1e-5f) << "k = " << c.damping;

        sphere.AddForce(cVector{100.0f, 0.0f, 0.0f});
        sphere.Update(0.01f, 0.0f);
        // Repeats the body's own rule for a second step. With k 50 the momentum falls from 5 to
        // 2.5, and the undamped force then adds 1, giving 3.5.
        float again = c.expected * std::max(0.0f, 1.0f - c.damping * 0.01f);
        EXPECT_NEAR(sphere.GetLinearMomentum().x, again + 1.0f, 1e-5f) << "k = " << c.damping;
    }
}

TEST_F(cRigidBodyTest, MassZeroGivesZeroVelocityWhateverTheMomentum)
{
    // The mass is left at its default of 0, so dividing the momentum by it would give infinities;
    // the velocity must be zero while the momentum is kept.
    cpSphere sphere;
    sphere.SetLinearMomentum(cVector{5.0f, 1.0f, 0.0f});
    sphere.Update(0.01f, 0.0f);
    EXPECT_EQ(sphere.GetVelocity(), cVector{});
    ExpectVectorNear(sphere.GetLinearMomentum(), cVector{5.0f, 1.0f, 0.0f});
    // The position lags one call behind the velocity, so only a second Update can show that the
    // body stays put.
    sphere.Update(0.01f, 0.0f);
    EXPECT_EQ(sphere.GetPosition(), cVector{});
}

TEST_F(cRigidBodyTest, MomentumPropertiesReadAndWriteTheFields)
{
    cpSphere sphere;
    sphere.SetName("Ball");
    // These ids are pinned as numbers: renumbering the properties breaks this test even if the
    // names still work.
    EXPECT_EQ(sphere.FindProperty("Mass")->GetId(), 23);
    EXPECT_EQ(sphere.FindProperty("LinearMomentum")->GetId(), 24);
    EXPECT_EQ(sphere.FindProperty("AngularMomentum")->GetId(), 25);

    sphere.SetLinearMomentum(cVector{1.0f, 2.0f, 3.0f});
    // A single number sets x and clears the rest; the 2 and 3 set before do not survive.
    sphere.Execute("sp LinearMomentum 5");
    EXPECT_EQ(sphere.GetLinearMomentum(), (cVector{5.0f, 0.0f, 0.0f}));
    sphere.Execute("sp AngularMomentum 1 2 3");
    EXPECT_EQ(sphere.GetAngularMomentum(), (cVector{1.0f, 2.0f, 3.0f}));

    sphere.Execute("sp Mass 4");
    EXPECT_FLOAT_EQ(sphere.GetMass(), 4.0f);
    EXPECT_FLOAT_EQ(sphere.GetProperty("Mass"), 4.0f);
    sphere.Update(0.01f, 0.0f);  // the mass marked the inertia dirty
    // 0.4 m r^2 with mass 4 and radius 1. The velocity below is likewise 5 / 4 = 1.25.
    EXPECT_FLOAT_EQ(sphere.GetInertia().At(1, 1), 1.6f);
    EXPECT_FLOAT_EQ(sphere.GetProperty("LinearMomentum", 0), 5.0f);
    EXPECT_FLOAT_EQ(sphere.GetVelocity().x, 1.25f);
    // Other ids still reach the body.
    sphere.Execute("sp Position 7 8 9");
    EXPECT_EQ(sphere.GetPhysicsPosition(), (cVector{7.0f, 8.0f, 9.0f}));
    EXPECT_TRUE(log.Texts().empty());
}

// Mended: a body rebuilt from its saved property lines stood still for its first update (its
// velocity came only from the next update's momentum), so it fell a step behind the original.
TEST_F(cRigidBodyTest, ABodyReadBackFromItsPropertyLinesMovesOnAsTheOriginal)
{
    cpSphere original;
    original.SetName("Ball");
    original.SetMass(2.0f);
    original.SetLinearDamping(3.0f);
    original.AddForce(cVector{120.0f, -40.0f, 7.0f});
    original.Update(0.01f, 0.0f);
    // The second call moves the body off the origin, so the saved lines carry a position as well
    // as a momentum.
    original.Update(0.01f, 0.0f);

    cpSphere copy;
    copy.SetName("Ball");
    copy.SetLinearDamping(3.0f);
    const std::string text = original.Save("", false).GetText();
    // Runs each saved line as a command. It counts on every line, the last included, ending in
    // \r\n; without that, find would give no usable end and the loop would not finish.
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = text.find("\r\n", start);
        copy.Execute(text.substr(start, end - start).c_str());
        start = end + 2;
    }
    for (int step = 0; step < 3; ++step)
    {
        original.Update(0.01f, 0.0f);
        copy.Update(0.01f, 0.0f);
        // Exact equality, so the saved text must bring back every float without loss.
        EXPECT_EQ(copy.GetPosition(), original.GetPosition()) << "step " << step;
        EXPECT_EQ(copy.GetLinearMomentum(), original.GetLinearMomentum()) << "step " << step;
    }
}

TEST_F(cRigidBodyTest, NonRotatingBodyDropsAngularMomentumAndKeepsItsTurn)
{
    cpSphere sphere;
    sphere.SetMass(1.0f);
    sphere.SetDirection(cVector{1.0f, 0.0f, 0.0f});
    cVector facing = sphere.GetDirection();
    // The expected -3 shows the sign in use: the impulse crossed with the offset, (0, 3, 0) x (1,
    // 0, 0) = (0, 0, -3), not the other way round.
    sphere.ApplyImpulseAtOffset(cVector{0.0f, 3.0f, 0.0f}, cVector{1.0f, 0.0f, 0.0f});
    ExpectVectorNear(sphere.GetAngularMomentum(), cVector{0.0f, 0.0f, -3.0f});
    ExpectVectorNear(sphere.GetLinearMomentum(), cVector{0.0f, 3.0f, 0.0f});
    // Replaces the linear momentum instead of adding to it, so the 3 along y is gone. As the
    // velocity itself is set, the very next Update already moves the body by 0.01.
    sphere.SetVelocity(cVector{1.0f, 0.0f, 0.0f});
    ExpectVectorNear(sphere.GetLinearMomentum(), cVector{1.0f, 0.0f, 0.0f});
    sphere.Update(0.01f, 0.0f);
    EXPECT_EQ(sphere.GetAngularMomentum(), cVector{});
    ExpectVectorNear(sphere.GetDirection(), facing);
    EXPECT_FLOAT_EQ(sphere.GetPosition().x, 0.01f);
}

TEST_F(cRigidBodyTest, RotatingBodyTurnsByTheSharedSignConvention)
{
    cpSphere sphere;
    sphere.SetRotating(true);
    sphere.SetMass(1.0f);
    // A step of zero length works out the inertia without moving anything. It has to come first,
    // so that the angular momentum set next gives 0.4 / 0.4 = 1 of angular velocity and the
    // following Update already turns the body.
    sphere.Update(0.0f, 0.0f);  // inertia 0.4
    sphere.SetAngularMomentum(cVector{0.0f, 0.0f, 0.4f});
    sphere.Update(0.01f, 0.0f);
    ExpectVectorNear(sphere.GetAngularVelocity(), cVector{0.0f, 0.0f, 1.0f});
    // Row r changes at r x w: the X axis (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    const cMatrix& local = sphere.GetLocalMatrix();
    // The turned row (1, -0.01, 0) is scaled back to unit length, so the expected values are
    // divided by this.
    float length = std::sqrt(1.0f + 0.0001f);
    ExpectVectorNear(local.GetRow(0), cVector{1.0f / length, -0.01f / length, 0.0f});
    ExpectVectorNear(local.GetRow(2), cVector{0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(local.At(0, 3), 0.0f);
    EXPECT_FLOAT_EQ(local.At(3, 3), 1.0f);
    // A point at offset r moves with v + r x w.
    ExpectVectorNear(sphere.GetVelocityAtOffset(cVector{1.0f, 0.0f, 0.0f}), cVector{0.0f, -1.0f, 0.0f});
    // (0, 2, 0) x (0, 0, 1) = (2, 0, 0). The body is still at the origin, so a point and an offset
    // are the same here.
    ExpectVectorNear(sphere.GetPointVelocity(cVector{0.0f, 2.0f, 0.0f}), cVector{2.0f, 0.0f, 0.0f});
    sphere.SetAngularVelocity(cVector{0.0f, 0.0f, 2.0f});
    ExpectVectorNear(sphere.GetAngularMomentum(), cVector{0.0f, 0.0f, 0.8f});
}

TEST_F(cRigidBodyTest, NonFiniteMomentaResetOnlyForRotatingBodies)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (bool rotating : {true, false})
    {
        cpSphere sphere;
        sphere.SetMass(1.0f);
        sphere.SetRotating(rotating);
        sphere.SetLinearMomentum(cVector{1.0f, nan, 0.0f});
        sphere.SetAngularMomentum(cVector{0.0f, 0.0f, inf});
        sphere.Update(0.01f, 0.0f);
        EXPECT_EQ(sphere.GetAngularMomentum(), cVector{}) << rotating;
        // One bad component clears the whole vector, the good 1 in x included. The angular
        // momentum is zero in both cases, since a body that does not rotate drops it anyway.
        if (rotating)
        {
            EXPECT_EQ(sphere.GetLinearMomentum(), cVector{});
            EXPECT_EQ(sphere.GetVelocity(), cVector{});
        }
        else
        {
            // Kept as it is, whatever it is.
            EXPECT_TRUE(std::isnan(sphere.GetLinearMomentum().y));
            EXPECT_FLOAT_EQ(sphere.GetLinearMomentum().x, 1.0f);
        }
    }
}

TEST_F(cRigidBodyTest, BaseEntityLogsTheMissingShapeOperations)
{
    // The base class has no shape, so its first Update reports both operations, the inertia before
    // the bounds, and goes on.
    cPhysicsEntity entity;
    EXPECT_STREQ(entity.GetShapeName().GetText(), "None");
    entity.Update(0.01f, 0.0f);
    std::vector<cLoggedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "ComputeInertia function is not implemented.");
    EXPECT_EQ(lines[0].name, "PhysicsEntity");
    EXPECT_EQ(lines[1].text, "ComputeBoundingSphere function is not implemented.");
    EXPECT_EQ(lines[1].name, "BoundedObject");
    EXPECT_EQ(lines[1].tag, "");
    EXPECT_EQ(lines[1].level, 3);
    // Only dirty flags call them.
    entity.Update(0.01f, 0.0f);
    // The flags are cleared even though nothing was computed, otherwise each Update would log the
    // two lines again.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(cRigidBodyTest, InitJoinsPhysicsEntitiesAndKillStopsCollisions)
{
    cGroup* group = interpreter->GetGroup("PhysicsEntities");
    {
        cpSphere sphere;
        sphere.Init();
        EXPECT_TRUE(group->HasMember(&sphere));
        sphere.Kill();
        EXPECT_FALSE(sphere.IsCollidable());
        EXPECT_TRUE(sphere.IsDead());
    }
    // Counted after the inner block, when the sphere has been destroyed: the group must not keep a
    // member that no longer exists.
    EXPECT_EQ(group->GetMemberCount(), 0);
}

TEST_F(cRigidBodyTest, CanCollideFollowsSwitchesAndFilterGroups)
{
    cpSphere bug;
    bug.AddToGroup("Bugs");
    cpSphere other;
    other.AddToGroup("Flowers");

    struct cCase
    {
        const char* what;
        const char* filter;  // null: empty filter
        cpSphere* target;
        bool collidableByOthers;
        bool expected;
    };
    const cCase cases[] = {
        {"empty filter", nullptr, &other, true, true},
        {"filter Bugs, member", "Bugs", &bug, true, true},
        {"filter Bugs, not a member", "Bugs", &other, true, false},
        {"empty filter, not collidable by others", nullptr, &other, false, false},
        {"filter Bugs, member not collidable by others", "Bugs", &bug, false, false},
    };
    for (const cCase& c : cases)
    {
        cpSphere a;
        if (c.filter != nullptr)
        {
            // Added twice on purpose: a repeated group must count once in the filter.
            a.AddCollisionGroup(c.filter);
            a.AddCollisionGroup(c.filter);
            EXPECT_EQ(a.GetCollisionFilter().GetCount(), 1);
        }
        a.SetCollidableByOthers(false);  // a's own switch never matters for (a, b)
        // The two targets are shared between the cases and keep their switches, so each case has
        // to set its own.
        c.target->SetCollidableByOthers(c.collidableByOthers);
        EXPECT_EQ(cPhysicsEntity::CanCollideWith(&a, c.target), c.expected) << c.what;
        // Equal to the one-way answer only because a is closed to others, which rules out the
        // opposite direction.
        EXPECT_EQ(cPhysicsEntity::CanCollide(&a, c.target), c.expected) << c.what;
        a.SetCollidable(false);
        EXPECT_FALSE(cPhysicsEntity::CanCollideWith(&a, c.target)) << c.what;
    }
    // Either direction is enough for CanCollide.
    cpSphere picky;
    picky.AddCollisionGroup("Bugs");
    // The fourth case left this switch off. Now picky refuses other, who is not in Bugs, while
    // other has an empty filter and accepts picky, so the pair can collide.
    other.SetCollidableByOthers(true);
    EXPECT_FALSE(cPhysicsEntity::CanCollideWith(&picky, &other));
    EXPECT_TRUE(cPhysicsEntity::CanCollideWith(&other, &picky));
    EXPECT_TRUE(cPhysicsEntity::CanCollide(&picky, &other));
}
}
