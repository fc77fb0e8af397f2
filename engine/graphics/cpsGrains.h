#pragma once
// A cloud of drifting grains (seeds, dust) that never leaves its box: grains that drift out
// through one face come back in through the opposite one, their alpha runs from opaque at
// the bottom of the box (minimum z) to clear at its top, and their velocities jitter a little
// every frame. Grains are spawned at random places in the box whenever slots are reset, that
// is when the capacity grows. All draws come from the system's own generator in a fixed order.
#include "engine/graphics/cpsDynamic.h"

class cpsGrains : public cpsDynamic
{
public:
    // Translation only; box x -300..300, y -200..200, z -300..0.
    cpsGrains();
    ~cpsGrains() override;

    // The dynamic step, then wrapping, the alpha ramp and the velocity jitter.
    void Update(float frameTime) override;
    // Respawns the slots [first, end) as live grains at random in the world box; their age and
    // life stay.
    void ResetParticles(int first, int end) override;

    // Into [lo, hi] by whole extents, as a grain crossing a face re-enters at the other. An axis
    // without a positive extent (or a value that is not finite) gives lo.
    static float Wrap(float value, float lo, float hi);
};
