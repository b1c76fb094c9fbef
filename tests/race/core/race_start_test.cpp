// Race start and teardown on generated tracks: the world, the cars on the
// grid and the race state; every refusal of a broken track leaves what was
// there; repeated loads and unloads leave nothing behind. Built with
// AddressSanitizer.
#include "race_test_support.h"
#include "tests/support/message_boxes.h"

#include "game/career.h"
#include "graphics/model.h"
#include "race/camera.h"

#include <cstddef>

// Bytes the sanitizer's allocator holds for the program (its runtime's call).
extern "C" size_t __sanitizer_get_current_allocated_bytes();

using racetest::RaceFolder;
using testsupport::BoxRecorder;

namespace {

class RaceStart : public RaceFolder {};

TEST_F(RaceStart, FourCarsOfFourTypesStandOnTheGrid) {
    WriteTrack(4);
    g_playerCarModel = 2;
    for (Car& car : g_cars) {
        car.aiReversing = true;
        car.aiReverseTimer = 2.5f;
        car.aiStuckTimer = 4.0f;
        car.laps = 3;
        car.progress = 40;
    }
    BoxRecorder boxes;
    ASSERT_TRUE(LoadRace(4));
    EXPECT_TRUE(boxes.Texts().empty());
    ASSERT_NE(g_simulator, nullptr);

    const neV3 start = GridStartPosition(4);
    EXPECT_EQ(start.x, 110.0f);
    EXPECT_EQ(start.z, 472.5f);
    EXPECT_EQ(g_cars[0].model, 2);
    for (int i = 0; i < kCarCount; ++i) {
        SCOPED_TRACE(i);
        const Car& car = g_cars[i];
        EXPECT_EQ(car.index, i);
        ASSERT_NE(car.body, nullptr);
        const neV3 p = car.body->GetPos();
        EXPECT_EQ(p.x, start.x);
        EXPECT_EQ(p.y, start.y);
        EXPECT_FLOAT_EQ(p.z, start.z + 4.5f * float(i));
        EXPECT_EQ(reinterpret_cast<Car*>(car.body->GetUserData()), &car);
        for (int j = 0; j < i; ++j) EXPECT_NE(car.model, g_cars[j].model);
        EXPECT_GE(car.model, 0);
        EXPECT_LT(car.model, 12);
        EXPECT_EQ(car.laps, 0);
        EXPECT_EQ(car.progress, 0);
        EXPECT_EQ(car.drive, 0.0f);
        EXPECT_FALSE(car.aiReversing);
        EXPECT_EQ(car.aiReverseTimer, 0.0f);
        EXPECT_EQ(car.aiStuckTimer, 0.0f);
    }

    const neWorldLimits limits = g_simulator->GetStartSizeInfo();
    EXPECT_EQ(limits.rigidBodiesCount, 16);
    EXPECT_EQ(limits.animatedBodiesCount, 1);
    EXPECT_EQ(limits.rigidParticleCount, 0);
    EXPECT_EQ(limits.overlapPairsCount, 136);
    EXPECT_EQ(limits.geometriesCount, 25);
    EXPECT_EQ(limits.terrainNodesInitialCount, 400);
    EXPECT_EQ(limits.sensorsCount, neWorldLimits{}.sensorsCount);
    const neWorldLimits used = g_simulator->GetCurrentSizeInfo();
    EXPECT_EQ(used.rigidBodiesCount, 4);
    EXPECT_EQ(used.geometriesCount, 8);
    EXPECT_EQ(used.sensorsCount, 16);
    EXPECT_EQ(g_simulator->GetGravity().y, -8.0f);
    for (int m = 0; m < 5; ++m) {
        float friction = 0, restitution = 0;
        ASSERT_TRUE(g_simulator->GetMaterial(m, friction, restitution));
        EXPECT_EQ(friction, 0.2f);
        EXPECT_EQ(restitution, 0.2f);
    }

    EXPECT_TRUE(g_raceStarting);
    EXPECT_FALSE(g_raceFinished);
    EXPECT_EQ(g_lapCount, 4);
    EXPECT_EQ(g_playerPlace, 4);
    EXPECT_TRUE(g_weather == 1 || g_weather == 2);
    EXPECT_EQ(g_cameraHeading.x, -10.0f);
    EXPECT_EQ(g_cameraHeading.z, -3.0f);
    EXPECT_EQ(g_cameraTargetHeading.x, 1.0f);
    EXPECT_EQ(g_raceTime.seconds, 0);
    EXPECT_GT(g_waypointCount, 0);
    ASSERT_NE(g_trackModel, nullptr);
    EXPECT_GT(g_trackModel->triangleCount, 0);
    EXPECT_GT(g_forestModel->triangleCount, 0);

    UnloadRace();
    EXPECT_EQ(g_simulator, nullptr);
    EXPECT_EQ(g_trackModel, nullptr);
    EXPECT_EQ(g_cars[0].body, nullptr);
    EXPECT_TRUE(g_raceStarting);
    EXPECT_FALSE(g_raceFinished);
    EXPECT_EQ(g_overlayTimer, 0.0f);
}

TEST_F(RaceStart, EveryRaceTrackHasAStartPositionFromTheTable) {
    const float xs[15] = {-150, -350, -440, 110, 50, -150, -150, -350, 110, 50, -440, -350, 110, -440, 50};
    for (int track = 1; track <= 15; ++track) EXPECT_EQ(GridStartPosition(track).x, xs[track - 1]) << track;
}

// A broken track is refused with one box naming it; the race that was
// loaded, the waypoints and the career stay as they were.
TEST_F(RaceStart, BrokenTracksAreRefusedWithoutChangingAnything) {
    WriteTrack(1);
    WriteTrack(2);
    const std::vector<uint8_t> goodWaypoints = ReadBytes("base/maps/2/points/level.ai");
    const std::vector<uint8_t> goodMap = ReadBytes("base/maps/2/map.ms3d");
    basegen::geo::Ms3dModelData emptyModel;
    const std::vector<uint8_t> noTriangles = basegen::geo::SerializeMs3d(emptyModel);
    std::vector<uint8_t> cutMap(goodMap.begin(), goodMap.begin() + long(goodMap.size() / 2));
    std::vector<uint8_t> shortWaypoints(goodWaypoints.begin(), goodWaypoints.end() - 4);
    std::vector<int32_t> tooMany{151};
    for (int i = 0; i < 151 * 5; ++i) tooMany.push_back(i);

    struct Case {
        const char* name;
        int track;
        const char* file;  // replaced in track 2 (null: none)
        std::vector<uint8_t> bytes;
        bool remove;
    } cases[] = {
        {"track 0", 0, nullptr, {}, false},
        {"track 16 has no grid", 16, nullptr, {}, false},
        {"track 21", 21, nullptr, {}, false},
        {"negative track", -1, nullptr, {}, false},
        {"no level.ai", 2, "base/maps/2/points/level.ai", {}, true},
        {"empty level.ai", 2, "base/maps/2/points/level.ai", {}, false},
        {"level.ai count 0", 2, "base/maps/2/points/level.ai", Ints({0}), false},
        {"level.ai count 151", 2, "base/maps/2/points/level.ai", Ints(tooMany), false},
        {"level.ai one integer short", 2, "base/maps/2/points/level.ai", shortWaypoints, false},
        {"no map", 2, "base/maps/2/map.ms3d", {}, true},
        {"map cut in half", 2, "base/maps/2/map.ms3d", cutMap, false},
        {"map without triangles", 2, "base/maps/2/map.ms3d", noTriangles, false},
    };
    ASSERT_TRUE(LoadRace(1));
    g_careerPoints = 175;
    g_careerTrack = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("base/maps/2/points/level.ai", goodWaypoints);
        WriteBytes("base/maps/2/map.ms3d", goodMap);
        if (c.file && c.remove) std::filesystem::remove(c.file);
        if (c.file && !c.remove) WriteBytes(c.file, c.bytes);
        neWorld* world = g_simulator;
        Model* track = g_trackModel;
        const int waypoints = g_waypointCount;
        const Waypoint first = g_waypoints[0];
        const int model = g_cars[1].model;
        {
            BoxRecorder boxes;
            EXPECT_FALSE(LoadRace(c.track));
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0].rfind("Could not load track " + std::to_string(c.track) + ": ", 0), 0u)
                << boxes.Texts()[0];
        }
        EXPECT_EQ(g_simulator, world);
        EXPECT_EQ(g_trackModel, track);
        EXPECT_EQ(g_waypointCount, waypoints);
        EXPECT_EQ(g_waypoints[0].x, first.x);
        EXPECT_EQ(g_cars[1].model, model);
        EXPECT_EQ(g_careerPoints, 175);
        EXPECT_EQ(g_careerTrack, 6);
    }
    // The race that stayed loaded still runs.
    g_simulator->Step(0.024f, 4);
    EXPECT_EQ(g_simulator->GetCurrentSizeInfo().rigidBodiesCount, 4);
}

