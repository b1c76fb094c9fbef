// The computer drivers of cars 1, 2 and 3: each steers its direction of
// travel toward its target waypoint, drives with the player's gear strengths
// (scaled by 0.8), brakes hard when it is too fast for a target that lies off
// to the side, backs out after 3 s of slow going, and is put back on its
// wheels after 4.5 s nearly still. Car::UpdateAI (race/car.h) runs it once per
// frame; laps and progress are counted as for the player, but a computer car
// never finishes.
#pragma once

#include "math/ne_math_v3_inline.h"

// The signed turn, about the up axis, from the direction of travel to the
// target seen from position (heights ignored); 0 when the car stands still
// or stands on the target.
float TurnToTarget(const neV3& velocity, const neV3& position, const neV3& target);
