// Costs of the sphere and capsule tests: each pair test in ns per call over
// random poses (about half of them touching), the triangle-list tests over a
// jittered height field, and whole frames of 256 balls dropped on rolling
// hills, in ms per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "ne_physics.h"
#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

// 1024 random frames within `reach` of the origin, any orientation.
struct Poses {
    std::vector<neTransform> frames;
    Poses(float reach, unsigned seed) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int k = 0; k < 1024; ++k) {
            neTransform t;
            t.SetIdentity();
            t.rot.RotateXYZ(V(3 * u(gen), 3 * u(gen), 3 * u(gen)));
            t.pos = V(reach * u(gen), reach * u(gen), reach * u(gen));
            frames.push_back(t);
        }
    }
    const neTransform& operator[](size_t i) const { return frames[i & 1023]; }
};

TConvex Shape(int kind) {
    TConvex c{};
    c.Reset();
    if (kind == PrimitiveSphere) c.SetSphere(0.6f);
    if (kind == PrimitiveCapsule) c.SetCapsule(0.4f, 0.8f);
    if (kind == PrimitiveBox) c.SetBoxSize(1.4f, 1.0f, 1.8f);
    return c;
}

// One pair of kinds through the dispatch; `reach` keeps about half the
// poses touching.
void PairBench(benchmark::State& state, int kindA, int kindB, float reach) {
    TConvex a = Shape(kindA), b = Shape(kindB);
    Poses pa(0.1f, 3u), pb(reach, 17u);
    size_t i = 0, hits = 0;
    TContactRecord rec{};
    for (auto _ : state) {
        CollidePrimitives(rec, a, pa[i], b, pb[i * 7 + 3]);
        hits += rec.touching;
        benchmark::DoNotOptimize(rec);
        ++i;
    }
    state.counters["hit share"] = double(hits) / double(i);
}

void BM_BoxSphere(benchmark::State& s) { PairBench(s, PrimitiveBox, PrimitiveSphere, 1.6f); }
void BM_SphereSphere(benchmark::State& s) { PairBench(s, PrimitiveSphere, PrimitiveSphere, 1.2f); }
void BM_CapsuleSphere(benchmark::State& s) { PairBench(s, PrimitiveCapsule, PrimitiveSphere, 1.4f); }
void BM_CapsuleCapsule(benchmark::State& s) { PairBench(s, PrimitiveCapsule, PrimitiveCapsule, 1.5f); }
void BM_BoxCapsule(benchmark::State& s) { PairBench(s, PrimitiveBox, PrimitiveCapsule, 2.0f); }
BENCHMARK(BM_BoxSphere);
BENCHMARK(BM_SphereSphere);
BENCHMARK(BM_CapsuleSphere);
BENCHMARK(BM_CapsuleCapsule);
BENCHMARK(BM_BoxCapsule);

// A ball or a capsule over the first n triangles of a jittered height field
// under it (the terrain stage's candidate list).
void ListBench(benchmark::State& state, int kind) {
    const int n = int(state.range(0));
    std::mt19937 gen(11u);
    std::uniform_real_distribution<float> u(0.0f, 0.2f);
    physics_test::TerrainMesh field = physics_test::GridMesh(8, 0.5f, [&](float, float) { return u(gen); });
    std::vector<int32_t> order;
    for (int k = 0; k < n; ++k) order.push_back(int32_t((k * 37) % field.triangles.size()));
    TGrowableArray<int32_t> candidates;
    TGrowableArray<neTerrainTriangle> triangles;
    candidates.View(order.data(), n);
    triangles.View(field.triangles.data(), int32_t(field.triangles.size()));
    TConvex list{};
    list.Reset();
    list.SetTriangleList(&candidates, &triangles, field.vertices.data());
    TConvex shape = Shape(kind);
    neTransform frame;
    frame.SetIdentity();
    frame.rot.RotateXYZ(V(0.1f, 0.4f, 1.5f));
    frame.pos = V(2.1f, 0.55f, 1.8f);
    TContactRecord rec{};
    for (auto _ : state) {
        CollidePrimitives(rec, shape, frame, list, frame);
        benchmark::DoNotOptimize(rec);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_SphereTriangleList(benchmark::State& s) { ListBench(s, PrimitiveSphere); }
void BM_CapsuleTriangleList(benchmark::State& s) { ListBench(s, PrimitiveCapsule); }
BENCHMARK(BM_SphereTriangleList)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_CapsuleTriangleList)->Arg(4)->Arg(16)->Arg(64);

// 256 balls of diameter 1 dropped on the rolling hills of the resting
// benchmark (64 x 64 cells of side 2, each ball's centre 6 above the ground)
// and left to settle: one iteration is 10 s of frames of 0.04 s in four
// sub-steps; the counter gives the mean cost of one frame.
void BM_BallsDroppedOnHills(benchmark::State& state) {
    constexpr int kBalls = 256;
    constexpr int kFrames = 250;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            physics_test::Scene scene(kBalls);
            scene.world->SetMaterial(0, 0.5f, 0.0f);
            scene.SetGround(physics_test::GridMesh(64, 2.0f, physics_test::Hills));
            for (int k = 0; k < kBalls; ++k) {
                neV3 p, angles;
                physics_test::HillsDropPose(k, kBalls, p, angles);
                neRigidBody* b = scene.world->CreateRigidBody();
                b->AddGeometry()->SetSphere(1.0f);
                b->UpdateBoundingInfo();
                b->SetMass(1.0f);
                b->SetInertiaTensor(neSphereInertiaTensor(1.0f, 1.0f));
                b->SetPos(p);
            }
            state.ResumeTiming();
            auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < kFrames; ++f)
                scene.world->Step(physics_test::Scene::kFrameSeconds, physics_test::Scene::kSubSteps);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["ms per frame"] = 1000.0 * seconds / (double(state.iterations()) * kFrames);
}
BENCHMARK(BM_BallsDroppedOnHills)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
