#include "engine/graphics/cpeEmitter.h"

#include <algorithm>
#include <cmath>

namespace
{
// More than any pool holds many times over; keeps the count an exact integer.
constexpr float kLargestBurst = 1048576.0f;
}  // namespace

cpeEmitter::~cpeEmitter() = default;

void cpeEmitter::Apply(float frameTime)
{
    accumulator = rate * frameTime + accumulator;
    if (!std::isfinite(accumulator))
    {
        accumulator = 0.0f;  // a rate or time that is not a number emits nothing
        return;
    }
    const float whole = std::clamp(std::trunc(accumulator), -kLargestBurst, kLargestBurst);
    const int count = int(whole);
    if (count == 0)
    {
        return;
    }
    EmitToAll(count);
    accumulator -= whole;
}

void cpeEmitter::Emit(cParticleSystem*, int) {}
