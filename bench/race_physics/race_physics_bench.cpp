// One race frame's physics: the four cars on track 1 driving at speed, one
// 0.04 s frame of the world in 4 sub-steps with the cars' vehicle model
// called on each, and the drivers' per-frame steering.
//
// Each scene runs twice: with the game's whole controller (the vehicle model
// and the dust feed) and "EngineOnly", with the vehicle model's forces alone,
// so that the engine's share is measured without the game's dust puffs.
//
// TARNVELO_BENCH_ITERATIONS=n sets every benchmark's iteration count. The
// timed frames run inside TimedFrames, so instruction counts per frame come
// from callgrind, immune to the machine's load:
//   TARNVELO_BENCH_ITERATIONS=1 valgrind --tool=callgrind
//       --toggle-collect='*TimedFrames*' ./race_physics_bench --benchmark_filter=HeightFieldFrame/
// (one command line), then the total divided by 250 frames.
#include <benchmark/benchmark.h>

#include "tests/physics/physics_test_support.h"
#include "tests/race/core/race_scene.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kTimedFrames = 250;

int Iterations(int standard) {
    const char* text = std::getenv("TARNVELO_BENCH_ITERATIONS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : standard;
}

// Runs kTimedFrames frames; returns the sum of car 0's speed after each.
template <class Frame>
[[gnu::noinline]] double TimedFrames(Frame&& frame) {
    double speed = 0;
    for (int f = 0; f < kTimedFrames; ++f) {
        frame();
        speed += VecLength(g_cars[0].body->GetVelocity());
    }
    return speed;
}

// The vehicle model's forces without the dust feed.
class VehicleForcesCallback : public neControllerCallback {
public:
    void OnControllerStep(neBodyController* controller) override {
        neRigidBody* body = controller->GetRigidBody();
        reinterpret_cast<Car*>(body->GetUserData())->VehicleForces(controller);
    }
};
VehicleForcesCallback g_vehicleForces;

// Swaps each car's controller for one that runs only the vehicle forces.
void UseVehicleForcesOnly() {
    for (Car& car : g_cars) {
        car.body->BeginIterateController();
        neBodyController* controller = car.body->GetNextController();
        car.body->DetachController(controller);
        car.body->AddController(&g_vehicleForces, 0);
    }
}

// Each iteration loads the race afresh, drives 8 s untimed to bring the
// cars up to speed, then times the next 10 s (250 frames): every iteration
// times the same frames.
void RaceFrame(benchmark::State& state, bool engineOnly) {
    racescene::RaceScene scene;
    if (!scene.ok()) {
        state.SkipWithError("track 1 did not load");
        return;
    }
    constexpr int kWarmUpFrames = 200;
    double speed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Restart();
        if (engineOnly) UseVehicleForcesOnly();
        for (int frame = 0; frame < kWarmUpFrames; ++frame) scene.Frame();
        state.ResumeTiming();
        speed += TimedFrames([&] { scene.Frame(); });
    }
    state.counters["per frame"] =
        benchmark::Counter(kTimedFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["car0 speed"] = benchmark::Counter(speed / (double(state.iterations()) * kTimedFrames));
}
void BM_RaceFrame(benchmark::State& state) { RaceFrame(state, false); }
void BM_RaceFrameEngineOnly(benchmark::State& state) { RaceFrame(state, true); }
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(Iterations(20));
BENCHMARK(BM_RaceFrameEngineOnly)->Unit(benchmark::kMillisecond)->Iterations(Iterations(20));

// The same work on a plain scene: the four cars circling at speed on an
// 8,000-triangle height field (63 x 63 cells of 8 units, rolling hills),
// 0.04 s frames in 4 sub-steps.
void HeightFieldFrame(benchmark::State& state, bool engineOnly) {
    neWorld* world = CreateRaceSimulator();
    physics_test::TerrainMesh field = physics_test::GridMesh(
        63, 8.0f, [](float x, float z) { return 1.5f * std::sin(x * 0.05f) * std::cos(z * 0.04f); });
    field.SetOn(world);
    g_frameStep = racescene::kFrameStep;
    for (int i = 0; i < kCarCount; ++i) {
        g_cars[i] = Car();
        g_cars[i].index = i;
        g_cars[i].CreateBody(world, neMakeV3(0, 0, 0));
    }
    if (engineOnly) UseVehicleForcesOnly();
    auto frame = [&] {
        UpdateFrontWheelDirections();
        world->Step(racescene::kFrameStep * kPhysicsSecondsPerStep, kPhysicsSubSteps);
    };
    constexpr int kWarmUpFrames = 100;
    double speed = 0;
    for (auto _ : state) {
        // Every iteration starts the cars from the same places and times the
        // same frames.
        state.PauseTiming();
        neM3 upright;
        upright.SetIdentity();
        for (int i = 0; i < kCarCount; ++i) {
            Car& car = g_cars[i];
            car.body->SetRotation(upright);
            car.body->SetPos(neMakeV3(150.0f + 60.0f * float(i), 3.0f, 250.0f));
            car.body->SetVelocity(neMakeV3(0, 0, 0));
            car.body->SetAngularMomentum(neMakeV3(0, 0, 0));
            car.drive = 1.12f;
            car.steer = 0.12f;
        }
        for (int f = 0; f < kWarmUpFrames; ++f) frame();
        state.ResumeTiming();
        speed += TimedFrames(frame);
    }
    state.counters["per frame"] =
        benchmark::Counter(kTimedFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["car0 speed"] = benchmark::Counter(speed / (double(state.iterations()) * kTimedFrames));
    neWorld::DestroyWorld(world);
    for (Car& car : g_cars) car = Car();
}
void BM_HeightFieldFrame(benchmark::State& state) { HeightFieldFrame(state, false); }
void BM_HeightFieldFrameEngineOnly(benchmark::State& state) { HeightFieldFrame(state, true); }
BENCHMARK(BM_HeightFieldFrame)->Unit(benchmark::kMillisecond)->Iterations(Iterations(100));
BENCHMARK(BM_HeightFieldFrameEngineOnly)->Unit(benchmark::kMillisecond)->Iterations(Iterations(100));

}  // namespace

BENCHMARK_MAIN();
