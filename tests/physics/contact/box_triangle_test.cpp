// Box against terrain triangles: known contacts, the triangle-list rules,
// height triangles and the triangle regions.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "contact_test_util.h"
#include "ne_physics.h"
#include "physics/collision/convex.h"
#include "physics/solver/contact_record.h"
#include "tests/physics/physics_expect.h"
#include "tests/physics/physics_test_support.h"

using namespace contact_test;

namespace {

using physics_test::ExpectNear;

// A flat square of two triangles in y = height, both wound with their
// normal up, each with its own material.
struct FlatGround : physics_test::TerrainMesh {
    explicit FlatGround(float height, int materialFirst = 7, int materialSecond = 9, float reach = 10.0f) {
        vertices = {V(-reach, height, -reach), V(-reach, height, reach), V(reach, height, reach),
                    V(reach, height, -reach)};
        AddTriangle(0, 1, 2, materialFirst);
        AddTriangle(0, 2, 3, materialSecond);
    }
    bool Test(Box& box, const std::vector<int32_t>& order, TContactCandidate& c, int32_t& material) {
        return BoxTriangleArrayTest(box.test, order.data(), int32_t(order.size()), triangles.data(), vertices.data(), c,
                                    material);
    }
};

TTestTriangle Triangle(const neV3& a, const neV3& b, const neV3& c) {
    TTestTriangle t;
    SetUpTestTriangle(t, a, b, c);
    return t;
}

// The lowest corner of a box.
neV3 LowestCorner(const Box& b) {
    neV3 c[8];
    Corners(b, c);
    neV3 low = c[0];
    for (const neV3& p : c)
        if (p.y < low.y) low = p;
    return low;
}

}  // namespace

TEST(BoxTriangleList, BoxSunkIntoFlatGroundTouchesWithTheFirstTrianglesMaterial) {
    FlatGround ground(0.0f);
    Box box(Placed(0, 0.95f, 0), V(1, 1, 1));
    TContactCandidate c;
    int32_t material = -1;
    ASSERT_TRUE(ground.Test(box, {0, 1}, c, material));
    EXPECT_NEAR(c.depth, 0.05f, 1e-6f);
    ExpectNear(c.normal, V(0, 1, 0), 1e-6f);
    EXPECT_EQ(material, 7);
    // The same depth in the other candidate order: the first listed wins.
    ASSERT_TRUE(ground.Test(box, {1, 0}, c, material));
    EXPECT_EQ(material, 9);
}

TEST(BoxTriangleList, FaceOnThePlaneOrAboveItGivesNoContact) {
    FlatGround ground(0.0f);
    struct Case {
        const char* what;
        float y;
    } cases[] = {{"face lying on the plane", 1.0f}, {"a gap", 1.1f}};
    for (const Case& k : cases) {
        Box box(Placed(0, k.y, 0), V(1, 1, 1));
        TContactCandidate c;
        int32_t material = -1;
        EXPECT_FALSE(ground.Test(box, {0, 1}, c, material)) << k.what;
        EXPECT_EQ(material, -1) << k.what;
    }
}

TEST(BoxTriangleList, TrianglesOfOtherFlagsNeverTouch) {
    FlatGround ground(0.0f);
    ground.triangles[0].flag = 2;
    ground.triangles[1].flag = -1;
    Box box(Placed(0, 0.5f, 0), V(1, 1, 1));
    TContactCandidate c;
    int32_t material = -1;
    EXPECT_FALSE(ground.Test(box, {0, 1}, c, material));
}

TEST(BoxTriangle, CornerPokingThroughTheFaceTouchesAlongTheNormalAtThatCorner) {
    // A cube tipped onto a corner, that corner 0.02 below a large triangle
    // (the next corner stays 0.035 higher, above it).
    Box box(MakeTransform(V(0.785398163f, 0, 0.615479709f), V(0, 0, 0)), V(0.5f, 0.5f, 0.5f));
    neV3 low = LowestCorner(box);
    float plane = low.y + 0.02f;
    TTestTriangle t = Triangle(V(-10, plane, -10), V(-10, plane, 10), V(10, plane, 0));
    TContactCandidate c;
    ASSERT_TRUE(BoxTriangleSat(box.test, c, t));
    EXPECT_EQ(c.edgeContact, 0);
    ExpectNear(c.normal, V(0, 1, 0), 1e-6f);
    EXPECT_NEAR(c.depth, 0.02f, 1e-5f);
    ExpectNear(c.pointA, low, 1e-5f);
}

