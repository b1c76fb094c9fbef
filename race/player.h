// The player's car (car 0) on the arrow keys: an automatic five-gear box in
// which the gear selects the drive strength, a brake against the direction
// of travel, a reverse gear armed by stopping and releasing the brake,
// self-centring steering, the engine speed, the engine, gear and tyre sounds,
// and the waypoint, lap, best-lap, place and finish bookkeeping.
// Car::UpdatePlayer (race/car.h) runs it once per frame.
//
// The gear table and the brake rule are shared with the computer drivers.
#pragma once

#include "math/ne_math_v3_inline.h"

class Car;
struct RaceTime;

extern float g_playerSpeed;  // length of car 0's velocity (the speedometer)
extern int g_currentGear;    // 1..5, or -1 in reverse
extern int g_previousGear;   // the gear last heard changing; selects the rpm factor (0: idle)
extern float g_skidGain;     // 0..1: loudness of the looping tyre sound

// The gear of a forward speed band: (0, 9] 1, (9, 12.9] 2, (12.9, 18] 3,
// (18, 22] 4, above 22 5, with drive factors 1.6, 1.4, 1.2, 1.0, 0.8. False
// (nothing written) at a speed of 0 or less: no band applies.
bool GearForSpeed(float speed, int* gear, float* driveFactor);
// Engine speed the rpm moves toward in `gear` (0 idle, 1..5, -1 reverse).
float RpmTarget(int gear, float speed);
// True while the velocity points less than a quarter turn away from the
// car's nose about the up axis (a car at rest counts as moving forward).
bool MovingForward(const neV3& velocity, const neV3& nose);
// The drive that brakes a car: -1.0 (or -sqrt(speed) below speed 1.0) when
// moving forward, the same amount positive when rolling backward.
float BrakeDrive(float speed, bool movingForward);
// How far the wheels roll in one frame, in degrees: the velocity along the
// nose, negative (turning forward) when moving forward.
float WheelSpinStep(const neV3& velocity, const neV3& nose, bool movingForward, float step);
// A race clock as one comparable number: minutes * 10000 + seconds * 100 + hundredths.
float LapClockValue(const RaceTime& time);
// True within 15 of waypoint i: the radius at which the cars reach a waypoint.
bool AtWaypoint(const neV3& position, int i);
// The countdown's hold on a car: drive 0.01, wheels straight, the body kept still.
void HoldOnGrid(Car& car);
