#include "source/base/cMatrix.h"

#include "source/base/FloatMath.h"

#include <cmath>
#include <utility>

namespace
{

// Rows a and b of m become (ca * a + cb * b) and (da * a + db * b), all four columns.
void MixRows(cMatrix& m, int a, int b, float ca, float cb, float da, float db)
{
    for (int column = 0; column < 4; ++column)
    {
        const float valueA = m.At(a, column);
        const float valueB = m.At(b, column);
        m.At(a, column) = ca * valueA + cb * valueB;
        m.At(b, column) = da * valueA + db * valueB;
    }
}

cMatrix RotationX(float angle)
{
    cMatrix r;
    const float c = Cos(angle), s = Sin(angle);
    r.At(1, 1) = c;  r.At(1, 2) = s;
    r.At(2, 1) = -s; r.At(2, 2) = c;
    return r;
}

cMatrix RotationY(float angle)
{
    cMatrix r;
    const float c = Cos(angle), s = Sin(angle);
    r.At(0, 0) = c; r.At(0, 2) = -s;
    r.At(2, 0) = s; r.At(2, 2) = c;
    return r;
}

cMatrix RotationZ(float angle)
{
    cMatrix r;
    const float c = Cos(angle), s = Sin(angle);
    r.At(0, 0) = c;  r.At(0, 1) = s;
    r.At(1, 0) = -s; r.At(1, 1) = c;
    return r;
}

cVector Row3(const float (&rotation)[9], int row)
{
    return {rotation[row * 3], rotation[row * 3 + 1], rotation[row * 3 + 2]};
}

void SetRow3(float (&rotation)[9], int row, const cVector& value)
{
    rotation[row * 3] = value.x;
    rotation[row * 3 + 1] = value.y;
    rotation[row * 3 + 2] = value.z;
}

} // namespace

void cMatrix::SetIdentity()
{
    *this = cMatrix{};
}

cMatrix operator*(const cMatrix& a, const cMatrix& b)
{
    cMatrix product;
    cMatrix::Multiply(a, b, product);
    return product;
}

// Pre-multiplying by a rotation only mixes rows 0 to 2, so row 3 stays.
void cMatrix::RotateX(float angle)
{
    const float c = Cos(angle), s = Sin(angle);
    MixRows(*this, 1, 2, c, s, -s, c);
}

void cMatrix::RotateY(float angle)
{
    const float c = Cos(angle), s = Sin(angle);
    MixRows(*this, 0, 2, c, -s, s, c);
}

void cMatrix::RotateZ(float angle)
{
    const float c = Cos(angle), s = Sin(angle);
    MixRows(*this, 0, 1, c, s, -s, c);
}

void cMatrix::Roll(float angle)
{
    const float c = Cos(angle), s = Sin(angle);
    for (int row = 0; row < 4; ++row)
    {
        const float column0 = At(row, 0);
        const float column1 = At(row, 1);
        At(row, 0) = column0 * c - column1 * s;
        At(row, 1) = column0 * s + column1 * c;
    }
}

void cMatrix::SetRotation(float x, float y, float z)
{
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)))
    {
        // Products with a sine of no number: only the full products give their exact bits.
        const cMatrix rotation = RotationX(x) * RotationY(y) * RotationZ(z);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                At(row, column) = rotation.At(row, column);
            }
        }
        return;
    }
    // Rx(x) * Ry(y) * Rz(z) as the two full products compute it, the same products summed in
    // the same order from +0, without the terms that are 0 times a finite number: such a term
    // is a signed zero, and a sum begun at +0 is never -0, so adding one changes no bit. Bodies
    // turn every bone every frame; the full products spent most of that time on such terms.
    const float cx = Cos(x), sx = Sin(x);
    const float cy = Cos(y), sy = Sin(y);
    const float cz = Cos(z), sz = Sin(z);
    const float xy00 = 0.0f + cy;
    const float xy02 = 0.0f + -sy;
    const float xy10 = 0.0f + sx * sy;
    const float xy11 = 0.0f + cx;
    const float xy12 = 0.0f + sx * cy;
    const float xy20 = 0.0f + cx * sy;
    const float xy21 = 0.0f + -sx;
    const float xy22 = 0.0f + cx * cy;
    At(0, 0) = 0.0f + xy00 * cz;
    At(0, 1) = 0.0f + xy00 * sz;
    At(0, 2) = 0.0f + xy02;
    At(1, 0) = (0.0f + xy10 * cz) + xy11 * -sz;
    At(1, 1) = (0.0f + xy10 * sz) + xy11 * cz;
    At(1, 2) = 0.0f + xy12;
    At(2, 0) = (0.0f + xy20 * cz) + xy21 * -sz;
    At(2, 1) = (0.0f + xy20 * sz) + xy21 * cz;
    At(2, 2) = 0.0f + xy22;
}

