#pragma once
// A force field: every update it accelerates the live particles of its dynamic target systems
// and drags their velocities towards a wind velocity (drag is the fraction per second). The
// battle world moves its shared smoke, sparks, glows and seeds with five of them.
#include "engine/graphics/cParticleEffector.h"
#include "source/base/cVector.h"

class cpeField : public cParticleEffector
{
public:
    // Acceleration (0, 0, 15), no wind, drag 0.5.
    cpeField() = default;
    ~cpeField() override;

    void Apply(float frameTime) override;

    void SetAcceleration(const cVector& newAcceleration) { acceleration = newAcceleration; }
    void SetWind(const cVector& newWind, float newDrag);
    const cVector& GetAcceleration() const { return acceleration; }
    const cVector& GetWind() const { return wind; }
    float GetDrag() const { return drag; }

private:
    cVector acceleration{0.0f, 0.0f, 15.0f};
    cVector wind;
    float drag = 0.5f;
};
