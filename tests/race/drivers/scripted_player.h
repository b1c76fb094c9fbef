// Whole-race tests: a race folder at 50 frames per second, and a player's
// hands, the arrow keys that drive car 0 round the track toward its next
// waypoint.
#pragma once

#include "game/frame_clock.h"
#include "game/input.h"
#include "race/car.h"
#include "race/drivers.h"
#include "race/waypoints.h"
#include "tests/race/core/race_test_support.h"

#include <cmath>

namespace racetest {

constexpr float kWholeRaceFrameStep = 2.0f;  // a 50 frames-per-second race

// A race folder at kWholeRaceFrameStep whose arrow keys are released before
// and after each test.
class WholeRaceFolder : public RaceFolder {
protected:
    void SetUp() override {
        RaceFolder::SetUp();
        g_frameStep = kWholeRaceFrameStep;
        ReleaseArrows();
    }
    void TearDown() override {
        ReleaseArrows();
        RaceFolder::TearDown();
    }
    static void ReleaseArrows() {
        for (int k : {PLAT_VK_LEFT, PLAT_VK_UP, PLAT_VK_RIGHT, PLAT_VK_DOWN}) g_keys[k] = false;
    }
};

// The arrow toward the next waypoint when it lies more than 0.1 rad off the
// car's direction of travel; the up arrow, except for a waypoint well off to
// the side: then off the throttle, and on the brake when much too fast, as
// the computer drivers slow for it. A car left lying still for 2 s (on its
// roof, say) gets the reset key.
inline void ScriptedPlayer() {
    Car& car = g_cars[0];
    static float stillSeconds = 0;
    stillSeconds = VecLength(car.body->GetVelocity()) < 0.3f ? stillSeconds + 0.01f * g_frameStep : 0.0f;
    if (stillSeconds > 2.0f) {
        car.ResetIfStuck();  // what the Space key does in a race
        stillSeconds = 0;
    }
    const Waypoint& w = g_waypoints[car.nextWaypoint];
    const neV3 p = car.body->GetPos(), v = car.body->GetVelocity();
    const float speed = VecLength(v);
    const neV3 heading = speed > 2.0f ? v : car.body->GetRotationM3()[0];
    const float turn = TurnToTarget(heading, p, neMakeV3(w.x, w.y, w.z));
    const float limit = std::fabs(turn) > 0.5f ? 5.0f : 30.0f;
    g_keys[PLAT_VK_UP] = speed < limit;
    g_keys[PLAT_VK_DOWN] = speed > limit + 2.0f;
    g_keys[PLAT_VK_LEFT] = turn > 0.1f;
    g_keys[PLAT_VK_RIGHT] = turn < -0.1f;
}

}  // namespace racetest
