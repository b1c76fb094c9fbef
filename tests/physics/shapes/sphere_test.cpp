// Spheres against boxes, spheres and terrain triangles: known contacts and
// the rules for regions, ties and triangle lists.
#include <gtest/gtest.h>

#include <vector>

#include "shapes_test_util.h"
#include "tests/physics/physics_expect.h"

using namespace shapes_test;
using physics_test::ExpectNear;

namespace {

// The components of the unit diagonal, the normal expected at a corner of the box.
const float kInvSqrt3 = 0.577350269f;

}  // namespace

TEST(SphereBox, KnownContactsThroughAFaceAndAtACorner) {
    // A cube from -1 to 1 on each axis, placed at the origin.
    TConvex box = BoxShape(V(1, 1, 1));
    // Worked depths: the corner centre is 0.3*sqrt(3) = 0.5196 from (1,1,1), giving 0.6 - 0.5196 =
    // 0.0804; the edge centre is 0.3*sqrt(2) = 0.4243 from (1,0.2,-1), giving 0.5 - 0.4243 =
    // 0.0757; a centre inside gives the radius plus its way out, 0.5 + 0.3 = 0.8. Ties pick y over
    // x and, at the middle, z over both.
    struct Case {
        const char* what;
        float radius;
        neV3 centre;
        float depth;
        neV3 normal;  // from the box towards the sphere (sphere as A)
    } cases[] = {
        {"on the top face", 0.5f, V(0, 1.4f, 0), 0.1f, V(0, 1, 0)},
        {"beside the -x face", 0.5f, V(-1.3f, 0.2f, -0.4f), 0.2f, V(-1, 0, 0)},
        {"over a corner", 0.6f, V(1.3f, 1.3f, 1.3f), 0.0803848f, V(kInvSqrt3, kInvSqrt3, kInvSqrt3)},
        {"over an edge", 0.5f, V(1.3f, 0.2f, -1.3f), 0.0757359f, V(0.70710678f, 0, -0.70710678f)},
        {"centre inside, nearest the top", 0.5f, V(0.2f, 0.7f, 0), 0.8f, V(0, 1, 0)},
        {"centre inside, top and +x equally near", 0.5f, V(0.5f, 0.5f, 0), 1.0f, V(0, 1, 0)},
        {"centre at the middle, every face as near", 0.5f, V(0, 0, 0), 1.5f, V(0, 0, 1)},
    };
    for (const Case& k : cases) {
        TConvex sphere = SphereShape(k.radius);
        TContactRecord rec = Collide(sphere, Placed(k.centre.x, k.centre.y, k.centre.z), box, Placed(0, 0, 0));
        ASSERT_EQ(rec.touching, 1) << k.what;
        EXPECT_NEAR(rec.depth, k.depth, 1e-5f) << k.what;
        ExpectNear(rec.Normal(), k.normal, 1e-5f);
        // Point on A (the sphere) lies on its surface, point B on or in the box.
        ExpectNear(rec.pointA, k.centre - k.normal * k.radius, 1e-5f);
        EXPECT_LT(PointBoxDistance(D3(rec.pointB), Placed(0, 0, 0), V(1, 1, 1)), 1e-5) << k.what;
    }
}

// A centre 1.5 up is exactly the radius from the top face and is no contact; (1.3,1.4,0) is also
// exactly 0.5 from the edge at (1,1,0), yet counts as one at depth 0.
TEST(SphereBox, RestingOnAFaceDoesNotTouchButOnAnEdgeTouchesAtDepthZero) {
    TConvex box = BoxShape(V(1, 1, 1));
    TConvex sphere = SphereShape(0.5f);
    TContactRecord rec{};
    BoxSphereTest(rec, box, Placed(0, 0, 0), sphere, Placed(0, 1.5f, 0));
    EXPECT_EQ(rec.touching, 0);
    BoxSphereTest(rec, box, Placed(0, 0, 0), sphere, Placed(1.3f, 1.4f, 0));  // 0.3-0.4-0.5
    ASSERT_EQ(rec.touching, 1);
    EXPECT_NEAR(rec.depth, 0.0f, 1e-6f);
}

TEST(SphereBox, ATurnedBoxPushesAlongItsOwnFace) {
    // A box turned 90 degrees about z: its local x axis is world y.
    TConvex box = BoxShape(V(2, 0.5f, 0.5f));
    neTransform frame = MakeTransform(V(0, 0, 1.57079633f), V(0, 0, 0));
    TContactRecord rec{};
    BoxSphereTest(rec, box, frame, SphereShape(0.5f), Placed(0, 2.3f, 0));
    ASSERT_EQ(rec.touching, 1);
    EXPECT_NEAR(rec.depth, 0.2f, 1e-5f);
    ExpectNear(rec.Normal(), V(0, -1, 0), 1e-5f);  // from the sphere (B) towards the box (A)
    // Here the box is A, so its contact point lies on its own face under the sphere.
    ExpectNear(rec.pointA, V(0, 2.0f, 0), 1e-5f);
}

