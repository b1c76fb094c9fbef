// Particle pools: the dust puffs behind the player's car and the four-billboard
// particles. InitGraphics and the loading sequence give them their start values.
#pragma once

struct DustPuff {
    unsigned char active = 0;  // the puff takes part
    float life = 0;            // alpha; falls by fade
    float fade = 0;            // speed of life
    float pointX[4] = {}, pointY[4] = {}, pointZ[4] = {};     // the four billboard centres
    float velocity[3] = {};    // moves the centres
    float acceleration[3] = {};// changes velocity
    float offsetX[4] = {}, offsetY[4] = {}, offsetZ[4] = {};  // per-billboard drawing offsets
    float extra[3] = {};       // further offset of billboard 0; stays 0
    float size = 0;            // scales the motion
    float drawSize = 0;        // width of the billboards
};

struct QuadParticle {
    float points[4][3] = {};   // four billboard centres
    float velocity[3] = {};
    float alpha = 0;           // drawn while above 0
};

constexpr int kDustPuffCount = 60;
constexpr int kQuadParticleCount = 200;

extern DustPuff g_dustPuffs[kDustPuffCount];
extern QuadParticle g_quadParticles[kQuadParticleCount];

// Start values of a new window: every puff active, life 0.9, a random fade and
// velocity, rising acceleration (0, 0.2, 0), size factors 1.
void ResetDustPuffs();
// Particle i gets alpha i * 0.001 (run by each loading sequence).
void ResetQuadParticleAlphas();
