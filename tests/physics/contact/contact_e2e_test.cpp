// Boxes meeting the terrain and each other, driven only through the public
// interface: a dropped box bounces lower each time, thrown boxes separate, a
// box across a shared edge gets one contact per sub-step, and a long random
// drop stays finite.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ne_physics.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

// The game's step: 0.024 s scaled by a frame factor, in four sub-steps.
constexpr float kFrameSeconds = 0.024f * 1.6f;
constexpr int kSubSteps = 4;

using Terrain = physics_test::TerrainMesh;

// A square of side 2 r in y = 0 as two triangles sharing the diagonal from
// (-r, -r) to (r, r), wound with their normals up.
Terrain FlatSquare(float r) {
    Terrain t;
    t.vertices = {V(-r, 0, -r), V(-r, 0, r), V(r, 0, r), V(r, 0, -r)};
    t.AddTriangle(0, 1, 2);
    t.AddTriangle(0, 2, 3);
    return t;
}

// One large triangle covering the same middle ground without any edge near it.
Terrain OneTriangle(float r) {
    Terrain t;
    t.vertices = {V(-r, 0, -r), V(-r, 0, 3 * r), V(3 * r, 0, -r)};
    t.AddTriangle(0, 1, 2);
    return t;
}

struct WorldHolder {
    neWorld* world;
    explicit WorldHolder(const neV3& gravity) {
        neWorldLimits limits;
        world = neWorld::CreateWorld(&limits, nullptr, &gravity);
    }
    ~WorldHolder() { neWorld::DestroyWorld(world); }
};

neRigidBody* AddBox(neWorld* world, const neV3& size, float mass, const neV3& pos, const neV3& angles) {
    neRigidBody* b = world->CreateRigidBody();
    neGeometry* g = b->AddGeometry();
    g->SetBoxSize(size);
    b->UpdateBoundingInfo();
    b->SetMass(mass);
    b->SetInertiaTensor(neBoxInertiaTensor(size, mass));
    neM3 r;
    r.RotateXYZ(angles);
    b->SetRotation(r);
    b->SetPos(pos);
    return b;
}

// The lowest corner of a box of the given full size.
float LowestCorner(neRigidBody* b, const neV3& size) {
    neTransform t = b->GetTransform();
    float low = 1e30f;
    for (int k = 0; k < 8; ++k) {
        neV3 local = V((k & 4) ? -size.x / 2 : size.x / 2, (k & 2) ? -size.y / 2 : size.y / 2,
                       (k & 1) ? -size.z / 2 : size.z / 2);
        low = std::min(low, (t * local).y);
    }
    return low;
}

