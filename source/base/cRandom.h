// The engine's pseudo-random generator: a 32-bit linear congruential generator
// (state = state * 69069 + 1, modulo 2^32). Each owner keeps its own cRandom
// as a member so that every particle system, emitter, skin and game object
// draws its own sequence; owners that want a different sequence per run seed
// it with the millisecond tick count. Every draw steps first and then uses the
// new state, so sequences are reproducible from a seed.
#pragma once

#include <cstdint>
#include <type_traits>

struct cRandom
{
    // The seed every owner starts from before it perhaps reseeds.
    static constexpr uint32_t kDefaultSeed = 0xEA38A250u;

    uint32_t state = kDefaultSeed;

    // One step; returns the new state.
    uint32_t Next();
    // lo + (hi - lo) * u with u = new state / 2^32 in float: [lo, hi), except
    // that float rounding can reach hi itself for the highest states.
    float Range(float lo, float hi);
    // x * u: [0, x).
    float Float(float x);
    // (new state >> 1) mod n: [0, n). n <= 0 gives 0 (the step is still taken).
    int Index(int n);
    // 3 + new state mod (n - 2): [3, n]. n <= 3 gives 3 without a step.
    int Count(int n);
};

static_assert(sizeof(cRandom) == 4);
static_assert(std::is_standard_layout_v<cRandom> && std::is_trivially_copyable_v<cRandom>);
