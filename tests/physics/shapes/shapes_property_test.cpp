// The sphere and capsule tests against brute-force distance references on
// thousands of random poses: a contact exactly when the shapes meet; on
// contact a unit normal, a depth of the radii less the true distance, and a
// normal along which the first shape comes free when moved by the depth.
#include <gtest/gtest.h>

#include "shapes_test_util.h"

using namespace shapes_test;

namespace {

// Samples within this of the reach are skipped, so that rounding on either side of the boundary
// between the single-precision tests and the double-precision references is not judged as a
// disagreement.
constexpr double kUndecided = 2e-4;  // shapes this close to touching are not judged
// Moved out along the normal by depth plus this, a shape must come free; where it is checked,
// moved by depth less this it must still overlap, which pins the depth to within 1e-3.
constexpr float kShift = 1e-3f;
constexpr float kDepthTolerance = 2e-4f;

using contact_test::Tally;

// A thousand samples or more both touched and stayed apart.
void ExpectBothOutcomes(const Tally& tally) {
    // Requiring over a thousand of each stops a sampler whose ranges made every pose touch, or
    // none, from passing with half its checks never run.
    EXPECT_GT(tally.contacts, 1000);
    EXPECT_GT(tally.apart, 1000);
}

// A random triangle within 2 of the origin; false for a sliver (those are
// judged by the rule for triangles without area).
bool RandomTriangle(Random& rnd, neV3 v[3], TTestTriangle& t) {
    for (int k = 0; k < 3; ++k) v[k] = rnd.Vector(-2.0f, 2.0f);
    // The cross product's length is twice the area, so a triangle of area below 0.025 is refused
    // and the caller skips the sample.
    if ((v[1] - v[0]).Cross(v[2] - v[0]).Length() < 0.05f) return false;
    SetUpTestTriangle(t, v[0], v[1], v[2]);
    return true;
}

// A per-triangle test's candidate as the list test would hand it on.
TContactRecord RecordOf(bool hit, const TContactCandidate& c) {
    TContactRecord rec{};
    rec.touching = hit;
    rec.depth = c.depth;
    rec.frame[2] = c.normal;
    rec.pointA = c.pointA;
    rec.pointB = c.pointB;
    return rec;
}

::testing::AssertionResult Agrees(const TContactRecord& rec, double distance, double reach) {
    // A contact is expected exactly when the distance is strictly below the reach; shapes that
    // only meet count as apart.
    bool truth = distance < reach;
    if ((rec.touching != 0) != truth)
        return ::testing::AssertionFailure() << (rec.touching ? "contact where apart" : "missed contact")
                                             << " at distance " << distance << " for reach " << reach;
    // A contact must also have a finite depth, normal and points, and a normal of length 1 within
    // 1e-4; a miss is not checked for these.
    if (rec.touching && !(IsFiniteRecord(rec) && IsUnit(rec.Normal())))
        return ::testing::AssertionFailure() << "broken contact";
    return ::testing::AssertionSuccess();
}

// Takes the transform by value and shifts only its position, so the caller's frame is left as it
// was.
neTransform Moved(neTransform t, const neV3& d) {
    t.pos += d;
    return t;
}

// A random capsule frame: any axis direction.
neTransform RandomFrame(Random& rnd, float reach) { return rnd.Frame(reach); }

}  // namespace

