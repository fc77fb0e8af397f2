#pragma once
// Double-precision intermediates for the physics: values are stored as floats,
// but products and sums are formed in double and rounded to float only when a
// result is stored, so a step gives the same numbers whatever the compiler
// keeps in registers (engine/physics is built with -ffp-contract=off).
#include <cmath>

#include "source/base/cMatrix.h"
#include "source/base/cVector.h"

struct cVectorD
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline cVectorD ToDouble(const cVector& v) { return {v.x, v.y, v.z}; }
inline cVector ToFloat(const cVectorD& v) { return {float(v.x), float(v.y), float(v.z)}; }

inline cVectorD operator+(const cVectorD& a, const cVectorD& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline cVectorD operator-(const cVectorD& a, const cVectorD& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline cVectorD operator-(const cVectorD& a) { return {-a.x, -a.y, -a.z}; }
inline cVectorD operator*(const cVectorD& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double DotD(const cVectorD& a, const cVectorD& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline cVectorD CrossD(const cVectorD& a, const cVectorD& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double LengthD(const cVectorD& v) { return std::sqrt(DotD(v, v)); }
inline bool IsFiniteD(const cVectorD& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFiniteVector(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The vector divided by its length, unchanged when the length is 0.
inline cVectorD NormalizedD(const cVectorD& v)
{
    double length = LengthD(v);
    return length != 0.0 ? v * (1.0 / length) : v;
}

// v as a row vector with w = 1 times the matrix: the fourth row is added.
inline cVectorD TransformPointD(const cVectorD& v, const cMatrix& m)
{
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12],
            v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14]};
}
