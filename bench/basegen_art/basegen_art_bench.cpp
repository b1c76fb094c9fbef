// The content generator must finish well under a minute: these measure its
// picture, sound and music writers one by one.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/scratch_folder.h"
#include "tools/basegen/music.h"
#include "tools/basegen/sounds.h"
#include "tools/basegen/textures.h"

namespace {

void BM_WriteTextures(benchmark::State& state) {
    testsupport::TempFolder dir("basegen-art-bench");
    for (auto _ : state) benchmark::DoNotOptimize(basegen::WriteTextures(dir.path()));
}
BENCHMARK(BM_WriteTextures)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WriteSounds(benchmark::State& state) {
    testsupport::TempFolder dir("basegen-art-bench");
    for (auto _ : state) benchmark::DoNotOptimize(basegen::WriteSounds(dir.path()));
}
BENCHMARK(BM_WriteSounds)->Unit(benchmark::kMillisecond);

// One race piece: composition alone, then encoding alone.
void BM_ComposeRacePiece(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(basegen::ComposePiece(1).size());
}
BENCHMARK(BM_ComposeRacePiece)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EncodeRacePiece(benchmark::State& state) {
    std::vector<float> pcm = basegen::ComposePiece(1);
    for (auto _ : state) benchmark::DoNotOptimize(basegen::EncodeOggVorbis(pcm, basegen::kMusicRate, 0.3f).size());
}
BENCHMARK(BM_EncodeRacePiece)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