bool Finite(const neV3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(ContactEndToEnd, ADroppedBoxBouncesLowerEachTimeWithoutSinkingIn) {
    // The box tumbles as it bounces (one contact point per sub-step), so
    // the bounces are compared by their energy: each flight's top holds less
    // than the one before, and no step adds energy.
    struct Drop {
        neV3 angles;
        float height;
    } drops[] = {
        {V(0.3f, 0.2f, 0.5f), 3.0f}, {V(0.7f, 0.1f, 0.2f), 4.0f}, {V(0, 0, 0.785f), 3.0f}, {V(1.1f, 0.4f, 0.3f), 6.0f}};
    for (const Drop& d : drops) {
        WorldHolder h(V(0, -8, 0));
        Terrain ground = FlatSquare(50.0f);
        ground.SetOn(h.world);
        const neV3 size = V(1, 1, 1);
        const float mass = 1.0f;
        neRigidBody* box = AddBox(h.world, size, mass, V(0.3f, d.height, 0.1f), d.angles);
        auto energy = [&] {
            neV3 v = box->GetVelocity();
            return 0.5f * mass * v.Dot(v) + 0.5f * box->GetAngularVelocity().Dot(box->GetAngularMomentum()) +
                   mass * 8.0f * box->GetPos().y;
        };

        std::vector<float> topEnergies;
        float lowest = 1e30f;
        float previousVy = 0.0f;
        float previousEnergy = energy();
        bool landed = false;
        for (int s = 0; s < 60; ++s) {
            h.world->Step(kFrameSeconds, kSubSteps);
            float vy = box->GetVelocity().y;
            float low = LowestCorner(box, size);
            float e = energy();
            // The resting contacts' position correction may lift a box that
            // sank into the ground by a few millimetres (0.02 of energy).
            EXPECT_LE(e, previousEnergy + 0.02f) << "step " << s << " from " << d.height;
            previousEnergy = e;
            lowest = std::min(lowest, low);
            if (previousVy < 0.0f && vy > 0.0f) landed = true;  // thrown back up
            // The top of a bounce: rising turns to falling.
            if (landed && previousVy > 0.0f && vy <= 0.0f) {
                topEnergies.push_back(e);
                EXPECT_LT(box->GetPos().y, d.height) << d.height;
            }
            previousVy = vy;
        }
        ASSERT_TRUE(landed) << d.height;
        ASSERT_GE(topEnergies.size(), 2u) << d.height;
        for (size_t k = 1; k < topEnergies.size(); ++k) EXPECT_LT(topEnergies[k], topEnergies[k - 1]) << d.height;
        // At most about one sub-step of travel at the impact speed.
        EXPECT_GT(lowest, -0.1f) << d.height;
    }
}

TEST(ContactEndToEnd, TwoBoxesThrownAtEachOtherSeparate) {
    WorldHolder h(V(0, 0, 0));
    const neV3 size = V(1, 1, 1);
    neRigidBody* a = AddBox(h.world, size, 1.0f, V(-2, 0, 0), V(0, 0, 0));
    neRigidBody* b = AddBox(h.world, size, 2.0f, V(2, 0.3f, 0.2f), V(0.2f, 0.4f, 0));
    a->SetVelocity(V(3, 0, 0));
    b->SetVelocity(V(-3, 0, 0));
    const float momentumBefore = 1.0f * 3.0f + 2.0f * -3.0f;
    for (int s = 0; s < 60; ++s) h.world->Step(kFrameSeconds, kSubSteps);
    neV3 va = a->GetVelocity();
    neV3 vb = b->GetVelocity();
    EXPECT_LT(va.x, vb.x) << "moving apart";
    EXPECT_LT(a->GetPos().x + 0.5f, b->GetPos().x) << "A is left of B";
    EXPECT_NEAR(1.0f * va.x + 2.0f * vb.x, momentumBefore, 1e-3f);
    float energyBefore = 0.5f * 1.0f * 9.0f + 0.5f * 2.0f * 9.0f;
    float energyAfter = 0.5f * 1.0f * va.Dot(va) + 0.5f * 2.0f * vb.Dot(vb);
    EXPECT_LT(energyAfter, energyBefore);
}

namespace {

int g_terrainReports = 0;
void CountReport(neContactReport* report) {
    if (report->typeB == 0) ++g_terrainReports;
}

// Drops a box over the given ground with an impulse and a callback for every
// terrain contact; returns its positions after each step and the number of
// contacts reported in each step.
void DropOver(Terrain ground, std::vector<neV3>& positions, std::vector<int>& reports) {
    WorldHolder h(V(0, -8, 0));
    ground.SetOn(h.world);
    h.world->GetCollisionTable()->Set(0, -1, 3);
    h.world->SetCollisionCallback(CountReport);
    neRigidBody* box = AddBox(h.world, V(2, 1, 2), 2.0f, V(0.1f, 0.8f, -0.05f), V(0.05f, 0.3f, 0.04f));
    for (int s = 0; s < 30; ++s) {
        g_terrainReports = 0;
        h.world->Step(kFrameSeconds, kSubSteps);
        positions.push_back(box->GetPos());
        reports.push_back(g_terrainReports);
    }
}

}  // namespace

TEST(ContactEndToEnd, ABoxAcrossASharedEdgeGetsOneContactPerSubStep) {
    std::vector<neV3> split, whole;
    std::vector<int> splitReports, wholeReports;
    DropOver(FlatSquare(20.0f), split, splitReports);
    DropOver(OneTriangle(20.0f), whole, wholeReports);
    int touching = 0;
    for (size_t s = 0; s < split.size(); ++s) {
        EXPECT_LE(splitReports[s], kSubSteps) << s;
        touching += splitReports[s];
        EXPECT_EQ(splitReports[s], wholeReports[s]) << s;
        EXPECT_NEAR(split[s].x, whole[s].x, 1e-4f) << s;
        EXPECT_NEAR(split[s].y, whole[s].y, 1e-4f) << s;
        EXPECT_NEAR(split[s].z, whole[s].z, 1e-4f) << s;
    }
    EXPECT_GT(touching, 10);
}

TEST(ContactEndToEnd, ALongRandomDropStaysFinite) {
    WorldHolder h(V(0, -8, 0));
    std::mt19937 gen(31337u);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // A bumpy height field of 16 x 16 cells of size 2.
    Terrain ground;
    const int n = 17;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) ground.vertices.push_back(V(2.0f * (i - 8), 1.5f * u(gen), 2.0f * (k - 8)));
    for (int i = 0; i + 1 < n; ++i)
        for (int k = 0; k + 1 < n; ++k) {
            int a = i * n + k, b = a + 1, c = a + n, d = c + 1;
            ground.AddTriangle(a, b, d, i % 4);
            ground.AddTriangle(a, d, c, k % 4);
        }
    ground.SetOn(h.world);
    h.world->SetMaterial(1, 0.9f, 0.1f);
    h.world->SetMaterial(2, 0.0f, 0.9f);
    h.world->SetMaterial(3, 1.5f, 1.0f);

    std::vector<neRigidBody*> boxes;
    for (int k = 0; k < 12; ++k) {
        neV3 size = V(0.3f + 2.0f * u(gen), 0.3f + 2.0f * u(gen), 0.3f + 2.0f * u(gen));
        neV3 pos = V(12.0f * u(gen) - 6.0f, 3.0f + 6.0f * u(gen), 12.0f * u(gen) - 6.0f);
        neRigidBody* b = AddBox(h.world, size, 0.5f + 5.0f * u(gen), pos, V(6 * u(gen), 6 * u(gen), 6 * u(gen)));
        b->SetVelocity(V(4 * u(gen) - 2, 4 * u(gen) - 2, 4 * u(gen) - 2));
        b->SetAngularMomentum(V(2 * u(gen) - 1, 2 * u(gen) - 1, 2 * u(gen) - 1));
        b->BeginIterateGeometry();
        b->GetNextGeometry()->SetMaterialIndex(k % 4);
        boxes.push_back(b);
    }
    for (int s = 0; s < 1500; ++s) {
        h.world->Step(kFrameSeconds, kSubSteps);
        for (neRigidBody* b : boxes) {
            neTransform t = b->GetTransform();
            ASSERT_TRUE(Finite(t.pos) && Finite(t.rot[0]) && Finite(t.rot[1]) && Finite(t.rot[2])) << s;
            ASSERT_TRUE(Finite(b->GetVelocity()) && Finite(b->GetAngularVelocity())) << s;
        }
    }
}
