#include "graphics/rain.h"

#include "graphics/pool_start.h"

RainDrop g_rainDrops[kRainDropCount];

void ResetRainDrops() {
    for (RainDrop& drop : g_rainDrops) {
        drop.active = 1;
        drop.life = 0;
        DrawRandomStart(&drop.fade, drop.position);
        drop.velocity[0] = 0;
        drop.velocity[1] = -4.0f;
        drop.velocity[2] = 0;
    }
}
