// Whole-race tests: a race folder at 50 frames per second, and two players'
// hands on the arrow keys that drive car 0 round the track toward its next
// waypoint: one who only holds the up arrow and steers, and one who drives
// well.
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

// A player who drives well, through the same keys and the player's own
// gearbox and grip: it steers for the next waypoint along the arc that
// reaches it, with no more steering than the tyres grip with at its speed,
// and brakes in time to take each of the next bends at the speed its radius
// allows. Its hand is quick but human: an arrow stays down, and up, for at
// least 40 ms of race clock (at 50 frames a second two frames, 0.12 rad of
// steering a tap). A frame-perfect hand that holds a few hundredths of a
// radian at speed is faster than the computer drivers everywhere.
class DrivingPlayer {
public:
    void operator()() {
        Car& car = g_cars[0];
        const neV3 p = car.body->GetPos(), v = car.body->GetVelocity();
        const float speed = VecLength(v);
        stillSeconds_ = speed < 0.3f ? stillSeconds_ + 0.01f * g_frameStep : 0.0f;
        if (stillSeconds_ > 2.0f) {
            car.ResetIfStuck();  // the Space key
            stillSeconds_ = 0;
        }
        const int next = car.nextWaypoint;
        const neV3 target = At(next);
        const neV3 heading = speed > 2.0f ? v : car.body->GetRotationM3()[0];
        const float turn = TurnToTarget(heading, p, target);
        const float distance = Flat(target - p);

        // Steering: the arc through the next waypoint as a wheel angle (4
        // between the axles), no more than grips best at this speed; full
        // lock for a waypoint well off to the side.
        const float curvature = 2.0f * std::sin(turn) / std::fmax(distance, 6.0f);
        float wanted = std::atan(4.0f * curvature * kSteerGain);
        const float most = std::fmin(0.6f, kGripSteer / std::pow(std::fmax(speed, 1.0f), 1.5f));
        wanted = std::fmax(-most, std::fmin(most, wanted));
        if (std::fabs(turn) > 1.0f) wanted = turn > 0 ? 0.6f : -0.6f;
        Press(0, PLAT_VK_LEFT, car.steer < wanted - kSteerSlack);
        Press(1, PLAT_VK_RIGHT, car.steer > wanted + kSteerSlack);

        // Speed: slow enough to come within kAim of the waypoint on an arc
        // the tyres hold, at a crawl for one behind, and able to brake to
        // each of the next bends' speeds in time.
        const float aside = std::fmax(0.0f, distance * std::fabs(std::sin(turn)) - kAim);
        const float need = 2.0f * aside / std::fmax(1.0f, distance * distance);
        float allowed = need > 0 ? std::sqrt(kGrip / need) : 100.0f;
        if (std::fabs(turn) > 1.0f) allowed = 6.0f;
        float along = distance;
        neV3 from = p;
        for (int k = 0; k < 4; ++k) {
            const neV3 a = At(next + k), b = At(next + k + 1);
            const float bend = std::fabs(HeadingDelta(Horizontal(a - from), Horizontal(b - a)));
            // The bend's radius: the arc through the waypoints, or the widest
            // that passes within kCut of the corner, whichever is tighter.
            const float gap = std::fmin(Flat(a - from) + (k == 0 ? 1e9f : 0.0f), Flat(b - a));
            const float radius = std::fmin(gap / (2.0f * std::sin(std::fmax(bend, 1e-3f) / 2)),
                                           kCut / (1.0f / std::cos(std::fmin(bend, 3.0f) / 2) - 1.0f + 1e-6f));
            const float bendSpeed = std::sqrt(kGrip * radius);
            allowed =
                std::fmin(allowed, std::sqrt(bendSpeed * bendSpeed + 2.0f * kBraking * std::fmax(0.0f, along - kCut)));
            along += Flat(b - a);
            from = a;
        }
        g_keys[PLAT_VK_UP] = speed < allowed;
        g_keys[PLAT_VK_DOWN] = speed > allowed + 1.0f;
    }

private:
    static constexpr float kSteerGain = 1.5f;    // more than the arc asks: the car runs wide of it
    static constexpr float kGripSteer = 8.0f;    // the best-gripping wheel angle is about 8 / speed^1.5
    static constexpr float kSteerSlack = 0.03f;  // steering this close to the wanted angle is left alone
    static constexpr float kTap = 0.04f;         // seconds an arrow stays down or up
    static constexpr float kGrip = 3.0f;         // sideways acceleration the player asks of the tyres
    static constexpr float kBraking = 2.0f;      // deceleration the brake gives
    static constexpr float kCut = 12.0f;         // how close to a bend's waypoint the car passes
    static constexpr float kAim = 4.0f;          // how close to the next waypoint the car aims

    // Sets or clears an arrow, unless it changed less than kTap ago.
    void Press(int hand, int key, bool down) {
        heldFor_[hand] += 0.01f * g_frameStep;
        if (down == pressed_[hand] || heldFor_[hand] + 1e-4f < kTap) {
            g_keys[key] = pressed_[hand];
            return;
        }
        pressed_[hand] = down;
        heldFor_[hand] = 0;
        g_keys[key] = down;
    }
    static neV3 At(int i) {
        const Waypoint& w = g_waypoints[((i % g_waypointCount) + g_waypointCount) % g_waypointCount];
        return neMakeV3(w.x, w.y, w.z);
    }
    static neV3 Horizontal(neV3 v) { return neMakeV3(v.x, 0, v.z); }
    static float Flat(neV3 v) { return std::hypot(v.x, v.z); }

    float stillSeconds_ = 0;
    bool pressed_[2] = {false, false};
    float heldFor_[2] = {1, 1};
};

}  // namespace racetest
