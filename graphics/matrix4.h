// The drawing code's own float vector and 4 x 4 matrix, separate from the
// physics engine's math types. Matrix4 keeps OpenGL's column order, so its
// array goes to glMultMatrixf unchanged.
#pragma once

struct Vector3 {
    float x = 0, y = 0, z = 0;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_) { x = x_, y = y_, z = z_; }
    float Length() const;
    // Divides by the length in place; a zero vector stays as it is.
    Vector3& Normalize();

    Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3 operator+() const { return *this; }
    Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }  // per component
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(const Vector3& v) const { return {x / v.x, y / v.y, z / v.z}; }  // per component
    Vector3& operator+=(const Vector3& v) { return *this = *this + v; }
    Vector3& operator-=(const Vector3& v) { return *this = *this - v; }
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

// m[4c + r] is the element of row r and column c; m[12..14] the translation.
// Every Set operation first loads the identity, writes its entries and
// returns the matrix. Angles are in degrees.
struct Matrix4 {
    float m[16];

    Matrix4() { SetIdentity(); }
    // The values row by row: a..d is row 0 (m[0], m[4], m[8], m[12]), and so on.
    Matrix4(float a0, float a1, float a2, float a3, float b0, float b1, float b2, float b3, float c0, float c1,
            float c2, float c3, float d0, float d1, float d2, float d3);

    Matrix4& SetIdentity();
    Matrix4& SetTranslation(const Vector3& v);
    Matrix4& SetTranslationX(float value);
    Matrix4& SetTranslationY(float value);
    Matrix4& SetTranslationZ(float value);
    Matrix4& SetRotationX(float degrees);
    Matrix4& SetRotationY(float degrees);
    Matrix4& SetRotationZ(float degrees);
    // Rotation about the axis, which is normalised in place (the caller's
    // vector changes); a zero axis gives the identity.
    Matrix4& SetRotation(float degrees, Vector3& axis);
    Matrix4& SetScale(const Vector3& v);

    Vector3 TransformPoint(float x, float y, float z) const;
    Vector3 TransformDirection(float x, float y, float z) const;

    Matrix4 operator+(const Matrix4& n) const;
    Matrix4 operator-(const Matrix4& n) const;
    Matrix4 operator*(const Matrix4& n) const;  // this x n
    Matrix4 operator*(float s) const;
};
