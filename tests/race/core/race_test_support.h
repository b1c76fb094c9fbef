// Shared set-up of the race tests: a scratch folder holding generated
// tracks, quiet sound settings, and a small driver that steers a car along
// the waypoints.
#pragma once

#include "game/frame_clock.h"
#include "game/settings.h"
#include "platform/platform.h"
#include "race/car.h"
#include "race/race_start.h"
#include "race/race_step.h"
#include "race/waypoints.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"
#include "tools/basegen/tracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace racetest {

// A fresh working folder under /tmp for the test; generated tracks are
// written into its base/ on request. Sound and music are off; the test
// ends with no race loaded.
class RaceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::ScratchFolder>();
        g_soundOn = false;
        g_musicOn = false;
        g_frameStep = 1.0f;
    }
    void TearDown() override {
        UnloadRace();
        folder_.reset();
    }
    // Writes the generator's files of a track into base/maps/N/.
    static void WriteTrack(int track) { ASSERT_TRUE(basegen::geo::WriteTrack(".", track)); }
    // Replaces a file's bytes (creating its folders).
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(testsupport::WriteBytes(path, bytes)) << path;
    }
    static std::vector<uint8_t> ReadBytes(const std::string& path) { return testsupport::ReadBytes(path); }
    // Little-endian 32-bit integers as file bytes.
    static std::vector<uint8_t> Ints(const std::vector<int32_t>& values) { return testsupport::IntBytes(values); }

private:
    std::unique_ptr<testsupport::ScratchFolder> folder_;
};

// The world's controller of a car's body.
inline neBodyController* ControllerOf(neRigidBody* body) {
    body->BeginIterateController();
    return body->GetNextController();
}

// Number of the car's wheels that touch something after the last sub-step.
inline int WheelsTouching(const Car& car) {
    int touching = 0;
    for (float s : car.suspension) touching += s < 0.9f ? 1 : 0;
    return touching;
}

// A waypoint follower with the computer drivers' speed rule: drive 1.28
// below the limit, brake with -2.0 above it; the limit is 30 and 3.5 while
// the target lies more than 0.5 rad off the direction of travel. The target
// moves on within 15 units.
struct WaypointDriver {
    int target = 0;
    void Update(Car& car, float step) {
        const neV3 p = car.body->GetPos();
        const Waypoint& w = g_waypoints[target];
        if (VecDistance(p, neMakeV3(w.x, w.y, w.z)) < 15.0f) target = (target + 1) % g_waypointCount;
        const Waypoint& t = g_waypoints[target];
        const neV3 v = car.body->GetVelocity();
        const float speed = VecLength(v);
        const neV3 heading = speed > 0 ? v : car.body->GetRotationM3()[0];
        const float d = HeadingDelta(heading, neMakeV3(t.x - p.x, 0, t.z - p.z));
        const float limit = std::fabs(d) > 0.5f ? 3.5f : 30.0f;
        car.drive = speed > limit ? -2.0f : 0.8f * 1.6f;
        const float rate = 0.02f * step;
        if (d > 0.1f)
            car.steer = std::fmin(0.6f, car.steer + rate);
        else if (d < -0.1f)
            car.steer = std::fmax(-0.6f, car.steer - rate);
        else
            car.steer = 0;
    }
};

}  // namespace racetest
