/*
 * Checks the math primitives: column-major 3x3 matrices and their inverse, the order of Euler
 * turns, quaternion products and matrix round trips, the zero threshold on vector lengths,
 * transforms and their homogeneous layout, and the heading helpers. Local helpers build a matrix
 * from its columns, a quaternion from an axis and angle, and a unit heading vector in the xz
 * plane, so each case can be written in plain numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/ne_math.h"

namespace {

// M[c] holds column c, so m times the c-th axis returns M[c].
neM3 Columns(neV3 c0, neV3 c1, neV3 c2) {
    neM3 m;
    m.M[0] = c0;
    m.M[1] = c1;
    m.M[2] = c2;
    return m;
}

void ExpectNear(const neV3& a, const neV3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectNear(const neM3& a, const neM3& b, float tol = 1e-5f) {
    for (int c = 0; c < 3; ++c) ExpectNear(a.M[c], b.M[c], tol);
}

// Dividing the sine by the axis length normalises any non-zero axis, so the result is a unit
// quaternion.
neQuaternion Axis(float ax, float ay, float az, float angle) {
    float len = std::sqrt(ax * ax + ay * ay + az * az);
    float s = std::sin(angle / 2) / len;
    return neMakeQuaternion(ax * s, ay * s, az * s, std::cos(angle / 2));
}

// Heading 0 gives (1,0,0) and heading 90 gives (0,0,-1), so positive headings turn from x towards
// -z.
neV3 HeadingVector(float degrees) {
    float r = degrees * NE_PI / 180.0f;
    return neMakeV3(std::cos(r), 0.0f, -std::sin(r));  // heading = the angle
}

}  // namespace

TEST(MatrixMath, ColumnsAreTheImagesOfTheAxes) {
    neM3 m = Columns(neMakeV3(1, 2, 3), neMakeV3(4, 5, 6), neMakeV3(7, 8, 10));
    ExpectNear(m * neMakeV3(1, 0, 0), neMakeV3(1, 2, 3));
    ExpectNear(m * neMakeV3(0, 1, 0), neMakeV3(4, 5, 6));
    // Row 0 of m is (1, 4, 7): the x of m * v.
    EXPECT_FLOAT_EQ((m * neMakeV3(1, 1, 1)).x, 12.0f);
    // Column 0 of the transpose is row 0 of m, (1, 4, 7).
    EXPECT_FLOAT_EQ(m.Transpose().M[0].y, 4.0f);
}

// Non-symmetric inputs, so an inverse built on a transposed layout would fail; the third case is a
// pure permutation.
TEST(MatrixMath, InverseOfANonSymmetricMatrixGivesTheIdentityBothWays) {
    neM3 identity;
    identity.SetIdentity();
    const neM3 cases[] = {
        Columns(neMakeV3(1, 2, 3), neMakeV3(4, 5, 6), neMakeV3(7, 8, 10)),
        Columns(neMakeV3(2, 0, 1), neMakeV3(-1, 3, 0), neMakeV3(0.5f, 4, 7)),
        Columns(neMakeV3(0, 1, 0), neMakeV3(0, 0, 1), neMakeV3(1, 0, 0)),
    };
    for (const neM3& m : cases) {
        neM3 inv;
        ASSERT_TRUE(inv.Inverse(m));
        ExpectNear(m * inv, identity, 1e-4f);
        ExpectNear(inv * m, identity, 1e-4f);
    }
}

// The second column is twice the first, so the determinant is 0; Inverse reports false and the
// identity already in target survives.
TEST(MatrixMath, ASingularMatrixHasNoInverseAndLeavesTheTargetAlone) {
    neM3 singular = Columns(neMakeV3(1, 2, 3), neMakeV3(2, 4, 6), neMakeV3(0, 1, 0));
    neM3 target;
    target.SetIdentity();
    EXPECT_FALSE(target.Inverse(singular));
    EXPECT_EQ(target.M[0].x, 1.0f);
    EXPECT_EQ(target.M[1].x, 0.0f);
}

TEST(MatrixMath, RotateXYZTurnsAboutXThenYThenZ) {
    neM3 m;
    m.RotateXYZ(neMakeV3(0, 0, 0));
    neM3 identity;
    identity.SetIdentity();
    ExpectNear(m, identity);

    m.RotateXYZ(neMakeV3(0, NE_PI / 2, 0));
    // A quarter turn about y carries x to -z.
    ExpectNear(m * neMakeV3(1, 0, 0), neMakeV3(0, 0, -1));

    // X turns to Y by a quarter turn about Z; Y to Z about X.
    m.RotateXYZ(neMakeV3(0, 0, NE_PI / 2));
    ExpectNear(m * neMakeV3(1, 0, 0), neMakeV3(0, 1, 0));
    m.RotateXYZ(neMakeV3(NE_PI / 2, 0, 0));
    ExpectNear(m * neMakeV3(0, 1, 0), neMakeV3(0, 0, 1));

    // The combined turn is the three single turns applied X first.
    const neV3 angles = neMakeV3(0.3f, -1.1f, 2.0f);
    neM3 rx, ry, rz, all;
    rx.RotateXYZ(neMakeV3(angles.x, 0, 0));
    ry.RotateXYZ(neMakeV3(0, angles.y, 0));
    rz.RotateXYZ(neMakeV3(0, 0, angles.z));
    all.RotateXYZ(angles);
    neV3 v = neMakeV3(0.2f, -0.7f, 1.3f);
    // So the combined matrix equals Rz * Ry * Rx.
    ExpectNear(all * v, rz * (ry * (rx * v)));
    // Quarter turns about X then Z: X stays, then becomes Y.
    all.RotateXYZ(neMakeV3(NE_PI / 2, 0, NE_PI / 2));
    // Rx sends y to z, which Rz leaves in place.
    ExpectNear(all * neMakeV3(0, 1, 0), neMakeV3(0, 0, 1));
    // Rx sends z to -y, and Rz sends -y to x.
    ExpectNear(all * neMakeV3(0, 0, 1), neMakeV3(1, 0, 0));
}

// Both orders are checked because rotations do not commute; swapped factors would fail one of
// them.
TEST(QuaternionMath, ProductMatchesTheMatrixProduct) {
    const neQuaternion a = Axis(1, 2, 3, 0.8f), b = Axis(-2, 0.5f, 1, 2.3f);
    ExpectNear((a * b).ToMatrix(), a.ToMatrix() * b.ToMatrix());
    ExpectNear((b * a).ToMatrix(), b.ToMatrix() * a.ToMatrix());
    // A quarter turn about Z carries X to Y.
    ExpectNear(Axis(0, 0, 1, NE_PI / 2).ToMatrix() * neMakeV3(1, 0, 0), neMakeV3(0, 1, 0));
}

TEST(QuaternionMath, FromMatrixRecoversTheQuaternionUpToSign) {
    // The half turns with w = 0 give matrices of trace -1, where w cannot come from the diagonal
    // sum; the last two mix axes.
    const neQuaternion cases[] = {
        neMakeQuaternion(0, 0, 0, 1),
        Axis(1, 2, 3, 0.8f),
        Axis(0, 1, 0, 3.0f),
        Axis(1, -1, 0.5f, -2.5f),
        neMakeQuaternion(1, 0, 0, 0),
        neMakeQuaternion(0, 1, 0, 0),
        neMakeQuaternion(0, 0, 1, 0),
        neMakeQuaternion(0.6f, 0.8f, 0, 0),
        neMakeQuaternion(0, -0.6f, 0.8f, 0),
    };
    for (const neQuaternion& q : cases) {
        neQuaternion r;
        r.FromMatrix(q.ToMatrix());
        // |dot| = 1 accepts q or -q, which describe the same rotation.
        float dot = q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_GE(r.w, 0.0f);
        // The same rotation either way.
        ExpectNear(r.ToMatrix(), q.ToMatrix());
    }
    // A w below zero comes back negated.
    neQuaternion negative = Axis(0, 0, 1, 1.0f);
    // -q gives the same matrix, so FromMatrix returns q itself, with its positive w = cos(0.5).
    negative = -1.0f * negative;
    neQuaternion r;
    r.FromMatrix(negative.ToMatrix());
    EXPECT_NEAR(r.z, -negative.z, 1e-6f);
    EXPECT_NEAR(r.w, -negative.w, 1e-6f);
}

// Length returns 0 below 0.001 and for NaN: (0.0005, 0.0005, 0.0005) has length about 0.00087 and
// so reads as 0.
TEST(VectorMath, VectorsShorterThanAThousandthHaveLengthZero) {
    struct Case {
        neV3 v;
        float length;
    } cases[] = {
        {neMakeV3(0.0005f, 0, 0), 0.0f},  {neMakeV3(0.0005f, 0.0005f, 0.0005f), 0.0f},
        {neMakeV3(0.002f, 0, 0), 0.002f}, {neMakeV3(3, 4, 0), 5.0f},
        {neMakeV3(NAN, 0, 0), 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.v.Length(), c.length, 1e-7f) << c.v.x;
    neV3 shortOne = neMakeV3(0.0005f, 0, 0);
    // A vector that reads as zero length keeps x at 0 when normalised.
    shortOne.Normalize();
    EXPECT_EQ(shortOne.x, 0.0f);
    neV3 v = neMakeV3(0, 3, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    // The zero test holds for 9e-7 but not for a magnitude of 1e-6.
    EXPECT_TRUE(neIsZero(9e-7f));
    EXPECT_FALSE(neIsZero(-1e-6f));
}

TEST(VectorMath, ElementsCrossProductsAndComponents) {
    neV3 a = neMakeV3(1, 2, 3);
    a.w = 42.0f;
    a.Set(4, 5, 6);
    EXPECT_EQ(a.w, 42.0f);  // the fourth word travels untouched
    EXPECT_EQ(a[0], 4.0f);
    EXPECT_EQ(a[2], 6.0f);
    a[1] = 7.0f;
    EXPECT_EQ(a.y, 7.0f);
    neV3 c = neMakeV3(1, 0, 0).Cross(neMakeV3(0, 1, 0));
    EXPECT_EQ(c.z, 1.0f);
    // Projecting onto unit y keeps only the y part; RemoveComponent subtracts that same part.
    neV3 p = neMakeV3(2, 3, 4).Project(neMakeV3(0, 1, 0));
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(p.x, 0.0f);
    neV3 r = neMakeV3(2, 3, 4);
    r.RemoveComponent(neMakeV3(0, 1, 0));
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, 4.0f);
}

TEST(TransformMath, HomogeneousTransformReadsAsAnOpenGLMatrix) {
    neTransform t;
    t.rot.RotateXYZ(neMakeV3(0.1f, 0.2f, 0.3f));
    t.pos.Set(5, 6, 7);
    t.rot.M[0].w = t.rot.M[1].w = t.rot.M[2].w = t.pos.w = 9.0f;
    // SetHomogeneous replaces the 9s: the fourth word of each rotation column becomes 0 and that
    // of pos 1; Floats then reads column c at 4c to 4c + 3 and the translation at 12 to 14.
    t.SetHomogeneous();
    const float* f = t.Floats();
    EXPECT_EQ(f[3], 0.0f);
    EXPECT_EQ(f[7], 0.0f);
    EXPECT_EQ(f[11], 0.0f);
    EXPECT_EQ(f[15], 1.0f);
    EXPECT_EQ(f[12], 5.0f);
    EXPECT_EQ(f[4], t.rot.M[1].x);
}

TEST(TransformMath, ProductCarriesPointsThroughBothFrames) {
    neTransform a, b;
    a.rot.RotateXYZ(neMakeV3(0, 0, NE_PI / 2));
    a.pos.Set(1, 0, 0);
    b.rot.RotateXYZ(neMakeV3(NE_PI / 2, 0, 0));
    b.pos.Set(0, 2, 0);
    neV3 p = neMakeV3(0.5f, -1, 2);
    // b acts first: applying the product must match applying b and then a.
    ExpectNear((a * b) * p, a * (b * p));
}

// From x, +z is a turn of -pi/2 and -z one of +pi/2, matching HeadingVector; a zero vector gives
// 0, and the NoStore variant returns the same value.
TEST(HeadingHelpers, SignedTurnBetweenHeadings) {
    EXPECT_NEAR(HeadingDelta(neMakeV3(1, 0, 0), neMakeV3(0, 0, 1)), -NE_PI / 2, 1e-5f);
    EXPECT_NEAR(HeadingDelta(neMakeV3(1, 0, 0), neMakeV3(0, 0, -1)), NE_PI / 2, 1e-5f);
    EXPECT_EQ(HeadingDelta(neMakeV3(0, 0, 0), neMakeV3(1, 0, 0)), 0.0f);
    EXPECT_EQ(HeadingDeltaNoStore(neMakeV3(1, 0, 0), neMakeV3(0, 0, 1)),
              HeadingDelta(neMakeV3(1, 0, 0), neMakeV3(0, 0, 1)));
}

// The shorter way round is taken: 175 to -175 is +10 degrees, not -350.
TEST(HeadingHelpers, TurnsAcrossTheHalfTurnSeamStaySmall) {
    const float twenty = 20.0f * NE_PI / 180.0f;
    struct Case {
        float from, to, turn;
    } cases[] = {
        {170, 190, twenty},   {190, 170, -twenty}, {175, -175, 10.0f * NE_PI / 180.0f},
        {-170, 170, -twenty}, {10, -10, -twenty},  {100, 120, twenty},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HeadingDelta(HeadingVector(c.from), HeadingVector(c.to)), c.turn, 2e-4f)
            << c.from << " -> " << c.to;
}

TEST(HeadingHelpers, PlainVectorHelpers) {
    EXPECT_FLOAT_EQ(VecLength(neMakeV3(0.0003f, 0.0004f, 0)), 0.0005f);  // no zero threshold
    EXPECT_FLOAT_EQ(VecDistance(neMakeV3(1, 1, 1), neMakeV3(4, 5, 1)), 5.0f);
    // FloatToInt truncates toward zero.
    EXPECT_EQ(FloatToInt(-2.7f), -2);
    EXPECT_EQ(FloatToInt(2.7f), 2);
    EXPECT_FLOAT_EQ(AngleBetween(neMakeV3(1, 0, 0), neMakeV3(0, 2, 0)), NE_PI / 2);
    EXPECT_EQ(AngleBetween(neMakeV3(0, 0, 0), neMakeV3(0, 2, 0)), 0.0f);
    // (0,0,1) x (1,0,0) = (0,1,0).
    neV3 n = TrianglePlaneNormal(neMakeV3(0, 0, 0), neMakeV3(1, 0, 0), neMakeV3(0, 0, 1));
    EXPECT_FLOAT_EQ(n.y, 1.0f);  // (p2 - p0) x (p1 - p0)
}
