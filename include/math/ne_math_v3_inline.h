// The engine's 3-vector: four floats of which the operations use x, y and z.
// The fourth word only travels with copies; neTransform::SetHomogeneous
// writes it so that a transform can be handed to OpenGL as a 4x4 matrix.
#pragma once

#include <cassert>

#include "math/ne_math_scalar.h"

struct neV3 {
    float x, y, z;
    float w;  // not part of the vector: copied along, never read by the operations

    // Element 0, 1 or 2 (x, y, z).
    float& operator[](int I) {
        assert(I >= 0);
        assert(I <= 2);
        return I == 0 ? x : (I == 1 ? y : z);
    }
    float operator[](int I) const {
        assert(I >= 0);
        assert(I <= 2);
        return I == 0 ? x : (I == 1 ? y : z);
    }

    // Sets the three elements; the fourth word is left as it is.
    neV3& Set(float fx, float fy, float fz) {
        x = fx;
        y = fy;
        z = fz;
        return *this;
    }
    // Sets all three elements to f.
    neV3& Set(float f) {
        x = y = z = f;
        return *this;
    }
    // Sets the three elements to 0.
    neV3& SetZero() {
        x = y = z = 0.0f;
        return *this;
    }

    float Dot(const neV3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Length, or 0 when the squared length is zero by neIsZero (so vectors
    // shorter than 0.001 have length 0).
    float Length() const {
        float sq = Dot(*this);
        return neIsZero(sq) ? 0.0f : neSqrt(sq);
    }
    // Scales to unit length; a vector of length 0 becomes the zero vector.
    neV3& Normalize() {
        float len = Length();
        if (len == 0.0f) return SetZero();
        return *this *= 1.0f / len;
    }
    // this x v (fourth word 0, as from the operators below).
    neV3 Cross(const neV3& v) const { return neV3{y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x, 0.0f}; }
    // The part of this along the unit vector v.
    neV3 Project(const neV3& v) const;
    // Removes the part of this along the unit vector v.
    neV3& RemoveComponent(const neV3& v);

    neV3& operator+=(const neV3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    neV3& operator-=(const neV3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    neV3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
};

// A vector from three elements (fourth word 0).
inline neV3 neMakeV3(float x, float y, float z) { return neV3{x, y, z, 0.0f}; }

inline neV3 operator+(const neV3& a, const neV3& b) { return neV3{a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
inline neV3 operator-(const neV3& a, const neV3& b) { return neV3{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline neV3 operator-(const neV3& a) { return neV3{-a.x, -a.y, -a.z, 0.0f}; }
inline neV3 operator*(const neV3& a, float f) { return neV3{a.x * f, a.y * f, a.z * f, 0.0f}; }
inline neV3 operator*(float f, const neV3& a) { return a * f; }

// True when every element's magnitude is below eps (a NaN element is not).
inline bool neAllBelow(const neV3& v, float eps) { return neAbs(v.x) < eps && neAbs(v.y) < eps && neAbs(v.z) < eps; }
// True when no element is infinite or NaN.
inline bool neIsFinite(const neV3& v) { return neIsFinite(v.x) && neIsFinite(v.y) && neIsFinite(v.z); }

inline neV3 neV3::Project(const neV3& v) const { return v * Dot(v); }
inline neV3& neV3::RemoveComponent(const neV3& v) { return *this -= v * Dot(v); }
