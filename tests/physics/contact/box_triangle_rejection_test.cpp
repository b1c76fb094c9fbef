// The box-triangle-list test passes over triangles wholly outside the box's
// bounds without testing them; its result must stay bit for bit what the
// full test of every triangle gives. The reference here tests every
// triangle in order, the deepest winning and the first of equal ones
// staying.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ne_physics.h"
#include "physics/collision/narrow_phase.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

bool EveryTriangleTested(TTestBox& box, const std::vector<int32_t>& order, const physics_test::TerrainMesh& mesh,
                         TContactCandidate& best, int32_t& material) {
    TContactCandidate slots[2];
    TContactCandidate* bestSlot = &slots[0];
    TContactCandidate* work = &slots[1];
    bestSlot->depth = -1.0e6f;
    bestSlot->valid = 0;
    work->depth = 1.0e6f;
    work->valid = 0;
    for (int32_t index : order) {
        const neTerrainTriangle& tri = mesh.triangles[size_t(index)];
        TTestTriangle t;
        SetUpTestTriangle(t, mesh.vertices[size_t(tri.indices[0])], mesh.vertices[size_t(tri.indices[1])],
                          mesh.vertices[size_t(tri.indices[2])]);
        bool hit =
            tri.flag == 0 ? BoxTriangleSat(box, *work, t) : tri.flag == 1 && BoxHeightTriangleTest(box, *work, t);
        if (hit && work->depth > bestSlot->depth) {
            std::swap(bestSlot, work);
            material = tri.materialID;
        }
    }
    if (!bestSlot->valid) return false;
    best = *bestSlot;
    return true;
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

TEST(BoxTriangleRejection, TheListTestGivesBitIdenticalContactsToTestingEveryTriangle) {
    // Jittered ground of mixed ordinary and height triangles, near the
    // origin and far from it; boxes of many sizes and turns, from well clear
    // of the ground to deep in it, many just touching.
    std::mt19937 gen(2024u);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); };
    int contacts = 0, misses = 0;
    for (float offset : {0.0f, 900.0f}) {
        physics_test::TerrainMesh mesh =
            physics_test::GridMesh(12, 1.5f, [&](float x, float z) { return 0.4f * std::sin(x + z) + u(-0.1f, 0.1f); });
        for (size_t k = 0; k < mesh.triangles.size(); ++k) mesh.triangles[k].flag = k % 5 == 0 ? 1 : 0;
        for (size_t k = 0; k < mesh.triangles.size(); ++k) mesh.triangles[k].materialID = int32_t(k);
        for (neV3& v : mesh.vertices) v += V(offset, 0.0f, offset);
        std::vector<int32_t> order;
        for (size_t k = 0; k < mesh.triangles.size(); ++k) order.push_back(int32_t((k * 37) % mesh.triangles.size()));

        for (int trial = 0; trial < 4000; ++trial) {
            neTransform frame;
            frame.SetIdentity();
            if (trial % 3 != 0) frame.rot.RotateXYZ(V(u(-3, 3), u(-3, 3), u(-3, 3)));
            const neV3 half = V(u(0.1f, 1.5f), u(0.1f, 1.5f), u(0.1f, 1.5f));
            const float x = u(1.0f, 17.0f), z = u(1.0f, 17.0f);
            // Heights from just touching (the lowest corner at the ground)
            // to clear above it and sunk into it.
            float reachY = 0.0f;
            for (int a = 0; a < 3; ++a) reachY += std::fabs(frame.rot[a].y) * half[a];
            const float ground = 0.4f * std::sin(x + z);
            const float lift = trial % 4 == 0 ? u(-1e-3f, 1e-3f) : u(-0.6f, 1.2f);
            frame.pos = V(offset + x, ground + reachY + lift, offset + z);

            TTestBox a, b;
            SetUpTestBox(a, nullptr, frame, half);
            SetUpTestBox(b, nullptr, frame, half);
            TContactCandidate got, want;
            int32_t gotMaterial = -1, wantMaterial = -1;
            bool gotHit = BoxTriangleArrayTest(a, order.data(), int32_t(order.size()), mesh.triangles.data(),
                                               mesh.vertices.data(), got, gotMaterial);
            bool wantHit = EveryTriangleTested(b, order, mesh, want, wantMaterial);
            ASSERT_EQ(gotHit, wantHit) << "trial " << trial << " offset " << offset;
            if (!wantHit) {
                ++misses;
                continue;
            }
            ++contacts;
            ASSERT_TRUE(SameBits(got.depth, want.depth)) << "trial " << trial;
            ASSERT_TRUE(SameBits(got.normal, want.normal)) << "trial " << trial;
            ASSERT_TRUE(SameBits(got.pointA, want.pointA)) << "trial " << trial;
            ASSERT_TRUE(SameBits(got.pointB, want.pointB)) << "trial " << trial;
            ASSERT_EQ(gotMaterial, wantMaterial) << "trial " << trial;
        }
    }
    EXPECT_GT(contacts, 2000);
    EXPECT_GT(misses, 1000);
}
