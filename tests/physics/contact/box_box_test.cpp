// Box against box: known contacts worked out by hand, the face preference
// and tie rules, and the closest points of two edges.
#include <gtest/gtest.h>

#include "contact_test_util.h"
#include "tests/physics/physics_expect.h"

using namespace contact_test;

namespace {

constexpr float kQuarterTurn = 0.785398163f;  // 45 degrees

using physics_test::ExpectNear;

bool Collide(Box& a, Box& b, TContactCandidate& c) { return BoxBoxTest(a.test, c, b.test); }

const neV3 kCube = V(0.5f, 0.5f, 0.5f);
const neV3 kSlab = V(2.0f, 0.5f, 2.0f);

}  // namespace

TEST(BoxBox, SmallBoxSunkIntoSlabTouchesAlongUpWithTheCornerOfTheSmallBox) {
    Box a(Placed(0, 0.99f, 0), kCube);
    Box b(Placed(0, 0, 0), kSlab);
    TContactCandidate c;
    ASSERT_TRUE(Collide(a, b, c));
    ExpectNear(c.normal, V(0, 1, 0), 1e-6f);
    EXPECT_NEAR(c.depth, 0.01f, 1e-6f);
    EXPECT_EQ(c.edgeContact, 0);
    // B's top face replaces A's bottom face (equal depth, A's corner within
    // B's face): the point on A is A's lowest corner, the point on B lies on
    // B's top face above it.
    ExpectNear(c.pointA, V(0.5f, 0.49f, 0.5f), 1e-6f);
    ExpectNear(c.pointB, V(0.5f, 0.5f, 0.5f), 1e-6f);
}

TEST(BoxBox, TurnedBoxOnSlabTouchesAlongUp) {
    Box a(MakeTransform(V(0, kQuarterTurn, 0), V(0.3f, 0.98f, 0.2f)), kCube);
    Box b(Placed(0, 0, 0), kSlab);
    TContactCandidate c;
    ASSERT_TRUE(Collide(a, b, c));
    ExpectNear(c.normal, V(0, 1, 0), 1e-5f);
    EXPECT_NEAR(c.depth, 0.02f, 1e-5f);
    EXPECT_NEAR(c.pointA.y, 0.48f, 1e-5f);
    EXPECT_NEAR(c.pointB.y, 0.5f, 1e-5f);
}

TEST(BoxBox, CrossedEdgesTouchAlongUpAtTheirClosestPoints) {
    // A rests on its bottom edge (along z), B points its top edge (along x) up.
    Box a(MakeTransform(V(0, 0, kQuarterTurn), V(0, 1.4f, 0)), kCube);
    Box b(MakeTransform(V(kQuarterTurn, 0, 0), V(0, 0, 0)), kCube);
    TContactCandidate c;
    ASSERT_TRUE(Collide(a, b, c));
    EXPECT_EQ(c.edgeContact, 1);
    ExpectNear(c.normal, V(0, 1, 0), 1e-5f);
    EXPECT_NEAR(c.depth, 0.014214f, 2e-6f);
    ExpectNear(c.pointA, V(0, 1.4f - 0.70710678f, 0), 1e-5f);
    ExpectNear(c.pointB, V(0, 0.70710678f, 0), 1e-5f);
}

TEST(BoxBox, FacesExactlyTouchingOrApartGiveNoContact) {
    struct Case {
        const char* what;
        float y;
    } cases[] = {{"faces exactly touching", 1.0f}, {"a gap", 1.05f}, {"far above", 10.0f}};
    for (const Case& k : cases) {
        Box a(Placed(0, k.y, 0), kCube);
        Box b(Placed(0, 0, 0), kSlab);
        TContactCandidate c;
        EXPECT_FALSE(Collide(a, b, c)) << k.what;
    }
}

TEST(BoxBox, ANearlyEqualLaterFaceAxisWinsOnlyWithItsCornerWithinItsFace) {
    // X is a unit cube at the origin. Y sits on top of it with face-axis depth
    // 0.3 along y; the candidate is primed as an earlier axis would leave it.
    Box x(Placed(0, 0, 0), kCube);
    Box yInside(Placed(0, 0.7f, 0), kCube);      // its deepest corner lies within X's top face
    Box yOutside(Placed(0.7f, 0.7f, 0), kCube);  // its deepest corner lies beyond it

    struct Case {
        const char* what;
        const Box* y;
        float primed;
        bool taken;
    } cases[] = {
        {"much shallower: taken", &yOutside, 0.5f, true},
        {"shallower by less than 1e-4: earlier stays", &yInside, 0.30005f, false},
        {"equal within 1e-6, corner within the face: taken", &yInside, 0.3000004f, true},
        {"equal within 1e-6, corner beyond the face: earlier stays", &yOutside, 0.3000004f, false},
        {"deeper: earlier stays", &yInside, 0.2f, false},
    };
    for (const Case& k : cases) {
        TContactCandidate c;
        c.depth = k.primed;
        c.valid = 1;
        c.normal = V(1, 0, 0);
        ASSERT_TRUE(BoxBoxFaceAxisTest(x.test, c, k.y->test, 1)) << k.what;
        if (k.taken) {
            EXPECT_NEAR(c.depth, 0.3f, 1e-6f) << k.what;
            ExpectNear(c.normal, V(0, 1, 0), 0);
            ExpectNear(c.pointB, c.pointA + c.normal * c.depth, 1e-6f);
        } else {
            EXPECT_EQ(c.depth, k.primed) << k.what;
            ExpectNear(c.normal, V(1, 0, 0), 0);
        }
    }
}