TEST(SphereProperties, BoxSphereAgreesWithClampingTheCentreIntoTheBox) {
    Random rnd(31u);
    Tally tally;
    for (int n = 0; n < 6000; ++n) {
        neTransform boxFrame = RandomFrame(rnd, 0.5f);
        TConvex box = BoxShape(rnd.Vector(0.1f, 1.2f));
        TConvex sphere = SphereShape(rnd.Uniform(0.05f, 1.0f));
        neTransform at = Placed(0, 0, 0);
        at.pos = rnd.Vector(-1.8f, 1.8f);
        // Zero for a centre inside the box, which therefore always counts as a contact.
        double dist = PointBoxDistance(D3(at.pos), boxFrame, box.boxHalf);
        if (std::fabs(dist - sphere.radius) < kUndecided) continue;
        TContactRecord rec{};
        // With the sphere as A the normal points from the box towards the sphere, so the checks
        // below move the centre along plus the normal.
        CollidePrimitives(rec, sphere, at, box, boxFrame);  // the sphere as A
        ASSERT_TRUE(Agrees(rec, dist, sphere.radius)) << n;
        // Count reports whether the record touched; a pose left apart has nothing more to check.
        if (!tally.Count(rec.touching)) continue;
        auto apartAfter = [&](float by) {
            return PointBoxDistance(D3(at.pos + rec.Normal() * by), boxFrame, box.boxHalf) >= sphere.radius;
        };
        // Together these bound the depth from both sides: the sphere is free just past it and
        // still overlaps just short of it.
        EXPECT_TRUE(apartAfter(rec.depth + kShift)) << n;
        EXPECT_FALSE(apartAfter(rec.depth - kShift)) << n;
        // For a centre inside the box the reference distance is 0, while the depth is the radius
        // plus the way out (for example 0.5 + 1 = 1.5 at the middle of a unit-half box), so no
        // comparison is made there.
        if (dist > 1e-3) {
            EXPECT_NEAR(rec.depth, sphere.radius - dist, kDepthTolerance) << n;
        }
        EXPECT_LT(PointBoxDistance(D3(rec.pointB), boxFrame, box.boxHalf), 1e-4) << n;
    }
    ExpectBothOutcomes(tally);
}

TEST(SphereProperties, SphereTriangleAgreesWithTheNearestTrianglePoint) {
    Random rnd(57u);
    Tally tally;
    for (int n = 0; n < 8000; ++n) {
        neV3 v[3];
        TTestTriangle t;
        if (!RandomTriangle(rnd, v, t)) continue;
        float r = rnd.Uniform(0.05f, 1.0f);
        // Offset up to 1.5 per axis from the centroid, the sphere lands above, below and beyond
        // the triangle's edges and corners.
        neV3 centre = (v[0] + v[1] + v[2]) * (1.0f / 3) + rnd.Vector(-1.5f, 1.5f);
        double dist = PointTriangleDistance(D3(centre), D3(v[0]), D3(v[1]), D3(v[2]));
        if (std::fabs(dist - r) < kUndecided) continue;
        TContactCandidate c;
        bool hit = SphereTriangleTest(centre, r, c, t) != 0;
        TContactRecord rec = RecordOf(hit, c);
        ASSERT_TRUE(Agrees(rec, dist, r)) << n;
        if (!tally.Count(hit)) continue;
        if (dist > 1e-3) {
            EXPECT_NEAR(c.depth, r - dist, kDepthTolerance) << n;
        }
        // Only the freeing side is checked here: moved along the normal by depth plus the shift,
        // the centre must end up at least the radius away.
        double after = PointTriangleDistance(D3(centre + c.normal * (c.depth + kShift)), D3(v[0]), D3(v[1]), D3(v[2]));
        EXPECT_GE(after, r) << n;
        EXPECT_LT(PointTriangleDistance(D3(c.pointB), D3(v[0]), D3(v[1]), D3(v[2])), 1e-4) << n;
    }
    ExpectBothOutcomes(tally);
}

