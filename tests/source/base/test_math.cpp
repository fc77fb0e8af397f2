// Vector and matrix arithmetic: the row-vector convention (rows are the images
// of the local axes, translation in row 3), the order in which turns compose,
// the projection's exact entries and the inverses.
#include "source/base/FloatMath.h"
#include "source/base/cMatrix.h"
#include "source/base/cVector.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

constexpr float kTolerance = 1e-5f;

void ExpectVectorNear(const cVector& actual, const cVector& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectMatrixNear(const cMatrix& actual, const cMatrix& expected, float tolerance = kTolerance)
{
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

cMatrix FromRows(const cVector& r0, const cVector& r1, const cVector& r2, const cVector& t = {})
{
    cMatrix result;
    result.SetRow(0, r0);
    result.SetRow(1, r1);
    result.SetRow(2, r2);
    result.SetTranslation(t);
    return result;
}

// A rotation about all three axes with a translation: nothing in it is 0 or 1.
cMatrix RigidSample()
{
    cMatrix result;
    result.SetRotation(0.3f, -1.1f, 2.4f);
    result.SetTranslation({4.0f, -7.5f, 12.25f});
    return result;
}

} // namespace

TEST(VectorTest, NormalizeScalesToUnitLengthAndLeavesZeroAlone)
{
    struct Case { cVector input; cVector expected; };
    const Case cases[] = {
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        // Its squared length underflows to 0: it must stay, not become NaN.
        {{1e-30f, 0.0f, -1e-30f}, {1e-30f, 0.0f, -1e-30f}},
    };
    for (const Case& c : cases)
    {
        cVector v = c.input;
        v.Normalize();
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
    }
}

TEST(VectorTest, IsZeroAcceptsBothSignsOfZeroOnly)
{
    EXPECT_TRUE((cVector{0.0f, 0.0f, 0.0f}).IsZero());
    EXPECT_TRUE((cVector{-0.0f, 0.0f, -0.0f}).IsZero());
    EXPECT_FALSE((cVector{0.0f, 0.0f, 1e-38f}).IsZero());
    EXPECT_FALSE((cVector{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}).IsZero());
}

TEST(VectorTest, CrossProductOfAxesFollowsTheirOrder)
{
    const cVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    EXPECT_EQ(Cross(x, y), z);
    EXPECT_EQ(Cross(y, z), x);
    EXPECT_EQ(Cross(z, x), y);
    EXPECT_EQ(Cross(y, x), -z);
    EXPECT_EQ(Dot(cVector{1, 2, 3}, cVector{-4, 5, 0.5f}), 7.5f);
}

TEST(MatrixTest, DefaultIsIdentityWithTranslationInRowThree)
{
    const cMatrix m;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(m.At(row, column), row == column ? 1.0f : 0.0f);
        }
    }
    // The translation is elements 12, 13 and 14.
    cMatrix moved;
    moved.SetTranslation({1, 2, 3});
    EXPECT_EQ(moved.m[12], 1.0f);
    EXPECT_EQ(moved.m[13], 2.0f);
    EXPECT_EQ(moved.m[14], 3.0f);
    EXPECT_EQ(moved.m[15], 1.0f);
}

