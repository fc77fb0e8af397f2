// The orbit camera: its rotation from the two angles, the follow and orbit modes, the
// decaying shake and its seed from the application's tick count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/entities/ceCamera.h"
#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cTestApplication.h"

namespace
{
// Steps a camera through Update with fixed time steps and compares its place, velocity, goal and
// rotation with values worked out by hand or by a second calculation. The angles given to
// SetTarget, with any shake added, become the rotation in every mode, while the mode decides
// whether the camera keeps its velocity, flies to its goal, or takes its goal from centre,
// distance and angles. The fixture puts a fake clock behind the application, because a camera
// seeds its random generator from the tick count when it is made. A test that depends on the seed
// must therefore set time.tick before it makes the camera.
constexpr float kStep = 0.01f;

class ceCameraTest : public cPhysicsTest
{
protected:
    // The clock is put in place before any test body runs, so a camera made there reads the fake
    // tick count.
    ceCameraTest() { application.SetTimeSource(&time); }

    // The clock and the trace are declared before the application that uses them: members are
    // destroyed in reverse order, so both outlive it.
    cFakeTimeSource time;
    std::vector<std::string> trace;
    cTestApplication application{trace};
};

// Compares only the upper 3 x 3 part, the rotation. The translation sits in the fourth row and is
// left to the caller. A tolerance of 0 asks for equal values.
void ExpectRowsOf(const cMatrix& actual, const cMatrix& expected, float tolerance)
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_NEAR(actual.At(row, column), expected.At(row, column), tolerance) << row << "," << column;
        }
    }
}

TEST_F(ceCameraTest, StartsHiddenAtItsGoalWithUnitMassAndTheTickCountAsSeed)
{
    // Set before the camera is made, since the constructor reads it for the seed.
    time.tick = 123456u;
    ceCamera camera;
    EXPECT_STREQ(camera.GetTag().GetText(), "CAMERA");
    // Position, goal and centre all start at the same point, so a new camera has no distance to
    // fly until one of them is changed.
    ExpectVectorNear(camera.GetPhysicsPosition(), cVector{0.0f, 0.0f, -25.0f}, 0.0f);
    ExpectVectorNear(camera.GetPosition(), cVector{0.0f, 0.0f, -25.0f}, 0.0f);
    ExpectVectorNear(camera.GetGoal(), cVector{0.0f, 0.0f, -25.0f}, 0.0f);
    ExpectVectorNear(camera.GetCentre(), cVector{0.0f, 0.0f, -25.0f}, 0.0f);
    EXPECT_EQ(camera.GetMass(), 1.0f);
    EXPECT_EQ(camera.GetMode(), ceCamera::kModeFree);
    EXPECT_TRUE(camera.IsHidden());
    EXPECT_FALSE(camera.IsCollidable());
    EXPECT_TRUE(camera.IsCollidableByOthers());
    EXPECT_EQ(camera.GetShape(), ePhysicsShape::Point);
    EXPECT_EQ(camera.GetRandomState(), 123456u);
}

TEST_F(ceCameraTest, RotationIsPitchAboutXThenYawAboutY)
{
    struct cAngles
    {
        float pitch, yaw;
    };
    const std::vector<cAngles> cases = {{0.0f, 0.0f}, {0.6f, 0.4f}, {-1.2f, 2.5f}, {1.5f, -0.3f}};
    for (const cAngles& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.yaw);
        cMatrix pitch;
        pitch.RotateX(c.pitch);
        cMatrix yaw;
        yaw.RotateY(c.yaw);
        // Row vectors: the pitch acts first.
        ExpectRowsOf(ceCamera::OrbitRotation(cVector{c.pitch, c.yaw, 7.0f}), pitch * yaw, 1e-6f);
    }
    // Zero angles give the same rotation as a default matrix.
    ExpectRowsOf(ceCamera::OrbitRotation(cVector{}), cMatrix(), 1e-6f);
}

TEST_F(ceCameraTest, UpdateGivesTheOrientationAndTheLocalMatrixTheRotation)
{
    ceCamera camera;
    // The mode is left as it starts, free: the angles turn the camera even when nothing steers its
    // position.
    camera.SetTarget(cVector{0.6f, 0.4f, 0.0f});
    camera.Update(kStep, kStep);
    const cMatrix rotation = ceCamera::OrbitRotation(cVector{0.6f, 0.4f, 0.0f});
    ExpectRowsOf(camera.GetLocalMatrix(), rotation, 0.0f);
    for (int i = 0; i < 9; ++i)
    {
        // The orientation is nine numbers stored row by row: index 5 is row 5 / 3 = 1, column 5 %
        // 3 = 2.
        EXPECT_EQ(camera.GetOrientation()[i], rotation.At(i / 3, i % 3)) << i;
    }
    // Writing the rotation must leave the translation row alone.
    ExpectVectorNear(camera.GetLocalMatrix().GetTranslation(), cVector{0.0f, 0.0f, -25.0f}, 0.0f);
}

