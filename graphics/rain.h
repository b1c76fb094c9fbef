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

// Start values of a new window: every drop active, life 0, a random fade and
// position, velocity (0, -4, 0).
void ResetRainDrops();