TEST(BoxTriangle, VertexPokingIntoABoxFaceTouchesAlongThatAxis) {
    Box box(Placed(0, 0, 0), V(1, 1, 1));
    TTestTriangle t = Triangle(V(0, 0.9f, 0), V(-0.5f, 3, -0.5f), V(0.5f, 3, -0.5f));
    TContactCandidate c;
    ASSERT_TRUE(BoxTriangleSat(box.test, c, t));
    EXPECT_EQ(c.edgeContact, 0);
    ExpectNear(c.normal, V(0, -1, 0), 1e-6f);
    EXPECT_NEAR(c.depth, 0.1f, 1e-6f);
    ExpectNear(c.pointA, V(0, 0.9f, 0), 1e-6f);
}

TEST(BoxTriangle, BoxBesideATriangleOverlappingItsPlaneIsSeparated) {
    Box box(Placed(3, 0, 0), V(1, 1, 1));
    TTestTriangle t = Triangle(V(-1, 0, -1), V(-1, 0, 1), V(1.5f, 0, 0));
    TContactCandidate c;
    EXPECT_FALSE(BoxTriangleSat(box.test, c, t));
    // The same box turned 45 degrees about y still misses the tip at x = 1.5.
    Box turned(MakeTransform(V(0, 0.785398163f, 0), V(3, 0, 0)), V(1, 1, 1));
    EXPECT_FALSE(BoxTriangleSat(turned.test, c, t));
}

TEST(BoxTriangle, DegenerateTrianglesNeverTouch) {
    Box box(Placed(0, 0, 0), V(1, 1, 1));
    struct Case {
        const char* what;
        neV3 a, b, c;
    } cases[] = {
        {"collinear inside the box", V(-0.5f, 0, 0), V(0, 0, 0), V(0.5f, 0, 0)},
        {"one point", V(0.2f, 0.1f, 0), V(0.2f, 0.1f, 0), V(0.2f, 0.1f, 0)},
        {"two equal vertices", V(-0.5f, 0, 0), V(0.5f, 0, 0), V(0.5f, 0, 0)},
    };
    for (const Case& k : cases) {
        TTestTriangle t = Triangle(k.a, k.b, k.c);
        TContactCandidate c;
        EXPECT_FALSE(BoxTriangleSat(box.test, c, t)) << k.what;
    }
}

TEST(BoxTriangle, SingleTrianglePrimitiveTouchesWithItsMaterialAndWorldTransform) {
    // The triangle primitive's vertices are carried by its transform: a
    // triangle at y = 0 placed 0.5 higher meets a box whose bottom is at 0.45.
    neV3 verts[3] = {V(-10, 0, -10), V(-10, 0, 10), V(10, 0, 10)};
    TConvex tri{};
    tri.kind = PrimitiveTriangle;
    tri.triangleIndex[0] = 0;
    tri.triangleIndex[1] = 1;
    tri.triangleIndex[2] = 2;
    tri.vertices = verts;
    tri.materialIndex = 12;
    TConvex box{};
    box.kind = PrimitiveBox;
    box.boxHalf = V(0.5f, 0.5f, 0.5f);
    box.materialIndex = 3;

    neTransform boxFrame = Placed(2, 0.95f, 2);
    neTransform triFrame = Placed(0, 0.5f, 0);
    TContactRecord rec{};
    rec.materialB = -1;
    BoxTriangleTest(rec, box, boxFrame, tri, triFrame);
    ASSERT_EQ(rec.touching, 1);
    EXPECT_NEAR(rec.depth, 0.05f, 1e-6f);
    ExpectNear(rec.Normal(), V(0, 1, 0), 1e-6f);
    EXPECT_EQ(rec.materialB, 12);
    ExpectNear(rec.pointA, rec.pointB, 0);  // a face contact: both points are the corner
}

