// One race frame's physics: the four cars on track 1 driving at speed, one
// 0.04 s frame of the world in 4 sub-steps with the cars' vehicle model
// called on each, and the drivers' per-frame steering.
#include <benchmark/benchmark.h>

#include "tests/physics/physics_test_support.h"
#include "tests/race/core/race_scene.h"

#include <cmath>

namespace {

// Each iteration loads the race afresh, drives 8 s untimed to bring the
// cars up to speed, then times the next 10 s (250 frames): every iteration
// times the same frames.
void BM_RaceFrame(benchmark::State& state) {
    racescene::RaceScene scene;
    if (!scene.ok()) {
        state.SkipWithError("track 1 did not load");
        return;
    }
    constexpr int kWarmUpFrames = 200, kTimedFrames = 250;
    double speed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Restart();
        for (int frame = 0; frame < kWarmUpFrames; ++frame) scene.Frame();
        state.ResumeTiming();
        for (int frame = 0; frame < kTimedFrames; ++frame) {
            scene.Frame();
            speed += VecLength(g_cars[0].body->GetVelocity());
        }
    }
    state.counters["per frame"] = benchmark::Counter(
        kTimedFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["car0 speed"] = benchmark::Counter(speed / (double(state.iterations()) * kTimedFrames));
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same work on a plain scene: the four cars circling at speed on an
// 8,000-triangle height field (63 x 63 cells of 8 units, rolling hills),
// 0.04 s frames in 4 sub-steps.
void BM_HeightFieldFrame(benchmark::State& state) {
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
    auto frame = [&] {
        UpdateFrontWheelDirections();
        world->Step(racescene::kFrameStep * kPhysicsSecondsPerStep, kPhysicsSubSteps);
    };
    constexpr int kWarmUpFrames = 100, kTimedFrames = 250;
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
        for (int f = 0; f < kTimedFrames; ++f) {
            frame();
            speed += VecLength(g_cars[0].body->GetVelocity());
        }
    }
    state.counters["per frame"] = benchmark::Counter(
        kTimedFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["car0 speed"] = benchmark::Counter(speed / (double(state.iterations()) * kTimedFrames));
    neWorld::DestroyWorld(world);
    for (Car& car : g_cars) car = Car();
}
BENCHMARK(BM_HeightFieldFrame)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
