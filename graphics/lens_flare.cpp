#include "graphics/lens_flare.h"

#include "graphics/vegetation.h"  // g_sunPosition

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// One hexagon: its place on the line from the sun (1) through the centre
// (0), its radius and its rim colour.
struct Hexagon {
    float along, radius;
    float r, g, b;
};
constexpr Hexagon kHexagons[] = {
    {0.7f, 0.2f, 1, 1, 1},  {0.6f, 0.3f, 1, 0.5f, 0.5f},  {0.4f, 0.4f, 1, 1, 1},  {0.3f, 0.6f, 1, 1, 0.5f},
    {0.2f, 0.5f, 1, 1, 1},  {-0.1f, 0.4f, 0.5f, 1, 0.5f}, {-0.2f, 0.3f, 1, 1, 1}, {-0.4f, 0.2f, 0.5f, 1, 0},
    {-0.6f, 0.4f, 1, 1, 1}, {-0.7f, 0.5f, 0.5f, 0.5f, 0}, {-0.8f, 0.6f, 1, 1, 1}, {-0.9f, 0.5f, 1, 0.5f, 0},
    {-1.2f, 0.3f, 1, 1, 1},
};
constexpr float kFullTurn = 6.283185307f;

// The screen position of the sun and the part of the window that may be read.
struct SunView {
    double wx, wy, wz;             // window coordinates of the sun
    int x0, y0, w, h;              // the viewport
    int left, bottom, right, top;  // readable pixels: x in [left, right), y in [bottom, top)
};

SunView ProjectSun(int windowWidth, int windowHeight) {
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    SunView s;
    gluProject(g_sunPosition[0], g_sunPosition[1], g_sunPosition[2], modelview, projection, viewport, &s.wx, &s.wy,
               &s.wz);
    s.x0 = viewport[0], s.y0 = viewport[1], s.w = viewport[2], s.h = viewport[3];
    s.left = std::max(s.x0, 0);
    s.bottom = std::max(s.y0, 0);
    s.right = std::min(s.x0 + s.w, windowWidth);
    s.top = std::min(s.y0 + s.h, windowHeight);
    return s;
}

bool Readable(const SunView& s, double x, double y) { return x >= s.left && x < s.right && y >= s.bottom && y < s.top; }

float DepthAt(double x, double y) {
    float depth = 1;
    glReadPixels(int(x), int(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

float Visibility(const SunView& s) {
    if (!Readable(s, s.wx, s.wy)) return 0;
    float visible = 0;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j) {
            const double sx = s.wx + i * double(s.w) / 300;
            const double sy = s.wy + j * double(s.h) / 300;
            if (Readable(s, sx, sy) && !(DepthAt(sx, sy) < s.wz)) visible += 1.0f / 81;
        }
    if (DepthAt(s.wx, s.wy) < s.wz) visible = 0;
    return visible;
}

// A fan around (x, y): the centre in one colour, then the rim in another at
// angles 0, step, 2 step ... below a full turn, at radius r0 for the even
// and r1 for the odd rim vertices.
void Fan(float x, float y, const float centre[4], const float rim[4], float step, float r0, float r1) {
    glBegin(GL_TRIANGLE_FAN);
    glColor4fv(centre);
    glVertex2f(x, y);
    glColor4fv(rim);
    int n = 0;
    for (float a = 0; a < kFullTurn; a += step, ++n) {
        const float r = n % 2 == 0 ? r0 : r1;
        glVertex2f(x + r * std::sin(a), y + r * std::cos(a));
    }
    glEnd();
}

}  // namespace

float SunVisibility(int windowWidth, int windowHeight) { return Visibility(ProjectSun(windowWidth, windowHeight)); }

void DrawLensFlare(int windowWidth, int windowHeight) {
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    const SunView s = ProjectSun(windowWidth, windowHeight);
    const float visible = Visibility(s);
    const float nx = s.w > 0 ? float(2 * (s.wx - s.x0) / s.w - 1) : 0;
    const float ny = s.h > 0 ? float(2 * (s.wy - s.y0) / s.h - 1) : 0;
    const float I = (1.2f - std::sqrt(nx * nx + ny * ny)) * visible * 0.35f;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);

    // Streak: a long thin diamond across the sun.
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(0.9f, 1, 0, 0.3f * I);
    glVertex2f(nx, ny);
    glColor4f(1, 1, 1, 0);
    glVertex2f(nx + 2.5f * I, ny);
    glVertex2f(nx, ny + 0.1f * I);
    glVertex2f(nx - 2.5f * I, ny);
    glVertex2f(nx, ny - 0.1f * I);
    glVertex2f(nx + 2.5f * I, ny);
    glEnd();

    // Veil over the whole view.
    glColor4f(1, 1, 1, 0.03f * I);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(nx - 2, ny - 2);
    glTexCoord2f(1, 0);
    glVertex2f(nx + 2, ny - 2);
    glTexCoord2f(1, 1);
    glVertex2f(nx + 2, ny + 2);
    glTexCoord2f(0, 1);
    glVertex2f(nx - 2, ny + 2);
    glEnd();

    // Glow: a 32-pointed star.
    const float white[4] = {1, 1, 1, 1};
    const float glowRim[4] = {1, 1, 0.5f, 0};
    Fan(nx, ny, white, glowRim, 0.098174770421875f, 1.2f * I, 1.0f * I);

    for (const Hexagon& hex : kHexagons) {
        const float centre[4] = {1, 1, 1, I};
        const float rim[4] = {hex.r, hex.g, hex.b, 0};
        const float r = hex.radius * I;
        Fan(hex.along * nx, hex.along * ny, centre, rim, 1.0471975511666667f, r, r);
    }

    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
