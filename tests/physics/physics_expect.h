// Expectations on the engine's vectors shared by the physics tests.
#pragma once

#include <gtest/gtest.h>

#include "math/ne_math.h"

namespace physics_test {

// Each of the three components within `tol` of the wanted one.
inline void ExpectNear(const neV3& got, const neV3& want, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace physics_test
