// Random start values shared by the dust and rain pools.
#pragma once

#include <cstdlib>

// Draws a fade of 0.003 to 0.102 and a spread of (-32..27, -30..29, -30..29),
// in the order fade, x, y, z: each pool's start values depend on that order.
inline void DrawRandomStart(float* fade, float spread[3]) {
    *fade = float(std::rand() % 100) / 1000.0f + 0.003f;
    spread[0] = float(std::rand() % 60 - 32);
    spread[1] = float(std::rand() % 60 - 30);
    spread[2] = float(std::rand() % 60 - 30);
}
