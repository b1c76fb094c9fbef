// Rotation quaternion (x, y, z, w) with w the scalar part; the identity is
// (0, 0, 0, 1). Orientations are unit quaternions of either sign.
#pragma once

#include "math/ne_math_m3_inline.h"

struct neQuaternion {
    float x, y, z, w;

    neQuaternion& SetIdentity() {
        x = y = z = 0.0f;
        w = 1.0f;
        return *this;
    }
    // Divides all four by the square root of the sum of their squares.
    neQuaternion& Normalize() {
        float inv = 1.0f / neSqrt(x * x + y * y + z * z + w * w);
        x *= inv;
        y *= inv;
        z *= inv;
        w *= inv;
        return *this;
    }
    // The rotation matrix of a unit quaternion.
    neM3 ToMatrix() const;
    // The unit quaternion of a rotation matrix, with w >= 0.
    neQuaternion& FromMatrix(const neM3& m);
};

inline neQuaternion neMakeQuaternion(float x, float y, float z, float w) { return neQuaternion{x, y, z, w}; }

// Hamilton product: (a b).w = a.w b.w - a.v . b.v,
// (a b).v = a.w b.v + b.w a.v + a.v x b.v.
inline neQuaternion operator*(const neQuaternion& a, const neQuaternion& b) {
    neQuaternion r;
    r.w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
    r.x = a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y);
    r.y = a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z);
    r.z = a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x);
    return r;
}
// Component-wise sum and scaling (for integrating an orientation rate).
inline neQuaternion operator+(const neQuaternion& a, const neQuaternion& b) {
    return neQuaternion{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline neQuaternion operator*(float f, const neQuaternion& q) {
    return neQuaternion{f * q.x, f * q.y, f * q.z, f * q.w};
}
inline neQuaternion operator*(const neQuaternion& q, float f) { return f * q; }

inline neM3 neQuaternion::ToMatrix() const {
    neM3 m;
    m.M[0].Set(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w));
    m.M[1].Set(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w));
    m.M[2].Set(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
    return m;
}

inline neQuaternion& neQuaternion::FromMatrix(const neM3& m) {
    // R(r, c) is the element in row r, column c.
    auto R = [&m](int r, int c) { return m.M[c][r]; };
    float r00 = R(0, 0), r11 = R(1, 1), r22 = R(2, 2);
    float sq[4] = {
        (1.0f + r00 + r11 + r22) * 0.25f,  // w
        (1.0f + r00 - r11 - r22) * 0.25f,  // x
        (1.0f - r00 + r11 - r22) * 0.25f,  // y
        (1.0f - r00 - r11 + r22) * 0.25f,  // z
    };
    int largest = 0;
    for (int i = 1; i < 4; ++i)
        if (sq[i] >= sq[largest]) largest = i;  // a tie goes to the later one
    float s = neSqrt(sq[largest]);
    float f = 0.25f / s;
    switch (largest) {
    case 0:
        w = s;
        x = (R(2, 1) - R(1, 2)) * f;
        y = (R(0, 2) - R(2, 0)) * f;
        z = (R(1, 0) - R(0, 1)) * f;
        break;
    case 1:
        x = s;
        w = (R(2, 1) - R(1, 2)) * f;
        y = (R(1, 0) + R(0, 1)) * f;
        z = (R(0, 2) + R(2, 0)) * f;
        break;
    case 2:
        y = s;
        w = (R(0, 2) - R(2, 0)) * f;
        x = (R(1, 0) + R(0, 1)) * f;
        z = (R(2, 1) + R(1, 2)) * f;
        break;
    default:
        z = s;
        w = (R(1, 0) - R(0, 1)) * f;
        x = (R(0, 2) + R(2, 0)) * f;
        y = (R(2, 1) + R(1, 2)) * f;
        break;
    }
    if (w < 0.0f) {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }
    return Normalize();
}
