// Poses where the nearest points of two shapes coincide, so that no
// direction runs between them, and shapes of no size: every pair gives a
// finite contact with a unit normal (or none, for a triangle without area).
#include <gtest/gtest.h>

#include <vector>

#include "shapes_test_util.h"
#include "tests/physics/physics_expect.h"

using namespace shapes_test;
using physics_test::ExpectNear;

TEST(DegeneratePoses, EveryPairGivesAFiniteContactWithAUnitNormal) {
    TConvex box = BoxShape(V(1, 1, 1));
    TConvex ball = SphereShape(0.5f);
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    TConvex thin = CapsuleShape(0.0f, 1.0f);  // a bare segment
    TConvex stub = CapsuleShape(0.5f, 0.0f);  // a capsule of no length: a sphere
    TriangleList ground(V(-2, 0, -2), V(-2, 0, 2), V(2, 0, 0));
    TriangleList small(V(0, 0, 0), V(0, 0, 1), V(1, 0, 0));
    const neTransform origin = Placed(0, 0, 0);

    struct Case {
        const char* what;
        const TConvex* a;
        neTransform ta;
        const TConvex* b;
        neTransform tb;
        float depth;  // the fallback's depth
    } cases[] = {
        {"sphere centred on a box edge", &ball, Placed(1, 1, 0), &box, origin, 0.5f},
        {"sphere centred on a box corner", &ball, Placed(1, 1, 1), &box, origin, 0.5f},
        {"box against a sphere centred on its corner", &box, origin, &ball, Placed(-1, 1, -1), 0.5f},
        {"concentric spheres", &ball, Placed(2, 3, 4), &ball, Placed(2, 3, 4), 1.0f},
        {"sphere centred on a triangle edge", &ball, Placed(-2, 0, 0.5f), &ground.list, origin, 0.5f},
        {"sphere centred on a triangle vertex", &ball, Placed(2, 0, 0), &ground.list, origin, 0.5f},
        {"sphere centred on a capsule end", &ball, Placed(0, 1, 0), &capsule, AlongAxis(kY, V(0, 0, 0)), 1.0f},
        {"capsule axes crossing", &capsule, AlongAxis(kX, V(0, 0, 0)), &capsule, AlongAxis(kZ, V(0, 0, 0)), 1.0f},
        {"capsule ends meeting", &capsule, AlongAxis(kY, V(0, 0, 0)), &capsule, AlongAxis(kY, V(0, 2, 0)), 1.0f},
        {"capsule end on the other's axis", &capsule, AlongAxis(kY, V(0, 0, 0)), &capsule, AlongAxis(kX, V(1, 1, 0)),
         1.0f},
        {"parallel capsules on one line, overlapping", &capsule, AlongAxis(kY, V(0, 0, 0)), &capsule,
         AlongAxis(kY, V(0, 1, 0)), 1.0f},
        {"capsule axis through a box", &capsule, AlongAxis(kX, V(0, 0.2f, 0)), &box, origin, 1.3f},
        {"box against a capsule ending on its face", &box, origin, &capsule, AlongAxis(kY, V(0.2f, 2, 0.3f)), 0.5f},
        {"capsule axis crossing a triangle edge", &capsule, AlongAxis(kY, V(-2, 0, 0.5f)), &ground.list, origin, 1.5f},
        {"capsule end on a triangle vertex", &capsule, AlongAxis(kY, V(2, 1, 0)), &ground.list, origin, 0.5f},
        {"capsule axis lying along a triangle edge", &capsule, AlongAxis(kZ, V(-2, 0, 0)), &ground.list, origin, 0.5f},
        {"bare segment lying in a triangle's plane", &thin, AlongAxis(kX, V(0.2f, 0, 0.3f)), &small.list, origin, 0.0f},
        {"capsule of no length on a box corner", &stub, Placed(1, 1, 1), &box, origin, 0.5f},
        {"capsule of no length inside a capsule", &stub, AlongAxis(kY, V(0, 0.5f, 0)), &capsule,
         AlongAxis(kY, V(0, 0, 0)), 1.0f},
        {"capsule of no length on a triangle", &stub, AlongAxis(kY, V(0, 0.3f, 0)), &ground.list, origin, 0.2f},
    };
    for (const Case& k : cases) {
        TContactRecord rec{};
        CollidePrimitives(rec, *k.a, k.ta, *k.b, k.tb);
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(IsFiniteRecord(rec));
        if (k.depth <= 0.0f) {
            // A contact of no depth may or may not be reported, but never a broken one.
            if (rec.touching) {
                EXPECT_TRUE(IsUnit(rec.Normal()));
            }
            continue;
        }
        ASSERT_EQ(rec.touching, 1);
        EXPECT_TRUE(IsUnit(rec.Normal()));
        EXPECT_NEAR(rec.depth, k.depth, 1e-4f);
        // The points lie a depth apart along the normal.
        EXPECT_NEAR((rec.pointB - rec.pointA).Dot(rec.Normal()), rec.depth, 1e-4f);
    }
}

TEST(DegeneratePoses, TrianglesWithoutAreaNeverTouch) {
    TConvex ball = SphereShape(0.5f);
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    struct Case {
        const char* what;
        neV3 a, b, c;
    } cases[] = {
        {"collinear", V(-1, 0, 0), V(0, 0, 0), V(1, 0, 0)},
        {"one point", V(0.1f, 0, 0), V(0.1f, 0, 0), V(0.1f, 0, 0)},
        {"two equal vertices", V(-1, 0, 0), V(1, 0, 0), V(1, 0, 0)},
    };
    for (const Case& k : cases) {
        TriangleList t(k.a, k.b, k.c);
        TContactRecord rec{};
        CollidePrimitives(rec, ball, Placed(0, 0.1f, 0), t.list, Placed(0, 0, 0));
        EXPECT_EQ(rec.touching, 0) << k.what;
        CollidePrimitives(rec, capsule, AlongAxis(kX, V(0, 0.1f, 0)), t.list, Placed(0, 0, 0));
        EXPECT_EQ(rec.touching, 0) << k.what;
    }
}

TEST(DegeneratePoses, FallbackDirectionsAreTheDefinedOnes) {
    TContactRecord rec{};
    // Two capsules crossing: capsule A's own x axis.
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    neTransform a = AlongAxis(kX, V(0, 0, 0));
    CollidePrimitives(rec, capsule, a, capsule, AlongAxis(kZ, V(0, 0, 0)));
    ASSERT_EQ(rec.touching, 1);
    ExpectNear(rec.Normal(), a.rot[0], 1e-6f);
    // A sphere centred on a triangle edge: the triangle's normal.
    TriangleList ground(V(-2, 0, -2), V(-2, 0, 2), V(2, 0, 0));
    CollidePrimitives(rec, SphereShape(0.5f), Placed(-2, 0.0f, 0.5f), ground.list, Placed(0, 0, 0));
    ASSERT_EQ(rec.touching, 1);
    ExpectNear(rec.Normal(), V(0, 1, 0), 1e-6f);
    // A sphere centred on a box's top edge: out through one of the two faces
    // that meet there.
    CollidePrimitives(rec, SphereShape(0.5f), Placed(0.3f, 1, 1), BoxShape(V(1, 1, 1)), Placed(0, 0, 0));
    ASSERT_EQ(rec.touching, 1);
    EXPECT_TRUE(std::fabs(rec.Normal().y - 1) < 1e-6f || std::fabs(rec.Normal().z - 1) < 1e-6f);
}
