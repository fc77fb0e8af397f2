// Three-component float vector: positions, directions, sizes and Euler angles.
// A plain record (12 bytes, no padding) so that it can sit in file records and
// vertex arrays; the operators below are free functions over it.
#pragma once

#include <type_traits>

struct cVector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    float Length() const;
    // Divides by the length; a vector of length 0 stays as it is.
    void Normalize();
    // True when all three are 0, either sign.
    bool IsZero() const;
};

static_assert(sizeof(cVector) == 12);
static_assert(std::is_standard_layout_v<cVector> && std::is_trivially_copyable_v<cVector>);

inline cVector operator+(const cVector& a, const cVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline cVector operator-(const cVector& a, const cVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline cVector operator-(const cVector& a) { return {-a.x, -a.y, -a.z}; }
inline cVector operator*(const cVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline cVector operator*(float s, const cVector& a) { return a * s; }
inline cVector& operator+=(cVector& a, const cVector& b) { return a = a + b; }
inline cVector& operator-=(cVector& a, const cVector& b) { return a = a - b; }
inline cVector& operator*=(cVector& a, float s) { return a = a * s; }
inline bool operator==(const cVector& a, const cVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline float Dot(const cVector& a, const cVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline cVector Cross(const cVector& a, const cVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The vector divided by its length, or unchanged when the length is 0.
cVector Normalized(const cVector& v);
