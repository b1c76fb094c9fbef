// A race on a wide flat field for the driving tests: the game's car bodies,
// vehicle model, race step, keyboard and race flags, with the ground, the
// cars' places and the waypoints chosen by each test. Sound is off.
#pragma once

#include "game/frame_clock.h"
#include "game/input.h"
#include "game/settings.h"
#include "platform/platform.h"
#include "race/car.h"
#include "race/player.h"
#include "race/race_start.h"
#include "race/race_step.h"
#include "race/waypoints.h"
#include "tests/physics/physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace drivetest {

constexpr float kField = 4000.0f;  // the field spans [0, kField] in x and z at height 0

class FlatGround : public ::testing::Test {
protected:
    void SetUp() override {
        g_soundOn = false;
        g_musicOn = false;
        g_frameStep = 1.0f;
        g_raceStarting = false;
        g_raceFinished = false;
        g_lapCount = 4;
        g_playerPlace = 4;
        g_lapTime = g_bestLapTime = g_raceTime = RaceTime{};
        g_currentGear = g_previousGear = 0;
        ReleaseKeys();
        g_simulator = CreateRaceSimulator();
        ASSERT_NE(g_simulator, nullptr);
        ground_ = physics_test::GridMesh(20, kField / 20, [](float, float) { return 0.0f; });
        for (Car& car : g_cars) car = Car();
        // One waypoint far off the field: nothing is passed unless a test says so.
        SetWaypoints({neMakeV3(-1e5f, 0, -1e5f)});
    }
    void TearDown() override {
        neWorld::DestroyWorld(g_simulator);
        g_simulator = nullptr;
        for (Car& car : g_cars) car = Car();
        ReleaseKeys();
        g_raceStarting = false;
        g_raceFinished = false;
    }

    // Hands the ground (the flat field plus what the test added) to the world.
    void LayGround() { ground_.SetOn(g_simulator); }
    // A wall across the field at x = wallX, 10 high, facing -x.
    void AddWall(float wallX) {
        const int32_t a = ground_.AddVertex(wallX, -1, 0), b = ground_.AddVertex(wallX, 10, 0);
        const int32_t c = ground_.AddVertex(wallX, -1, kField), d = ground_.AddVertex(wallX, 10, kField);
        ground_.AddTriangle(a, b, c);
        ground_.AddTriangle(b, d, c);
    }
    static void SetWaypoints(std::initializer_list<neV3> points) {
        g_waypointCount = 0;
        for (const neV3& p : points) {
            Waypoint& w = g_waypoints[g_waypointCount++];
            w.x = p.x;
            w.y = p.y;
            w.z = p.z;
        }
    }
    // Puts car i on its wheels at (x, z), its nose along +x, and lets it settle.
    static Car& PlaceCar(int i, float x, float z) {
        Car& car = g_cars[i];
        car.index = i;
        car.CreateBody(g_simulator, neMakeV3(x, 1.6f, z));
        car.startRotation = car.body->GetRotationM3();
        return car;
    }
    static void Hold(std::initializer_list<int> keys) {
        ReleaseKeys();
        for (int k : keys) g_keys[k] = true;
    }
    static void ReleaseKeys() {
        for (int k : {PLAT_VK_LEFT, PLAT_VK_UP, PLAT_VK_RIGHT, PLAT_VK_DOWN}) g_keys[k] = false;
    }
    // Runs race frames for `seconds` of race clock (100 frame-step units a second).
    static void Drive(float seconds) {
        const int frames = int(std::lround(seconds * 100.0f / g_frameStep));
        for (int f = 0; f < frames; ++f) RaceStep();
    }
    // Runs race frames until done() or the race clock's `seconds` pass; true when done.
    template <class Done>
    static bool DriveUntil(float seconds, Done done) {
        const int frames = int(std::lround(seconds * 100.0f / g_frameStep));
        for (int f = 0; f < frames; ++f) {
            RaceStep();
            if (done()) return true;
        }
        return false;
    }
    static neV3 Nose(const Car& car) { return car.body->GetRotationM3()[0]; }
    static float Speed(const Car& car) { return VecLength(car.body->GetVelocity()); }
    // Velocity along the car's nose: positive forward, negative backward.
    static float ForwardSpeed(const Car& car) { return car.body->GetVelocity().Dot(Nose(car)); }

    physics_test::TerrainMesh ground_;
};

}  // namespace drivetest