TEST(BoxBox, AnEdgeAxisAsDeepAsTheBestFaceDoesNotWin) {
    Box a(MakeTransform(V(0, 0, kQuarterTurn), V(0, 1.4f, 0)), kCube);
    Box b(MakeTransform(V(kQuarterTurn, 0, 0), V(0, 0, 0)), kCube);
    // Axis z of A x axis x of B is the vertical edge axis.
    TContactCandidate e;
    e.valid = 0;
    e.depth = 100000.0f;
    ASSERT_TRUE(BoxBoxEdgeAxisTest(a.test, e, b.test, 2, 0));
    ASSERT_EQ(e.valid, 1);
    float depth = e.depth;

    TContactCandidate again;
    again.valid = 0;
    again.depth = depth;
    ASSERT_TRUE(BoxBoxEdgeAxisTest(a.test, again, b.test, 2, 0));
    EXPECT_EQ(again.valid, 0);
}

TEST(BoxBox, ParallelEdgeAxesAreSkipped) {
    Box a(Placed(0, 3, 0), kCube);  // far apart, but every edge pair is parallel
    Box b(Placed(0, 0, 0), kCube);
    for (int i = 0; i < 3; ++i) {
        TContactCandidate e;
        e.valid = 0;
        e.depth = 100000.0f;
        EXPECT_TRUE(BoxBoxEdgeAxisTest(a.test, e, b.test, i, i));
        EXPECT_EQ(e.valid, 0);
    }
}

TEST(EdgeClosestPoints, CrossingEdgesGiveTheirClosestPoints) {
    TContactCandidate e;
    e.edgeA[0] = V(-1, 1, 0);
    e.edgeA[1] = V(1, 1, 0);
    e.edgeB[0] = V(0.25f, 0, -1);
    e.edgeB[1] = V(0.25f, 0, 1);
    e.depth = 0.7f;
    TContactCandidate c;
    c.pointA = V(9, 9, 9);
    c.pointB = V(9, 9, 9);
    EXPECT_EQ(EdgeEdgeClosestPoints(e, c), 1);
    ExpectNear(c.pointA, V(0.25f, 1, 0), 1e-6f);
    ExpectNear(c.pointB, V(0.25f, 0, 0), 1e-6f);
    EXPECT_EQ(c.depth, 0.7f);
}

TEST(EdgeClosestPoints, PointsBeyondAnEdgeOrParallelEdgesKeepTheOldPointsWithTheNewDepth) {
    struct Case {
        const char* what;
        neV3 a0, a1, b0, b1;
    } cases[] = {
        {"closest point beyond edge B", V(-1, 1, 0), V(1, 1, 0), V(0.25f, 0, 0.5f), V(0.25f, 0, 1)},
        {"closest point at the far end of edge A (s = 1)", V(-1, 1, 0), V(0.25f, 1, 0), V(0.25f, 0, -1),
         V(0.25f, 0, 1)},
        {"parallel edges", V(-1, 1, 0), V(1, 1, 0), V(-1, 0, 0), V(1, 0, 0)},
        {"degenerate edge", V(0, 1, 0), V(0, 1, 0), V(-1, 0, 0), V(1, 0, 0)},
    };
    for (const Case& k : cases) {
        TContactCandidate e;
        e.edgeA[0] = k.a0;
        e.edgeA[1] = k.a1;
        e.edgeB[0] = k.b0;
        e.edgeB[1] = k.b1;
        e.depth = 0.3f;
        TContactCandidate c;
        c.pointA = V(5, 6, 7);
        c.pointB = V(8, 9, 10);
        c.depth = 1.0f;
        EXPECT_EQ(EdgeEdgeClosestPoints(e, c), 0) << k.what;
        ExpectNear(c.pointA, V(5, 6, 7), 0);
        ExpectNear(c.pointB, V(8, 9, 10), 0);
        EXPECT_EQ(c.depth, 0.3f) << k.what;
    }
}

TEST(SegmentClosestPoints, WritesUnclampedParametersAndTheGap) {
    TContactCandidate c;
    c.edgeA[0] = V(0, 1, 0);
    c.edgeA[1] = V(1, 1, 0);
    c.edgeB[0] = V(2, 0, -1);
    c.edgeB[1] = V(2, 0, 1);
    float s = 0, t = 0;
    EXPECT_EQ(SegmentClosestPoints(c, s, t), 1);
    EXPECT_NEAR(s, 2.0f, 1e-6f);
    EXPECT_NEAR(t, 0.5f, 1e-6f);
    EXPECT_EQ(c.valid, 0);  // s lies beyond segment A
    EXPECT_NEAR(c.depth, 1.0f, 1e-6f);

    c.edgeB[0] = V(0.5f, 0, -1);
    c.edgeB[1] = V(0.5f, 0, 1);
    EXPECT_EQ(SegmentClosestPoints(c, s, t), 1);
    EXPECT_EQ(c.valid, 1);

    c.edgeB[0] = V(0, 0, 0);
    c.edgeB[1] = V(1, 0, 0);  // parallel
    EXPECT_EQ(SegmentClosestPoints(c, s, t), 0);
    EXPECT_EQ(c.valid, 0);
}

TEST(BoxCorners, FollowTheSignOrder) {
    Box b(Placed(1, 2, 3), V(0.5f, 1, 2));
    ComputeBoxCorners(b.test);
    EXPECT_EQ(b.test.cornersValid, 1);
    ExpectNear(b.test.corners[0], V(1.5f, 3, 5), 0);
    ExpectNear(b.test.corners[1], V(1.5f, 3, 1), 0);
    ExpectNear(b.test.corners[2], V(1.5f, 1, 5), 0);
    ExpectNear(b.test.corners[4], V(0.5f, 3, 5), 0);
    ExpectNear(b.test.corners[7], V(0.5f, 1, 1), 0);
}