neWorld* NoWorld() { return nullptr; }
// A world with room for two car bodies of the four.
neWorld* TwoCarWorld() {
    neWorldLimits limits;
    limits.rigidBodiesCount = 2;
    return neWorld::CreateWorld(&limits, nullptr, nullptr);
}

// A world that cannot be made, or has no room for the four cars, refuses the
// track with its box; the loaded race stays as it was and still runs.
TEST_F(RaceStart, ARaceWorldThatCannotBeMadeRefusesTheTrackAndKeepsTheLoadedRace) {
    WriteTrack(3);
    ASSERT_TRUE(LoadRace(3));
    neWorld* world = g_simulator;
    Model* track = g_trackModel;
    neRigidBody* body = g_cars[2].body;
    for (auto maker : {NoWorld, TwoCarWorld}) {
        g_raceWorldMaker = maker;
        {
            BoxRecorder boxes;
            EXPECT_FALSE(LoadRace(3));
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0], "Could not load track 3: there is no room for its race world.");
        }
        g_raceWorldMaker = CreateRaceSimulator;
        EXPECT_EQ(g_simulator, world);
        EXPECT_EQ(g_trackModel, track);
        EXPECT_EQ(g_cars[2].body, body);
        EXPECT_EQ(reinterpret_cast<Car*>(body->GetUserData()), &g_cars[2]);
        g_simulator->Step(0.024f, 4);
        EXPECT_EQ(g_simulator->GetCurrentSizeInfo().rigidBodiesCount, 4);
    }
    // A world that can be made starts the race again.
    ASSERT_TRUE(LoadRace(3));
    EXPECT_NE(g_cars[3].body, nullptr);
}

