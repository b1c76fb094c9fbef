/*
 * Implements the column-ordered Vector3 and Matrix4 declared in matrix4.h. Every Set call starts
 * from SetIdentity and writes only its own entries, so each call replaces the whole matrix instead
 * of combining with it. Matrices are combined with operator*: in the product this x n, n is
 * applied to a point first. Rotations take degrees and turn them into radians with one shared
 * factor.
 */
#include "graphics/matrix4.h"

#include <cmath>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

Vector3& Vector3::Normalize() {
    const float length = Length();
    // A zero vector has no direction: dividing would leave NaNs.
    if (length > 0) {
        x /= length;
        y /= length;
        z /= length;
    }
    return *this;
}

Matrix4::Matrix4(float a0, float a1, float a2, float a3, float b0, float b1, float b2, float b3, float c0, float c1,
                 float c2, float c3, float d0, float d1, float d2, float d3)
    : m{a0, b0, c0, d0, a1, b1, c1, d1, a2, b2, c2, d2, a3, b3, c3, d3} {}

Matrix4& Matrix4::SetIdentity() {
    // The diagonal of a column-ordered 4 x 4 sits at indices 0, 5, 10 and 15, exactly the ones
    // where i % 5 == 0.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix4& Matrix4::SetTranslation(const Vector3& v) {
    SetIdentity();
    m[12] = v.x;
    m[13] = v.y;
    m[14] = v.z;
    return *this;
}

Matrix4& Matrix4::SetTranslationX(float value) {
    SetIdentity();
    m[12] = value;
    return *this;
}

Matrix4& Matrix4::SetTranslationY(float value) {
    SetIdentity();
    m[13] = value;
    return *this;
}

Matrix4& Matrix4::SetTranslationZ(float value) {
    SetIdentity();
    m[14] = value;
    return *this;
}

Matrix4& Matrix4::SetRotationX(float degrees) {
    SetIdentity();
    const float a = degrees * kDegreesToRadians;
    m[5] = std::cos(a);
    m[6] = std::sin(a);
    // m[6] is row 2, column 1 and m[9] is row 1, column 2, so y turns towards z for positive
    // angles: at 90 degrees, (0, 1, 0) maps to (0, 0, 1).
    m[9] = -std::sin(a);
    m[10] = std::cos(a);
    return *this;
}

Matrix4& Matrix4::SetRotationY(float degrees) {
    SetIdentity();
    const float a = degrees * kDegreesToRadians;
    m[0] = std::cos(a);
    m[2] = -std::sin(a);
    m[8] = std::sin(a);
    m[10] = std::cos(a);
    return *this;
}

Matrix4& Matrix4::SetRotationZ(float degrees) {
    SetIdentity();
    const float a = degrees * kDegreesToRadians;
    m[0] = std::cos(a);
    m[1] = std::sin(a);
    m[4] = -std::sin(a);
    m[5] = std::cos(a);
    return *this;
}

Matrix4& Matrix4::SetRotation(float degrees, Vector3& axis) {
    SetIdentity();
    axis.Normalize();
    // Normalize leaves a zero axis unchanged, so its length is still 0 here and the identity
    // already loaded is returned.
    if (axis.Length() == 0) return *this;
    const float a = degrees * kDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a), t = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // Axis-angle rotation: each entry is t times a product of axis components, plus cos on the
    // diagonal, or plus or minus sin times the remaining component off it.
    m[0] = t * x * x + c;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * x * y - s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z + s * x;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = t * z * z + c;
    return *this;
}

Matrix4& Matrix4::SetScale(const Vector3& v) {
    SetIdentity();
    m[0] = v.x;
    m[5] = v.y;
    m[10] = v.z;
    return *this;
}

Vector3 Matrix4::TransformPoint(float x, float y, float z) const {
    // w is taken as 1 and the bottom row is ignored, so no perspective divide happens.
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

Vector3 Matrix4::TransformDirection(float x, float y, float z) const {
    return {m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z, m[2] * x + m[6] * y + m[10] * z};
}

Matrix4 Matrix4::operator+(const Matrix4& n) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] + n.m[i];
    return r;
}

Matrix4 Matrix4::operator-(const Matrix4& n) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] - n.m[i];
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& n) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            // Row 'row' of this times column 'col' of n: m[4k + row] walks along this matrix's
            // row, and n.m[4col + k] walks down n's column.
            for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * n.m[4 * col + k];
            r.m[4 * col + row] = sum;
        }
    return r;
}

Matrix4 Matrix4::operator*(float s) const {
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] * s;
    return r;
}
