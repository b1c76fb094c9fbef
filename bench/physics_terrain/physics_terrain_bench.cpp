// Terrain quadtree and broad phase: building the tree of a track-sized
// height field, querying it with a car-sized box, and the per-sub-step
// broad-phase update of the race's sixteen bodies moving a little each time.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "physics/collision/broad_phase.h"
#include "physics/collision/terrain_tree.h"
#include "physics/world/world.h"
#include "tests/physics/physics_test_support.h"

namespace {

// 50 x 50 cells of 8 units: 5000 triangles, the size of a track.
using physics_test::TerrainMesh;

// Built once on the first call and then shared; the fixed seed 7 gives every benchmark and every
// run the same heights, each drawn from -2..2, over 50 cells of 8 units a side.
const TerrainMesh& Track() {
    static TerrainMesh field = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> height(-2.0f, 2.0f);
        return physics_test::GridMesh(50, 8.0f, [&](float, float) { return height(rng); });
    }();
    return field;
}

// Each iteration builds a fresh tree and lets it go out of scope, so the timing covers building
// and destroying it.
void BM_TreeBuild(benchmark::State& state) {
    const TerrainMesh& f = Track();
    for (auto _ : state) {
        TTerrainTree tree;
        tree.nodesInitialCount = 400;
        // DoNotOptimize on Build's result keeps the compiler from dropping the build whose result
        // is otherwise unused.
        benchmark::DoNotOptimize(tree.Build(f.vertices.data(), int32_t(f.vertices.size()), f.triangles.data(),
                                            int32_t(f.triangles.size()), nullptr));
    }
}
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond);

void BM_TreeQueryCarBox(benchmark::State& state) {
    const TerrainMesh& f = Track();
    TTerrainTree tree;
    tree.nodesInitialCount = 400;
    // Built once before the loop, with the same setup as BM_TreeBuild, so only the queries are
    // timed.
    tree.Build(f.vertices.data(), int32_t(f.vertices.size()), f.triangles.data(), int32_t(f.triangles.size()), nullptr);
    TGrowableArray<TTerrainNode*> leaves;
    leaves.Reserve(100, nullptr, 100);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(10.0f, 390.0f);
    std::vector<neV3> centres(256);
    // The 256 centres have x and z drawn from 10..390, with y at 0; the query boxes are built from
    // them in the loop.
    for (neV3& c : centres) c = neMakeV3(u(rng), 0.0f, u(rng));
    const neV3 half = neMakeV3(3.2f, 2.0f, 3.2f);  // a car's box with its wheels
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        // Masking the counter with 255 cycles through all 256 centres in turn.
        const neV3& c = centres[i++ & 255];
        leaves.Clear();
        // Queries the box from c - half to c + half: a centre (100, 0, 200) gives (96.8, -2,
        // 196.8) to (103.2, 2, 203.2).
        tree.root.CollectLeaves(leaves, c - half, c + half);
        found += leaves.count;
    }
    // kAvgIterations divides the total by the iteration count, so the counter shows the mean
    // number of leaves per query.
    state.counters["leaves"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TreeQueryCarBox);

// Lets the unique_ptr below release the world through TWorld::Destroy whenever the benchmark
// returns.
struct WorldDeleter {
    void operator()(TWorld* w) const { TWorld::Destroy(w); }
};

// The broad phase of `count` boxes moving a little every update, as between
// sub-steps (state.range(0) bodies).
void BM_BroadPhaseUpdate(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    neWorldLimits limits = physics_test::BodyLimits(count, 1, 0);
    // With 16 bodies this is 136 pairs, which is at least the 120 distinct pairs that 16 bodies
    // can form.
    limits.overlapPairsCount = (count + 1) * count / 2;
    limits.geometriesCount = count;
    std::unique_ptr<TWorld, WorldDeleter> w(TWorld::Create(limits, nullptr, nullptr));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(0.0f, 60.0f);
    std::vector<TRigidBody*> bodies;
    std::vector<neV3> velocity;
    std::uniform_real_distribution<float> vel(-0.05f, 0.05f);
    for (int32_t i = 0; i < count; ++i) {
        TRigidBody* b = w->CreateRigidBody(0);
        b->AddGeometry()->SetBoxSize(6.0f, 2.0f, 2.7f);
        b->UpdateBoundingInfo();
        b->state.transform.pos = neMakeV3(pos(rng), 0.0f, pos(rng));
        b->UpdateAABB();
        bodies.push_back(b);
        velocity.push_back(neMakeV3(vel(rng), 0.0f, vel(rng)));
    }
    // Runs one update before timing, so every timed update follows an earlier one, as it would
    // between sub-steps.
    w->broadPhase.Update();
    int step = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            neV3& p = bodies[i]->state.transform.pos;
            // The sign flips every 200 updates (steps 0..199 go forward, 200..399 go back), so
            // each body swings back and forth by at most 10 units on each axis instead of drifting
            // away.
            p += velocity[i] * ((step / 200) % 2 ? -1.0f : 1.0f);
            bodies[i]->UpdateAABB();
        }
        ++step;
        w->broadPhase.Update();
        benchmark::DoNotOptimize(w->broadPhase.overlapPairs.usedCount);
    }
}
// Times the update with 16, 64 and 256 bodies.
BENCHMARK(BM_BroadPhaseUpdate)->Arg(16)->Arg(64)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
