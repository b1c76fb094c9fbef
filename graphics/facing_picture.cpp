/*
 * Draws textured four-corner pictures spanned by a camera-facing frame's right and down axes, and
 * brackets such drawing with the GL state that see-through pictures need. The corner tables give
 * each vertex's texture coordinates and its multiples of the two axes. Begin and End are meant to
 * surround a run of DrawFacingPicture calls.
 */
#include "graphics/facing_picture.h"

#include <GL/gl.h>

namespace {

struct Corner {
    float s, t;
    double right, down;  // multiples of the two axes
};

const Corner kQuad[4] = {{0, 0, 1, 0}, {1, 0, 0, -1}, {1, 1, -1, 0}, {0, 1, 0, 1}};
// As a strip, these corners form the triangles (-D, +R, -R) and (+R, -R, +D), which cover the same
// diamond as the quad.
const Corner kStrip[4] = {{1, 0, 0, -1}, {0, 0, 1, 0}, {1, 1, -1, 0}, {0, 1, 0, 1}};

}  // namespace

void DrawFacingPicture(FacingShape shape, Vec3d c, const BillboardAxes& a, double sx, double sy, double sz) {
    const Corner* corners = shape == FacingShape::Quad ? kQuad : kStrip;
    glBegin(shape == FacingShape::Quad ? GL_QUADS : GL_TRIANGLE_STRIP);
    for (int i = 0; i < 4; ++i) {
        const Corner& k = corners[i];
        glTexCoord2f(k.s, k.t);
        // With R = (1, 0, 0), D = (0, -1, 0) and all half sizes 0.5, the first quad corner lands
        // at c + (0.5, 0, 0) and the second at c + (0, 0.5, 0).
        glVertex3d(c.x + sx * (k.right * a.right.x + k.down * a.down.x),
                   c.y + sy * (k.right * a.right.y + k.down * a.down.y),
                   c.z + sz * (k.right * a.right.z + k.down * a.down.z));
    }
    glEnd();
}

void BeginSeeThroughPictures(unsigned blendSrc, unsigned blendDst) {
    // With depth writes off, later see-through pictures are not hidden by earlier ones, while the
    // depth test still lets solid geometry hide them.
    glDepthMask(GL_FALSE);
    glBlendFunc(blendSrc, blendDst);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

void EndSeeThroughPictures() {
    // Depth test, culling, lighting and depth writes are switched on regardless of their state
    // before Begin.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
}