TEST(HeightTriangle, TheDeepestCornerWithinTheOutlineSeenFromAboveWins) {
    // The box leans so that its -x corners are deepest, but only the corner
    // near (0.5, 0.5) lies over the small triangle.
    Box box(MakeTransform(V(0, 0, 0.05f), V(0, 0.45f, 0)), V(0.5f, 0.5f, 0.5f));
    ComputeBoxCorners(box.test);
    const neV3& over = box.test.corners[2];  // (+x, -y, +z)
    TTestTriangle t = Triangle(V(0.4f, 0, 0.4f), V(0.4f, 0, 0.8f), V(0.8f, 0, 0.4f));
    TContactCandidate c;
    c.valid = 0;
    ASSERT_TRUE(BoxHeightTriangleTest(box.test, c, t));
    EXPECT_NEAR(c.depth, -over.y, 1e-6f);
    ExpectNear(c.pointA, over, 0);
    ExpectNear(c.pointB, V(over.x, 0, over.z), 1e-6f);
    ExpectNear(c.normal, V(0, 1, 0), 1e-6f);
}

TEST(HeightTriangle, NormalPointsUpForEitherWindingAndTheFirstOfEqualCornersStays) {
    Box box(Placed(0, 0.4f, 0), V(0.5f, 0.5f, 0.5f));
    TTestTriangle wound[2] = {Triangle(V(-5, 0, -5), V(-5, 0, 5), V(5, 0, 0)),
                              Triangle(V(-5, 0, -5), V(5, 0, 0), V(-5, 0, 5))};
    for (const TTestTriangle& t : wound) {
        TContactCandidate c;
        ASSERT_TRUE(BoxHeightTriangleTest(box.test, c, t));
        EXPECT_NEAR(c.depth, 0.1f, 1e-6f);
        ExpectNear(c.normal, V(0, 1, 0), 1e-6f);
        ExpectNear(c.pointA, V(0.5f, -0.1f, 0.5f), 1e-6f);  // corner 2, the first low corner
    }
}

