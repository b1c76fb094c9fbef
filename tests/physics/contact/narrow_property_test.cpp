// The box-box and box-triangle tests against a brute-force reference on
// thousands of random shapes: a contact exactly when the shapes meet, a unit
// normal from B to A, a depth that is the distance A must move along the
// normal to come free, symmetry under exchange, and the deepest triangle of
// a list.
#include <gtest/gtest.h>

#include <vector>

#include "contact_test_util.h"
#include "ne_physics.h"

using namespace contact_test;

namespace {

constexpr float kUndecided = 2e-4f;  // shapes this close to touching are not judged
constexpr float kShift = 1e-3f;

bool BoxBox(const Box& a, const Box& b, TContactCandidate& c) {
    Box x = a, y = b;
    return BoxBoxTest(x.test, c, y.test);
}

float LengthOf(const neV3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A test's answer against the reference's: the same verdict, and on contact
// a unit normal.
::testing::AssertionResult AgreesWithReference(bool hit, int truth, const neV3& normal) {
    if (hit != (truth == 1)) return ::testing::AssertionFailure() << (hit ? "contact where apart" : "missed contact");
    if (hit && std::fabs(LengthOf(normal) - 1.0f) > 1e-4f)
        return ::testing::AssertionFailure() << "normal of length " << LengthOf(normal);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(BoxBoxProperties, AgreeWithTheReferenceOnRandomBoxes) {
    Random rnd(20261212u);
    Tally tally;
    int swapsNotMirrored = 0;
    for (int n = 0; n < 6000; ++n) {
        Box a = rnd.RandomBox(1.6f);
        Box b = rnd.RandomBox(1.6f);
        int truth = BoxesIntersectClear(a, b, kUndecided);
        if (truth < 0) continue;
        TContactCandidate c;
        bool hit = BoxBox(a, b, c);
        ASSERT_TRUE(AgreesWithReference(hit, truth, c.normal)) << "sample " << n;
        if (!tally.Count(hit)) continue;
        ASSERT_GT(c.depth, 0.0f) << n;
        // The normal points from B towards A: A moved along it by the depth
        // (and a little) comes free, by a little less it does not.
        EXPECT_FALSE(BoxesIntersect(a.Moved(c.normal * (c.depth + kShift)), b)) << n;
        EXPECT_TRUE(BoxesIntersect(a.Moved(c.normal * (c.depth - kShift)), b)) << n;

        TContactCandidate r;
        ASSERT_TRUE(BoxBox(b, a, r)) << n;
        neV3 sum = c.normal + r.normal;
        if (LengthOf(sum) > 1e-4f) {
            // Only axes within the face preference margin may differ.
            ++swapsNotMirrored;
            EXPECT_NEAR(c.depth, r.depth, 1.2e-4f) << n;
        }
    }
    EXPECT_GT(tally.contacts, 1000);
    EXPECT_GT(tally.apart, 1000);
    EXPECT_LT(swapsNotMirrored, tally.contacts / 100);
}

TEST(BoxTriangleProperties, AgreeWithTheReferenceOnRandomBoxesAndTriangles) {
    Random rnd(777u);
    Tally tally;
    for (int n = 0; n < 8000; ++n) {
        Box box = rnd.RandomBox(0.3f);
        neV3 t[3];
        for (neV3& v : t) v = rnd.Vector(-2.0f, 2.0f);
        neV3 area = (t[1] - t[0]).Cross(t[2] - t[0]);
        if (LengthOf(area) < 0.05f) continue;  // slivers are judged by the degenerate rule
        int truth = BoxTriangleIntersectClear(box, t, kUndecided);
        if (truth < 0) continue;
        TTestTriangle tri;
        SetUpTestTriangle(tri, t[0], t[1], t[2]);
        TContactCandidate c;
        bool hit = BoxTriangleSat(box.test, c, tri);
        ASSERT_TRUE(AgreesWithReference(hit, truth, c.normal)) << "sample " << n;
        if (!tally.Count(hit)) continue;
        ASSERT_GE(c.depth, 0.0f) << n;
        EXPECT_FALSE(BoxTriangleIntersect(box.Moved(c.normal * (c.depth + kShift)), t)) << n;
        if (c.depth > kShift) {
            EXPECT_TRUE(BoxTriangleIntersect(box.Moved(c.normal * (c.depth - kShift)), t)) << n;
        }
    }
    EXPECT_GT(tally.contacts, 1000);
    EXPECT_GT(tally.apart, 1000);
}

TEST(BoxTriangleProperties, AListTouchesAsDeeplyAsItsDeepestTriangle) {
    Random rnd(4242u);
    int lists = 0;
    for (int n = 0; n < 2000; ++n) {
        Box box = rnd.RandomBox(0.5f);
        std::vector<neV3> vertices;
        std::vector<neTerrainTriangle> triangles(6);
        std::vector<int32_t> order;
        for (int k = 0; k < 6; ++k) {
            for (int j = 0; j < 3; ++j) {
                triangles[k].indices[j] = int32_t(vertices.size());
                vertices.push_back(rnd.Vector(-2.0f, 2.0f));
            }
            triangles[k].materialID = 10 + k;
            order.push_back(5 - k);
        }
        float deepest = -1.0f;
        int deepestMaterial = -1;
        for (int32_t k : order) {
            TTestTriangle t;
            const neTerrainTriangle& tri = triangles[k];
            SetUpTestTriangle(t, vertices[tri.indices[0]], vertices[tri.indices[1]], vertices[tri.indices[2]]);
            TContactCandidate c;
            if (BoxTriangleSat(box.test, c, t) && c.depth > deepest) {
                deepest = c.depth;
                deepestMaterial = tri.materialID;
            }
        }
        TContactCandidate best;
        int32_t material = -1;
        bool hit = BoxTriangleArrayTest(box.test, order.data(), int32_t(order.size()), triangles.data(),
                                        vertices.data(), best, material);
        ASSERT_EQ(hit, deepest >= 0.0f) << n;
        if (!hit) continue;
        ++lists;
        EXPECT_EQ(best.depth, deepest) << n;
        EXPECT_EQ(material, deepestMaterial) << n;
    }
    EXPECT_GT(lists, 500);
}
