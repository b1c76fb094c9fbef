#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/basegen/geo/model_checks.h"
#include "tools/basegen/cars.h"
#include "tools/basegen/garage.h"

using namespace basegen::geo;

namespace {

struct Box {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
};
Box BoundsOf(const testgeo::ParsedMs3d& m) {
    Box b;
    for (const auto& v : m.vertices)
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], v[size_t(k)]);
            b.hi[k] = std::max(b.hi[k], v[size_t(k)]);
        }
    return b;
}

class EveryCar : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EveryCar, BodyFillsTheCollisionBoxes) {
    CarModels c = BuildCar(GetParam());
    testgeo::ParsedMs3d body = testgeo::Reparse(c.body);
    testgeo::ExpectWellFormed(body, "car");
    Box b = BoundsOf(body);
    // Lower box 6.0 x 1.15 x 2.7 at (0, 0.3, 0); upper 2.5 x 1.0 x 2.7 at (-0.6, 1.0, 0).
    EXPECT_LE(b.lo[0], -2.9f);
    EXPECT_GE(b.hi[0], 2.9f);
    EXPECT_LE(b.hi[0], 3.3f);
    EXPECT_LE(b.lo[1], -0.1f);
    EXPECT_GE(b.hi[1], 1.3f);
    EXPECT_LE(b.hi[1], 1.95f);
    EXPECT_NEAR(b.hi[2], 1.35f, 0.12f);
    EXPECT_NEAR(b.lo[2], -1.35f, 0.12f);
    // Nothing hangs below the wheels' contact with the ground (y = -0.88).
    EXPECT_GT(b.lo[1], -0.6f);
}

TEST_P(EveryCar, GlassSitsOnTheBodyWithinTheTriangleLimit) {
    CarModels c = BuildCar(GetParam());
    testgeo::ParsedMs3d glass = testgeo::Reparse(c.glass), body = testgeo::Reparse(c.body);
    testgeo::ExpectWellFormed(glass, "blend");
    size_t refs = 0;
    for (const auto& g : glass.groups) refs += g.triangles.size();
    EXPECT_LE(refs, 5000u);
    Box gb = BoundsOf(glass), bb = BoundsOf(body);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(gb.lo[k], bb.lo[k] - 0.1f);
        EXPECT_LE(gb.hi[k], bb.hi[k] + 0.1f);
    }
}

TEST_P(EveryCar, WheelIsRoundAboutZWithItsFaceOutwards) {
    CarModels c = BuildCar(GetParam());
    testgeo::ParsedMs3d w = testgeo::Reparse(c.wheel);
    testgeo::ExpectWellFormed(w, "wheel");
    Box b = BoundsOf(w);
    float maxR = 0, minR = 1e9f;
    for (const auto& v : w.vertices) {
        float r = std::hypot(v[0], v[1]);
        if (r > 1e-4f) minR = std::min(minR, r);
        maxR = std::max(maxR, r);
    }
    EXPECT_NEAR(maxR, kWheelRadius, 0.01f);
    EXPECT_GT(minR, kWheelRadius * 0.9f);  // only the rim discs' centres are inside
    // The outer face lies further out along +z than the inner one along -z,
    // so the mirrored -z wheel shows its face outwards too.
    EXPECT_GT(b.hi[2], -b.lo[2]);
    // Every face looks away from the wheel's middle.
    for (const auto& t : w.triangles) EXPECT_GT(testgeo::FacingAwayFrom(w, t, {0, 0, 0.02f}), 0.0f);
}

TEST(Cars, WheelPositionsFollowTheAxleTable) {
    EXPECT_NEAR(FrontWheelX(1), 4.04f / 1.67f * 0.77f, 1e-5f);
    EXPECT_NEAR(RearWheelX(1), -3.73f / 1.67f * 0.77f, 1e-5f);
    EXPECT_NEAR(FrontWheelX(12), 3.95f / 1.67f * 0.77f, 1e-5f);
    EXPECT_NEAR(RearWheelX(7), -3.56f / 1.67f * 0.77f, 1e-5f);
}

