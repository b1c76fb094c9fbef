#include "graphics/rain.h"

#include <cstdlib>

RainDrop g_rainDrops[kRainDropCount];

void ResetRainDrops() {
    for (RainDrop& drop : g_rainDrops) {
        drop.active = 1;
        drop.life = 0;
        // The random numbers are drawn in the order fade, x, y, z.
        drop.fade = float(std::rand() % 100) / 1000.0f + 0.003f;
        drop.position[0] = float(std::rand() % 60 - 32);
        drop.position[1] = float(std::rand() % 60 - 30);
        drop.position[2] = float(std::rand() % 60 - 30);
        drop.velocity[0] = 0;
        drop.velocity[1] = -4.0f;
        drop.velocity[2] = 0;
    }
}
