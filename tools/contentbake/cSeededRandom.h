#pragma once
// A small linear congruential generator for noise and composition choices:
// the same seed gives the same numbers on every run and machine.
#include <cstdint>

class cSeededRandom
{
public:
    explicit cSeededRandom(uint32_t seed) : state(seed) {}
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // Uniform in [0, 1).
    float Unit() { return float(Next() >> 8) / 16777216.0f; }
    int Below(int count) { return int(Next() >> 8) % count; }

private:
    uint32_t state;
};