TEST(SphereSphere, TouchAlongTheLineOfCentresButNotWhenJustMeeting) {
    TConvex one = SphereShape(1.0f);
    // Centres 1.5 apart with radii 1 overlap by 2 - 1.5 = 0.5; each contact point is on its own
    // sphere facing the other, A's at (1,0,0) and B's at 1.5 - 1 = 0.5.
    TContactRecord rec = Collide(one, Placed(0, 0, 0), one, Placed(1.5f, 0, 0));
    ASSERT_EQ(rec.touching, 1);
    EXPECT_NEAR(rec.depth, 0.5f, 1e-6f);
    ExpectNear(rec.Normal(), V(-1, 0, 0), 1e-6f);
    ExpectNear(rec.pointA, V(1, 0, 0), 1e-6f);
    ExpectNear(rec.pointB, V(0.5f, 0, 0), 1e-6f);

    TConvex half = SphereShape(0.5f);
    // Radii 1 and 0.5 with centres 1.5 apart only meet, which is not a contact.
    EXPECT_EQ(Collide(one, Placed(0, 0, 0), half, Placed(0, 1.5f, 0)).touching, 0);
}

TEST(SphereTriangle, KnownContactsThroughTheFaceAnEdgeAndAVertex) {
    TTestTriangle t = Triangle(V(0, 0, 0), V(0, 0, 2), V(2, 0, 0));
    struct Case {
        const char* what;
        neV3 centre;
        float radius;
        float depth;
        // The edge centre is 0.3*sqrt(2) from (0,0,1) on the edge along z, and the vertex centre
        // is 0.3*sqrt(3) from the origin; the face is hit from either side.
        neV3 onTriangle;
    } cases[] = {
        {"face", V(0.5f, 0.4f, 0.5f), 0.5f, 0.1f, V(0.5f, 0, 0.5f)},
        {"face from below", V(0.5f, -0.4f, 0.5f), 0.5f, 0.1f, V(0.5f, 0, 0.5f)},
        {"edge", V(-0.3f, 0.3f, 1), 0.5f, 0.0757359f, V(0, 0, 1)},
        {"vertex", V(-0.3f, 0.3f, -0.3f), 0.6f, 0.0803848f, V(0, 0, 0)},
    };
    for (const Case& k : cases) {
        TContactCandidate c;
        ASSERT_EQ(SphereTriangleTest(k.centre, k.radius, c, t), 1) << k.what;
        EXPECT_NEAR(c.depth, k.depth, 1e-5f) << k.what;
        ExpectNear(c.pointB, k.onTriangle, 1e-5f);
        // The expected normal points from the triangle point towards the centre, and point A is
        // the sphere's surface point facing the triangle.
        neV3 away = k.centre - k.onTriangle;
        away.Normalize();
        ExpectNear(c.normal, away, 1e-5f);
        ExpectNear(c.pointA, k.centre - c.normal * k.radius, 1e-5f);
    }
}

TEST(SphereTriangle, NearAnAcuteCornerBesideOneEdgeTheCornerTouches) {
    // Beyond edge 0 only, but before its start: the nearest triangle point
    // is vertex 0, 0.3317 away.
    TTestTriangle t = Triangle(V(0, 0, 0), V(0, 0, 2), V(2, 0, 1));
    neV3 centre = V(-0.3f, 0.1f, -0.1f);
    ASSERT_EQ(TriangleRegion(t, V(centre.x, 0, centre.z)), 1);
    TContactCandidate c;
    ASSERT_EQ(SphereTriangleTest(centre, 0.4f, c, t), 1);
    // sqrt(0.09 + 0.01 + 0.01) = sqrt(0.11) = 0.331662 from vertex 0.
    EXPECT_NEAR(c.depth, 0.4f - 0.331662f, 1e-5f);
    ExpectNear(c.pointB, V(0, 0, 0), 1e-6f);
    // Its own edge test leaves the corner to the vertex.
    TContactCandidate edgeOnly;
    edgeOnly.valid = 0;
    edgeOnly.depth = 100000.0f;
    SphereEdgeTest(centre, 0.4f, edgeOnly, t, 0);
    // The edge test leaves the shared candidate invalid, and the vertex test for vertex 0 then
    // fills it.
    EXPECT_EQ(edgeOnly.valid, 0);
    SphereVertexTest(centre, 0.4f, edgeOnly, t, 0);
    EXPECT_EQ(edgeOnly.valid, 1);
}

