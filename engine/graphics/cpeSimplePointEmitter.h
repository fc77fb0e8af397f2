#pragma once
// An emitter that starts its particles at one point of the target system's model space with
// one base velocity, both spread at random: spread mode 0 a sphere (random length, elevation
// and azimuth, uniform in the two angles rather than over the surface), 1 a disc in the XY
// plane (random length), 2 a circle in the XY plane (the full length). Each particle lives
// between half and all of the system's template life. Every draw comes from the emitter's
// own generator in a fixed order, so a seeded emitter repeats its pattern.
#include "engine/graphics/cpeEmitter.h"
#include "source/base/cRandom.h"
#include "source/base/cVector.h"

class cpeSimplePointEmitter : public cpeEmitter
{
public:
    enum : int32_t { kSpreadSphere = 0, kSpreadDisc = 1, kSpreadCircle = 2 };

    cpeSimplePointEmitter() = default;
    ~cpeSimplePointEmitter() override;

    // count particles into a dynamic system (any other kind receives none).
    void Emit(cParticleSystem* system, int count) override;

    void SetPosition(const cVector& position, float spread, int mode);
    void SetVelocity(const cVector& velocity, float spread, int mode);
    const cVector& GetEmitPosition() const { return emitPosition; }
    const cVector& GetEmitVelocity() const { return emitVelocity; }
    float GetPositionSpread() const { return positionSpread; }
    float GetVelocitySpread() const { return velocitySpread; }
    int GetPositionSpreadMode() const { return positionSpreadMode; }
    int GetVelocitySpreadMode() const { return velocitySpreadMode; }
    cRandom& GetRandom() { return random; }

private:
    // A random offset of the spread's length and shape, drawn in the fixed order.
    cVector SpreadOffset(float spread, int mode);

    cVector emitPosition;
    cVector emitVelocity;
    float positionSpread = 0.0f;
    float velocitySpread = 0.0f;
    cRandom random;
    int32_t velocitySpreadMode = kSpreadSphere;
    int32_t positionSpreadMode = kSpreadSphere;
};
