// Capsules against spheres, capsules, boxes and terrain triangles: known
// contacts, which end or side of a capsule is measured, and the rules for
// edges and triangle lists.
#include <gtest/gtest.h>

#include <vector>

#include "shapes_test_util.h"
#include "tests/physics/physics_expect.h"

using namespace shapes_test;
using physics_test::ExpectNear;

// Each case's depth is the sum of the two radii, 0.5 and 0.25, less the distance from the sphere's
// centre to the capsule's nearest axis point. For "beyond the bottom, off to a side" that
// distance, from (0.3, -1.4, 0) to the end (0, -1, 0), is 0.5, so the depth is 0.25.
TEST(CapsuleSphere, MeasuredFromTheAxisInsideAndFromTheEndsBeyondIt) {
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    neTransform upright = AlongAxis(kY, V(0, 0, 0));
    TConvex sphere = SphereShape(0.25f);
    struct Case {
        const char* what;
        neV3 centre;
        float depth;
        neV3 nearest;  // the capsule's axis point the depth is measured from
    } cases[] = {
        {"beside the axis", V(0.6f, 0.3f, 0), 0.15f, V(0, 0.3f, 0)},
        {"beyond the top", V(0, 1.6f, 0), 0.15f, V(0, 1, 0)},
        {"beyond the bottom, off to a side", V(0.3f, -1.4f, 0), 0.25f, V(0, -1, 0)},
        {"on the axis", V(0, 0.2f, 0), 0.75f, V(0, 0.2f, 0)},
    };
    for (const Case& k : cases) {
        TContactRecord rec = Collide(capsule, upright, sphere, Placed(k.centre.x, k.centre.y, k.centre.z));
        ASSERT_EQ(rec.touching, 1) << k.what;
        // The nearest point is clamped to the axis ends at y = ±1, so past an end the distance
        // runs to that end and not straight sideways.
        float dist = (k.nearest - k.centre).Length();
        EXPECT_NEAR(rec.depth, k.depth, 1e-5f) << k.what;
        EXPECT_NEAR(rec.depth, 0.75f - dist, 1e-5f) << k.what;
        // On the axis the two points coincide and give no direction, so the test expects the
        // capsule frame's first rotation column instead.
        neV3 normal = dist > 0 ? (k.nearest - k.centre) * (1.0f / dist) : upright.rot[0];
        ExpectNear(rec.Normal(), normal, 1e-5f);
        // The normal points from the sphere towards the capsule, so the capsule's point sits one
        // radius from its axis back towards the sphere, and the sphere's point sits one radius
        // towards the capsule.
        ExpectNear(rec.pointA, k.nearest - normal * 0.5f, 1e-5f);
        ExpectNear(rec.pointB, k.centre + normal * 0.25f, 1e-5f);
        // The sphere as A sees the same contact turned round.
        TContactRecord back = Collide(sphere, Placed(k.centre.x, k.centre.y, k.centre.z), capsule, upright);
        ASSERT_EQ(back.touching, 1) << k.what;
        ExpectNear(back.Normal(), -normal, 1e-5f);
        // A tolerance of zero means the swapped call must give exactly the value the first call
        // gave as pointB.
        ExpectNear(back.pointA, rec.pointB, 0);
    }
    // At y = 1.76 the centre is 0.76 from the top end, just past the 0.75 sum of radii.
    EXPECT_EQ(Collide(capsule, upright, sphere, Placed(0, 1.76f, 0)).touching, 0);
}

TEST(CapsuleCapsule, CrossingAxesTouchAcrossTheirCommonPerpendicular) {
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    // The x axis at the origin and the z axis at y = 0.9 are closest along y, 0.9 apart, so the
    // depth is 1.0 - 0.9 = 0.1. A's point is 0.5 up from its axis and B's is 0.5 down from 0.9.
    TContactRecord rec = Collide(capsule, AlongAxis(kX, V(0, 0, 0)), capsule, AlongAxis(kZ, V(0, 0.9f, 0)));
    ASSERT_EQ(rec.touching, 1);
    EXPECT_NEAR(rec.depth, 0.1f, 1e-5f);
    ExpectNear(rec.Normal(), V(0, -1, 0), 1e-5f);
    ExpectNear(rec.pointA, V(0, 0.5f, 0), 1e-5f);
    ExpectNear(rec.pointB, V(0, 0.4f, 0), 1e-5f);
    // Farther apart than the radii: no contact, and no end point is tried
    // (the ends of the z capsule lie 1.4 from the other's axis).
    EXPECT_EQ(Collide(capsule, AlongAxis(kX, V(0, 0, 0)), capsule, AlongAxis(kZ, V(0, 1.01f, 0))).touching, 0);
}