TEST(CapsuleProperties, CapsuleSphereAndCapsuleCapsuleAgreeWithSegmentDistances) {
    Random rnd(91u);
    Tally spheres, capsules;
    for (int n = 0; n < 6000; ++n) {
        // A half length of 0 leaves an axis that is a single point, which PointSegmentDistance
        // handles by measuring to its start.
        TConvex capsule = CapsuleShape(rnd.Uniform(0.05f, 0.8f), rnd.Uniform(0.0f, 1.5f));
        neTransform frame = RandomFrame(rnd, 0.3f);
        Segment axis = AxisOf(capsule, frame);

        // Against a sphere.
        TConvex sphere = SphereShape(rnd.Uniform(0.05f, 0.8f));
        neTransform at = Placed(0, 0, 0);
        at.pos = rnd.Vector(-1.5f, 1.5f);
        double dist = PointSegmentDistance(D3(at.pos), axis);
        float reach = capsule.radius + sphere.radius;
        // The undecided case is skipped with an if rather than continue, so an undecided sphere
        // pose still lets the capsule pair below run.
        if (std::fabs(dist - reach) > kUndecided) {
            TContactRecord rec{};
            // The capsule is A and the sphere B; the normal points from B towards A, so the sphere
            // is freed by moving it against the normal, as the check below does.
            CollidePrimitives(rec, capsule, frame, sphere, at);
            ASSERT_TRUE(Agrees(rec, dist, reach)) << n;
            if (spheres.Count(rec.touching)) {
                // Unlike the other pairs, the depth is compared even when the sphere centre lies
                // on the axis.
                EXPECT_NEAR(rec.depth, reach - dist, kDepthTolerance) << n;
                double after = PointSegmentDistance(D3(at.pos - rec.Normal() * (rec.depth + kShift)), axis);
                EXPECT_GE(after, reach) << n;
            }
        }

        // Against another capsule.
        TConvex other = CapsuleShape(rnd.Uniform(0.05f, 0.8f), rnd.Uniform(0.0f, 1.5f));
        neTransform otherFrame = RandomFrame(rnd, 2.0f);
        Segment otherAxis = AxisOf(other, otherFrame);
        dist = SegmentSegmentDistance(axis, otherAxis);
        reach = capsule.radius + other.radius;
        if (std::fabs(dist - reach) > kUndecided) {
            TContactRecord rec{};
            CollidePrimitives(rec, capsule, frame, other, otherFrame);
            ASSERT_TRUE(Agrees(rec, dist, reach)) << n;
            if (capsules.Count(rec.touching)) {
                if (dist > 1e-3) {
                    EXPECT_NEAR(rec.depth, reach - dist, kDepthTolerance) << n;
                }
                // Here the capsule A is the one moved, along the normal, with its axis rebuilt
                // from the shifted frame.
                Segment moved = AxisOf(capsule, Moved(frame, rec.Normal() * (rec.depth + kShift)));
                EXPECT_GE(SegmentSegmentDistance(moved, otherAxis), reach) << n;
            }
        }
    }
    ExpectBothOutcomes(spheres);
    ExpectBothOutcomes(capsules);
}

TEST(CapsuleProperties, BoxCapsuleAgreesWithClampingTheAxisIntoTheBox) {
    Random rnd(123u);
    Tally tally;
    for (int n = 0; n < 6000; ++n) {
        neTransform boxFrame = RandomFrame(rnd, 0.5f);
        TConvex box = BoxShape(rnd.Vector(0.1f, 1.2f));
        TConvex capsule = CapsuleShape(rnd.Uniform(0.05f, 0.8f), rnd.Uniform(0.0f, 1.5f));
        neTransform frame = RandomFrame(rnd, 2.2f);
        Segment axis = AxisOf(capsule, frame);
        // The least distance from any point of the axis to the box, zero when the axis enters it.
        double dist = SegmentBoxDistance(axis, boxFrame, box.boxHalf);
        if (std::fabs(dist - capsule.radius) < kUndecided) continue;
        TContactRecord rec{};
        CollidePrimitives(rec, capsule, frame, box, boxFrame);  // the capsule as A
        ASSERT_TRUE(Agrees(rec, dist, capsule.radius)) << n;
        if (!tally.Count(rec.touching)) continue;
        // The freeing check runs for every contact; the holding check below runs only where the
        // reference distance fixes the depth.
        Segment freed = AxisOf(capsule, Moved(frame, rec.Normal() * (rec.depth + kShift)));
        EXPECT_GE(SegmentBoxDistance(freed, boxFrame, box.boxHalf), capsule.radius) << n;
        if (dist > 1e-3) {
            EXPECT_NEAR(rec.depth, capsule.radius - dist, kDepthTolerance) << n;
            Segment held = AxisOf(capsule, Moved(frame, rec.Normal() * (rec.depth - kShift)));
            EXPECT_LT(SegmentBoxDistance(held, boxFrame, box.boxHalf), capsule.radius) << n;
        }
        EXPECT_LT(PointBoxDistance(D3(rec.pointB), boxFrame, box.boxHalf), 1e-4) << n;
    }
    ExpectBothOutcomes(tally);
}

