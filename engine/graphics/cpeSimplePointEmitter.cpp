/*
 * Emit builds each particle from the target system's templates and then overrides start point,
 * velocity, colour and scale with the emitter's settings. SetPosition and SetVelocity only store
 * values, so a change shows in particles emitted afterwards.
 */
#include "engine/graphics/cpeSimplePointEmitter.h"

#include "engine/graphics/cpsDynamic.h"
#include "source/base/FloatMath.h"
#include "source/base/cMatrix.h"

cpeSimplePointEmitter::~cpeSimplePointEmitter() = default;

void cpeSimplePointEmitter::SetPosition(const cVector& position, float spread, int mode)
{
    emitPosition = position;
    positionSpread = spread;
    positionSpreadMode = mode;
}

void cpeSimplePointEmitter::SetVelocity(const cVector& velocity, float spread, int mode)
{
    emitVelocity = velocity;
    velocitySpread = spread;
    velocitySpreadMode = mode;
}

cVector cpeSimplePointEmitter::SpreadOffset(float spread, int mode)
{
    const float length = mode == kSpreadCircle ? spread : random.Float(spread);
    const float elevation = mode == kSpreadSphere ? random.Range(-kPi / 2.0f, kPi / 2.0f) : 0.0f;
    // The number of draws depends on the mode: a sphere takes length, elevation and azimuth, a
    // circle the azimuth alone. Any other mode draws length and azimuth, as a disc does.
    const float azimuth = random.Range(-kPi, kPi);
    // (length, 0, 0) turned about Y by the elevation, then about Z by the azimuth.
    cMatrix turn;
    turn.SetRotation(0.0f, elevation, azimuth);
    return TransformVector(cVector{length, 0.0f, 0.0f}, turn);
}

void cpeSimplePointEmitter::Emit(cParticleSystem* system, int count)
{
    auto* dynamicSystem = dynamic_cast<cpsDynamic*>(system);
    if (dynamicSystem == nullptr)
    {
        return;  // only dynamic systems have the motion records a particle needs
    }
    for (int i = 0; i < count; ++i)
    {
        // Copied anew for each particle, so one particle's spread does not add to the next or
        // alter the templates.
        cParticle particle = dynamicSystem->GetParticleTemplate();
        particle.position = emitPosition;
        cParticleMotion motion = dynamicSystem->GetMotionTemplate();
        motion.velocity = emitVelocity;
        if (positionSpread != 0.0f)
        {
            particle.position += SpreadOffset(positionSpread, positionSpreadMode);
        }
        if (velocitySpread != 0.0f)
        {
            motion.velocity += SpreadOffset(velocitySpread, velocitySpreadMode);
        }
        // A template life of 2 gives 1 to 2 seconds.
        motion.life = random.Range(motion.life / 2.0f, motion.life);
        particle.baseColor = particleBaseColor;
        particle.scale = particleScale;
        // When the pool is full the particle is dropped, but its random draws are already spent.
        dynamicSystem->AddParticle(particle, motion);
    }
}