TEST(CapsuleCapsule, ParallelAndEndToSideContactsComeFromTheEndPoints) {
    TConvex r5h1 = CapsuleShape(0.5f, 1.0f);
    TConvex shortOne = CapsuleShape(0.5f, 0.5f);
    TConvex longOne = CapsuleShape(0.5f, 2.0f);
    struct Case {
        const char* what;
        const TConvex* a;
        neTransform ta;
        const TConvex* b;
        neTransform tb;
        float depth;
        neV3 normal;
    } cases[] = {
        {"side by side, parallel", &r5h1, AlongAxis(kY, V(0, 0, 0)), &r5h1, AlongAxis(kY, V(0.8f, 0.5f, 0)), 0.2f,
         V(-1, 0, 0)},
        {"end to end, in line", &r5h1, AlongAxis(kY, V(0, 0, 0)), &r5h1, AlongAxis(kY, V(0, 2.9f, 0)), 0.1f,
         V(0, -1, 0)},
        {"A's end on B's side, far along B", &shortOne, AlongAxis(kY, V(1.5f, 1.4f, 0)), &longOne,
         AlongAxis(kX, V(0, 0, 0)), 0.1f, V(0, 1, 0)},
        {"B's end on A's side, far along A", &longOne, AlongAxis(kX, V(0, 0, 0)), &shortOne,
         AlongAxis(kY, V(-1.5f, 1.4f, 0)), 0.1f, V(0, -1, 0)},
    };
    // In the end-to-side cases the short capsule's lower end is 1.4 - 0.5 = 0.9 above the long
    // capsule's axis at x = ±1.5. That lies within the long capsule's half-length of 2, so the
    // depth is 1.0 - 0.9 = 0.1.
    for (const Case& k : cases) {
        TContactRecord rec = Collide(*k.a, k.ta, *k.b, k.tb);
        ASSERT_EQ(rec.touching, 1) << k.what;
        EXPECT_NEAR(rec.depth, k.depth, 1e-5f) << k.what;
        ExpectNear(rec.Normal(), k.normal, 1e-5f);
        // The two points lie on the two surfaces, a depth apart.
        ExpectNear(rec.pointB - rec.pointA, k.normal * k.depth, 1e-5f);
    }
}

TEST(BoxCapsule, KnownContactsAgainstFacesAndEdges) {
    TConvex box = BoxShape(V(1, 1, 1));
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    struct Case {
        const char* what;
        neTransform frame;
        float depth;
        neV3 normal;  // from the capsule towards the box
    } cases[] = {
        {"upright, 0.45 above the top", AlongAxis(kY, V(0.3f, 2.45f, -0.2f)), 0.05f, V(0, -1, 0)},
        {"upright, just resting on the top", AlongAxis(kY, V(0, 2.5f, 0)), 0.0f, V(0, -1, 0)},
        {"lying across the top", AlongAxis(kZ, V(0.5f, 1.4f, 0)), 0.1f, V(0, -1, 0)},
        {"lying along an edge", AlongAxis(kZ, V(1.3f, 1.3f, 0)), 0.0757359f, V(-0.70710678f, -0.70710678f, 0)},
        {"tilted towards a corner", AlongAxis(V(1, 1, 1), V(1.8f, 1.8f, 1.8f)), 0.5f - 0.3856406f,
         V(-0.57735027f, -0.57735027f, -0.57735027f)},
        {"tilted away from a corner", AlongAxis(V(1, 1, 1), V(2, 2, 2)), -1.0f, V(0, 0, 0)},
    };
    // Along the edge, the axis at (1.3, 1.3) is 0.3·√2 ≈ 0.4243 from the edge (1, 1), giving 0.5 -
    // 0.4243 = 0.0757. Towards the corner, the lower end at 1.8 - 1/√3 ≈ 1.2226 on each axis is
    // about 0.3856 from (1, 1, 1).
    for (const Case& k : cases) {
        TContactRecord rec{};
        BoxCapsuleTest(rec, box, Placed(0, 0, 0), capsule, k.frame);
        // A negative depth marks a case that must not touch. Tilted away, the lower end at about
        // 1.4226 on each axis is 0.732 from the corner, beyond the 0.5 radius.
        if (k.depth < 0) {
            EXPECT_EQ(rec.touching, 0) << k.what;
            continue;
        }
        ASSERT_EQ(rec.touching, 1) << k.what;
        EXPECT_NEAR(rec.depth, k.depth, 1e-5f) << k.what;
        ExpectNear(rec.Normal(), k.normal, 1e-5f);
        // pointA, the box's point, must lie within 1e-5 of the box.
        EXPECT_LT(PointBoxDistance(D3(rec.pointA), Placed(0, 0, 0), V(1, 1, 1)), 1e-5) << k.what;
    }
}

