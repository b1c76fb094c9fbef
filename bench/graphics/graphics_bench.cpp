// Reading models and pictures: a track-sized MilkShape 3D model, its
// flattened triangle list and surface classes, and a 256 x 256 BMP.
#include "tests/graphics/fixtures.h"

#include "graphics/model.h"
#include "platform/bmp.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace fixtures;

namespace {

// A grid of n x n squares (2 n^2 triangles) in eight groups with four materials.
Bytes GridModel(int n) {
    // Lays out (n + 1)^2 vertices on integer x and z, with heights of (x * z) % 7 tenths; n = 40
    // gives 1681 vertices.
    MsModel m;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) m.vertices.push_back({float(x), float((x * z) % 7) * 0.1f, float(z)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // v is the square's corner at (x, z); v + 1 is the next in x, v + n + 1 is the next in
            // z, and v + n + 2 is the opposite corner. With n = 2, the square at (0, 0) splits
            // into triangles 0 1 4 and 0 4 3.
            const unsigned v = unsigned(z * (n + 1) + x);
            MsTriangle a, b;
            a.v[0] = v, a.v[1] = v + 1, a.v[2] = v + n + 2;
            b.v[0] = v, b.v[1] = v + n + 2, b.v[2] = v + n + 1;
            m.triangles.push_back(a);
            m.triangles.push_back(b);
        }
    // The division drops any remainder, so when 2 n^2 is not a multiple of 8 the last few
    // triangles fall in no group; for n = 40, 50 and 150 it divides exactly (400, 625 and 5625).
    const unsigned perGroup = unsigned(m.triangles.size() / 8);
    for (unsigned g = 0; g < 8; ++g) {
        MsGroup group;
        for (unsigned t = g * perGroup; t < (g + 1) * perGroup; ++t) group.triangles.push_back(t);
        // Groups take materials 0 to 3 in turn, so each material covers two groups.
        group.material = int(g % 4);
        m.groups.push_back(group);
    }
    for (float t : {0.05f, 0.2f, 0.5f, 1.0f}) {
        MsMaterial mat;
        mat.transparency = t;
        mat.texture = "base/textures/ground.bmp";
        m.materials.push_back(mat);
    }
    return Ms3d(m);
}

void BM_LoadMs3dModel(benchmark::State& state) {
    const Bytes file = GridModel(int(state.range(0)));
    auto model = std::make_unique<Ms3dModel>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(model->LoadFromMemory(file.data(), file.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    // Reads triangleCount as left by the last load in the loop.
    state.counters["triangles"] = double(model->triangleCount);
}
BENCHMARK(BM_LoadMs3dModel)->Arg(40)->Arg(150);  // 3,200 and 45,000 triangles

void BM_BuildTriangleListAndClassify(benchmark::State& state) {
    const Bytes file = GridModel(50);  // 5,000 triangles: a full table
    auto model = std::make_unique<Ms3dModel>();
    model->LoadFromMemory(file.data(), file.size());
    for (auto _ : state) {
        model->BuildTriangleList();
        model->ClassifySurfaces();
        // Reads the table's last entry so the rebuild and classification are not optimised away.
        benchmark::DoNotOptimize(model->sortedTriangles[kMaxSortedTriangles - 1].centroid[0]);
    }
}
BENCHMARK(BM_BuildTriangleListAndClassify);

void BM_DecodeBmp(benchmark::State& state) {
    const int side = int(state.range(0));
    const Bytes file = Bmp24(side, side);
    for (auto _ : state) {
        AuxImage* image = PlatDecodeBmp(file.data(), file.size());
        benchmark::DoNotOptimize(image->data);
        PlatFreeImage(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
// A width of 255 gives rows of 765 bytes, which BMP pads to 768; 256 gives 768 bytes with no
// padding, so both row layouts are timed.
BENCHMARK(BM_DecodeBmp)->Arg(255)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
