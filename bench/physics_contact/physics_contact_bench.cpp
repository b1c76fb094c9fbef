// Costs of the narrow phase and the contact response: box against box, a box
// against triangle lists of growing length, the contact impulse, and whole
// world steps of boxes bouncing on a height field.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ne_physics.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"
#include "physics/solver/impulse_solver.h"
#include "physics/world/world.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

// Makes n seeded random box poses: rotation angles in [-3, 3] on each axis, positions in [-reach,
// reach] on each axis and half extents in [0.1, 1.1], so every run tests the same boxes.
struct Frames {
    std::vector<neTransform> frames;
    std::vector<neV3> halves;
    Frames(int n, float reach, unsigned seed) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int k = 0; k < n; ++k) {
            neTransform t;
            t.SetIdentity();
            t.rot.RotateXYZ(V(3 * u(gen), 3 * u(gen), 3 * u(gen)));
            t.pos = V(reach * u(gen), reach * u(gen), reach * u(gen));
            frames.push_back(t);
            halves.push_back(V(0.6f + 0.5f * u(gen), 0.6f + 0.5f * u(gen), 0.6f + 0.5f * u(gen)));
        }
    }
};

void BM_BoxBox(benchmark::State& state) {
    Frames f(1024, 1.5f, 7u);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // a = i mod 1024 and b = (7i + 3) mod 1024, so i = 0 pairs boxes 0 and 3 and i = 1 pairs 1
        // and 10; they differ by 6i + 3, which is odd, so a box is never tested against itself.
        size_t a = i & 1023, b = (i * 7 + 3) & 1023;
        TTestBox ba, bb;
        SetUpTestBox(ba, nullptr, f.frames[a], f.halves[a]);
        SetUpTestBox(bb, nullptr, f.frames[b], f.halves[b]);
        TContactCandidate c;
        hits += BoxBoxTest(ba, c, bb);
        benchmark::DoNotOptimize(c);
        ++i;
    }
    // Share of the tested pairs for which BoxBoxTest reported a hit.
    state.counters["hit share"] = double(hits) / double(i);
}
BENCHMARK(BM_BoxBox);

// A box over the first n triangles of a jittered 4 x 4 height field under it.
void BM_BoxTriangleList(benchmark::State& state) {
    const int n = int(state.range(0));
    std::mt19937 gen(11u);
    std::uniform_real_distribution<float> u(0.0f, 0.2f);
    // Heights are drawn from [0, 0.2], one call to u per call of the height function.
    physics_test::TerrainMesh field = physics_test::GridMesh(8, 0.5f, [&](float, float) { return u(gen); });
    std::vector<int32_t> order;
    // Triangle indices step by 37 modulo the triangle count, so n = 4 takes 0, 37, 74 and 111
    // (each taken modulo that count), spreading the tests over the field.
    for (int k = 0; k < n; ++k) order.push_back(int32_t((k * 37) % field.triangles.size()));
    neTransform frame;
    frame.SetIdentity();
    frame.rot.RotateXYZ(V(0.1f, 0.4f, 0.05f));
    // With half extents (1, 0.5, 2), the box's underside lies near the field's heights of 0 to
    // 0.2.
    frame.pos = V(2.1f, 0.55f, 1.8f);
    for (auto _ : state) {
        TTestBox box;
        SetUpTestBox(box, nullptr, frame, V(1.0f, 0.5f, 2.0f));
        TContactCandidate best;
        int32_t material = 0;
        benchmark::DoNotOptimize(
            BoxTriangleArrayTest(box, order.data(), n, field.triangles.data(), field.vertices.data(), best, material));
    }
    // Items are triangles tested, so the Arg values compare per-triangle cost.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BoxTriangleList)->Arg(4)->Arg(16)->Arg(64);

void BM_ContactImpulse(benchmark::State& state) {
    neWorldLimits limits;
    neV3 gravity = V(0, -8, 0);
    TWorld* world = TWorld::Create(limits, nullptr, &gravity);
    TRigidBody* a = world->CreateRigidBody(0);
    TRigidBody* b = world->CreateRigidBody(0);
    b->SetMass(3.0f);
    // Both bodies go through UpdateDerived after the mass and orientation changes and before the
    // loop.
    a->state.orientation.x = 0.3f;
    a->UpdateDerived();
    b->UpdateDerived();
    TContactRecord rec{};
    rec.kind = kRecordCollision;
    rec.bodyA = a;
    rec.bodyB = b;
    rec.pointA = V(0.4f, -0.5f, 0.3f);
    rec.pointB = V(-0.2f, 0.5f, 0.1f);
    rec.Normal() = V(0, 1, 0);
    for (auto _ : state) {
        // The velocities are reset on each iteration, so every ResolveContact starts from the same
        // state rather than from the previous impulse's result.
        a->velocity = V(0.5f, -2.0f, 0.1f);
        b->velocity = V(0, 0, 0);
        // The record is prepared again before each resolve, in the same order as a solver pass
        // would use.
        rec.PrepareForSolver(0, 0);
        ResolveContact(*world, a, b, rec, 1, 1.0f);
        benchmark::DoNotOptimize(a->velocity);
    }
    TWorld::Destroy(world);
}
BENCHMARK(BM_ContactImpulse);

// Whole steps (four sub-steps) of n boxes dropped on a 32 x 32 height field
// (16 x 16 cells).
void BM_StepBouncingBoxes(benchmark::State& state) {
    const int n = int(state.range(0));
    neWorldLimits limits;
    neV3 gravity = V(0, -8, 0);
    neWorld* world = neWorld::CreateWorld(&limits, nullptr, &gravity);
    std::mt19937 gen(5u);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // Heights are drawn from [0, 1] by u, the same generator that later places the boxes.
    physics_test::TerrainMesh ground = physics_test::GridMesh(16, 2.0f, [&](float, float) { return u(gen); });
    ground.SetOn(world);
    std::vector<neRigidBody*> boxes;
    for (int k = 0; k < n; ++k) {
        neRigidBody* b = world->CreateRigidBody();
        b->AddGeometry()->SetBoxSize(1.0f, 0.8f, 2.0f);
        b->UpdateBoundingInfo();
        b->SetInertiaTensor(neBoxInertiaTensor(V(1.0f, 0.8f, 2.0f), 1.0f));
        boxes.push_back(b);
    }
    int steps = 0;
    for (auto _ : state) {
        // The first step and every 60th one put the boxes at random points with x and z in [10,
        // 22] and y in [2, 5] and at rest, with the clock paused so the reset is not timed.
        if (steps % 60 == 0) {
            state.PauseTiming();
            for (int k = 0; k < n; ++k) {
                boxes[k]->SetPos(V(10.0f + 12.0f * u(gen), 2.0f + 3.0f * u(gen), 10.0f + 12.0f * u(gen)));
                boxes[k]->SetVelocity(V(0, 0, 0));
            }
            state.ResumeTiming();
        }
        // A frame of 0.0384 s, split into four sub-steps.
        world->Step(0.024f * 1.6f, 4);
        ++steps;
    }
    neWorld::DestroyWorld(world);
}
BENCHMARK(BM_StepBouncingBoxes)->Arg(4)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