TEST(SegmentBox, NearestPointsOfASegmentAndABox) {
    const neV3 half = V(1, 1, 1);
    struct Case {
        const char* what;
        neV3 p0, p1;
        neV3 onSegment, onBox;
    } cases[] = {
        {"passing over the top", V(-3, 2, 0), V(3, 2, 0), V(-1, 2, 0), V(-1, 1, 0)},
        {"pointing at a face", V(0, 5, 0), V(0, 2, 0), V(0, 2, 0), V(0, 1, 0)},
        {"running away from a corner", V(2, 2, 2), V(4, 3, 5), V(2, 2, 2), V(1, 1, 1)},
        {"passing an edge diagonally", V(3, 0, 0.5f), V(0, 3, 0.5f), V(1.5f, 1.5f, 0.5f), V(1, 1, 0.5f)},
        {"through the box", V(-3, 0.5f, 0), V(3, 0.5f, 0), V(-1, 0.5f, 0), V(-1, 0.5f, 0)},
        {"a point", V(0, 0, 3), V(0, 0, 3), V(0, 0, 3), V(0, 0, 1)},
    };
    // Over the top, every point with x in [-1, 1] is 1 from the box. The reversed walk may
    // therefore settle on another point of that tie, which is why only the distances are compared
    // below.
    for (const Case& k : cases) {
        neV3 s, b;
        SegmentBoxClosestPoint(k.p0, k.p1, half, s, b);
        ExpectNear(s, k.onSegment, 1e-5f);
        ExpectNear(b, k.onBox, 1e-5f);
        // The same segment walked the other way ends at the same distance.
        neV3 s2, b2;
        SegmentBoxClosestPoint(k.p1, k.p0, half, s2, b2);
        EXPECT_NEAR((s2 - b2).Length(), (s - b).Length(), 1e-5f) << k.what;
    }
}

TEST(CapsuleTriangle, StandingOrLyingOnATriangleTouchesThroughItsFace) {
    TTestTriangle t = Triangle(V(-10, 0, -10), V(-10, 0, 10), V(10, 0, 0));
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    struct Case {
        const char* what;
        neTransform frame;
        float depth;
        neV3 normal;
        neV3 deepest;
    } cases[] = {
        {"standing", AlongAxis(kY, V(0, 1.45f, 0)), 0.05f, V(0, 1, 0), V(0, -0.05f, 0)},
        {"standing below", AlongAxis(kY, V(0, -1.45f, 0)), 0.05f, V(0, -1, 0), V(0, 0.05f, 0)},
        {"lying along x: the bottom end", AlongAxis(kX, V(0, 0.4f, 0)), 0.1f, V(0, 1, 0), V(-1, -0.1f, 0)},
        {"tilted", AlongAxis(V(1, 1, 0), V(0, 1.0f, 0)), 0.5f - 1.0f + 0.70710678f, V(0, 1, 0),
         V(-0.70710678f, -0.20710678f, 0)},
    };
    // Tilted, the axis's lower end is at (-0.7071, 1 - 0.7071, 0). Its surface reaches 0.2929 -
    // 0.5 = -0.2071 below the plane, and that is both the depth and the y of the deepest point.
    for (const Case& k : cases) {
        TContactCandidate c;
        ASSERT_EQ(CapsuleTriangleTest(capsule, k.frame, c, t), 1) << k.what;
        EXPECT_NEAR(c.depth, k.depth, 1e-5f) << k.what;
        ExpectNear(c.normal, k.normal, 1e-5f);
        ExpectNear(c.pointA, k.deepest, 1e-5f);
        // pointB is the deepest point dropped straight onto the triangle's plane y = 0.
        ExpectNear(c.pointB, V(k.deepest.x, 0, k.deepest.z), 1e-5f);
    }
}