TEST_F(ceCameraTest, FollowModeFliesAtGainTimesTheDistanceToTheGoal)
{
    ceCamera camera;
    camera.SetMode(ceCamera::kModeFollow);
    camera.SetGoal(cVector{10.0f, 0.0f, -25.0f});
    camera.Update(kStep, kStep);
    // The goal is 10 units away and the gain is 2.5, so the speed is 25. It is set afresh from the
    // distance in each step, which makes the approach slow down towards the goal.
    ExpectVectorNear(camera.GetVelocity(), cVector{25.0f, 0.0f, 0.0f}, 1e-5f);
    float distance = 10.0f - camera.GetPhysicsPosition().x;
    // One step covers 25 x 0.01 = 0.25, leaving 9.75, or 0.975 of the distance before it.
    EXPECT_NEAR(distance, 10.0f * (1.0f - 2.5f * kStep), 1e-5f);
    for (int i = 0; i < 50; ++i)
    {
        camera.Update(kStep, kStep);
        float next = 10.0f - camera.GetPhysicsPosition().x;
        // Each step is measured against the distance actually reached in the step before, so
        // rounding does not build up over the 50 rounds. About 2.75 units are left at the end.
        ASSERT_NEAR(next, distance * (1.0f - 2.5f * kStep), 1e-5f) << i;
        distance = next;
    }
}

struct cOrbitCase
{
    const char* name;
    cVector angles;
    cVector centre;
    float distance;
};

TEST_F(ceCameraTest, OrbitJumpStandsAtTheEyeAtTheDistanceBehindTheCentre)
{
    const std::vector<cOrbitCase> cases = {
        {"level", {0.0f, 0.0f, 0.0f}, {5.0f, 6.0f, 7.0f}, 40.0f},
        {"pitched and turned", {0.6f, 0.4f, 0.0f}, {5.0f, 6.0f, 7.0f}, 40.0f},
        {"steep", {1.4f, -2.0f, 0.0f}, {-100.0f, 50.0f, 0.0f}, 250.0f},
    };
    for (const cOrbitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ceCamera camera;
        // The camera starts with a velocity so that the jump has something to clear; otherwise it
        // would drift away from the eye in later steps.
        camera.SetVelocity(cVector{3.0f, 4.0f, 5.0f});
        camera.SetMode(ceCamera::kModeOrbitJump);
        camera.SetCentre(c.centre);
        camera.SetDistance(c.distance);
        camera.SetTarget(c.angles);
        camera.Update(kStep, kStep);
        const cMatrix rotation = ceCamera::OrbitRotation(c.angles);
        // The view looks along the rotation's camera z axis: the eye is behind the centre.
        cVector forward = TransformVector(cVector{0.0f, 0.0f, 1.0f}, [&] {
            // The rotation turns world directions into camera ones, so its inverse is needed to
            // bring the camera's own z axis back into the world.
            cMatrix inverse;
            MatrixInverse(rotation, inverse);
            return inverse;
        }());
        cVector eye = camera.GetPhysicsPosition();
        ExpectVectorNear(eye, c.centre - forward * c.distance, 1e-3f);
        // Checked apart from the direction: whatever the angles, the eye stays on a sphere of the
        // given radius round the centre.
        EXPECT_NEAR((eye - c.centre).Length(), c.distance, 1e-3f);
        // The goal moves along with the camera, exactly, so no distance is left between the two
        // after a jump.
        ExpectVectorNear(camera.GetGoal(), eye, 0.0f);
        ExpectVectorNear(camera.GetVelocity(), cVector{}, 0.0f);
        ExpectVectorNear(camera.GetLocalMatrix().GetTranslation(), eye, 0.0f);
    }
    // Level angles: the eye lies at centre - (0, 0, distance).
    ceCamera level;
    level.SetMode(ceCamera::kModeOrbitJump);
    level.SetCentre(cVector{1.0f, 2.0f, 3.0f});
    level.SetDistance(10.0f);
    level.Update(kStep, kStep);
    ExpectVectorNear(level.GetPhysicsPosition(), cVector{1.0f, 2.0f, -7.0f}, 1e-5f);
}

