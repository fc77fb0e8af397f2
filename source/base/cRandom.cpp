#include "source/base/cRandom.h"

namespace
{

// The state as a fraction of 2^32; the multiplication by a power of two is exact.
float UnitFraction(uint32_t state)
{
    return static_cast<float>(state) * (1.0f / 4294967296.0f);
}

} // namespace

uint32_t cRandom::Next()
{
    state = state * 69069u + 1u;
    return state;
}

float cRandom::Range(float lo, float hi)
{
    return lo + (hi - lo) * UnitFraction(Next());
}

float cRandom::Float(float x)
{
    return x * UnitFraction(Next());
}

int cRandom::Index(int n)
{
    const uint32_t drawn = Next() >> 1;
    // An empty range would divide by zero.
    if (n <= 0)
    {
        return 0;
    }
    return static_cast<int>(drawn % static_cast<uint32_t>(n));
}

int cRandom::Count(int n)
{
    // Below 4 the range [3, n] holds at most 3; n = 2 would divide by zero.
    if (n <= 3)
    {
        return 3;
    }
    return 3 + static_cast<int>(Next() % static_cast<uint32_t>(n - 2));
}
