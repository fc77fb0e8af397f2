#pragma once
// The battle world's camera: a point-shaped physics entity whose orientation comes from two
// orbit angles (pitch, yaw) and whose position follows its own velocity. Mode 0 is free, 1
// flies toward a goal, 2 orbits a centre at a distance and flies there, 3 orbits and jumps
// there. A shake adds a decaying random walk to the orbit angles through SetTarget. The
// rotation it keeps is the view rotation: the world builds the layer's view from it and the
// picking ray inverts that view. Draws nothing, tests nothing. Tag "CAMERA".
#include <cstdint>

#include "engine/physics/cpPoint.h"
#include "source/base/cMatrix.h"
#include "source/base/cRandom.h"
#include "source/base/cVector.h"

class ceCamera : public cpPoint
{
public:
    enum : int32_t
    {
        kModeFree = 0,
        kModeFollow = 1,
        kModeOrbitFly = 2,
        kModeOrbitJump = 3,
    };

    // At (0, 0, -25), mass 1, hidden, not collidable; seeded from the application's tick count.
    ceCamera();

    cBody* Spawn(const cString& spawnName) override;
    void Update(float step, float frameTime) override;

    void SetMode(int32_t newMode) { mode = newMode; }
    int32_t GetMode() const { return mode; }
    void SetDistance(float d) { distance = d; }
    float GetDistance() const { return distance; }
    void SetCentre(const cVector& point) { centre = point; }
    const cVector& GetCentre() const { return centre; }
    void SetGoal(const cVector& point) { goal = point; }
    const cVector& GetGoal() const { return goal; }
    // x pitch, y yaw (radians).
    const cVector& GetOrbit() const { return orbit; }
    // The undisturbed angles, called each frame; a running shake shows only through here.
    void SetTarget(const cVector& angles);
    void Shake(float duration, float strength);

    float GetShakeTimeLeft() const { return shakeTimeLeft; }
    float GetShakeDuration() const { return shakeDuration; }
    float GetShakeStrength() const { return shakeStrength; }
    const cVector& GetShakeOffset() const { return shakeOffset; }
    float GetFollowGain() const { return followGain; }
    uint32_t GetRandomState() const { return random.state; }
    // The rotation of the angles: Rx(pi/2) Rx(pitch - pi/2) Ry(yaw).
    static cMatrix OrbitRotation(const cVector& angles);
    // centre + (0, 0, -distance) by the inverse rotation: distance from the centre, behind it.
    cVector GetEye(const cMatrix& rotation) const;

private:
    void UpdateShake(float step);
    float NextShakeNumber();
    void FollowGoal();
    // The rotation of the orbit, turned again only when the angles' bits changed: a camera at
    // rest has the same orbit every step. Its inverse, for the eye, likewise when first asked.
    const cMatrix& CurrentRotation();
    cVector CurrentEye();

    cVector goal{0.0f, 0.0f, -25.0f};
    int32_t mode = kModeFree;
    cVector orbit;
    cVector centre{0.0f, 0.0f, -25.0f};
    float distance = 0.0f;
    float shakeTimeLeft = 0.0f;
    float shakeDuration = 0.0f;
    float shakeStrength = 0.0f;
    cVector shakeOffset;
    float followGain = 2.5f;
    cRandom random;
    cVector rotatedOrbit;
    cMatrix rotation;
    cMatrix inverseRotation;
    bool rotationKnown = false;
    bool inverseKnown = false;
};