TEST(MatrixTest, QuarterTurnsMapTheAxesAsRowsSay)
{
    struct Case
    {
        const char* name;
        void (cMatrix::*rotate)(float);
        cVector x, y, z; // images of the local axes
    };
    const Case cases[] = {
        {"X", &cMatrix::RotateX, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"Y", &cMatrix::RotateY, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"Z", &cMatrix::RotateZ, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cMatrix m;
        (m.*c.rotate)(kPi / 2.0f);
        ExpectVectorNear(m.GetRow(0), c.x);
        ExpectVectorNear(m.GetRow(1), c.y);
        ExpectVectorNear(m.GetRow(2), c.z);
        // A point is a row vector: p * M sends each local axis to its row.
        ExpectVectorNear(TransformPoint({1, 0, 0}, m), c.x);
        ExpectVectorNear(TransformPoint({0, 1, 0}, m), c.y);
        ExpectVectorNear(TransformPoint({0, 0, 1}, m), c.z);
    }
}

TEST(MatrixTest, RotationsActInLocalSpaceAndKeepTheTranslation)
{
    struct Case
    {
        const char* name;
        void (cMatrix::*rotate)(float);
    };
    const Case cases[] = {{"X", &cMatrix::RotateX}, {"Y", &cMatrix::RotateY}, {"Z", &cMatrix::RotateZ}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cMatrix turn;
        (turn.*c.rotate)(0.7f);
        const cMatrix start = RigidSample();
        cMatrix m = start;
        (m.*c.rotate)(0.7f);
        ExpectMatrixNear(m, turn * start);
        EXPECT_EQ(m.GetTranslation(), start.GetTranslation());
        EXPECT_EQ(m.At(3, 3), 1.0f);
    }
    // Z then X: pre-multiplying keeps the first quarter turn's X -> Y.
    cMatrix m;
    m.RotateZ(kPi / 2.0f);
    m.RotateX(kPi / 2.0f);
    ExpectVectorNear(m.GetRow(0), {0, 1, 0});
    ExpectVectorNear(m.GetRow(1), {0, 0, 1});
}

TEST(MatrixTest, RollTurnsTheTranslationToo)
{
    cMatrix m;
    m.SetTranslation({1, 0, 0});
    m.Roll(kPi / 2.0f);
    ExpectVectorNear(m.GetRow(0), {0, 1, 0});
    ExpectVectorNear(m.GetTranslation(), {0, 1, 0});

    cMatrix turn;
    turn.RotateZ(0.4f);
    cMatrix rolled = RigidSample();
    rolled.Roll(0.4f);
    ExpectMatrixNear(rolled, RigidSample() * turn);
}

TEST(MatrixTest, SetRotationComposesXThenYThenZAndKeepsTheRest)
{
    cMatrix m = FromRows({5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {1, 2, 3});
    m.At(0, 3) = 9.0f;
    m.SetRotation(kPi / 2.0f, kPi / 2.0f, 0.0f);
    ExpectVectorNear(m.GetRow(0), {0, 0, -1});
    ExpectVectorNear(m.GetRow(1), {1, 0, 0});
    ExpectVectorNear(m.GetRow(2), {0, -1, 0});
    EXPECT_EQ(m.GetTranslation(), (cVector{1, 2, 3}));
    EXPECT_EQ(m.At(0, 3), 9.0f);

    cMatrix rx, ry, rz;
    rx.RotateX(0.3f);
    ry.RotateY(-1.1f);
    rz.RotateZ(2.4f);
    cMatrix general;
    general.SetRotation(0.3f, -1.1f, 2.4f);
    ExpectMatrixNear(general, rx * ry * rz);
}

// The three turns as full matrices multiplied out, every product and sum of the two 4x4
// products; SetRotation must give the same bits for any angles, signs of zero included.
TEST(MatrixTest, SetRotationGivesTheBitsOfTheFullProducts)
{
    auto turn = [](int axis, float angle) {
        cMatrix r;
        const float c = Cos(angle), s = Sin(angle);
        const int a = axis == 0 ? 1 : 0;
        const int b = axis == 2 ? 1 : 2;
        r.At(a, a) = c;
        r.At(b, b) = c;
        r.At(a, b) = axis == 1 ? -s : s;
        r.At(b, a) = axis == 1 ? s : -s;
        return r;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float special[] = {0.0f,      -0.0f,  kPi / 2.0f, -kPi / 2.0f, kPi, -kPi, 1e-30f, -1e-42f,
                             3.0e8f,    -1e30f, 0.3f,       -1.1f,       2.4f, inf, -inf, nan};
    std::vector<std::array<float, 3>> angles;
    for (float x : special)
    {
        for (float y : special)
        {
            for (float z : special)
            {
                angles.push_back({x, y, z});
            }
        }
    }
    uint32_t seed = 20261221u;
    for (int i = 0; i < 20000; ++i)
    {
        std::array<float, 3> random{};
        for (float& angle : random)
        {
            seed = seed * 1664525u + 1013904223u;
            angle = (float(seed >> 8) / float(1u << 24) - 0.5f) * 20.0f;
        }
        angles.push_back(random);
    }
    for (const auto& [x, y, z] : angles)
    {
        const cMatrix full = turn(0, x) * turn(1, y) * turn(2, z);
        cMatrix fast = FromRows({5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {1, 2, 3});
        fast.SetRotation(x, y, z);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                ASSERT_EQ(std::bit_cast<uint32_t>(fast.At(row, column)), std::bit_cast<uint32_t>(full.At(row, column)))
                    << x << ' ' << y << ' ' << z << " at " << row << ',' << column;
            }
        }
        ASSERT_EQ(fast.GetTranslation(), (cVector{1, 2, 3}));
    }
}

TEST(MatrixTest, SetLookAtOrientsTheYAxisAlongTheDirection)
{
    const cVector up{0, 0, -1};
    struct Case
    {
        const char* name;
        cVector eye, target;
        float roll;
        cMatrix expected;
    };
    const Case cases[] = {
        {"straight ahead is the identity", {0, 0, 0}, {0, 1, 0}, 0.0f, cMatrix{}},
        {"facing +x", {0, 0, 0}, {5, 0, 0}, 0.0f, FromRows({0, -1, 0}, {1, 0, 0}, {0, 0, 1})},
        {"roll turns back about z", {0, 0, 0}, {0, 1, 0}, kPi / 2.0f, FromRows({0, -1, 0}, {1, 0, 0}, {0, 0, 1})},
        // Row 3 is (-eye.s, -eye.(f x s), -eye.f), whatever the rows are.
        {"eye off the origin", {1, 2, 3}, {1, 3, 3}, 0.0f, FromRows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 3, -2})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cMatrix m = FromRows({7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7});
        m.SetLookAt(c.eye, c.target, c.roll, up);
        ExpectMatrixNear(m, c.expected);
    }
}

TEST(MatrixTest, SetLookAtAtItsOwnEyeStaysFinite)
{
    cMatrix m;
    m.SetLookAt({1, 1, 1}, {1, 1, 1}, 0.0f, {0, 0, -1});
    for (float element : m.m)
    {
        EXPECT_TRUE(std::isfinite(element));
    }
    EXPECT_TRUE(m.GetRow(1).IsZero());
}

TEST(MatrixTest, SetPerspectiveEntries)
{
    cMatrix m = FromRows({7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7});
    ASSERT_TRUE(m.SetPerspective(1.0471976f, 1.6f, 1.0f, 1000.0f));
    cMatrix expected;
    for (float& element : expected.m)
    {
        element = 0.0f;
    }
    expected.m[0] = 1.0825317f;
    expected.m[5] = 1.7320507f;
    expected.m[10] = 1000.0f / 999.0f;
    expected.m[11] = 1.0f;
    expected.m[14] = -1000.0f / 999.0f;
    ExpectMatrixNear(m, expected, 1e-6f);

    // Depth after the divide by w: 0 at the near plane, 1 at the far plane.
    for (float z : {1.0f, 1000.0f})
    {
        const float depth = z * m.m[10] + m.m[14];
        const float w = z * m.m[11];
        EXPECT_NEAR(depth / w, z == 1.0f ? 0.0f : 1.0f, 1e-6f);
    }
}

TEST(MatrixTest, SetPerspectiveRefusesDegenerateViewsAndLeavesTheOutput)
{
    struct Case { const char* name; float fov, aspect, nearPlane, farPlane; };
    const Case cases[] = {
        {"near equals far", 1.0f, 1.6f, 10.0f, 10.0f},
        {"near and far 0.005 apart", 1.0f, 1.6f, 10.0f, 10.005f},
        {"zero field of view", 0.0f, 1.6f, 1.0f, 1000.0f},
        {"full turn field of view", 2.0f * kPi, 1.6f, 1.0f, 1000.0f},
        {"zero aspect", 1.0f, 0.0f, 1.0f, 1000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const cMatrix before = RigidSample();
        cMatrix m = before;
        EXPECT_FALSE(m.SetPerspective(c.fov, c.aspect, c.nearPlane, c.farPlane));
        ExpectMatrixNear(m, before, 0.0f);
    }
}

TEST(MatrixTest, InverseRigidUndoesRotationAndTranslation)
{
    cMatrix translation;
    translation.SetTranslation({1, 2, 3});
    cMatrix inverse;
    inverse.InverseRigid(translation);
    ExpectMatrixNear(inverse, FromRows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -2, -3}), 0.0f);

    const cMatrix m = RigidSample();
    inverse.InverseRigid(m);
    ExpectMatrixNear(m * inverse, cMatrix{});
    ExpectMatrixNear(inverse * m, cMatrix{});

    cMatrix inPlace = m;
    inPlace.InverseRigid(inPlace);
    ExpectMatrixNear(inPlace, inverse, 0.0f);
}

