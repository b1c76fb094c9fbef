// Particle pools: the dust puffs behind the player's car and the four-billboard
// particles. InitGraphics and the loading sequence give them their start
// values; the drawings move them, with no allocation.
#pragma once

struct DustPuff {
    unsigned char active = 0;                                 // the puff takes part
    float life = 0;                                           // alpha; falls by fade
    float fade = 0;                                           // speed of life
    float pointX[4] = {}, pointY[4] = {}, pointZ[4] = {};     // the four billboard centres
    float velocity[3] = {};                                   // moves the centres
    float acceleration[3] = {};                               // changes velocity
    float offsetX[4] = {}, offsetY[4] = {}, offsetZ[4] = {};  // per-billboard drawing offsets
    float extra[3] = {};                                      // further offset of billboard 0; stays 0
    float size = 0;                                           // scales the motion; shrinks while above 0.12
    float drawSize = 0;                                       // width of the billboards
};

struct QuadParticle {
    float points[4][3] = {};  // four billboard centres
    float velocity[3] = {};
    float alpha = 0;  // drawn while above 0
};

constexpr int kDustPuffCount = 60;
constexpr int kQuadParticleCount = 200;

extern DustPuff g_dustPuffs[kDustPuffCount];
extern QuadParticle g_quadParticles[kQuadParticleCount];
extern float g_dustSpeedFactor;     // 0.8: divides the puffs' motion
extern int g_dustTextureSelect[4];  // dust picture of each billboard: 1..3 choose a sprite, others the first

// Start values of a new window: every puff active, life 0.9, a random fade and
// velocity, rising acceleration (0, 0.2, 0), size factors 1.
void ResetDustPuffs();
// Particle i gets alpha i * 0.001 (run by each loading sequence).
void ResetQuadParticleAlphas();
// A unit picture at c facing the eye, its up direction along z; sets no state.
void DrawBillboardQuad(const float eye[3], float cx, float cy, float cz);
// Draws every particle whose alpha is above 0, then fades it and moves its
// first point by one frame of `step`.
void DrawQuadParticles(const float eye[3], float step);
// Moves the active puffs by one frame of `step` and draws them facing the
// eye; `carVelocity` is the player's car velocity, whose length picks the
// size factor and whether two or four pictures show.
void DrawDust(const float eye[3], const float carVelocity[3], float step);