// A camera keeps the rotation of its last orbit: a turn to other angles, even ones that differ
// only in the sign of a zero or are not numbers, must show at once, bit for bit as a camera
// that never saw the earlier angles would show them.
TEST_F(ceCameraTest, EachStepTurnsByTheAnglesItWasGivenLast)
{
    const float nan = std::nanf("");
    // The first sequence repeats its angles before changing them, so a kept rotation may be used
    // again once and must then be replaced. The others hold the values an ordinary float
    // comparison gets wrong here: -0 equals 0 although the bits differ, and a NaN is not equal
    // even to itself.
    const std::vector<std::vector<cVector>> sequences = {
        {{0.6f, 0.4f, 0.0f}, {0.6f, 0.4f, 0.0f}, {0.3f, -1.1f, 0.0f}},
        {{-0.0f, -0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {-0.0f, -0.0f, 0.0f}},
        {{nan, 0.2f, 0.0f}, {0.5f, 0.2f, 0.0f}},
        {{0.5f, 0.2f, 0.0f}, {0.5f, nan, 0.0f}, {0.5f, 0.2f, 0.0f}},
    };
    for (int32_t mode : {ceCamera::kModeFree, ceCamera::kModeOrbitFly, ceCamera::kModeOrbitJump})
    {
        for (size_t s = 0; s < sequences.size(); ++s)
        {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", sequence " + std::to_string(s));
            ceCamera turned;
            turned.SetMode(mode);
            turned.SetCentre(cVector{5.0f, 6.0f, 7.0f});
            turned.SetDistance(40.0f);
            for (const cVector& angles : sequences[s])
            {
                turned.SetTarget(angles);
                turned.Update(kStep, kStep);
            }
            // A fresh camera at the same place, given only the last angles.
            ceCamera fresh;
            fresh.SetMode(mode);
            fresh.SetCentre(cVector{5.0f, 6.0f, 7.0f});
            fresh.SetDistance(40.0f);
            // In the flying mode the first camera has moved on with every step, so the fresh one
            // is put where that one ended.
            fresh.SetPosition(turned.GetPosition());
            fresh.SetTarget(sequences[s].back());
            // A step of zero seconds works out the rotation and the goal without flying any
            // further.
            fresh.Update(0.0f, 0.0f);
            const cMatrix& a = turned.GetLocalMatrix();
            const cMatrix& b = fresh.GetLocalMatrix();
            for (int row = 0; row < 3; ++row)
            {
                for (int column = 0; column < 3; ++column)
                {
                    const float x = a.At(row, column);
                    const float y = b.At(row, column);
                    // The bytes are compared because EXPECT_EQ would take -0 and 0 for the same
                    // and would fail on two identical NaNs.
                    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << row << "," << column << ": " << x << " vs " << y;
                }
            }
            const cVector goalTurned = turned.GetGoal();
            const cVector goalFresh = fresh.GetGoal();
            // Free mode does not work out a goal from the orbit, so there is nothing to compare.
            if (mode != ceCamera::kModeFree)
            {
                EXPECT_EQ(std::memcmp(&goalTurned, &goalFresh, sizeof goalTurned), 0);
            }
        }
    }
}

// Uses the same eye as the jump, but only as a goal: the camera flies there at the follow mode's
// gain instead of being put there.
TEST_F(ceCameraTest, OrbitFlyHeadsForTheEye)
{
    ceCamera camera;
    camera.SetMode(ceCamera::kModeOrbitFly);
    camera.SetCentre(cVector{0.0f, 0.0f, 0.0f});
    camera.SetDistance(10.0f);
    camera.Update(kStep, kStep);
    // The eye is (0, 0, -10); from (0, 0, -25) that is 15 away.
    ExpectVectorNear(camera.GetGoal(), cVector{0.0f, 0.0f, -10.0f}, 1e-5f);
    // 15 units x 2.5 = 37.5 along z.
    ExpectVectorNear(camera.GetVelocity(), cVector{0.0f, 0.0f, 37.5f}, 1e-4f);
    // Each step leaves 0.975 of the distance, so after 1000 more of them the 15 units have shrunk
    // to far less than the tolerance.
    for (int i = 0; i < 1000; ++i)
    {
        camera.Update(kStep, kStep);
    }
    ExpectVectorNear(camera.GetPhysicsPosition(), cVector{0.0f, 0.0f, -10.0f}, 1e-3f);
}

TEST_F(ceCameraTest, FreeModeOnlyIntegratesItsVelocity)
{
    // Mode numbers with no behaviour of their own, here 7 and -1, must act like free mode.
    const std::vector<int32_t> modes = {ceCamera::kModeFree, 7, -1};
    for (int32_t mode : modes)
    {
        ceCamera camera;
        camera.SetMode(mode);
        // The goal is far off on purpose: if it were followed, the velocity along x would become
        // 250 instead of staying at 1.
        camera.SetGoal(cVector{100.0f, 0.0f, 0.0f});
        camera.SetVelocity(cVector{1.0f, -2.0f, 0.0f});
        camera.Update(kStep, kStep);
        camera.Update(kStep, kStep);
        // Two steps of 0.01 s at (1, -2, 0) move the camera by (0.02, -0.04, 0).
        ExpectVectorNear(camera.GetPhysicsPosition(), cVector{0.02f, -0.04f, -25.0f}, 1e-5f);
        ExpectVectorNear(camera.GetVelocity(), cVector{1.0f, -2.0f, 0.0f}, 0.0f);
        ExpectVectorNear(camera.GetGoal(), cVector{100.0f, 0.0f, 0.0f}, 0.0f);
    }
}

