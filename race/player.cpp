// The player's driving: pedals, gears, steering, sounds and lap counting.
#include "race/player.h"

#include "game/game_sounds.h"
#include "game/input.h"
#include "game/settings.h"
#include "platform/platform.h"
#include "race/car.h"
#include "race/hud.h"
#include "race/race_start.h"
#include "race/waypoints.h"

#include <algorithm>
#include <cmath>

float g_playerSpeed;
int g_currentGear;
int g_previousGear;
float g_skidGain;

namespace {

struct GearBand {
    float topSpeed;  // the band ends here (inclusive)
    int gear;
    float driveFactor;  // drive = base factor * this
    float rpmPerSpeed;  // engine speed per unit of speed in this gear
};
constexpr GearBand kGears[] = {
    {9.0f, 1, 1.6f, 777.7f},  {12.9f, 2, 1.4f, 542.6f}, {18.0f, 3, 1.2f, 388.8f},
    {22.0f, 4, 1.0f, 318.2f}, {1e30f, 5, 0.8f, 272.7f},
};
constexpr float kReverseFactor = -1.8f;  // reverse drive factor, up to speed 9
constexpr float kReverseTopSpeed = 9.0f;
constexpr float kPlayerDriveBase = 0.7f;  // the computer drivers use 0.8
constexpr float kIdleRpm = 1000.0f;
constexpr float kWaypointRadius = 15.0f;
constexpr float kQuarterTurn = 1.570796f;

void PlayIfSilent(SoundSource& s) {
    if (!s.IsPlaying()) s.Play();
}
void StopIfPlaying(SoundSource& s) {
    if (s.IsPlaying()) s.Stop();
}

// A gear change is heard once: the gear sound plays and the rpm factor
// follows the new gear. With effects off neither happens.
void GearChangeSound() {
    if (g_previousGear != g_currentGear && g_soundOn) {
        PlayIfSilent(g_sndGear);
        g_previousGear = g_currentGear;
    }
}

// Off the throttle the engine is heard through its off-throttle loop.
void OffThrottleSound() {
    if (!g_soundOn) return;
    StopIfPlaying(g_sndEngine[0]);
    PlayIfSilent(g_sndEnginePass);
}

// On the throttle (in the drive's direction) the engine loop plays.
void OnThrottleSound(bool pushing) {
    if (!g_soundOn || !pushing) return;
    PlayIfSilent(g_sndEngine[0]);
    StopIfPlaying(g_sndEnginePass);
}

}  // namespace

bool GearForSpeed(float speed, int* gear, float* driveFactor) {
    if (!(speed > 0.0f)) return false;
    for (const GearBand& band : kGears) {
        if (speed <= band.topSpeed) {
            *gear = band.gear;
            *driveFactor = band.driveFactor;
            return true;
        }
    }
    return false;  // only an infinite or NaN speed gets here
}

float RpmTarget(int gear, float speed) {
    if (gear == -1) return speed * kGears[0].rpmPerSpeed + kIdleRpm;
    for (const GearBand& band : kGears)
        if (band.gear == gear) return speed * band.rpmPerSpeed + kIdleRpm;
    return kIdleRpm;
}

bool MovingForward(const neV3& velocity, const neV3& nose) {
    return std::fabs(HeadingDeltaNoStore(velocity, nose)) < kQuarterTurn;
}

float BrakeDrive(float speed, bool movingForward) {
    const float amount = speed >= 1.0f ? 1.0f : std::sqrt(speed);
    return movingForward ? -amount : amount;
}

float WheelSpinStep(const neV3& velocity, const neV3& nose, bool movingForward, float step) {
    const float along = std::fabs(velocity.Dot(nose)) * 1.0995574f * step;
    return movingForward ? -along : along;
}

float LapClockValue(const RaceTime& time) {
    return float(time.minutes) * 10000.0f + float(time.seconds) * 100.0f + time.hundredths;
}

bool AtWaypoint(const neV3& position, int i) {
    const Waypoint& w = g_waypoints[i];
    return VecDistance(position, neMakeV3(w.x, w.y, w.z)) < kWaypointRadius;
}

void HoldOnGrid(Car& car) {
    car.drive = 0.01f;
    car.steer = 0;
    car.body->SetVelocity(neMakeV3(0, 0, 0));
    car.body->SetAngularMomentum(neMakeV3(0, 0, 0));
}

