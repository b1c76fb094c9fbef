#include "graphics/particles.h"

#include "graphics/pool_start.h"

DustPuff g_dustPuffs[kDustPuffCount];
QuadParticle g_quadParticles[kQuadParticleCount];

void ResetDustPuffs() {
    for (DustPuff& puff : g_dustPuffs) {
        puff.active = 1;
        puff.life = 0.9f;
        DrawRandomStart(&puff.fade, puff.velocity);
        puff.acceleration[0] = 0;
        puff.acceleration[1] = 0.2f;
        puff.acceleration[2] = 0;
        puff.size = 1.0f;
        puff.drawSize = 1.0f;
    }
}

void ResetQuadParticleAlphas() {
    for (int i = 0; i < kQuadParticleCount; ++i) g_quadParticles[i].alpha = float(i) * 0.001f;
}
