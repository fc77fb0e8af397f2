#pragma once
// A particle system whose particles move, spin and age: a motion record per slot (same slot
// numbers as the pool) and a motion template that emitters copy. A particle whose age passes
// its life (when the life is above 0) dies. Emitters and fields work on dynamic systems only.
// Marks itself for rebuilding at every update, unless its pool was empty at the last rebuild
// and is empty still.
#include "engine/graphics/cParticleMotion.h"
#include "engine/graphics/cParticleSystem.h"

#include <algorithm>

class cpsDynamic : public cParticleSystem
{
public:
    // Motion template all 0.
    cpsDynamic();
    ~cpsDynamic() override;

    // Ages, spins and moves the live particles, then the model's colour fade.
    void Update(float frameTime) override;
    // Motions follow the pool; slots new to the pool start with age and life 0, slots grown
    // back keep theirs.
    void SetCapacity(int count) override;
    // Clears spin and velocity (age and life stay), then empties the slots.
    void ResetParticles(int first, int end) override;

    // Copies particle and motion into a free slot and makes it alive; returns the slot, or -1
    // when the pool has none (the particle is dropped).
    int AddParticle(const cParticle& particle, const cParticleMotion& motion);

    void SetTemplateSpin(float radiansPerSecond) { motionTemplate.spin = radiansPerSecond; }
    void SetTemplateLife(float seconds) { motionTemplate.life = seconds; }
    cParticleMotion& GetMotionTemplate() { return motionTemplate; }
    cArray<cParticleMotion>& GetMotions() { return motions; }
    const cArray<cParticleMotion>& GetMotions() const { return motions; }

protected:
    // The slots both arrays hold.
    int GetSlotCount() const { return std::min(particles.GetCount(), motions.GetCount()); }

    cArray<cParticleMotion> motions;
    cParticleMotion motionTemplate;

private:
    int32_t motionsEverUsed = 0;  // records below this have been initialised once
};
