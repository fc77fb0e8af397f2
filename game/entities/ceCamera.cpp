/*
 * Turns orbit angles into a view rotation and an eye point, and steers the camera body through its
 * velocity. SetTarget stores the angles, mixed with a running shake; Update then takes the
 * rotation from them, advances the shake, sets goal and velocity by mode and hands over to
 * cpPoint::Update. The rotation and its inverse are kept between steps, and new angles make both
 * stale.
 */
#include "game/entities/ceCamera.h"

#include <cstring>
#include <numbers>

#include "engine/core/cQorrin.h"

namespace
{
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
}  // namespace

ceCamera::ceCamera()
{
    SetTag("CAMERA");
    cBody::RegisterCommands();
    SetPosition(cVector{0.0f, 0.0f, -25.0f});
    SetMass(1.0f);
    SetHidden(true);
    collidable = false;
    random.state = cQorrin::GetTickCount();
}

cBody* ceCamera::Spawn(const cString& spawnName)
{
    ceCamera* camera = QNEW ceCamera();
    camera->SetName(spawnName);
    return camera;
}

cMatrix ceCamera::OrbitRotation(const cVector& angles)
{
    // Each turn post-multiplies: cMatrix's own RotateX/RotateY would pre-multiply.
    cMatrix quarter;
    quarter.RotateX(kHalfPi);
    cMatrix pitch;
    pitch.RotateX(angles.x - kHalfPi);
    cMatrix yaw;
    yaw.RotateY(angles.y);
    return quarter * pitch * yaw;
}

cVector ceCamera::GetEye(const cMatrix& rotation) const
{
    cMatrix inverse;
    MatrixInverse(rotation, inverse);
    return centre + TransformPoint(cVector{0.0f, 0.0f, -distance}, inverse);
}

void ceCamera::SetTarget(const cVector& angles)
{
    if (shakeDuration == 0.0f)
    {
        orbit = angles;
        return;
    }
    // The offset's weight falls from 1 to 0 as time runs out: with 0.5 s left of 2, a quarter of
    // it is added. The test above keeps a zero duration out of the division.
    orbit = angles + shakeOffset * (shakeTimeLeft / shakeDuration);
}

void ceCamera::Shake(float duration, float strength)
{
    shakeTimeLeft = duration;
    shakeDuration = duration;
    shakeStrength = strength;
    shakeOffset = cVector{};
}

const cMatrix& ceCamera::CurrentRotation()
{
    // Compared bit for bit: only the very angles it turned by answer from it (not a -0 for a 0),
    // and a NaN angle turns afresh.
    if (!rotationKnown || std::memcmp(&rotatedOrbit, &orbit, sizeof orbit) != 0)
    {
        rotation = OrbitRotation(orbit);
        rotatedOrbit = orbit;
        rotationKnown = true;
        // The kept inverse belongs to the previous angles; CurrentEye renews it when next asked.
        inverseKnown = false;
    }
    return rotation;
}

cVector ceCamera::CurrentEye()
{
    // Must come first, since it may clear the flag tested next.
    CurrentRotation();
    if (!inverseKnown)
    {
        MatrixInverse(rotation, inverseRotation);
        inverseKnown = true;
    }
    return centre + TransformPoint(cVector{0.0f, 0.0f, -distance}, inverseRotation);
}

void ceCamera::Update(float step, float frameTime)
{
    const cMatrix& rotation = CurrentRotation();
    for (int row = 0; row < 3; ++row)
    {
        orientation[row * 3] = rotation.At(row, 0);
        orientation[row * 3 + 1] = rotation.At(row, 1);
        orientation[row * 3 + 2] = rotation.At(row, 2);
    }
    // The rotation is already taken, so this step's offset shows only after the next SetTarget.
    UpdateShake(step);
    switch (mode)
    {
    case kModeFollow:
        FollowGoal();
        break;
    case kModeOrbitFly:
        goal = CurrentEye();
        FollowGoal();
        break;
    case kModeOrbitJump:
        goal = CurrentEye();
        SetPosition(goal);
        // Otherwise a velocity left from a flying mode would remain for the base update.
        SetVelocity(cVector{});
        break;
    default:
        break;
    }
    cMatrix local = rotation;
    local.SetTranslation(position);
    local.At(3, 3) = 1.0f;
    localMatrix = local;
    cpPoint::Update(step, frameTime);
}

void ceCamera::UpdateShake(float step)
{
    if (shakeTimeLeft == 0.0f)
    {
        return;
    }
    shakeTimeLeft -= step;
    float r1 = NextShakeNumber();
    float r2 = NextShakeNumber();
    float r3 = NextShakeNumber();
    shakeOffset = shakeOffset + cVector{r1, r2, r3} * (shakeStrength * step);
    if (shakeTimeLeft <= 0.0f)
    {
        shakeOffset = cVector{};
        // Exactly 0, because the test at the top and the one in SetTarget compare with 0.
        shakeTimeLeft = 0.0f;
        shakeDuration = 0.0f;
        shakeStrength = 0.0f;
    }
}

float ceCamera::NextShakeNumber()
{
    uint32_t state = random.Next();
    // Maps 0 to -1 and 2147483648 to 0.
    return float(double(state) / 4294967296.0 * 2.0 - 1.0);
}

void ceCamera::FollowGoal()
{
    // Speed is proportional to the gap: at gain 2.5, 4 units away gives 10, easing off on
    // approach.
    SetVelocity((goal - position) * followGain);
}