TEST(Cars, TypesLookDifferent) {
    std::vector<std::vector<uint8_t>> bodies;
    for (int k = 1; k <= kCarTypeCount; ++k) bodies.push_back(SerializeMs3d(BuildCar(k).body));
    for (size_t i = 0; i < bodies.size(); ++i)
        for (size_t j = i + 1; j < bodies.size(); ++j) EXPECT_NE(bodies[i], bodies[j]) << i + 1 << " " << j + 1;
}

INSTANTIATE_TEST_SUITE_P(Cars, EveryCar, ::testing::Range(1, kCarTypeCount + 1));

TEST(Garage, RoomSurroundsTheMenuCameraWithAFloorUnderTheWheelsAndNoRoof) {
    testgeo::ParsedMs3d g = testgeo::Reparse(BuildGarage());
    testgeo::ExpectWellFormed(g, "garage");
    Box b = BoundsOf(g);
    // The menu camera orbits about 17.7 from the car.
    EXPECT_GT(std::min({-b.lo[0], b.hi[0], -b.lo[2], b.hi[2]}), 19.0f);
    EXPECT_NEAR(b.lo[1], kGarageFloorY, 1e-4f);
    // Wheels touch car-frame y = -0.9; the garage is drawn 0.25 lower.
    EXPECT_NEAR(kGarageFloorY, -0.45f - 0.45f + 0.25f, 1e-6f);
    // Nothing above the car: a vertical line through the middle meets only the floor.
    for (const auto& t : g.triangles) {
        bool above = true;
        for (int k = 0; k < 3; ++k) above = above && g.vertices[t.v[k]][1] > 0.5f;
        if (!above) continue;
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (int k = 0; k < 3; ++k) {
            x0 = std::min(x0, g.vertices[t.v[k]][0]);
            x1 = std::max(x1, g.vertices[t.v[k]][0]);
            z0 = std::min(z0, g.vertices[t.v[k]][2]);
            z1 = std::max(z1, g.vertices[t.v[k]][2]);
        }
        EXPECT_FALSE(x0 < 4 && x1 > -4 && z0 < 4 && z1 > -4) << "something hangs over the car";
    }
    // The floor looks up.
    int floors = 0;
    for (const auto& grp : g.groups)
        if (grp.name == "floor")
            for (uint16_t i : grp.triangles) {
                ++floors;
                EXPECT_GT(g.triangles[i].normals[0][1], 0.99f);
                // and the winding agrees with the normal
                const auto& a = g.vertices[g.triangles[i].v[0]];
                const auto& b = g.vertices[g.triangles[i].v[1]];
                const auto& c = g.vertices[g.triangles[i].v[2]];
                float ny = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
                EXPECT_GT(ny, 0.0f);
            }
    EXPECT_GT(floors, 0);
    // Walls (the tall faces at the room's edge) look inwards.
    int walls = 0;
    std::vector<bool> isWall(g.triangles.size(), false);
    for (const auto& grp : g.groups)
        if (grp.name == "walls")
            for (uint16_t i : grp.triangles) isWall[i] = true;
    for (size_t i = 0; i < g.triangles.size(); ++i) {
        if (!isWall[i]) continue;
        const auto& t = g.triangles[i];
        float cx = 0, cz = 0;
        for (int k = 0; k < 3; ++k) {
            cx += g.vertices[t.v[k]][0] / 3;
            cz += g.vertices[t.v[k]][2] / 3;
        }
        if (std::max(std::fabs(cx), std::fabs(cz)) < kGarageHalfSize - 0.01f) continue;
        if (std::fabs(t.normals[0][1]) > 0.1f) continue;
        ++walls;
        EXPECT_LT(t.normals[0][0] * cx + t.normals[0][2] * cz, 0.0f);
    }
    EXPECT_GE(walls, 8);
}
