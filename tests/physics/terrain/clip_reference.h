// Independent reference for the tests: does a triangle meet an axis-aligned
// box? The triangle is clipped against the box's six planes; whatever is
// left lies inside the box.
#pragma once

#include <vector>

#include "math/ne_math.h"

namespace terrain_test {

// True when some part of the triangle lies inside the box [lo, hi].
inline bool TriangleMeetsBox(const neV3& a, const neV3& b, const neV3& c, const neV3& lo, const neV3& hi) {
    std::vector<neV3> poly = {a, b, c};
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // Keep the part with s * (p[axis] - bound) >= 0.
            const float bound = side == 0 ? lo[axis] : hi[axis];
            const float s = side == 0 ? 1.0f : -1.0f;
            std::vector<neV3> out;
            const size_t n = poly.size();
            for (size_t i = 0; i < n; ++i) {
                const neV3& p = poly[i];
                const neV3& q = poly[(i + 1) % n];
                const float dp = s * (p[axis] - bound);
                const float dq = s * (q[axis] - bound);
                if (dp >= 0.0f) out.push_back(p);
                if ((dp >= 0.0f) != (dq >= 0.0f)) {
                    const float t = dp / (dp - dq);
                    neV3 r = p + (q - p) * t;
                    r[axis] = bound;
                    out.push_back(r);
                }
            }
            poly.swap(out);
            if (poly.empty()) return false;
        }
    }
    return true;
}

}  // namespace terrain_test
