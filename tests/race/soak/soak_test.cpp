// Long races with the game's race code and physics, built with
// AddressSanitizer: on every generated track, four cars (three computer
// drivers and a scripted player) race for ten minutes of race clock. No body
// becomes NaN, no car sinks below the ground, memory in use does not grow from
// lap to lap, and every car keeps lapping.
#include "graphics/model.h"
#include "race/race_start.h"
#include "tests/race/drivers/scripted_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Bytes that AddressSanitizer's allocator holds for the program.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

namespace {

constexpr int kFramesPerSecond = int(100 / racetest::kWholeRaceFrameStep);
constexpr int kRaceSeconds = 600;
// The longest a car may go between two laps, in race-clock seconds (the
// scripted player, the slowest, takes up to about 170).
constexpr int kLongestLapSeconds = 240;

bool Finite(const neV3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The height of the lowest track triangle over (x, z); false when none is.
bool LowestGround(const Model& track, float x, float z, float* height) {
    bool found = false;
    for (int t = 0; t < track.triangleCount; ++t) {
        const int* index = track.triangles[t].vertexIndices;
        const float* a = track.vertices[index[0]].position;
        const float* b = track.vertices[index[1]].position;
        const float* c = track.vertices[index[2]].position;
        const float det = (b[2] - c[2]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[2] - c[2]);
        if (std::fabs(det) < 1e-9f) continue;
        const float u = ((b[2] - c[2]) * (x - c[0]) + (c[0] - b[0]) * (z - c[2])) / det;
        const float v = ((c[2] - a[2]) * (x - c[0]) + (a[0] - c[0]) * (z - c[2])) / det;
        if (u < -1e-4f || v < -1e-4f || u + v > 1 + 1e-4f) continue;
        const float y = u * a[1] + v * b[1] + (1 - u - v) * c[1];
        if (!found || y < *height) *height = y;
        found = true;
    }
    return found;
}

class Soak : public racetest::WholeRaceFolder, public ::testing::WithParamInterface<int> {};

TEST_P(Soak, FourCarsRaceTenMinutesWithSoundBodiesGroundAndMemory) {
    const int track = GetParam();
    WriteTrack(track);
    ASSERT_TRUE(LoadRace(track));
    g_lapCount = 1000;                                          // nobody finishes: everyone laps for the whole run
    for (int f = 0; f < 6 * kFramesPerSecond; ++f) RaceStep();  // the grid
    g_raceStarting = false;
    ASSERT_NE(g_trackModel, nullptr);

    std::vector<int> lapFrames[kCarCount];
    std::vector<size_t> bytesAtLaps;  // memory in use as car 1 completes each lap
    int lastLaps[kCarCount];
    for (int i = 0; i < kCarCount; ++i) lastLaps[i] = g_cars[i].laps;
    for (int frame = 1; frame <= kRaceSeconds * kFramesPerSecond; ++frame) {
        racetest::ScriptedPlayer();
        RaceStep();
        for (int i = 0; i < kCarCount; ++i) {
            const Car& car = g_cars[i];
            const neV3 p = car.body->GetPos();
            ASSERT_TRUE(Finite(p) && Finite(car.body->GetVelocity()) && Finite(car.body->GetAngularVelocity()))
                << "car " << i << " at frame " << frame;
            if (car.laps != lastLaps[i]) {
                lapFrames[i].push_back(frame);
                lastLaps[i] = car.laps;
                if (i == 1) bytesAtLaps.push_back(__sanitizer_get_current_allocated_bytes());
            }
            if (frame % kFramesPerSecond == 0) {
                float ground = 0;
                ASSERT_TRUE(LowestGround(*g_trackModel, p.x, p.z, &ground))
                    << "car " << i << " left the track at frame " << frame;
                ASSERT_GT(p.y, ground - 0.5f) << "car " << i << " below the ground at frame " << frame;
            }
        }
    }

    std::string line = "track " + std::to_string(track) + ", laps in ten minutes:";
    for (int i = 0; i < kCarCount; ++i) {
        SCOPED_TRACE("car " + std::to_string(i));
        ASSERT_GE(lapFrames[i].size(), 4u);
        int previous = lapFrames[i].front();
        for (int at : lapFrames[i]) {
            EXPECT_LE(at - previous, kLongestLapSeconds * kFramesPerSecond) << "a lap ending at frame " << at;
            previous = at;
        }
        EXPECT_LE(kRaceSeconds * kFramesPerSecond - previous, kLongestLapSeconds * kFramesPerSecond)
            << "no lap in the last " << kLongestLapSeconds << " s";
        line += " " + std::to_string(lapFrames[i].size());
    }
    // From the second lap on (the first fills the pools and caches), memory
    // in use stays within 256 KiB.
    ASSERT_GE(bytesAtLaps.size(), 3u);
    const size_t settled = bytesAtLaps[1];
    const size_t most = *std::max_element(bytesAtLaps.begin() + 1, bytesAtLaps.end());
    EXPECT_LE(most, settled + 256 * 1024) << "memory grew from " << settled << " to " << most << " bytes";
    std::printf("%s; memory in use %zu bytes after lap 2, at most %zu later\n", line.c_str(), settled, most);
    RecordProperty("memory_growth_bytes", std::to_string(most - settled));
}

INSTANTIATE_TEST_SUITE_P(Tracks, Soak, ::testing::Range(kFirstRaceTrack, kLastRaceTrack + 1));

}  // namespace
