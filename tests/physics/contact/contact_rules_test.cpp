// Two rules a car meets on the terrain: a box edge that crosses a triangle
// edge touches edge to edge, with a point on each edge; and a contact of no
// depth (a corner resting exactly on the ground) stands for a body of one
// geometry but is dropped for a body of several, such as a car's two boxes.
#include <gtest/gtest.h>

#include <vector>

#include "contact_test_util.h"
#include "physics/collision/convex.h"
#include "physics/core/pool.h"
#include "physics/solver/contact_record.h"
#include "tests/physics/physics_expect.h"
#include "tests/physics/physics_test_support.h"

using namespace contact_test;

namespace {

using physics_test::ExpectNear;

// Distance from p to the segment a..b.
float DistanceToSegment(const neV3& p, const neV3& a, const neV3& b) {
    const neV3 ab = b - a;
    float s = (p - a).Dot(ab) / ab.Dot(ab);
    s = s < 0 ? 0 : s > 1 ? 1 : s;
    const neV3 d = p - (a + ab * s);
    return std::sqrt(d.Dot(d));
}

// How far p lies from the nearest edge of the box (0 on an edge): of its
// local coordinates, the two nearest a face must sit on their faces and the
// third within the box.
float DistanceToBoxEdge(const Box& b, const neV3& p) {
    const neV3 l = ToLocal(b, p);
    float off[3];
    for (int k = 0; k < 3; ++k) off[k] = std::fabs(std::fabs(l[k]) - b.half[k]);
    const int inner = off[0] > off[1] ? (off[0] > off[2] ? 0 : 2) : (off[1] > off[2] ? 1 : 2);
    float d = 0;
    for (int k = 0; k < 3; ++k)
        if (k != inner) d = std::max(d, off[k]);
    return std::fabs(l[inner]) <= b.half[inner] + 1e-5f ? d : 1e9f;
}

// A triangle in y = 0 whose edge 0 runs along x at z = 0, the triangle on
// the -z side, its normal up.
const neV3 kTri[3] = {V(-4, 0, 0), V(4, 0, 0), V(0, 0, -4)};

}  // namespace

