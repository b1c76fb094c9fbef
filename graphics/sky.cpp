#include "graphics/sky.h"

#include "graphics/textures.h"

#include <GL/gl.h>

int g_weather = 2;

namespace {

struct SkyCorner {
    int x, y, z;  // 0: the low bound, 1: the high bound on that axis
    float s, t;
};

struct SkyFace {
    int wetTexture, dryTexture;
    SkyCorner corners[4];
};

// Corners in drawing order with their texture coordinates.
const SkyFace kFaces[5] = {
    {1, 34, {{1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}, {0, 0, 0, 0, 0}}},  // side at z0
    {2, 35, {{0, 0, 1, 1, 0}, {0, 1, 1, 1, 1}, {1, 1, 1, 0, 1}, {1, 0, 1, 0, 0}}},  // side at z1
    {3, 36, {{1, 1, 0, 0, 1}, {1, 1, 1, 0, 0}, {0, 1, 1, 1, 0}, {0, 1, 0, 1, 1}}},  // top
    {4, 37, {{0, 1, 0, 1, 1}, {0, 1, 1, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}},  // side at x0
    {5, 38, {{1, 0, 0, 0, 0}, {1, 0, 1, 1, 0}, {1, 1, 1, 1, 1}, {1, 1, 0, 0, 1}}},  // side at x1
};

}  // namespace

void DrawSkyBox(float x, float y, float z, float width, float height, float depth) {
    const float x0 = x - width / 2, y0 = y, z0 = z - depth / 2;
    const float xs[2] = {x0, x0 + width}, ys[2] = {y0, y0 + height}, zs[2] = {z0, z0 + depth};
    for (const SkyFace& face : kFaces) {
        if (g_weather == 1) glBindTexture(GL_TEXTURE_2D, g_textures[face.wetTexture]);
        if (g_weather == 2) glBindTexture(GL_TEXTURE_2D, g_textures[face.dryTexture]);
        glBegin(GL_QUADS);
        for (const SkyCorner& c : face.corners) {
            glTexCoord2f(c.s, c.t);
            glVertex3f(xs[c.x], ys[c.y], zs[c.z]);
        }
        glEnd();
    }
}
