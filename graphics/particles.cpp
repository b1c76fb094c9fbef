/*
 * Keeps two fixed pools of billboard particles and advances them only while drawing, so each draw
 * call also moves them by one frame scaled by step. Dust puffs drift their four centres by a
 * shared velocity, accelerate upward and fade by life; quad particles move only their first
 * centre. The pools start with every field at zero, so until ResetDustPuffs and
 * ResetQuadParticleAlphas run no puff moves and no quad particle draws.
 */
#include "graphics/particles.h"

#include "graphics/pool_start.h"
#include "graphics/textures.h"
#include "graphics/facing_picture.h"

#include <GL/gl.h>

#include <cmath>

DustPuff g_dustPuffs[kDustPuffCount];
QuadParticle g_quadParticles[kQuadParticleCount];
float g_dustSpeedFactor = 0.8f;
// Each entry lies outside 1..3, so DustTexture gives every billboard the first sprite until an
// entry is changed.
int g_dustTextureSelect[4] = {-67, -67, -67, -67};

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
    // Particle 0 gets alpha 0 and never draws; particle 199 gets 0.199 and, fading 0.005 per unit
    // of step, vanishes after about 40 units.
    for (int i = 0; i < kQuadParticleCount; ++i) g_quadParticles[i].alpha = float(i) * 0.001f;
}

void DrawBillboardQuad(const float eye[3], float cx, float cy, float cz) {
    const Vec3d c = {cx, cy, cz};
    DrawFacingPicture(FacingShape::Quad, c, FacingAxes({eye[0], eye[1], eye[2]}, c, {0, 0, 1}), 1, 1, 1);
}

void DrawQuadParticles(const float eye[3], float step) {
    // The frame's colour is multiplied by the drawn colour, so the particles darken what is behind
    // them; with depth test off nothing hides them.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, g_textures[10]);
    for (QuadParticle& p : g_quadParticles) {
        if (!(p.alpha > 0)) continue;
        glColor4f(1, 1, 1, p.alpha);
        for (const float* point : p.points) DrawBillboardQuad(eye, point[0], point[1], point[2]);
        p.alpha -= 0.005f * step;
        p.points[0][0] += p.velocity[0] * 0.01f * step;
        // Only the first centre moves, and for the same velocity its y changes a hundredth as fast
        // as x and z.
        p.points[0][1] -= p.velocity[1] * 0.0001f * step;
        p.points[0][2] += p.velocity[2] * 0.01f * step;
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}

namespace {

unsigned DustTexture(int select) {
    if (select >= 1 && select <= 3) return g_tgaTextures[select - 1].textureId;
    return g_tgaTextures[0].textureId;
}

}  // namespace

void DrawDust(const float eye[3], const float carVelocity[3], float step) {
    BeginSeeThroughPictures(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float speed =
        std::sqrt(carVelocity[0] * carVelocity[0] + carVelocity[1] * carVelocity[1] + carVelocity[2] * carVelocity[2]);
    const float f = g_dustSpeedFactor;
    const Vec3d e = {eye[0], eye[1], eye[2]};
    for (DustPuff& puff : g_dustPuffs) {
        if (puff.active) {
            for (int k = 0; k < 4; ++k) {
                // With size 1, speed factor 0.8 and velocity x 27, one unit of step moves x by 27
                // / 4000 = 0.00675; y divides by 3840 instead.
                puff.pointX[k] += step * puff.velocity[0] * puff.size / (f * 5000);
                puff.pointY[k] += step * puff.velocity[1] * puff.size / (f * 4800);
                puff.pointZ[k] += step * puff.velocity[2] * puff.size / (f * 5000);
            }
            for (int k = 0; k < 3; ++k) puff.velocity[k] += step * puff.acceleration[k] * 0.4f;
            puff.life -= step * puff.fade;
            if (puff.size > 0.12f) puff.size -= step * 0.0014f;
            // Once drawSize reaches 3 it is no longer updated: at speed 10 the factor is 12, so
            // pointY 0.25 gives 3 and fixes it.
            if (puff.drawSize < 3) {
                const float factor = speed < 8 ? 10.0f : speed < 12 ? 12.0f : 16.0f;
                puff.drawSize = puff.pointY[0] * factor;
            }
        }
        // Drawn whether or not the puff is active; an inactive puff shows its last position, life
        // and size.
        glColor4f(1, 1, 1, puff.life);
        const double h = 0.5 * puff.drawSize;
        const int shown = speed < 8 ? 4 : 2;
        for (int k = 0; k < shown; ++k) {
            Vec3d c = {double(puff.pointX[k] + puff.offsetX[k]), double(puff.pointY[k] + puff.offsetY[k]),
                       double(puff.pointZ[k] + puff.offsetZ[k])};
            if (k == 0) c = {c.x + puff.extra[0], c.y + puff.extra[1], c.z + puff.extra[2]};
            glBindTexture(GL_TEXTURE_2D, DustTexture(g_dustTextureSelect[k]));
            DrawFacingPicture(FacingShape::Strip, c, FacingAxes(e, c, {1, 1, 1}), h, h, h);
        }
    }
    EndSeeThroughPictures();
}
