// The engine's 3x3 matrix: three neV3 COLUMNS. The element in row r and
// column c is M[c][r], and M * v = v.x M[0] + v.y M[1] + v.z M[2]; a
// rotation's columns are the images of the X, Y and Z axes.
#pragma once

#include <cassert>

#include "math/ne_math_v3_inline.h"

struct neM3 {
    neV3 M[3];  // columns

    // Column 0, 1 or 2.
    neV3& operator[](int I) {
        assert(I >= 0);
        assert(I < 3);
        return M[I];
    }
    const neV3& operator[](int I) const {
        assert(I >= 0);
        assert(I < 3);
        return M[I];
    }

    neM3& SetIdentity() {
        M[0].Set(1.0f, 0.0f, 0.0f);
        M[1].Set(0.0f, 1.0f, 0.0f);
        M[2].Set(0.0f, 0.0f, 1.0f);
        return *this;
    }
    neM3& SetZero() {
        M[0].SetZero();
        M[1].SetZero();
        M[2].SetZero();
        return *this;
    }
    // this = Rz(angles.z) * Ry(angles.y) * Rx(angles.x): a vector is turned
    // about X first, then Y, then Z.
    neM3& RotateXYZ(const neV3& angles);
    // Rows and columns exchanged (the inverse of a rotation).
    neM3 Transpose() const {
        neM3 t;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) t.M[c][r] = M[r][c];
        return t;
    }
    // Determinant: c2 . (c0 x c1).
    float Determinant() const { return M[2].Dot(M[0].Cross(M[1])); }
    // this = the inverse of m through the adjugate. Returns false and leaves
    // this unchanged when |det m| < 1e-17 (no usable inverse).
    bool Inverse(const neM3& m);

    neM3& operator+=(const neM3& m) {
        M[0] += m.M[0];
        M[1] += m.M[1];
        M[2] += m.M[2];
        return *this;
    }
    neM3& operator*=(float f) {
        M[0] *= f;
        M[1] *= f;
        M[2] *= f;
        return *this;
    }
};

inline neV3 operator*(const neM3& m, const neV3& v) { return m.M[0] * v.x + m.M[1] * v.y + m.M[2] * v.z; }

// Ordinary matrix product: column c of the result is a * column c of b.
inline neM3 operator*(const neM3& a, const neM3& b) {
    neM3 r;
    r.M[0] = a * b.M[0];
    r.M[1] = a * b.M[1];
    r.M[2] = a * b.M[2];
    return r;
}

inline neM3& neM3::RotateXYZ(const neV3& angles) {
    float sx = neSin(angles.x), cx = neCos(angles.x);
    float sy = neSin(angles.y), cy = neCos(angles.y);
    float sz = neSin(angles.z), cz = neCos(angles.z);
    neM3 rx, ry, rz;
    rx.M[0].Set(1.0f, 0.0f, 0.0f);
    rx.M[1].Set(0.0f, cx, sx);
    rx.M[2].Set(0.0f, -sx, cx);
    ry.M[0].Set(cy, 0.0f, -sy);
    ry.M[1].Set(0.0f, 1.0f, 0.0f);
    ry.M[2].Set(sy, 0.0f, cy);
    rz.M[0].Set(cz, sz, 0.0f);
    rz.M[1].Set(-sz, cz, 0.0f);
    rz.M[2].Set(0.0f, 0.0f, 1.0f);
    *this = rz * (ry * rx);
    return *this;
}

inline bool neM3::Inverse(const neM3& m) {
    // Row i of the inverse is (c(i+1) x c(i+2)) / det, indices modulo 3.
    float det = m.Determinant();
    if (!(neAbs(det) >= 1.0e-17f)) return false;
    float inv = 1.0f / det;
    neV3 rows[3];
    for (int i = 0; i < 3; ++i) rows[i] = m.M[(i + 1) % 3].Cross(m.M[(i + 2) % 3]) * inv;
    for (int c = 0; c < 3; ++c) M[c].Set(rows[0][c], rows[1][c], rows[2][c]);
    return true;
}