TEST_F(RaceStart, LoadingOverALoadedRaceReplacesIt) {
    WriteTrack(5);
    ASSERT_TRUE(LoadRace(5));
    g_cars[0].body->SetPos(neMakeV3(0, 50, 0));
    ASSERT_TRUE(LoadRace(5));
    EXPECT_EQ(g_simulator->GetCurrentSizeInfo().rigidBodiesCount, 4);
    EXPECT_EQ(g_cars[0].body->GetPos().x, GridStartPosition(5).x);
}

// Fifty loads and unloads: the heap in use after each cycle equals the heap
// in use after the first, and the last unload leaves no leak to report.
TEST_F(RaceStart, FiftyLoadAndUnloadCyclesLeaveNothingBehind) {
    WriteTrack(5);
    ASSERT_TRUE(LoadRace(5));
    UnloadRace();
    const size_t after = __sanitizer_get_current_allocated_bytes();
    for (int cycle = 0; cycle < 49; ++cycle) {
        ASSERT_TRUE(LoadRace(5));
        g_simulator->Step(0.024f, 4);
        if (cycle % 2) {
            ASSERT_TRUE(LoadRace(5));  // a restart over a loaded race
        }
        UnloadRace();
        ASSERT_EQ(__sanitizer_get_current_allocated_bytes(), after) << "cycle " << cycle;
    }
}

}  // namespace
