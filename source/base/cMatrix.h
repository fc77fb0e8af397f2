// 4x4 float matrix in the row-vector convention of the engine's renderer: a
// point p is transformed as p * M, transforms compose left to right
// (local * parent), rows 0 to 2 hold the images of the local X, Y and Z axes and
// row 3 the translation (elements 12, 13, 14). An affine matrix has 0, 0, 0, 1
// in its last column. Bodies, bones, cameras, projections and the physics all
// build their transforms here. A default cMatrix is the identity.
// Rotations by a: Rx = (1,0,0 / 0,c,s / 0,-s,c), Ry = (c,0,-s / 0,1,0 / s,0,c),
// Rz = (c,s,0 / -s,c,0 / 0,0,1), rows listed, c = cos a, s = sin a.
#pragma once

#include "source/base/cVector.h"

#include <type_traits>

struct cMatrix
{
    // Row-major: element index = row * 4 + column.
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f};

    float& At(int row, int column) { return m[row * 4 + column]; }
    float At(int row, int column) const { return m[row * 4 + column]; }

    void SetIdentity();
    // The first three elements of a row, and setting them (the fourth column stays).
    cVector GetRow(int row) const { return {m[row * 4], m[row * 4 + 1], m[row * 4 + 2]}; }
    void SetRow(int row, const cVector& value)
    {
        m[row * 4] = value.x;
        m[row * 4 + 1] = value.y;
        m[row * 4 + 2] = value.z;
    }
    cVector GetTranslation() const { return GetRow(3); }
    void SetTranslation(const cVector& value) { SetRow(3, value); }

    // output = a * b; output may be a or b. Inline: every body and bone multiplies each frame.
    static inline void Multiply(const cMatrix& a, const cMatrix& b, cMatrix& output);

    // this = R(angle) * this: the turn acts in the matrix's local space and
    // leaves row 3 (the translation) as it was.
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // this = this * Rz(angle): turns the whole matrix, translation included.
    void Roll(float angle);
    // The upper-left 3x3 becomes Rx(x) * Ry(y) * Rz(z); the rest stays.
    void SetRotation(float x, float y, float z);

    // Orientation towards target: row 0 = s = n(n(up) x f), row 1 = f =
    // n(target - eye), row 2 = s x f, row 3 = (-eye.s, -eye.(f x s), -eye.f, 1),
    // then Roll(-roll); n() leaves a zero vector unchanged. With the eye at the
    // origin, up (0, 0, -1) and target (0, 1, 0) the result is the identity.
    void SetLookAt(const cVector& eye, const cVector& target, float roll, const cVector& up);

    // Left-handed perspective projection, depth 0 at nearPlane and 1 at farPlane.
    // Returns false and leaves the matrix untouched when |far - near| < 0.01,
    // |sin(fov / 2)| < 0.01 or the aspect (width / height) is 0 or not finite.
    bool SetPerspective(float fieldOfView, float aspect, float nearPlane, float farPlane);

    // this = the inverse of a rotation + translation matrix: the 3x3 transposed
    // and the translation (-t.r0, -t.r1, -t.r2). source may be this.
    void InverseRigid(const cMatrix& source);

    // Re-orthonormalises a drifting 3x3 rotation (9 floats, row-major):
    // r0 = n(r0), r2 = n(r0 x r1), r1 = n(r2 x r0); n() leaves a zero vector unchanged.
    static void Orthonormalize(float (&rotation)[9]);
    // The same on the upper-left 3x3 of a matrix; the rest stays.
    static void Orthonormalize(cMatrix& matrix);
};

static_assert(sizeof(cMatrix) == 64);
static_assert(std::is_standard_layout_v<cMatrix> && std::is_trivially_copyable_v<cMatrix>);

// Each row of the product is a weighted sum of b's rows. Every element still sums its four
// products in k order starting from 0, so the results are those of the textbook triple loop
// bit for bit, while the four columns go through the vector unit together.
inline void cMatrix::Multiply(const cMatrix& a, const cMatrix& b, cMatrix& output)
{
    float product[16];
    for (int row = 0; row < 4; ++row)
    {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k)
        {
            const float weight = a.m[row * 4 + k];
            for (int column = 0; column < 4; ++column)
            {
                sum[column] += weight * b.m[k * 4 + column];
            }
        }
        for (int column = 0; column < 4; ++column)
        {
            product[row * 4 + column] = sum[column];
        }
    }
    for (int i = 0; i < 16; ++i)
    {
        output.m[i] = product[i];
    }
}

cMatrix operator*(const cMatrix& a, const cMatrix& b);

// p * M with w = 1: rotation and translation.
cVector TransformPoint(const cVector& point, const cMatrix& matrix);
// v * the upper-left 3x3: rotation only, for directions and normals.
cVector TransformVector(const cVector& vector, const cMatrix& matrix);

// General inverse by Gauss-Jordan elimination, swapping rows only on a pivot
// that is exactly 0 (never choosing by size). A singular matrix gives
// non-finite elements; no error is reported. output may be matrix.
void MatrixInverse(const cMatrix& matrix, cMatrix& output);

// Rotation of a quaternion stored w, x, y, z (need not be unit length) as a
// 3x3 row-major matrix. The zero quaternion gives the identity.
void QuaternionToMatrix(const float (&quaternion)[4], float (&output)[9]);
