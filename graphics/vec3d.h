// Double-precision vector operations of the camera-facing pictures
// (billboards, rain drops, particles).
#pragma once

#include <cmath>

struct Vec3d {
    double x, y, z;
};

inline double Length3d(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }
// The unit vector; a zero vector is returned unchanged instead of NaNs (a
// picture centred exactly on the eye then collapses to a point).
inline Vec3d Normalize3d(Vec3d v) {
    const double length = Length3d(v.x, v.y, v.z);
    if (length == 0) return v;
    return {v.x / length, v.y / length, v.z / length};
}
inline Vec3d Cross3d(Vec3d a, Vec3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3d Subtract3d(Vec3d a, Vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The two axes of a picture at c seen from the eye: d = the unit vector from
// c toward the eye, right = d x up, down = d x right (neither normalised).
struct BillboardAxes {
    Vec3d right, down;
};
inline BillboardAxes FacingAxes(Vec3d eye, Vec3d c, Vec3d up) {
    const Vec3d d = Normalize3d(Subtract3d(eye, c));
    const Vec3d r = Cross3d(d, up);
    return {r, Cross3d(d, r)};
}
