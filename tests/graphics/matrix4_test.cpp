// The drawing code's Vector3 and Matrix4: layout, rotations, products.
#include "graphics/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares all sixteen stored entries in storage order, each within an absolute tolerance; a
// tolerance of 0 demands exact equality, which the zero-axis test relies on.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "entry " << i;
}

}  // namespace

TEST(Matrix4, SixteenValuesAreGivenRowByRowAndStoredByColumn) {
    // The constructor takes its values row by row, so the first row 1, 2, 3, 4 lands at storage
    // indices 0, 4, 8 and 12 of the column-major array.
    const Matrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], expected[i]) << "entry " << i;
    // The last value of the first row is the x translation.
    EXPECT_EQ(a.TransformPoint(0, 0, 0).x, 4);
}

TEST(Matrix4, RotationAboutAnyAxisMatchesTheAxisRotations) {
    struct Case {
        float degrees;
        Vector3 axis;
        Matrix4 (*reference)(float);
    };
    // Each axis lies along x, y or z but has a length other than one (2, 5, 0.5), so SetRotation
    // must normalise it to match the single-axis rotation; the angles include a negative one and
    // one past 180.
    const Case cases[] = {
        {90, {0, 0, 2}, [](float a) { return Matrix4().SetRotationZ(a); }},
        {-37, {5, 0, 0}, [](float a) { return Matrix4().SetRotationX(a); }},
        {200, {0, 0.5f, 0}, [](float a) { return Matrix4().SetRotationY(a); }},
    };
    for (const Case& c : cases) {
        Vector3 axis = c.axis;
        Matrix4 m;
        m.SetRotation(c.degrees, axis);
        ExpectMatrixNear(m, c.reference(c.degrees));
        // The caller's axis is left normalised.
        EXPECT_NEAR(axis.Length(), 1.0f, 1e-6f);
    }
    // The rotations follow the right-hand rule: +x turned 90 degrees about z is +y.
    const Vector3 y = Matrix4().SetRotationZ(90).TransformDirection(1, 0, 0);
    EXPECT_NEAR(y.x, 0, 1e-6f);
    EXPECT_NEAR(y.y, 1, 1e-6f);
}

TEST(Matrix4, ZeroVectorsLeaveDefinedResults) {
    Vector3 zero(0, 0, 0);
    zero.Normalize();
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    EXPECT_EQ(zero.z, 0);
    Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // A zero axis cannot be normalised and Normalize leaves it zero, as checked above; SetRotation
    // then gives exactly the identity, overwriting every earlier entry of m.
    m.SetRotation(45, zero);
    ExpectMatrixNear(m, Matrix4(), 0);
}

// Each Set call replaces the whole matrix: the rotation is gone after SetTranslation because (1,
// 0, 0) comes back unturned, and SetTranslationY drops the x and z offsets, so (1, 1, 1) maps to x
// 1, y 8.
TEST(Matrix4, SetOperationsStartFromTheIdentity) {
    Matrix4 m;
    m.SetRotationZ(30);
    m.SetTranslation({1, 2, 3});
    const Vector3 p = m.TransformPoint(0, 0, 0);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.z, 3);
    const Vector3 d = m.TransformDirection(1, 0, 0);
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 0);
    m.SetTranslationY(7);
    EXPECT_EQ(m.TransformPoint(1, 1, 1).x, 1);
    EXPECT_EQ(m.TransformPoint(1, 1, 1).y, 8);
    const Vector3 s = Matrix4().SetScale({2, 3, 4}).TransformPoint(1, 1, 1);
    EXPECT_EQ(s.x, 2);
    EXPECT_EQ(s.y, 3);
    EXPECT_EQ(s.z, 4);
}

TEST(Matrix4, ProductAppliesTheRightFactorFirst) {
    const Matrix4 move = Matrix4().SetTranslation({10, 0, 0});
    const Matrix4 turn = Matrix4().SetRotationZ(90);
    // Turn first, then move: (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0).
    const Vector3 p = (move * turn).TransformPoint(1, 0, 0);
    EXPECT_NEAR(p.x, 10, 1e-5f);
    EXPECT_NEAR(p.y, 1, 1e-5f);
    // Move first, then turn: (11, 0, 0) -> (0, 11, 0).
    const Vector3 q = (turn * move).TransformPoint(1, 0, 0);
    EXPECT_NEAR(q.x, 0, 1e-5f);
    EXPECT_NEAR(q.y, 11, 1e-5f);
    // The operators work entry by entry: the x translation at m[12] is 10 + 10 - 5 = 15, and the
    // diagonal entry m[0] is 1 + 1 - 0.5 = 1.5.
    const Matrix4 sum = move + move - move * 0.5f;
    EXPECT_EQ(sum.m[12], 15);
    EXPECT_EQ(sum.m[0], 1.5f);
}

TEST(Vector3, ArithmeticIsPerComponent) {
    const Vector3 a(1, 2, 3), b(4, 5, 6);
    // Worked through: (a + b) * (2, 1, 0.5) is (10, 7, 4.5); 2a / (1, 2, 4) is (2, 2, 1.5); -a is
    // (-1, -2, -3). The sum is (7, 3, 0).
    const Vector3 r = (a + b) * Vector3(2, 1, 0.5f) - 2.0f * a / Vector3(1, 2, 4) + (-a);
    EXPECT_FLOAT_EQ(r.x, 10 - 2 - 1);
    EXPECT_FLOAT_EQ(r.y, 7 - 2 - 2);
    EXPECT_FLOAT_EQ(r.z, 4.5f - 1.5f - 3);
    Vector3 v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.Length(), 5);
    // Normalize scales the vector in place and returns it, so (3, 0, 4) divided by its length 5
    // gives z 0.8.
    EXPECT_FLOAT_EQ(v.Normalize().z, 0.8f);
}