TEST(CapsuleProperties, CapsuleTriangleAgreesWithTheSegmentsDistanceToTheTriangle) {
    Random rnd(202u);
    Tally tally;
    for (int n = 0; n < 8000; ++n) {
        neV3 v[3];
        TTestTriangle t;
        if (!RandomTriangle(rnd, v, t)) continue;
        TConvex capsule = CapsuleShape(rnd.Uniform(0.05f, 0.8f), rnd.Uniform(0.0f, 1.5f));
        neTransform frame = RandomFrame(rnd, 2.2f);
        Segment axis = AxisOf(capsule, frame);
        double dist = SegmentTriangleDistance(axis, D3(v[0]), D3(v[1]), D3(v[2]));
        if (std::fabs(dist - capsule.radius) < kUndecided) continue;
        TContactCandidate c;
        bool hit = CapsuleTriangleTest(capsule, frame, c, t) != 0;
        TContactRecord rec = RecordOf(hit, c);
        ASSERT_TRUE(Agrees(rec, dist, capsule.radius)) << n;
        if (!tally.Count(hit)) continue;
        // For this pair only a positive depth and a contact point on the triangle are required,
        // with no freeing check.
        EXPECT_GT(c.depth, 0.0f) << n;
        // Face and edge contacts measure no deeper than the true overlap
        // (an edge may stand for the triangle with a shallower one).
        if (dist > 1e-3) {
            EXPECT_LE(c.depth, capsule.radius - dist + kDepthTolerance) << n;
        }
        EXPECT_LT(PointTriangleDistance(D3(c.pointB), D3(v[0]), D3(v[1]), D3(v[2])), 1e-4) << n;
    }
    ExpectBothOutcomes(tally);
}

TEST(ListProperties, ABallOrACapsuleTouchesAListAsDeeplyAsItsDeepestTriangle) {
    // Triangles scattered far and near, so that the list's bounds filter
    // passes many over: the list must still give exactly what testing every
    // triangle gives.
    Random rnd(4243u);
    int lists = 0;
    for (int n = 0; n < 3000; ++n) {
        TriangleList tris;
        // Each vertex lies within 1.5 of a point drawn in [-3, 3] per axis; materials 10 to 15
        // tell which triangle gave the contact.
        for (int k = 0; k < 6; ++k) {
            neV3 at = rnd.Vector(-3.0f, 3.0f);
            tris.Add(at + rnd.Vector(-1.5f, 1.5f), at + rnd.Vector(-1.5f, 1.5f), at + rnd.Vector(-1.5f, 1.5f), 10 + k);
        }
        // The candidate order is not the index order; the reference loop below walks the same
        // orderStore, so equally deep triangles are settled the same way.
        const TConvex& list = tris.In({5, 3, 1, 0, 2, 4});
        const bool ball = n % 2 == 0;
        TConvex shape = ball ? SphereShape(rnd.Uniform(0.1f, 1.0f))
                             : CapsuleShape(rnd.Uniform(0.1f, 0.8f), rnd.Uniform(0.0f, 1.5f));
        neTransform frame = rnd.Frame(0.5f);

        // -1 stands for no hit yet, and after the loop for no triangle touching at all.
        float deepest = -1.0f;
        int32_t deepestMaterial = -1;
        for (int32_t k : tris.orderStore) {
            const neTerrainTriangle& tri = tris.mesh.triangles[k];
            TTestTriangle t = Triangle(tris.mesh.vertices[tri.indices[0]], tris.mesh.vertices[tri.indices[1]],
                                       tris.mesh.vertices[tri.indices[2]]);
            TContactCandidate c;
            bool hit =
                ball ? SphereTriangleTest(frame.pos, shape.radius, c, t) : CapsuleTriangleTest(shape, frame, c, t);
            // Only a strictly deeper hit replaces the current one, so the first of equal depths is
            // kept.
            if (hit && c.depth > deepest) {
                deepest = c.depth;
                deepestMaterial = tri.materialID;
            }
        }
        TContactRecord rec = Collide(shape, frame, list, Placed(0, 0, 0));
        ASSERT_EQ(rec.touching, deepest > -1.0f ? 1 : 0) << n;
        if (!rec.touching) continue;
        ++lists;
        // Exact equality: the list must give the very depth its deepest triangle gives.
        EXPECT_EQ(rec.depth, deepest) << n;
        EXPECT_EQ(rec.materialB, deepestMaterial) << n;
    }
    // More than 500 of the 3000 samples must touch, so the comparisons above are not mostly
    // skipped.
    EXPECT_GT(lists, 500);
}