void cMatrix::SetLookAt(const cVector& eye, const cVector& target, float roll, const cVector& up)
{
    SetIdentity();
    const cVector f = Normalized(target - eye);
    const cVector u = Normalized(up);
    const cVector s = Normalized(Cross(u, f));
    SetRow(0, s);
    SetRow(1, f);
    SetRow(2, Cross(s, f));
    SetRow(3, {-Dot(eye, s), -Dot(eye, Cross(f, s)), -Dot(eye, f)});
    Roll(-roll);
}

bool cMatrix::SetPerspective(float fieldOfView, float aspect, float nearPlane, float farPlane)
{
    const float sinHalf = Sin(fieldOfView / 2.0f);
    if (std::fabs(farPlane - nearPlane) < 0.01f || std::fabs(sinHalf) < 0.01f)
    {
        return false;
    }
    // A zero aspect (a window of width 0) would put an infinity into the projection.
    if (aspect == 0.0f || !std::isfinite(aspect))
    {
        return false;
    }
    const float cot = Cos(fieldOfView / 2.0f) / sinHalf;
    for (float& element : m)
    {
        element = 0.0f;
    }
    m[0] = cot / aspect;
    m[5] = cot;
    m[10] = farPlane / (farPlane - nearPlane);
    m[11] = 1.0f;
    m[14] = -nearPlane * farPlane / (farPlane - nearPlane);
    return true;
}

void cMatrix::InverseRigid(const cMatrix& source)
{
    const cMatrix copy = source;
    const cVector t = copy.GetTranslation();
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            At(row, column) = copy.At(column, row);
        }
        At(row, 3) = 0.0f;
    }
    SetRow(3, {-Dot(t, copy.GetRow(0)), -Dot(t, copy.GetRow(1)), -Dot(t, copy.GetRow(2))});
    At(3, 3) = 1.0f;
}

void cMatrix::Orthonormalize(float (&rotation)[9])
{
    const cVector r0 = Normalized(Row3(rotation, 0));
    const cVector r2 = Normalized(Cross(r0, Row3(rotation, 1)));
    const cVector r1 = Normalized(Cross(r2, r0));
    SetRow3(rotation, 0, r0);
    SetRow3(rotation, 1, r1);
    SetRow3(rotation, 2, r2);
}

void cMatrix::Orthonormalize(cMatrix& matrix)
{
    float rotation[9];
    for (int row = 0; row < 3; ++row)
    {
        SetRow3(rotation, row, matrix.GetRow(row));
    }
    Orthonormalize(rotation);
    for (int row = 0; row < 3; ++row)
    {
        matrix.SetRow(row, Row3(rotation, row));
    }
}

cVector TransformPoint(const cVector& point, const cMatrix& matrix)
{
    return TransformVector(point, matrix) + matrix.GetTranslation();
}

cVector TransformVector(const cVector& vector, const cMatrix& matrix)
{
    return vector.x * matrix.GetRow(0) + vector.y * matrix.GetRow(1) + vector.z * matrix.GetRow(2);
}

void MatrixInverse(const cMatrix& matrix, cMatrix& output)
{
    cMatrix t = matrix;
    cMatrix inverse;
    auto swapRows = [](cMatrix& a, int r, int k) {
        for (int column = 0; column < 4; ++column)
        {
            std::swap(a.At(r, column), a.At(k, column));
        }
    };
    for (int i = 0; i < 4; ++i)
    {
        for (int r = i; r < 4; ++r)
        {
            if (t.At(r, i) != 0.0f)
            {
                continue;
            }
            for (int k = r; k < 4; ++k)
            {
                if (t.At(k, i) != 0.0f)
                {
                    swapRows(t, r, k);
                    swapRows(inverse, r, k);
                    break;
                }
            }
        }
        const float d = t.At(i, i);
        for (int column = 0; column < 4; ++column)
        {
            t.At(i, column) /= d;
            inverse.At(i, column) /= d;
        }
        for (int k = 0; k < 4; ++k)
        {
            const float g = t.At(k, i);
            if (k == i || g == 0.0f)
            {
                continue;
            }
            for (int column = 0; column < 4; ++column)
            {
                t.At(k, column) -= g * t.At(i, column);
                inverse.At(k, column) -= g * inverse.At(i, column);
            }
        }
    }
    output = inverse;
}

void QuaternionToMatrix(const float (&quaternion)[4], float (&output)[9])
{
    const float w = quaternion[0], x = quaternion[1], y = quaternion[2], z = quaternion[3];
    const float lengthSquared = w * w + x * x + y * y + z * z;
    // The zero quaternion would give 2 / 0 and NaN rows; k = 0 makes it the identity.
    const float k = lengthSquared == 0.0f ? 0.0f : 2.0f / lengthSquared;
    const float rows[9] = {
        1.0f - k * (y * y + z * z), k * (x * y + w * z), k * (x * z - w * y),
        k * (x * y - w * z), 1.0f - k * (x * x + z * z), k * (y * z + w * x),
        k * (x * z + w * y), k * (y * z - w * x), 1.0f - k * (x * x + y * y)};
    for (int i = 0; i < 9; ++i)
    {
        output[i] = rows[i];
    }
}