TEST(HeightTriangle, NoContactOnTheSurfaceOrOnAStandingTriangle) {
    TContactCandidate c;
    Box resting(Placed(0, 0.5f, 0), V(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(BoxHeightTriangleTest(resting.test, c, Triangle(V(-5, 0, -5), V(-5, 0, 5), V(5, 0, 0))));
    // A wall through the box: no height to drop onto.
    Box sunk(Placed(0, 0, 0), V(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(BoxHeightTriangleTest(sunk.test, c, Triangle(V(0, -5, -5), V(0, 5, -5), V(0, 0, 5))));
}

TEST(HeightTriangle, ListTestUsesTheDropForFlagOne) {
    FlatGround ground(0.0f);
    ground.triangles[0].flag = 1;
    ground.triangles[1].flag = 1;
    Box box(Placed(0, 0.4f, 0), V(0.5f, 0.5f, 0.5f));
    TContactCandidate c;
    int32_t material = -1;
    ASSERT_TRUE(ground.Test(box, {0, 1}, c, material));
    EXPECT_NEAR(c.depth, 0.1f, 1e-6f);
    ExpectNear(c.normal, V(0, 1, 0), 1e-6f);
}

TEST(TriangleRegion, InsideForEitherWindingAndEdgeOrVertexCodesOutside) {
    const neV3 a = V(0, 0, 0), b = V(4, 0, 0), c = V(0, 0, 4);
    // Points named by where they lie: the code says vertex 2k or edge 2k+1
    // of the triangle as it is wound.
    for (int winding = 0; winding < 2; ++winding) {
        TTestTriangle t = winding == 0 ? Triangle(a, b, c) : Triangle(a, c, b);
        const neV3& t1 = t.vertex[1];
        const neV3& t2 = t.vertex[2];
        EXPECT_EQ(TriangleRegion(t, V(1, 0, 1)), -1) << winding;
        EXPECT_EQ(TriangleRegion(t, V(1, 5, 1)), -1) << winding;  // height does not matter
        // Beyond edge 0 (T0..T1) only.
        neV3 mid01 = (t.vertex[0] + t1) * 0.5f;
        neV3 out01 = mid01 + (mid01 - t2) * 0.5f;
        EXPECT_EQ(TriangleRegion(t, out01), 1) << winding;
        // Beyond edge 1 only.
        neV3 mid12 = (t1 + t2) * 0.5f;
        EXPECT_EQ(TriangleRegion(t, mid12 + (mid12 - t.vertex[0]) * 0.5f), 3) << winding;
        // Beyond edge 2 only.
        neV3 mid20 = (t2 + t.vertex[0]) * 0.5f;
        EXPECT_EQ(TriangleRegion(t, mid20 + (mid20 - t1) * 0.5f), 5) << winding;
        // Beyond the two edges that meet at each vertex.
        EXPECT_EQ(TriangleRegion(t, V(-1, 0, -1)), 0) << winding;
        EXPECT_EQ(TriangleRegion(t, t1 + (t1 - V(4.0f / 3, 0, 4.0f / 3)) * 0.5f), 2) << winding;
        EXPECT_EQ(TriangleRegion(t, t2 + (t2 - V(4.0f / 3, 0, 4.0f / 3)) * 0.5f), 4) << winding;
    }
}

TEST(EdgeNormals, PointOutOfTheTriangleInItsPlane) {
    TTestTriangle t = Triangle(V(0, 0, 0), V(4, 0, 0), V(0, 0, 4));
    ComputeEdgeNormals(t);
    ExpectNear(t.edgeNormal[0], V(0, 0, -1), 1e-6f);
    ExpectNear(t.edgeNormal[1], V(0.70710678f, 0, 0.70710678f), 1e-6f);
    ExpectNear(t.edgeNormal[2], V(-1, 0, 0), 1e-6f);
    ExpectNear(t.vertexNormal[0], V(-0.70710678f, 0, -0.70710678f), 1e-6f);
}

TEST(BoxTriangle, ABoxLyingAlongALargeTriangleTouchesAtItsOwnCorner) {
    // Box face and triangle meet at equal depth on the triangle normal and on
    // the box axis; rounding must not hand the contact to a far triangle
    // vertex.
    std::mt19937 gen(1u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int contacts = 0;
    for (int k = 0; k < 20000; ++k) {
        neM3 r;
        r.RotateXYZ(V(0.3f * u(gen), 3 * u(gen), 0.3f * u(gen)));
        neV3 c = V(5 * u(gen), 2 * u(gen), 5 * u(gen));
        TTestTriangle t = Triangle(c + r[0] * -30 + r[2] * -30, c + r[0] * -30 + r[2] * 60, c + r[0] * 60 + r[2] * -30);
        neV3 half = V(1.0f + 0.5f * u(gen), 0.4f, 1.5f + u(gen));
        neTransform frame;
        frame.rot = r;
        frame.pos = c + r[0] * (3 * u(gen)) + r[2] * (3 * u(gen)) + r[1] * (half.y - 0.025f * (u(gen) + 1));
        Box box(frame, half);
        TContactCandidate hit;
        if (!BoxTriangleSat(box.test, hit, t)) continue;
        ++contacts;
        ASSERT_TRUE(PointInBox(box.Grown(1e-3f), hit.pointA)) << k;
    }
    EXPECT_GT(contacts, 19000);
}

TEST(HeightTriangle, ACornerOnTheLineOfAnEdgeBeyondTheTriangleIsOutside) {
    // The corner (0, -0.1, -1) lies on the line of the edge from (0, 0, 2) to
    // the origin, past its end: outside the outline, though one of the three
    // side products is zero.
    TTestTriangle t = Triangle(V(0, 0, 0), V(2, 0, 0), V(0, 0, 2));
    Box box(Placed(0.05f, -0.05f, -1.05f), V(0.05f, 0.05f, 0.05f));
    TContactCandidate c;
    EXPECT_FALSE(BoxHeightTriangleTest(box.test, c, t));
}