TEST_F(ceCameraTest, ShakeRandomWalksWithinItsStrengthAndFadesOutAfterItsDuration)
{
    time.tick = 4242u;
    ceCamera camera;
    // The shake lasts 1 s at strength 2.
    camera.Shake(1.0f, 2.0f);
    const cVector angles{0.3f, 0.2f, 0.0f};
    cRandom expected;
    expected.state = 4242u;
    cVector previous;
    bool moved = false;
    // The 99 steps stop just short of the full second. Once the shake has run out its duration is
    // 0, and the fraction below would divide by zero.
    for (int i = 0; i < 99; ++i)
    {
        camera.Update(kStep, kStep);
        cVector offset = camera.GetShakeOffset();
        // The same three draws of the generator seeded from the tick count.
        cVector walk;
        // Next gives a whole number below 2 to the 32nd, which is spread over -1 up to 1: three
        // quarters of the range gives 0.75 x 2 - 1 = 0.5. The draws must be made in the order x,
        // y, z to stay in step with the camera's generator.
        walk.x = float(double(expected.Next()) / 4294967296.0 * 2.0 - 1.0);
        walk.y = float(double(expected.Next()) / 4294967296.0 * 2.0 - 1.0);
        walk.z = float(double(expected.Next()) / 4294967296.0 * 2.0 - 1.0);
        // The factor 0.02 is the strength 2 times the step of 0.01 s, so a draw of 0.5 shifts the
        // offset by 0.01. The offset adds up these shifts and is not drawn anew each time.
        ExpectVectorNear(offset - previous, walk * 0.02f, 1e-5f);
        for (float d : {offset.x - previous.x, offset.y - previous.y, offset.z - previous.z})
        {
            ASSERT_LE(std::fabs(d), 0.02f + 1e-6f) << i;
            // Without this a shake that never left zero would pass the limit above.
            moved = moved || d != 0.0f;
        }
        camera.SetTarget(angles);
        float fraction = camera.GetShakeTimeLeft() / camera.GetShakeDuration();
        // The offset itself is not faded; its share in the orbit is. With half the time left, half
        // of it is added to the angles.
        ExpectVectorNear(camera.GetOrbit(), angles + offset * fraction, 1e-6f);
        previous = offset;
    }
    EXPECT_TRUE(moved);
    // The last steps run the time out (float steps may need one more).
    for (int i = 0; i < 3 && camera.GetShakeTimeLeft() != 0.0f; ++i)
    {
        camera.Update(kStep, kStep);
    }
    EXPECT_EQ(camera.GetShakeTimeLeft(), 0.0f);
    EXPECT_EQ(camera.GetShakeDuration(), 0.0f);
    EXPECT_EQ(camera.GetShakeStrength(), 0.0f);
    // The offset is cleared with the rest, so the orbit returns exactly to the target angles and
    // the next shake starts from zero.
    ExpectVectorNear(camera.GetShakeOffset(), cVector{}, 0.0f);
    camera.SetTarget(angles);
    ExpectVectorNear(camera.GetOrbit(), angles, 0.0f);
}

TEST_F(ceCameraTest, ShakeActsPerUpdateCallAndANewShakeRestartsIt)
{
    ceCamera camera;
    camera.Shake(0.5f, 1.0f);
    camera.Update(kStep, kStep);
    camera.Update(kStep, kStep);
    // Two updates take 0.02 s off the 0.5.
    EXPECT_NEAR(camera.GetShakeTimeLeft(), 0.48f, 1e-6f);
    // The new shake replaces the old one: the time left becomes 2 and not 2.48, and the offset
    // gathered so far is dropped.
    camera.Shake(2.0f, 3.0f);
    EXPECT_EQ(camera.GetShakeTimeLeft(), 2.0f);
    EXPECT_EQ(camera.GetShakeDuration(), 2.0f);
    EXPECT_EQ(camera.GetShakeStrength(), 3.0f);
    ExpectVectorNear(camera.GetShakeOffset(), cVector{}, 0.0f);
}

TEST_F(ceCameraTest, SpawnMakesANamedCamera)
{
    ceCamera prototype;
    cBody* spawned = prototype.Spawn("Camera2");
    // Spawn returns a plain cBody pointer, so the cast is what proves that a camera was made.
    ASSERT_NE(dynamic_cast<ceCamera*>(spawned), nullptr);
    EXPECT_STREQ(spawned->GetName().GetText(), "Camera2");
    // The spawned camera belongs to the caller, who has to delete it.
    delete spawned;
}
}  // namespace
