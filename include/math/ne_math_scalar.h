// Scalar helpers of the engine's math: square root, absolute value, sine,
// cosine and the zero test that every length and normalisation uses.
#pragma once

#include <cmath>

// Square root.
inline float neSqrt(float f) { return std::sqrt(f); }
// Absolute value.
inline float neAbs(float f) { return std::fabs(f); }
// Sine and cosine of an angle in radians.
inline float neSin(float a) { return std::sin(a); }
inline float neCos(float a) { return std::cos(a); }
// True when |f| < 1e-6; a NaN also counts as zero (so a broken vector never
// gets divided by its own length).
inline bool neIsZero(float f) { return !(std::fabs(f) >= 1.0e-6f); }
// True when f is neither infinite nor NaN.
inline bool neIsFinite(float f) { return std::isfinite(f); }

constexpr float NE_PI = 3.14159265358979f;
