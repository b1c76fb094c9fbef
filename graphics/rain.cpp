/*
 * Keeps a fixed pool of rain drops that UpdateRain moves and renews with rand() and DrawRain draws
 * as thin upright strips around a given cloud centre. A drop's drawn place is the centre plus its
 * offset; its position only drives the offset's fall, so position y, lowered each frame, makes the
 * drop fall ever faster until its life runs out and it is renewed.
 */
#include "graphics/rain.h"

#include "graphics/pool_start.h"
#include "graphics/textures.h"
#include "graphics/facing_picture.h"

#include <GL/gl.h>

#include <cstdlib>

RainDrop g_rainDrops[kRainDropCount];
float g_rainOffsetX = 0, g_rainOffsetY = 0;
float g_rainSpeedFactor = 1.0f;

void ResetRainDrops() {
    for (RainDrop& drop : g_rainDrops) {
        drop.active = 1;
        // Life 0 means the first UpdateRain with step above 0 pushes life below 0 and renews every
        // drop; with step 0 none renews.
        drop.life = 0;
        DrawRandomStart(&drop.fade, drop.position);
        drop.position[0] += g_rainOffsetX;
        drop.position[1] += g_rainOffsetY;
        drop.velocity[0] = 0;
        drop.velocity[1] = -4.0f;
        drop.velocity[2] = 0;
    }
}

void UpdateRain(float step) {
    for (RainDrop& drop : g_rainDrops) {
        if (!drop.active) continue;
        // Position y drops 2 per unit of step, so once it is negative each frame lowers offset y
        // by more: with factor 1 and position y -100, one unit of step lowers it by 0.2.
        drop.offset[1] += step * drop.position[1] / (g_rainSpeedFactor * 500);
        for (int k = 0; k < 3; ++k) drop.position[k] += step * drop.velocity[k] * 0.5f;
        drop.life -= step * drop.fade * 0.2f;
        if (drop.life < 0) {
            // The random numbers are drawn in this order: fade, offset x and
            // z, then the position's x, y and z.
            drop.life = 1;
            drop.fade = float(std::rand() % 100) / 1000.0f + 0.003f;
            drop.offset[0] = float(std::rand() % 100) / 10.0f - 5;
            drop.offset[1] = 0;
            drop.offset[2] = float(std::rand() % 100) / 10.0f - 5;
            drop.position[0] = float(std::rand() % 60 - 32) + g_rainOffsetX;
            drop.position[1] = float(std::rand() % 60 - 30) + g_rainOffsetY;
            drop.position[2] = float(std::rand() % 60 - 30);
        }
    }
}

void DrawRain(float x, float y, float z, const float eye[3]) {
    BeginSeeThroughPictures(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, g_tgaTextures[4].textureId);
    const Vec3d e = {eye[0], eye[1], eye[2]};
    const double sx = double(0.04f), sy = 0.75;  // half width and half height of a drop
    for (const RainDrop& drop : g_rainDrops) {
        if (!drop.active) continue;
        glColor4f(1, 1, 1, drop.life);
        const Vec3d c = {double(x + drop.offset[0]), double(y + drop.offset[1]), double(z + drop.offset[2])};
        const BillboardAxes a = FacingAxes(e, c, {0, 1, 0});
        DrawFacingPicture(FacingShape::Strip, c, a, sx, sy, sx);
    }
    EndSeeThroughPictures();
}
