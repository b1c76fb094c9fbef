// Every race track as the generator makes it: the four cars stand on the
// grid on their wheels, and a car driven along the waypoints stays on its
// wheels and above the ground for 30 simulated seconds.
#include "race_test_support.h"

#include "graphics/model.h"

#include <algorithm>

using racetest::RaceFolder;

namespace {

class EveryRaceTrack : public RaceFolder, public ::testing::WithParamInterface<int> {};

// The lowest point of the ground within `reach` of (x, z).
float GroundFloorNear(float x, float z, float reach) {
    float lowest = 1e9f;
    for (int i = 0; i < g_trackModel->vertexCount; ++i) {
        const float* v = g_trackModel->vertices[i].position;
        if (std::fabs(v[0] - x) < reach && std::fabs(v[2] - z) < reach) lowest = std::min(lowest, v[1]);
    }
    return lowest;
}

TEST_P(EveryRaceTrack, CarsStandOnTheGridAndOneDrivesThirtySeconds) {
    const int track = GetParam();
    WriteTrack(track);
    ASSERT_TRUE(LoadRace(track));
    g_frameStep = 2.0f;
    const float frame = g_frameStep * kPhysicsSecondsPerStep;
    auto step = [&] {
        UpdateFrontWheelDirections();
        g_simulator->Step(frame, kPhysicsSubSteps);
    };

    // On the grid: after three seconds every car stands on its four wheels,
    // upright, where it was put.
    const neV3 grid = GridStartPosition(track);
    for (float t = 0; t < 3; t += frame) step();
    for (int i = 0; i < kCarCount; ++i) {
        SCOPED_TRACE(i);
        const Car& car = g_cars[i];
        EXPECT_EQ(racetest::WheelsTouching(car), 4);
        EXPECT_GT(car.body->GetRotationM3()[1].y, 0.95f);
        const neV3 p = car.body->GetPos();
        EXPECT_LT(std::hypot(p.x - grid.x, p.z - (grid.z + 4.5f * float(i))), 1.0f);
    }

    // Car 1 follows the waypoints with the computer drivers' speed rule and
    // their full grip (on the player's sliding tyres their hard braking in a
    // bend spins the car); the other cars brake where they stand.
    racetest::WaypointDriver driver;
    Car& car = g_cars[1];
    int frames = 0, grounded = 0;
    float along = 0;  // from waypoint 0 to the last waypoint reached
    float lowestUp = 1;
    for (float t = 0; t < 30; t += frame) {
        const int before = driver.target;
        driver.Update(car, g_frameStep);
        if (driver.target != before && before > 0) {
            const Waypoint &a = g_waypoints[before - 1], &b = g_waypoints[before];
            along += std::hypot(b.x - a.x, b.z - a.z);
        }
        for (int i = 0; i < kCarCount; ++i)
            if (i != 1) g_cars[i].drive = 0;
        step();
        const neV3 p = car.body->GetPos();
        ASSERT_GT(p.y, GroundFloorNear(p.x, p.z, 10.0f) - 0.5f) << "fell through the ground at " << t << " s";
        lowestUp = std::min(lowestUp, car.body->GetRotationM3()[1].y);
        grounded += racetest::WheelsTouching(car) >= 1 ? 1 : 0;
        ++frames;
    }
    // Upright throughout, a wheel on the ground in nearly every frame (small
    // hops over bumps aside), and well along the course.
    EXPECT_GT(lowestUp, 0.9f);
    EXPECT_GT(grounded, frames * 9 / 10);
    EXPECT_GE(along, 180.0f);
}

INSTANTIATE_TEST_SUITE_P(Tracks, EveryRaceTrack, ::testing::Range(1, 16));

}  // namespace
