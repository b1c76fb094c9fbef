// A rigid transform: rotation then position, sixteen floats that after
// SetHomogeneous read as a column-major 4x4 matrix for OpenGL.
#pragma once

#include "math/ne_math_m3_inline.h"

struct neTransform {
    neM3 rot;  // the frame's axes in the parent frame (columns)
    neV3 pos;  // the frame's origin in the parent frame

    // Fourth words of the rotation columns 0, of the position 1.
    neTransform& SetHomogeneous() {
        rot.M[0].w = 0.0f;
        rot.M[1].w = 0.0f;
        rot.M[2].w = 0.0f;
        pos.w = 1.0f;
        return *this;
    }
    neTransform& SetIdentity() {
        rot.SetIdentity();
        pos.SetZero();
        return SetHomogeneous();
    }
    // The sixteen floats in memory order (for glMultMatrixf and the like).
    const float* Floats() const { return &rot.M[0].x; }
};

// A point of this frame carried into the parent frame: rot * p + pos.
inline neV3 operator*(const neTransform& t, const neV3& p) { return t.rot * p + t.pos; }

// a * b; the fourth words are left undefined until SetHomogeneous.
inline neTransform operator*(const neTransform& a, const neTransform& b) {
    neTransform r;
    r.rot = a.rot * b.rot;
    r.pos = a.rot * b.pos + a.pos;
    return r;
}

static_assert(sizeof(neTransform) == 16 * sizeof(float), "a transform is a 4x4 float matrix");
