// One race frame's physics: the four cars on track 1 driving at speed, one
// 0.04 s frame of the world in 4 sub-steps with the cars' vehicle model
// called on each, and the drivers' per-frame steering.
#include <benchmark/benchmark.h>

#include "tests/race/core/race_scene.h"

namespace {

void BM_RaceFrame(benchmark::State& state) {
    racescene::RaceScene scene;
    if (!scene.ok()) {
        state.SkipWithError("track 1 did not load");
        return;
    }
    // Eight seconds of driving bring the cars up to speed.
    for (int frame = 0; frame < 200; ++frame) scene.Frame();
    double speed = 0;
    for (auto _ : state) {
        scene.Frame();
        speed += VecLength(g_cars[0].body->GetVelocity());
    }
    state.counters["car0 speed"] = benchmark::Counter(speed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