void Car::UpdatePlayer(float step) {
    if (!body) return;  // no race loaded
    const neV3 velocity = body->GetVelocity();
    const neV3 position = body->GetPos();
    const neV3 nose = body->GetRotationM3()[0];
    const bool forward = MovingForward(velocity, nose);
    const bool up = g_keys[PLAT_VK_UP], down = g_keys[PLAT_VK_DOWN];
    const bool left = g_keys[PLAT_VK_LEFT], right = g_keys[PLAT_VK_RIGHT];

    wheelSpin += WheelSpinStep(velocity, nose, forward, step);
    const float speed = VecLength(velocity);
    g_playerSpeed = speed;

    rpmTarget = RpmTarget(g_previousGear, speed);
    const float rpmMove = std::fabs(rpmTarget - rpm) * 0.1f * step;
    rpm += rpmTarget > rpm ? rpmMove : -rpmMove;

    int gear = 0;
    float factor = 0;
    if (up) {
        brakeHeld = reverseArmed = false;
        GearChangeSound();
        OnThrottleSound(drive > 0);
        if (GearForSpeed(speed, &gear, &factor)) {
            drive = kPlayerDriveBase * factor * g_driveForce;
            g_currentGear = gear;
        }
    } else if (down) {
        brakeHeld = true;
        GearChangeSound();
        if (g_currentGear == -1)
            OnThrottleSound(drive < 0);
        else
            OffThrottleSound();
        drive = BrakeDrive(speed, forward);
        if (reverseArmed) {
            g_currentGear = -1;
            if (speed > 0 && speed <= kReverseTopSpeed)
                drive = kPlayerDriveBase * kReverseFactor * g_driveForce;
            else
                drive += 0.01f * step;
        } else {
            // Braking hard makes the tyres heard at once.
            g_skidGain = std::max(g_skidGain, std::min(std::max((speed - 1.0f) * 0.2f, 0.0f), 1.0f));
        }
    } else {
        // Stopped and released: the next press of the down arrow reverses.
        if (brakeHeld && speed < 1.0f) reverseArmed = true;
        OffThrottleSound();
        drive = 0;
    }

    if (left)
        steer = std::min(steer + 0.03f * step, 0.6f);
    else if (right)
        steer = std::max(steer - 0.03f * step, -0.6f);
    else {
        steer -= 0.05f * steer * step;
        if (std::fabs(steer) < 0.02f) steer = 0;
    }

    g_sndSkid.SetPositionVelocity(position.x, position.y, position.z, velocity.x, velocity.y, velocity.z);
    g_skidGain += grip < 0.75f && speed > 5.4f ? 0.01f * step : -0.0125f * step;
    g_skidGain = std::min(std::max(g_skidGain, 0.0f), 1.0f);
    g_sndSkid.SetGain(g_skidGain);

    if (drive < 0.5f) g_dustOn = false;
    if (grip < 0.5f) g_dustOn = true;
    brakeLight = down && drive > 0;

    // Held on the grid the pedals and sounds run, but the car does not move.
    if (g_raceStarting) HoldOnGrid(*this);
    if (g_raceFinished) {
        // Over the line the car brakes to a stop on full left lock.
        drive = BrakeDrive(speed, forward);
        steer = 0.6f;
    }

    if (g_waypointCount < 1 || !AtWaypoint(position, nextWaypoint)) return;
    // The place table as the HUD sorted it last frame.
    for (int i = 0; i < kPlaceCount; ++i)
        if (g_placeTable[i].car == 0) g_playerPlace = i + 1;
    g_sndWaypoint.SetPositionVelocity(position.x, position.y, position.z, velocity.x, velocity.y, velocity.z);
    if (g_soundOn) g_sndWaypoint.Play();
    if (nextWaypoint == 0) {
        ++laps;
        // The first pass starts lap 1 and is never a best lap; the pass that
        // ends lap 1 always sets it.
        if (LapClockValue(g_lapTime) <= LapClockValue(g_bestLapTime) || laps == 2) g_bestLapTime = g_lapTime;
        g_lapTime = RaceTime{};
        if (laps > g_lapCount) {
            laps = g_lapCount;
            g_raceFinished = true;
        }
    }
    ++progress;
    if (++nextWaypoint >= g_waypointCount) nextWaypoint = 0;
}