TEST(CapsuleTriangle, BesideATriangleTheEdgesGiveTheContact) {
    // A small triangle; the capsule lies across edge 1 (from (1, 0, 0) to
    // (0, 0, 1)) without its deepest point over the triangle.
    TTestTriangle t = Triangle(V(0, 0, 0), V(1, 0, 0), V(0, 0, 1));
    TConvex capsule = CapsuleShape(0.3f, 2.0f);
    neTransform across = AlongAxis(V(1, 0, 1), V(0.5f, 0.2f, 0.5f));
    TContactCandidate face;
    face.valid = 0;
    face.depth = 1.0e6f;
    // The face test returns 1 but leaves valid at 0, so no face contact is taken here. The full
    // test still finds the contact: the axis lies level at height 0.2 across the edge's midpoint
    // (0.5, 0, 0.5), giving 0.3 - 0.2 = 0.1.
    ASSERT_EQ(CapsuleTriangleFaceTest(capsule, across, face, t), 1);
    EXPECT_EQ(face.valid, 0);
    TContactCandidate c;
    ASSERT_EQ(CapsuleTriangleTest(capsule, across, c, t), 1);
    EXPECT_NEAR(c.depth, 0.1f, 1e-5f);
    ExpectNear(c.normal, V(0, 1, 0), 1e-5f);
    // Far above it nothing reaches the plane.
    EXPECT_EQ(CapsuleTriangleFaceTest(capsule, AlongAxis(kY, V(0.2f, 2.31f, 0.2f)), face, t), 0);
}

// Standing at 1.45, the capsule's lowest point is at -0.05. That is 0.05 into the triangles at y =
// 0 and 0.15 into the one at 0.1. The triangle at 0.2, added with the extra argument 1, never
// touches, alone or among others.
TEST(CapsuleTriangleList, TheDeeperTriangleWinsTheFirstOfEqualOnesAndHeightTrianglesNever) {
    TriangleList g;
    g.Add(V(-5, 0, -5), V(-5, 0, 5), V(5, 0, 0), 7);
    g.Add(V(-5, 0.1f, -5), V(-5, 0.1f, 5), V(5, 0.1f, 0), 8);
    g.Add(V(-5, 0, -5), V(-5, 0, 5), V(5, 0, 0), 9);
    g.Add(V(-5, 0.2f, -5), V(-5, 0.2f, 5), V(5, 0.2f, 0), 10, 1);
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    neTransform standing = AlongAxis(kY, V(0, 1.45f, 0));
    struct Case {
        std::vector<int32_t> order;
        int touching;
        float depth;
        int32_t material;
    } cases[] = {
        {{0, 1, 2, 3}, 1, 0.15f, 8}, {{0, 2}, 1, 0.05f, 7}, {{2, 0}, 1, 0.05f, 9}, {{3}, 0, 0, 0}, {{}, 0, 0, 0}};
    // The cases check that 0.15 beats 0.05, that of two equally deep triangles the first in the
    // given order wins (7 for {0, 2}, 9 for {2, 0}), and that an empty list gives no contact.
    for (const Case& k : cases) {
        TContactRecord rec{};
        CollidePrimitives(rec, capsule, standing, g.In(k.order), Placed(0, 0, 0));
        ASSERT_EQ(rec.touching, k.touching) << k.order.size();
        if (!k.touching) continue;
        EXPECT_NEAR(rec.depth, k.depth, 1e-5f);
        // materialB names the winning triangle, showing which one the list chose.
        EXPECT_EQ(rec.materialB, k.material);
    }
}
