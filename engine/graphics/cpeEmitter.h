#pragma once
// An effector that creates particles at a steady rate: the fractional particles of each
// update are carried over, so a rate of 10 per second at 0.05 s per update gives one particle
// every second update, and every target system receives the whole count. The settings below
// go into every particle it makes; the kinds of emitter say where the particles start.
#include "engine/graphics/cParticleEffector.h"

#include <cstdint>

class cpeEmitter : public cParticleEffector
{
public:
    cpeEmitter() = default;
    ~cpeEmitter() override;

    // Emits the whole particles that rate x frameTime and the carried fraction make up.
    void Apply(float frameTime) override;
    // Apply, asked inline first: an emitter without a rate and with nothing carried over (most
    // of a crowd's emitters, most of the time) would change nothing.
    void ApplyIfEmitting(float frameTime)
    {
        if (rate != 0.0f || accumulator != 0.0f)
        {
            Apply(frameTime);
        }
    }
    // The plain emitter makes nothing; its kinds override this.
    void Emit(cParticleSystem* system, int count) override;

    // Particles per second and per target system.
    void SetRate(float perSecond) { rate = perSecond; }
    float GetRate() const { return rate; }
    void SetParticleBaseColor(uint32_t argb) { particleBaseColor = argb; }
    uint32_t GetParticleBaseColor() const { return particleBaseColor; }
    void SetParticleScale(float scale) { particleScale = scale; }
    float GetParticleScale() const { return particleScale; }
    float GetAccumulator() const { return accumulator; }

protected:
    float accumulator = 0.0f;
    float rate = 0.0f;
    uint32_t particleBaseColor = 0;
    float particleScale = 1.0f;
};
