#pragma once
// A particle system of markers that either stand still or turn: each slot has a spin mode
// (0 held at angle 0, 1 one full turn per second). It rebuilds its quads at every update.
#include "engine/graphics/cParticleSystem.h"

class cGizmos : public cParticleSystem
{
public:
    enum : int32_t { kSpinNone = 0, kSpinTurning = 1 };

    cGizmos();
    ~cGizmos() override;

    // Spins, rebuilds, then the model's colour fade.
    void Update(float frameTime) override;
    // Spin modes follow the pool.
    void SetCapacity(int count) override;
    // Modes of the slots back to 0, then the slots are emptied.
    void ResetParticles(int first, int end) override;

    // Slots outside the pool are ignored.
    void SetSpinMode(int slot, int mode);
    int GetSpinMode(int slot) const;

protected:
    cArray<int32_t> spinModes;
};
