// The content generator must finish well under a minute: these measure its
// picture, sound and music writers one by one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/basegen/music.h"
#include "tools/basegen/sounds.h"
#include "tools/basegen/textures.h"

namespace {

std::string BenchDir() {
    std::filesystem::path p = std::filesystem::temp_directory_path() / ("basegen_art_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p.string();
}

void BM_WriteTextures(benchmark::State& state) {
    std::string dir = BenchDir();
    for (auto _ : state) benchmark::DoNotOptimize(basegen::WriteTextures(dir));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteTextures)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WriteSounds(benchmark::State& state) {
    std::string dir = BenchDir();
    for (auto _ : state) benchmark::DoNotOptimize(basegen::WriteSounds(dir));
    std::filesystem::remove_all(dir);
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