TEST(MatrixTest, MatrixInverseGivesTheIdentityProduct)
{
    cMatrix sheared = RigidSample();
    sheared.At(0, 0) *= 3.0f;
    sheared.At(1, 0) += 0.5f;
    sheared.At(2, 2) *= 0.25f;
    // Zero pivots at the start of the first and second columns force row swaps.
    const cMatrix zeroPivots = FromRows({0, 0, 2}, {0, 3, 1}, {4, 1, 0}, {5, 6, 7});
    struct Case { const char* name; cMatrix m; };
    const Case cases[] = {
        {"rotation and translation", RigidSample()},
        {"scaled and sheared", sheared},
        {"zero pivots", zeroPivots},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cMatrix inverse;
        MatrixInverse(c.m, inverse);
        ExpectMatrixNear(c.m * inverse, cMatrix{});
        ExpectMatrixNear(inverse * c.m, cMatrix{});
        cMatrix inPlace = c.m;
        MatrixInverse(inPlace, inPlace);
        ExpectMatrixNear(inPlace, inverse, 0.0f);
    }
    cMatrix rigid;
    rigid.InverseRigid(RigidSample());
    cMatrix general;
    MatrixInverse(RigidSample(), general);
    ExpectMatrixNear(general, rigid);
}

TEST(MatrixTest, MatrixInverseOfASingularMatrixIsNotFinite)
{
    cMatrix zero;
    for (float& element : zero.m)
    {
        element = 0.0f;
    }
    // Row 1 is twice row 0: after the first column it is all 0 with nothing to swap in.
    const cMatrix dependentRows = FromRows({1, 2, 0}, {2, 4, 0}, {0, 0, 1});
    for (const cMatrix& m : {zero, dependentRows})
    {
        cMatrix inverse;
        MatrixInverse(m, inverse);
        bool anyNonFinite = false;
        for (float element : inverse.m)
        {
            anyNonFinite = anyNonFinite || !std::isfinite(element);
        }
        EXPECT_TRUE(anyNonFinite);
    }
}

