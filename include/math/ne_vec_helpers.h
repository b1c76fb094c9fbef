// Free vector helpers used by the game's own code (vectors by value): plain
// lengths without a zero threshold, and the heading comparisons that the
// drivers steer by.
#pragma once

#include <cmath>

#include "math/ne_math_v3_inline.h"

// sqrt(x^2 + y^2 + z^2), no zero threshold.
inline float VecLength(neV3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// v divided by its length; the caller passes a non-zero vector.
inline neV3 VecNormalize(neV3 v) { return v * (1.0f / VecLength(v)); }
// Length of b - a.
inline float VecDistance(neV3 a, neV3 b) { return VecLength(b - a); }
// Absolute value.
inline float AbsF(float f) { return std::fabs(f); }
// Truncation toward zero.
inline int FloatToInt(float f) { return static_cast<int>(f); }
// a x b.
inline neV3 VecCross(neV3 a, neV3 b) { return a.Cross(b); }
// a . b.
inline float VecDot(neV3 a, neV3 b) { return a.Dot(b); }
// Unit normal (p2 - p0) x (p1 - p0).
inline neV3 TrianglePlaneNormal(neV3 p0, neV3 p1, neV3 p2) { return VecNormalize((p2 - p0).Cross(p1 - p0)); }
// Angle between a and b in radians; 0 when it is undefined.
inline float AngleBetween(neV3 a, neV3 b) {
    float ang = std::acos(a.Dot(b) / (VecLength(a) * VecLength(b)));
    return std::isnan(ang) ? 0.0f : ang;
}

namespace ne_detail {
// Heading of v about the up axis: acos(x / |v|), negated when z > 0.
inline double Heading(neV3 v) {
    double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    double h = std::acos(double(v.x) / len);
    return v.z > 0.0f ? -h : h;
}
}  // namespace ne_detail

// Signed turn from the heading of a to the heading of b, in (-pi, pi]
// (0 when either vector has no heading).
inline float HeadingDelta(neV3 a, neV3 b) {
    double d = ne_detail::Heading(b) - ne_detail::Heading(a);
    if (d > 3.14159) d = -std::fabs(6.28318 - d);
    if (d < -3.14159) d = std::fabs(6.28318 + d);
    return std::isnan(d) ? 0.0f : static_cast<float>(d);
}
// The same operation under the name the player's car uses.
inline float HeadingDeltaNoStore(neV3 a, neV3 b) { return HeadingDelta(a, b); }
// HeadingDelta with 6.28 as the full turn and inclusive bounds, folded into
// a quarter turn either way.
inline float HeadingDeltaFolded(neV3 a, neV3 b) {
    double d = ne_detail::Heading(b) - ne_detail::Heading(a);
    if (d >= 3.14159) d = -std::fabs(6.28 - d);
    if (d <= -3.14159) d = std::fabs(6.28 + d);
    if (std::isnan(d)) return 0.0f;
    if (d >= 1.570795)
        d = 3.14 - d;
    else if (d <= -1.570795)
        d = -3.14 - d;
    return static_cast<float>(d);
}
