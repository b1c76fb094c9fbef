// The pool of rain drops that fall around a point above the player's car.
#pragma once

struct RainDrop {
    unsigned char active = 0;  // takes part when not 0
    float life = 0;            // also the drop's alpha; falls from 1 toward 0
    float fade = 0;            // speed at which life falls
    float offset[3] = {};      // position relative to the rain cloud's centre
    float position[3] = {};    // y: the drop's fall speed term
    float velocity[3] = {};    // (0, -4, 0)
};

constexpr int kRainDropCount = 1200;

extern RainDrop g_rainDrops[kRainDropCount];
extern float g_rainOffsetX, g_rainOffsetY;  // added to a renewed drop's position x and y (0)
extern float g_rainSpeedFactor;             // divides the vertical motion (1)

// Start values of a new window: every drop active, life 0, a random fade and
// position, velocity (0, -4, 0).
void ResetRainDrops();
// Moves, fades and renews the active drops by one frame of `step`
// hundredths of a second; renewals draw from rand().
void UpdateRain(float step);
// Draws every active drop around the cloud centre (x, y, z) as a thin strip
// facing the eye, with the rain sprite; leaves depth test and writes,
// culling and lighting on and blending off.
void DrawRain(float x, float y, float z, const float eye[3]);
