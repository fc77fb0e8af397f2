// Single-precision helpers for the engine's geometry. All angles are in
// radians. The engine keeps its arithmetic in float so that results match
// across platforms as closely as the hardware allows.
#pragma once

#include <cmath>

constexpr float kPi = 3.14159265358979323846f;

inline float Sqrt(float value) { return std::sqrt(value); }
inline float Sin(float angle) { return std::sin(angle); }
inline float Cos(float angle) { return std::cos(angle); }
