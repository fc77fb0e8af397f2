// The steered mover: its blend toward the target direction, the climb cap, the thrust, the
// speed clamp and its guards, the switch that turns steering off, and its properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/cProperty.h"
#include "engine/physics/cPhysicsSpace.h"
#include "game/entities/ceActive.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace
{
constexpr float kStep = 0.01f;

class ceActiveTest : public cPhysicsTest
{
protected:
    // A mover of mass 2 at the origin facing (0, 1, 0).
    void SetUp() override
    {
        cPhysicsTest::SetUp();
        mover.SetMass(2.0f);
    }

    ceActive mover;
};

TEST_F(ceActiveTest, ZeroTargetSpeedNeverMovesThePositionWhileTheThrustShowsInTheVelocity)
{
    mover.SetTargetDirection(cVector{1.0f, 1.0f, 0.0f});
    for (int i = 0; i < 100; ++i)
    {
        mover.Update(kStep, kStep);
        ASSERT_EQ(mover.GetPhysicsPosition().x, 0.0f) << i;
        ASSERT_EQ(mover.GetPhysicsPosition().y, 0.0f) << i;
        ASSERT_EQ(mover.GetPhysicsPosition().z, 0.0f) << i;
        // The thrust of this step only: acceleration x dt along the new facing.
        ExpectVectorNear(mover.GetVelocity(), mover.GetDirection() * (500.0f * kStep), 1e-4f);
    }
    ExpectVectorNear(mover.GetDirection(), Normalized(cVector{1.0f, 1.0f, 0.0f}));
}

struct cBlendCase
{
    const char* name;
    float step;
    cVector target;
    cVector facing;  // after one step from (0, 1, 0)
};

TEST_F(ceActiveTest, FacingMovesByTheFactorTimesTheStepAndSnapsOnceThatReachesOne)
{
    const std::vector<cBlendCase> cases = {
        {"a fifth of the way at 0.01", 0.01f, {1.0f, 0.0f, 0.0f}, Normalized(cVector{0.2f, 0.8f, 0.0f})},
        {"two fifths at 0.02", 0.02f, {1.0f, 0.0f, 0.0f}, Normalized(cVector{0.4f, 0.6f, 0.0f})},
        {"snap at 0.05", 0.05f, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"no overshoot at 0.2", 0.2f, {-1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {"unnormalised target", 0.01f, {0.0f, -10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const cBlendCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ceActive body;
        body.SetMass(1.0f);
        body.SetTargetDirection(c.target);
        body.Update(c.step, c.step);
        ExpectVectorNear(body.GetDirection(), c.facing);
    }
}

struct cTurnRoundCase
{
    const char* name;
    float step;
    cVector facing;
    cVector target;
    float firstSide;  // the first step's turn along the facing's left (0: either way)
};

// A target straight or nearly straight behind the facing: the plain blend only shortens the
// facing, so the mover must still come round within a few tenths of a second, on the target's
// side when it has one.
TEST_F(ceActiveTest, AFacingComesRoundToATargetBehindIt)
{
    const std::vector<cTurnRoundCase> cases = {
        {"straight behind along y", 0.01f, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.0f},
        {"straight behind along x", 0.01f, {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0.0f},
        {"behind at a blend of one half", 0.025f, {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f},
        {"a hair to the right of behind", 0.01f, {0.0f, 1.0f, 0.0f}, {1e-4f, -1.0f, 0.0f}, -1.0f},
        {"a hair to the left of behind", 0.01f, {0.0f, 1.0f, 0.0f}, {-1e-4f, -1.0f, 0.0f}, 1.0f},
        {"behind and climbing", 0.01f, {0.0f, 1.0f, 0.0f}, {0.0f, -0.9f, 0.2f}, 0.0f},
    };
    for (const cTurnRoundCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ceActive body;
        body.SetMass(1.0f);
        body.SetDirection(c.facing);
        body.SetTargetDirection(c.target);
        body.Update(c.step, c.step);
        // The first step already leaves the axis.
        const float lateral = Dot(body.GetDirection(), cVector{-c.facing.y, c.facing.x, 0.0f});
        EXPECT_NE(lateral, 0.0f);
        EXPECT_GE(c.firstSide * lateral, 0.0f);
        for (float t = c.step; t < 0.4f; t += c.step)
        {
            body.Update(c.step, c.step);
        }
        ASSERT_TRUE(IsFinite(body.GetDirection()));
        EXPECT_GT(Dot(body.GetDirection(), Normalized(c.target)), 0.999f);
    }
}

struct cMovingCase
{
    const char* name;
    int32_t mode;
    float targetSpeed;
    cVector velocity;  // at the start
    int steps;
};

// What a mover reports is the velocity its last step moved it with, standing, speeding up,
// cruising, backing off or coasting without steering.
TEST_F(ceActiveTest, TheReportedVelocityIsTheOneTheLastStepMovedWith)
{
    const std::vector<cMovingCase> cases = {
        {"standing", 0, 0.0f, {}, 10},
        {"speeding up", 0, 30.0f, {}, 3},
        {"cruising", 0, 30.0f, {}, 100},
        {"backing off", 0, -3.0f, {0.0f, 10.0f, 0.0f}, 1},
        {"coasting without steering", 1, 0.0f, {4.0f, 0.0f, 0.0f}, 5},
    };
    for (const cMovingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ceActive body;
        body.SetMass(1.0f);
        body.SetActiveMode(c.mode);
        body.SetTargetSpeed(c.targetSpeed);
        body.SetVelocity(c.velocity);
        cVector before;
        for (int i = 0; i < c.steps; ++i)
        {
            before = body.GetPhysicsPosition();
            body.Update(kStep, kStep);
        }
        ExpectVectorNear(body.GetMovingVelocity() * kStep, body.GetPhysicsPosition() - before, 1e-5f);
        EXPECT_LE(body.GetMovingVelocity().Length(), std::max(std::fabs(c.targetSpeed), c.velocity.Length()) + 1e-4f);
    }
}

TEST_F(ceActiveTest, StepZeroNeitherSteersNorThrusts)
{
    mover.SetTargetDirection(cVector{1.0f, 0.0f, 0.0f});
    mover.Update(0.0f, 0.02f);
    ExpectVectorNear(mover.GetDirection(), cVector{0.0f, 1.0f, 0.0f}, 0.0f);
    ExpectVectorNear(mover.GetVelocity(), cVector{}, 0.0f);
}

struct cClimbCase
{
    const char* name;
    cVector target;
    cVector first;   // after one step
    float settledZ;  // after many
};

// The cap applies to the blend before SetDirection normalises it, so a vertical target settles
// the facing at |z| = 0.3125 rather than 0.25.
TEST_F(ceActiveTest, ClimbAndDiveAreCappedBeforeNormalising)
{
    const std::vector<cClimbCase> cases = {
        {"climb", {0.0f, 0.0f, 1.0f}, {0.0f, 0.970143f, 0.242536f}, 0.3125f},
        {"dive", {0.0f, 0.0f, -1.0f}, {0.0f, 0.970143f, -0.242536f}, -0.3125f},
        {"shallow climb stays uncapped", {0.0f, 0.9f, 0.2f}, Normalized(cVector{0.0f, 0.98f, 0.04f}),
         0.2f / std::sqrt(0.85f)},
    };
    for (const cClimbCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ceActive body;
        body.SetMass(1.0f);
        body.SetTargetDirection(c.target);
        body.Update(kStep, kStep);
        ExpectVectorNear(body.GetDirection(), c.first);
        for (int i = 0; i < 300; ++i)
        {
            body.Update(kStep, kStep);
        }
        EXPECT_NEAR(body.GetDirection().z, c.settledZ, 1e-5f);
        EXPECT_NEAR(body.GetDirection().Length(), 1.0f, 1e-5f);
    }
}

struct cClampCase
{
    const char* name;
    cVector velocity;  // before the step
    float targetSpeed;
    cVector moved;     // position change over one step
};

// The clamp rescales the velocity the step integrates with, so the position never outruns the
// target speed; a negative target reverses a moving body and leaves one at rest alone.
TEST_F(ceActiveTest, SpeedClampLimitsTheDistanceOfTheStep)
{
    const std::vector<cClampCase> cases = {
        {"over the target", {0.0f, 10.0f, 0.0f}, 2.0f, {0.0f, 0.02f, 0.0f}},
        {"under the target", {0.0f, 1.0f, 0.0f}, 5.0f, {0.0f, 0.01f, 0.0f}},
        {"sideways over the target", {3.0f, 4.0f, 0.0f}, 1.0f, {0.006f, 0.008f, 0.0f}},
        {"negative target reverses", {0.0f, 10.0f, 0.0f}, -2.0f, {0.0f, -0.02f, 0.0f}},
        {"negative target at rest", {0.0f, 0.0f, 0.0f}, -3.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const cClampCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ceActive body;
        body.SetMass(2.0f);
        body.SetPosition(cVector{1.0f, 2.0f, 3.0f});
        body.SetVelocity(c.velocity);
        body.SetTargetSpeed(c.targetSpeed);
        body.Update(kStep, kStep);
        ASSERT_TRUE(IsFinite(body.GetPhysicsPosition()));
        ASSERT_TRUE(IsFinite(body.GetVelocity()));
        ExpectVectorNear(body.GetPhysicsPosition() - cVector{1.0f, 2.0f, 3.0f}, c.moved);
    }
}

// Once the clamp divided 0 by 0 here, and the NaN went on into the position and the hash.
TEST_F(ceActiveTest, NegativeTargetSpeedAtRestStaysFiniteInASpace)
{
    cPhysicsSpace space;
    mover.SetTargetSpeed(-1.0f);
    space.AddEntity(&mover);
    for (int i = 0; i < 20; ++i)
    {
        space.Step();
        mover.Update(kStep, kStep);
        ASSERT_TRUE(IsFinite(mover.GetPhysicsPosition())) << i;
        ASSERT_TRUE(IsFinite(mover.GetVelocity())) << i;
        ASSERT_TRUE(IsFinite(mover.GetWorldBox().min) && IsFinite(mover.GetWorldBox().max)) << i;
    }
    space.RemoveEntity(&mover);
}

TEST_F(ceActiveTest, SteeringStepZeroesTheSpinAndSetsTheDampingToOne)
{
    mover.SetRotating(true);
    mover.SetAcceleration(0.0f);
    mover.SetTargetSpeed(100.0f);
    mover.SetLinearDamping(0.5f);
    mover.SetVelocity(cVector{0.0f, 10.0f, 0.0f});
    mover.SetAngularMomentum(cVector{1.0f, 2.0f, 3.0f});
    mover.Update(kStep, kStep);
    ExpectVectorNear(mover.GetAngularMomentum(), cVector{}, 0.0f);
    // Damping 1.0 over 0.01 s keeps 0.99 of the momentum (0.5 would keep 0.995).
    EXPECT_NEAR(mover.GetVelocity().y, 9.9f, 1e-4f);
}

TEST_F(ceActiveTest, ModeOneIsAPlainSphere)
{
    mover.SetRotating(true);
    mover.SetActiveMode(1);
    mover.SetTargetDirection(cVector{1.0f, 0.0f, 0.0f});
    mover.SetTargetSpeed(0.0f);
    mover.SetLinearDamping(0.5f);
    mover.SetVelocity(cVector{0.0f, 10.0f, 0.0f});
    mover.SetAngularMomentum(cVector{0.0f, 0.0f, 0.001f});
    mover.Update(kStep, kStep);
    // No clamp: the whole velocity moved the body; no thrust; the damping kept its 0.5.
    EXPECT_NEAR(mover.GetPhysicsPosition().y, 0.1f, 1e-6f);
    EXPECT_NEAR(mover.GetVelocity().y, 9.95f, 1e-4f);
    EXPECT_NEAR(mover.GetVelocity().x, 0.0f, 1e-6f);
    EXPECT_NE(mover.GetAngularMomentum().z, 0.0f);
    EXPECT_NEAR(mover.GetDirection().x, 0.0f, 1e-4f);
}

// An impulse taken while the body is over its target speed lives in the momentum only; the
// next steering step rebuilds the momentum from the clamped velocity and so erases it.
TEST_F(ceActiveTest, CollisionImpulseOverTheTargetSpeedIsErasedByTheNextStep)
{
    mover.SetAcceleration(0.0f);
    mover.SetTargetSpeed(2.0f);
    mover.SetVelocity(cVector{0.0f, 10.0f, 0.0f});
    mover.ApplyImpulseAtOffset(cVector{50.0f, 0.0f, 0.0f}, cVector{});
    mover.Update(kStep, kStep);
    EXPECT_NEAR(mover.GetVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(mover.GetVelocity().y, 2.0f * 0.99f, 1e-5f);

    // Under the target speed the impulse survives.
    ceActive slow;
    slow.SetMass(2.0f);
    slow.SetAcceleration(0.0f);
    slow.SetTargetSpeed(20.0f);
    slow.SetVelocity(cVector{0.0f, 10.0f, 0.0f});
    slow.ApplyImpulseAtOffset(cVector{50.0f, 0.0f, 0.0f}, cVector{});
    slow.Update(kStep, kStep);
    EXPECT_NEAR(slow.GetVelocity().x, 25.0f * 0.99f, 1e-4f);
}

TEST_F(ceActiveTest, PropertiesReadAndWriteTheFields)
{
    EXPECT_STREQ(mover.GetTag().GetText(), "ACTIVE");
    const std::vector<std::pair<const char*, int>> ids = {
        {"Acceleration", 26}, {"DirectionFactor", 27}, {"ActiveMode", 28},
        {"TargetSpeed", 29},  {"TargetDirection", 30},
    };
    for (const auto& [name, id] : ids)
    {
        ASSERT_NE(mover.FindProperty(name), nullptr) << name;
        EXPECT_EQ(mover.FindProperty(name)->GetId(), id) << name;
    }
    EXPECT_EQ(mover.GetProperty("Acceleration"), 500.0f);
    EXPECT_EQ(mover.GetProperty("DirectionFactor"), 20.0f);
    EXPECT_EQ(mover.GetProperty("TargetDirection", 1), 1.0f);
    EXPECT_EQ(mover.GetProperty("Mass"), 2.0f);  // below 26 the physics entity answers

    mover.SetProperty("Acceleration", 12.5f);
    mover.SetProperty("DirectionFactor", 3.0f);
    mover.SetProperty("TargetSpeed", 7.0f);
    EXPECT_EQ(mover.GetAcceleration(), 12.5f);
    EXPECT_EQ(mover.GetDirectionFactor(), 3.0f);
    EXPECT_EQ(mover.GetTargetSpeed(), 7.0f);
}

TEST_F(ceActiveTest, ActiveModeIsTruncatedWithTheSaturatingConversion)
{
    const std::vector<std::pair<float, int32_t>> cases = {
        {2.9f, 2},
        {-2.9f, -2},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e20f, std::numeric_limits<int32_t>::max()},
        {-1e20f, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [value, expected] : cases)
    {
        mover.SetProperty("ActiveMode", value);
        EXPECT_EQ(mover.GetActiveMode(), expected) << value;
        EXPECT_EQ(mover.GetProperty("ActiveMode"), float(expected)) << value;
    }
}

TEST_F(ceActiveTest, ScriptWritesOfTheTargetDirectionFillMissingComponentsWithZero)
{
    EXPECT_FALSE(mover.Execute("setproperty TargetDirection 0.5"));
    ExpectVectorNear(mover.GetTargetDirection(), cVector{0.5f, 0.0f, 0.0f}, 0.0f);
    EXPECT_FALSE(mover.Execute("setproperty TargetDirection 1 2 3"));
    ExpectVectorNear(mover.GetTargetDirection(), cVector{1.0f, 2.0f, 3.0f}, 0.0f);
}

TEST_F(ceActiveTest, ConnectCommandsAreRegisteredForTheTag)
{
    EXPECT_TRUE(interpreter->HasCommands("ACTIVE"));
    cBody parent;
    ceActive* a = QNEW ceActive();
    ceActive* b = QNEW ceActive();
    a->Attach(&parent, "a");
    b->Attach(&parent, "b");
    a->Execute("ConnectTo b");
    EXPECT_TRUE(a->IsConnectedTo(b));
    a->Execute("DisconnectFrom b");
    EXPECT_FALSE(a->IsConnectedTo(b));
    // The parent deletes its children.
}
}  // namespace
