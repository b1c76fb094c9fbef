// Boxes coming to rest: 16, 64 and 256 unit boxes dropped from 6 above a
// 64 x 64 height field of hills (cell 2), 20 simulated seconds in frames of
// 0.04 s of four sub-steps; a tower of ten unit boxes standing for 20 s;
// and a unit box dropped flat from 6 onto flat ground. Each reports the
// milliseconds per frame, where the time goes (share of each step phase),
// and how the bodies ended: resting above the ground, asleep.
#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <cmath>
#include <vector>

#include "ne_physics.h"
#include "physics/world/world.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

constexpr float kFrame = 0.04f;
constexpr int kSubSteps = 4;
constexpr int kFrames = 500;  // 20 s

using physics_test::Hills;

struct Scene {
    TWorld* world;
    physics_test::TerrainMesh ground;
    std::vector<TRigidBody*> boxes;

    Scene(int bodies, bool hills) {
        neWorldLimits limits = physics_test::BodyLimits(bodies, 1, 0);
        limits.geometriesCount = bodies;
        limits.overlapPairsCount = bodies * 8;
        neV3 gravity = V(0, -10, 0);
        world = TWorld::Create(limits, nullptr, &gravity);
        if (hills)
            ground = physics_test::GridMesh(64, 2.0f, Hills);
        else
            ground = physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; });
        neTerrainMesh mesh = ground.Describe();
        static_cast<neWorld*>(world)->SetTerrain(&mesh);
    }
    ~Scene() { TWorld::Destroy(world); }

    TRigidBody* AddBox(const neV3& p, const neV3& angles = V(0, 0, 0)) {
        neRigidBody* b = static_cast<neWorld*>(world)->CreateRigidBody();
        b->AddGeometry()->SetBoxSize(1, 1, 1);
        b->UpdateBoundingInfo();
        b->SetMass(1.0f);
        b->SetInertiaTensor(neBoxInertiaTensor(1, 1, 1, 1));
        neM3 r;
        r.RotateXYZ(angles);
        b->SetRotation(r);
        b->SetPos(p);
        boxes.push_back(static_cast<TRigidBody*>(b));
        return boxes.back();
    }
};

// Steps a scene for `frames` frames, timing each frame; with `phases` the
// world also times its step phases (which costs clock reads of its own, so
// the frame times of such a run are not reported).
struct Timing {
    double phase[LapSlotCount] = {};
    double seconds = 0.0;
    double firstSeconds = 0.0;  // the first 3 s
    int frames = 0;

    void Run(Scene& s, int count, bool phases) {
        neStepTimes times = {};
        times.mode = 1;
        for (int f = 0; f < count; ++f) {
            auto t0 = std::chrono::steady_clock::now();
            s.world->Step(kFrame, kSubSteps, phases ? &times : nullptr);
            double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (phases) {
                for (int k = 0; k < LapSlotCount; ++k) phase[k] += s.world->timer->phaseSeconds[k];
                continue;
            }
            seconds += dt;
            if (f < 75) firstSeconds += dt;
            ++frames;
        }
    }
    void Report(benchmark::State& state) const {
        state.counters["ms/frame"] = 1000.0 * seconds / frames;
        state.counters["ms/frame first 3 s"] = 1000.0 * firstSeconds / (75.0 * frames / kFrames);
        double total = 0.0;
        for (double p : phase) total += p;
        if (total <= 0.0) return;
        state.counters["% terrain"] = 100.0 * (phase[LapSlotTerrainCollisions] + phase[LapSlotTerrainQuery]) / total;
        state.counters["% pairs"] = 100.0 * (phase[LapSlotBroadPhase] + phase[LapSlotBodyCollisions]) / total;
        state.counters["% stacks"] = 100.0 * (phase[LapSlotStacks] + phase[LapSlotConstraintSets]) / total;
        state.counters["% dynamics"] = 100.0 * (phase[LapSlotDynamics] + phase[LapSlotIntegration]) / total;
    }
};

void BM_BoxesOnHills(benchmark::State& state) {
    const int n = int(state.range(0));
    Timing timing;
    int asleep = 0, above = 0;
    for (auto _ : state) {
        for (bool phases : {false, true}) {
            Scene s(n, true);
            for (int k = 0; k < n; ++k) {
                neV3 p, angles;
                physics_test::HillsDropPose(k, n, p, angles);
                s.AddBox(p, angles);
            }
            timing.Run(s, kFrames, phases);
            asleep = above = 0;
            for (TRigidBody* b : s.boxes) {
                asleep += b->restState == 1;
                above += b->Position().y > Hills(b->Position().x, b->Position().z) + 0.3f;
            }
        }
    }
    timing.Report(state);
    state.counters["asleep"] = asleep;
    state.counters["resting above ground"] = above;
}
BENCHMARK(BM_BoxesOnHills)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TowerOfTen(benchmark::State& state) {
    Timing timing;
    float topDrift = 0.0f;
    for (auto _ : state) {
        for (bool phases : {false, true}) {
            Scene s(10, false);
            for (int k = 0; k < 10; ++k) s.AddBox(V(20, 0.5f + k, 20));
            neV3 start = s.boxes.back()->Position();
            timing.Run(s, kFrames, phases);
            neV3 d = s.boxes.back()->Position() - start;
            topDrift = std::sqrt(d.Dot(d));
        }
    }
    timing.Report(state);
    state.counters["top box moved"] = topDrift;
}
BENCHMARK(BM_TowerOfTen)->Unit(benchmark::kMillisecond)->Iterations(3);

// A unit box dropped flat from 6: how fast it spins up on landing and how
// deep it sinks in (at the ends of frames).
void BM_BoxDroppedFlat(benchmark::State& state) {
    float spin = 0.0f, deepest = 0.0f;
    Timing timing;
    for (auto _ : state) {
        Scene s(1, false);
        TRigidBody* box = s.AddBox(V(20, 6, 20));
        spin = deepest = 0.0f;
        for (int f = 0; f < 100; ++f) {
            timing.Run(s, 1, false);
            spin = std::fmax(spin, box->angularVelocity.Length());
            deepest = std::fmax(deepest, 0.5f - box->Position().y);
        }
    }
    state.counters["largest spin rad/s"] = spin;
    state.counters["deepest"] = deepest;
}
BENCHMARK(BM_BoxDroppedFlat)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