TEST(MatrixTest, OrthonormalizeRepairsADriftedRotation)
{
    float rotation[9] = {2.0f, 0.1f, 0.0f,
                         0.2f, 0.9f, 0.05f,
                         0.0f, 0.3f, 1.2f};
    cMatrix::Orthonormalize(rotation);
    const cVector r0{rotation[0], rotation[1], rotation[2]};
    const cVector r1{rotation[3], rotation[4], rotation[5]};
    const cVector r2{rotation[6], rotation[7], rotation[8]};
    ExpectVectorNear(r0, Normalized({2.0f, 0.1f, 0.0f})); // the X axis keeps its direction
    EXPECT_NEAR(r1.Length(), 1.0f, kTolerance);
    EXPECT_NEAR(r2.Length(), 1.0f, kTolerance);
    EXPECT_NEAR(Dot(r0, r1), 0.0f, kTolerance);
    EXPECT_NEAR(Dot(r1, r2), 0.0f, kTolerance);
    ExpectVectorNear(Cross(r0, r1), r2); // still right-handed, not a mirror

    float zero[9] = {};
    cMatrix::Orthonormalize(zero);
    for (float element : zero)
    {
        EXPECT_EQ(element, 0.0f);
    }

    cMatrix m = RigidSample();
    m.At(0, 0) += 0.1f;
    cMatrix::Orthonormalize(m);
    EXPECT_EQ(m.GetTranslation(), RigidSample().GetTranslation());
    cMatrix inverse;
    inverse.InverseRigid(m); // a rigid inverse only undoes an orthonormal rotation
    ExpectMatrixNear(m * inverse, cMatrix{});
}

TEST(MatrixTest, TransformPointAddsTheTranslationAndTransformVectorDoesNot)
{
    cMatrix m;
    m.RotateZ(kPi / 2.0f);
    m.SetTranslation({10, 20, 30});
    ExpectVectorNear(TransformPoint({1, 2, 3}, m), {8, 21, 33});
    ExpectVectorNear(TransformVector({1, 2, 3}, m), {-2, 1, 3});
}

TEST(MatrixTest, QuaternionTurnsAsTheMatchingRotation)
{
    const float half = kPi / 4.0f; // a quarter turn about z
    struct Case { const char* name; float quaternion[4]; cMatrix expected; };
    cMatrix quarterZ;
    quarterZ.RotateZ(kPi / 2.0f);
    const Case cases[] = {
        {"identity", {1, 0, 0, 0}, cMatrix{}},
        {"quarter turn about z", {Cos(half), 0, 0, Sin(half)}, quarterZ},
        {"not unit length", {3 * Cos(half), 0, 0, 3 * Sin(half)}, quarterZ},
        {"zero", {0, 0, 0, 0}, cMatrix{}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float rotation[9];
        QuaternionToMatrix(c.quaternion, rotation);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                EXPECT_NEAR(rotation[row * 3 + column], c.expected.At(row, column), kTolerance);
            }
        }
    }
}

TEST(FloatMathTest, TruncateToIntGoesTowardsZeroAndSaturates)
{
    struct Case
    {
        float value;
        int32_t expected;
    };
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {-0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, INT32_MAX},
        {-1e30f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {2147483648.0f, INT32_MAX},
        {-2147483648.0f, INT32_MIN},
        {16777216.0f, 16777216},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
    }
}
