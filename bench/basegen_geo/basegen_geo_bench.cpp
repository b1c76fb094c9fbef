// How long the generator takes for one track, one car type and the garage.
#include <benchmark/benchmark.h>

#include "tools/basegen/cars.h"
#include "tools/basegen/garage.h"
#include "tools/basegen/tracks.h"

using namespace basegen::geo;

// range(0) is passed to BuildTrack, so Arg(1) and Arg(12) time two different tracks.
static void BM_BuildTrack(benchmark::State& state) {
    for (auto _ : state) {
        TrackBuild t = BuildTrack(int(state.range(0)));
        // Handing the triangle data to DoNotOptimize keeps the build from being optimised away.
        benchmark::DoNotOptimize(t.map.triangles.data());
    }
}
BENCHMARK(BM_BuildTrack)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);

static void BM_SerializeTrackMap(benchmark::State& state) {
    // The track is built once, outside the loop, so only serialization is timed.
    TrackBuild t = BuildTrack(1);
    for (auto _ : state) benchmark::DoNotOptimize(SerializeMs3d(t.map));
}
BENCHMARK(BM_SerializeTrackMap)->Unit(benchmark::kMillisecond);

static void BM_BuildCarAndGarage(benchmark::State& state) {
    for (auto _ : state) {
        CarModels c = BuildCar(4);
        Ms3dModelData g = BuildGarage();
        benchmark::DoNotOptimize(c.body.triangles.data());
        benchmark::DoNotOptimize(g.triangles.data());
    }
}
BENCHMARK(BM_BuildCarAndGarage)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