TEST(SphereTriangle, BeyondAnObtuseCornerTheNearerEdgeTouches) {
    // Past both edges at vertex 0 (an obtuse corner) and nearest to the
    // inside of edge 2: 0.291 from it, while the corner is 0.447 away.
    TTestTriangle t = Triangle(V(0, 0, 0), V(0, 0, 2), V(1, 0, -4));
    neV3 centre = V(-0.2f, 0, -0.4f);
    ASSERT_EQ(TriangleRegion(t, centre), 0);
    TContactCandidate c;
    ASSERT_EQ(SphereTriangleTest(centre, 0.35f, c, t), 1);
    // Edge 2 runs from (1,0,-4) to the origin; the centre's cross product with the direction
    // (1,0,-4) has length 1.2, so its distance is 1.2/sqrt(17) = 0.291.
    EXPECT_NEAR(c.depth, 0.35f - 1.2f / std::sqrt(17.0f), 1e-5f);
}

TEST(SphereTriangleList, TheDeeperTriangleWinsAndTheFirstOfEqualOnes) {
    TriangleList tris;
    tris.Add(V(-5, 0, -5), V(-5, 0, 5), V(5, 0, 0), 7);           // ground at 0
    tris.Add(V(-5, 0.1f, -5), V(-5, 0.1f, 5), V(5, 0.1f, 0), 8);  // ground at 0.1: deeper
    tris.Add(V(-5, 0, -5), V(-5, 0, 5), V(5, 0, 0), 9);           // the first again
    TConvex sphere = SphereShape(0.5f);
    // At 0.45 the sphere reaches 0.05 into the ground at 0 and 0.15 into the one at 0.1.
    neTransform at = Placed(0, 0.45f, 0);
    struct Case {
        std::vector<int32_t> order;
        float depth;
        int32_t material;
    } cases[] = {{{0, 1, 2}, 0.15f, 8}, {{0, 2}, 0.05f, 7}, {{2, 0}, 0.05f, 9}};
    // The deeper triangle wins wherever it stands in the order; of the two equal ones the first in
    // candidate order wins, so reversing them changes the material from 7 to 9.
    for (const Case& k : cases) {
        TContactRecord rec{};
        SphereTriangleListTest(rec, sphere, at, tris.In(k.order));
        ASSERT_EQ(rec.touching, 1);
        EXPECT_NEAR(rec.depth, k.depth, 1e-5f);
        EXPECT_EQ(rec.materialB, k.material);
        // The ground's normal points up, from the list (B) towards the sphere (A).
        ExpectNear(rec.Normal(), V(0, 1, 0), 1e-6f);
    }
}

TEST(SphereTriangleList, HeightTrianglesAnEmptyListAndAMissLeaveItUntouched) {
    TriangleList tris;
    tris.Add(V(-5, 0, -5), V(-5, 0, 5), V(5, 0, 0), 7, 1);
    TConvex sphere = SphereShape(0.5f);
    struct Case {
        const char* what;
        std::vector<int32_t> order;
        float height;
    } cases[] = {{"height triangle", {0}, 0.2f}, {"empty list", {}, 0.2f}, {"above the ground", {0}, 0.6f}};
    for (const Case& k : cases) {
        TContactRecord rec{};
        // Touching is preset to 1, so each case shows the test clears it rather than that a zeroed
        // record stays zero.
        rec.touching = 1;
        CollidePrimitives(rec, sphere, Placed(0, k.height, 0), tris.In(k.order), Placed(0, 0, 0));
        EXPECT_EQ(rec.touching, 0) << k.what;
    }
}

TEST(PairDispatch, PairsWithoutATestNeverTouchThoughTheyOverlap) {
    neV3 vertices[3] = {V(-5, 0, -5), V(-5, 0, 5), V(5, 0, 0)};
    TConvex triangle{};
    triangle.Reset();
    // A lone triangle shape over the same three vertices as the list below.
    triangle.SetTriangle(0, 1, 2, vertices);
    TriangleList ground(vertices[0], vertices[1], vertices[2]);
    TConvex ball = SphereShape(0.5f);
    TConvex capsule = CapsuleShape(0.5f, 1.0f);
    TConvex box = BoxShape(V(1, 1, 1));
    const neTransform at = Placed(0, 0.2f, 0);
    const neTransform origin = Placed(0, 0, 0);
    struct Case {
        const char* what;
        const TConvex* a;
        const neTransform* ta;
        const TConvex* b;
        const neTransform* tb;
    } cases[] = {
        {"sphere against a lone triangle", &ball, &at, &triangle, &origin},
        {"capsule against a lone triangle", &capsule, &at, &triangle, &origin},
        {"triangle list as A", &ground.list, &origin, &ball, &at},
        {"lone triangle as A", &triangle, &origin, &box, &at},
    };
    for (const Case& k : cases) {
        TContactRecord rec{};
        // Preset so that only a dispatch that writes the flag passes.
        rec.touching = 1;
        CollidePrimitives(rec, *k.a, *k.ta, *k.b, *k.tb);
        EXPECT_EQ(rec.touching, 0) << k.what;
    }
    // The same shapes the right way round do touch.
    EXPECT_EQ(Collide(ball, at, ground.list, origin).touching, 1);
    EXPECT_EQ(Collide(box, at, triangle, origin).touching, 1);
}