TEST(BoxTriangleEdges, ABoxEdgeOverTheTriangleEdgeTouchesWithAPointOnEach) {
    // A unit cube turned on all three axes, above and beyond the triangle's
    // edge, one of its edges dipping across it: pushing the cube up and out
    // over the edge is shorter than lifting it off the plane or sliding it
    // along any of its own axes.
    const Box box(MakeTransform(V(-0.95f, -0.7f, 0.75f), V(-0.7f, 0.5f, 1.2f)), V(1, 1, 1));
    TTestTriangle t;
    SetUpTestTriangle(t, kTri[0], kTri[1], kTri[2]);
    TContactCandidate c;
    Box work = box;
    ASSERT_TRUE(BoxTriangleSat(work.test, c, t));
    EXPECT_EQ(c.edgeContact, 1);
    EXPECT_GT(c.depth, 0.05f);
    EXPECT_LT(DistanceToSegment(c.pointB, kTri[0], kTri[1]), 1e-5f) << "point on B lies on the triangle's edge";
    EXPECT_LT(DistanceToBoxEdge(box, c.pointA), 1e-5f) << "point on A lies on an edge of the box";
    // The two closest points are a depth apart along the normal, which
    // stands across the triangle's edge and leads from the triangle to the box.
    ExpectNear(c.pointB - c.pointA, c.normal * c.depth, 1e-5f);
    EXPECT_NEAR(c.normal.Dot(kTri[1] - kTri[0]), 0.0f, 1e-5f);
    EXPECT_GT(c.normal.y, 0.1f);
    EXPECT_GT(c.normal.z, 0.1f);
    // Lifting the cube off the plane would take far more.
    neV3 corners[8];
    Corners(box, corners);
    float lowest = 0;
    for (const neV3& p : corners) lowest = std::min(lowest, p.y);
    EXPECT_GT(-lowest, 2 * c.depth);

    // The single-triangle test hands both points on; a corner poking through
    // the face gives that corner as both.
    neV3 vertices[3] = {kTri[0], kTri[1], kTri[2]};
    TConvex triangle, cube;
    triangle.Reset();
    triangle.SetTriangle(0, 1, 2, vertices);
    cube.Reset();
    cube.SetBoxSize(2, 2, 2);
    neTransform identity;
    identity.SetIdentity();
    const struct {
        const char* what;
        neTransform frame;
        bool edge;
    } cases[] = {
        {"edge over edge", box.frame, true},
        {"corner through the face", MakeTransform(V(0.785398163f, 0, 0.615479709f), V(0, 1.66f, -1.5f)), false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TContactRecord rec{};
        BoxTriangleTest(rec, cube, k.frame, triangle, identity);
        ASSERT_EQ(rec.touching, 1);
        TContactCandidate want;
        Box b(k.frame, V(1, 1, 1));
        ASSERT_TRUE(BoxTriangleSat(b.test, want, t));
        EXPECT_EQ(want.edgeContact, k.edge);
        ExpectNear(rec.pointA, want.pointA, 1e-6f);
        ExpectNear(rec.pointB, k.edge ? want.pointB : want.pointA, 1e-6f);
        ExpectNear(rec.Normal(), want.normal, 1e-6f);
        EXPECT_EQ(rec.depth, want.depth);
    }
}

namespace {

// A body of one geometry or of two under a bounding box; the second
// geometry stays well away from every contact.
struct TestBody {
    neTransform frame;
    TConvex first, second, bounding;
    int geometries;

    explicit TestBody(int count) : geometries(count) {
        frame.SetIdentity();
        first.Reset();
        second.Reset();
        bounding.Reset();
    }
    TCollisionSide Side() {
        first.next = geometries > 1 ? &second : nullptr;
        second.next = nullptr;
        return {geometries > 1 ? &bounding : &first, &first, geometries, &frame};
    }
};

// A unit cube tipped onto one corner, that corner exactly on the plane
// y = 0 (the depth there is exactly 0), with another cube above it.
struct TippedBody : TestBody {
    explicit TippedBody(int count) : TestBody(count) {
        frame = MakeTransform(V(0.6f, 0.3f, 0.2f), V(0.5f, 0, -0.3f));
        // The corner's depth below the plane is the sum of the half axes'
        // heights; the centre stands exactly that high.
        TTestBox test;
        SetUpTestBox(test, nullptr, frame, V(1, 1, 1));
        frame.pos.y = std::fabs(test.halfAxes[0].y) + std::fabs(test.halfAxes[1].y) + std::fabs(test.halfAxes[2].y);
        first.SetBoxSize(2, 2, 2);
        second.SetBoxSize(2, 2, 2);
        second.localTransform.pos = V(0, 6, 0);
        bounding.SetBoxSize(3, 10, 3);
        bounding.localTransform.pos = V(0, 3, 0);
    }
};

// One large triangle in y = 0, with a box beside it far off.
struct GroundBody : TestBody {
    neV3 vertices[3] = {V(-10, 0, -10), V(-10, 0, 10), V(10, 0, 0)};

    explicit GroundBody(int count) : TestBody(count) {
        first.SetTriangle(0, 1, 2, vertices);
        second.SetBoxSize(1, 1, 1);
        second.localTransform.pos = V(40, 0, 40);
        bounding.SetBoxSize(100, 2, 100);
        bounding.localTransform.pos = V(0, -0.5f, 0);
    }
};

}  // namespace

TEST(ZeroDepthPairs, ACornerExactlyOnTheGroundTouchesOnlyBodiesOfOneGeometryEach) {
    {
        // The corner touches at a depth of exactly 0, and no axis separates.
        TippedBody body(1);
        Box box(body.frame, V(1, 1, 1));
        GroundBody ground(1);
        TTestTriangle t;
        SetUpTestTriangle(t, ground.vertices[0], ground.vertices[1], ground.vertices[2]);
        TContactCandidate c;
        ASSERT_TRUE(BoxTriangleSat(box.test, c, t));
        ASSERT_EQ(c.depth, 0.0f);
    }
    const struct {
        int bodyGeometries;
        int groundGeometries;
        bool touching;
    } cases[] = {{1, 1, true}, {2, 1, false}, {1, 2, false}, {2, 2, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.bodyGeometries << " geometries against " << k.groundGeometries);
        TippedBody body(k.bodyGeometries);
        GroundBody ground(k.groundGeometries);
        TContactRecord rec{};
        rec.touching = 1;
        CollideBodies(rec, body.Side(), ground.Side());
        EXPECT_EQ(rec.touching, k.touching);
        if (!k.touching) continue;
        EXPECT_EQ(rec.depth, 0.0f);
        ExpectNear(rec.Normal(), V(0, 1, 0), 1e-6f);
        EXPECT_EQ(rec.geometryA, &body.first);
        EXPECT_EQ(rec.geometryB, &ground.first);
    }

    // The terrain's triangle list stands for a body of one geometry: the
    // corner touches a lone cube but not a car of two boxes.
    GroundBody ground(1);
    TGrowableArray<neTerrainTriangle> triangles;
    triangles.Reserve(1, nullptr, 0);
    neTerrainTriangle tri;
    tri.indices[0] = 0;
    tri.indices[1] = 1;
    tri.indices[2] = 2;
    tri.materialID = 5;
    triangles.Append(tri);
    TGrowableArray<int32_t> candidates;
    candidates.Reserve(1, nullptr, 0);
    candidates.Append(0);
    TConvex list;
    list.Reset();
    list.SetTriangleList(&candidates, &triangles, ground.vertices);
    neTransform identity;
    identity.SetIdentity();
    for (int geometries : {1, 2}) {
        TippedBody body(geometries);
        TContactRecord rec{};
        rec.touching = 1;
        CollideBodies(rec, body.Side(), PrimitiveSide(list, identity));
        EXPECT_EQ(rec.touching, geometries == 1) << geometries << " geometries on the terrain";
        if (rec.touching) {
            EXPECT_EQ(rec.materialB, 5);
        }
    }
}
