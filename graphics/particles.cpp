#include "graphics/particles.h"

#include <cstdlib>

DustPuff g_dustPuffs[kDustPuffCount];
QuadParticle g_quadParticles[kQuadParticleCount];

void ResetDustPuffs() {
    for (DustPuff& puff : g_dustPuffs) {
        puff.active = 1;
        puff.life = 0.9f;
        // The random numbers are drawn in the order fade, x, y, z.
        puff.fade = float(std::rand() % 100) / 1000.0f + 0.003f;
        puff.velocity[0] = float(std::rand() % 60 - 32);
        puff.velocity[1] = float(std::rand() % 60 - 30);
        puff.velocity[2] = float(std::rand() % 60 - 30);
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
