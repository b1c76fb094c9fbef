// The computer drivers: steering toward the waypoints, speed limit, backing
// out, resetting, and progress counting.
#include "race/drivers.h"

#include "race/car.h"
#include "race/player.h"
#include "race/race_start.h"
#include "race/waypoints.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDriveBase = 0.8f;   // the player's is 0.7
constexpr float kFastLimit = 30.0f;  // speed limit while the target lies ahead
constexpr float kTurnLimit = 3.5f;   // speed limit for a target more than 0.5 rad off
constexpr float kTurnAngle = 0.5f;
constexpr float kBrakeDrive = -2.0f;
constexpr float kSteerRate = 0.02f;  // per frame-step unit
constexpr float kSteerLimit = 0.6f;
constexpr float kSteerDeadZone = 0.1f;  // rad
constexpr float kStuckSpeed = 0.3f;
constexpr float kStuckSeconds = 4.5f;
constexpr float kSlowSpeed = 1.5f;
constexpr float kSlowSeconds = 3.0f;

neV3 WaypointPos(int i) { return neMakeV3(g_waypoints[i].x, g_waypoints[i].y, g_waypoints[i].z); }

}  // namespace

float TurnToTarget(const neV3& velocity, const neV3& position, const neV3& target) {
    const neV3 toTarget = neMakeV3(target.x - position.x, 0, target.z - position.z);
    if (VecLength(velocity) == 0.0f || VecLength(toTarget) == 0.0f) return 0.0f;
    return HeadingDelta(VecNormalize(velocity), VecNormalize(toTarget));
}

void Car::UpdateAI(float step) {
    if (!body || g_waypointCount < 1) return;  // no race loaded
    const neV3 velocity = body->GetVelocity();
    const neV3 position = body->GetPos();
    const neV3 nose = body->GetRotationM3()[0];
    const bool racing = !g_raceStarting && !g_raceFinished;

    wheelSpin += WheelSpinStep(velocity, nose, MovingForward(velocity, nose), step);
    const float speed = VecLength(velocity);
    const float turn = TurnToTarget(velocity, position, WaypointPos(aiTarget));
    float limit = std::fabs(turn) > kTurnAngle ? kTurnLimit : kFastLimit;
    if (AtWaypoint(position, aiTarget)) {
        if (++aiTarget > g_waypointCount - 1) aiTarget = 0;
    }

    // Nearly still for 4.5 s: put back on the wheels (the reset acts only
    // below speed 0.2). The timer keeps running until the car moves again.
    if (speed < kStuckSpeed && racing) {
        aiStuckTimer += 0.01f * step;
        if (aiStuckTimer > kStuckSeconds) ResetIfStuck();
    } else {
        aiStuckTimer = 0;
    }
    // Slow for 3 s: back out for as long as it was slow.
    if (speed < kSlowSpeed) {
        if (!aiReversing && racing) {
            aiReverseTimer += 0.01f * step;
            if (aiReverseTimer > kSlowSeconds) aiReversing = true;
        }
    } else if (!aiReversing) {
        aiReverseTimer = 0;
    }
    if (aiReversing) {
        aiReverseTimer -= 0.01f * step;
        limit = -kFastLimit;
        if (aiReverseTimer <= 0) aiReversing = false;
    }

    int gear = 0;
    float factor = 0;
    if (speed < limit && !aiReversing && GearForSpeed(speed, &gear, &factor)) drive = kDriveBase * factor;
    if (speed > limit) drive = kBrakeDrive;

    if (turn > kSteerDeadZone) {
        steer = std::min(steer + kSteerRate * step, kSteerLimit);
    } else if (turn < -kSteerDeadZone) {
        steer = std::max(steer - kSteerRate * step, -kSteerLimit);
    } else {
        if (steer > 0) steer -= kSteerRate * step;
        if (steer < 0) steer += kSteerRate * step;
    }

    if (g_raceStarting) HoldOnGrid(*this);
    if (g_raceFinished) {
        drive = BrakeDrive(speed, MovingForward(velocity, nose));
        steer = 0;
    }

    if (AtWaypoint(position, nextWaypoint)) {
        if (nextWaypoint == 0) ++laps;
        ++progress;
        if (++nextWaypoint >= g_waypointCount) nextWaypoint = 0;
    }
}
