// The race HUD: dashboard and speedometer needle in the lower right corner, a
// darkened strip along the top with the lap counter, the race, lap and best
// lap clocks and the player's place; and the place table it keeps sorted.
#pragma once

struct PlaceEntry {
    int car;       // index into g_cars
    int progress;  // waypoints the car has passed
};

constexpr int kPlaceCount = 4;

extern PlaceEntry g_placeTable[kPlaceCount];  // most progress first; read when the player passes a waypoint

// Rebuilds g_placeTable from the cars' progress, entry i starting as car i,
// by the exchange sort: with all cars level the order is 0, 1, 2, 3.
void SortPlaceTable();
// The needle's turn in degrees about the screen normal: 158 at rest, 11.5
// degrees clockwise per unit of speed, -157 from speed 27.4 up.
float SpeedNeedleAngle(float speed);
// Draws the HUD for the player's speed in an 800 x 600 frame (y up) and
// sorts the place table; leaves blending off and lighting on.
void DrawRaceHud(float playerSpeed);
