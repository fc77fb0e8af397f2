// Single-precision helpers for the engine's geometry. All angles are in
// radians. The engine keeps its arithmetic in float so that results match
// across platforms as closely as the hardware allows.
#pragma once

#include <cmath>
#include <cstdint>

constexpr float kPi = 3.14159265358979323846f;

inline float Sqrt(float value) { return std::sqrt(value); }
inline float Sin(float angle) { return std::sin(angle); }
inline float Cos(float angle) { return std::cos(angle); }

// The one float-to-int conversion for numbers read from files and scripts:
// towards zero, NaN gives 0, and what does not fit an int32 is held at its end
// (a plain cast of such values is undefined).
inline int32_t TruncateToInt(float value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 2147483647.0f)
    {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f)
    {
        return INT32_MIN;
    }
    return int32_t(value);
}
