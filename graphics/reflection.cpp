/*
 * Renders the scene into the faces of the reflection cube map by drawing each face in a small
 * square of the current frame and copying that square into the texture. SavedSquare reads the
 * square's colour and depth on construction and writes them back in Restore, so the frame keeps no
 * trace of the face renders. QuatToAxisAngle turns an orientation into the axis and angle that
 * ReflectionView holds for the faces to undo.
 */
#include "graphics/reflection.h"

#include "graphics/gl_features.h"
#include "graphics/model.h"
#include "graphics/sky.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kOrigin = 60;  // the square rendered into, in window pixels
constexpr float kRadiansToDegrees = 57.2958f;

// Turns the view from looking along -z to looking along the face's axis,
// with the face's up direction.
void TurnTowardFace(int face) {
    switch (face) {
    case 0:
        glRotatef(90, 0, 1, 0);
        glRotatef(180, 1, 0, 0);
        break;
    case 1:
        glRotatef(-90, 0, 1, 0);
        glRotatef(180, 1, 0, 0);
        break;
    case 2: glRotatef(-90, 1, 0, 0); break;
    case 3: glRotatef(90, 1, 0, 0); break;
    case 4: glRotatef(180, 1, 0, 0); break;
    default: glRotatef(180, 0, 0, 1); break;
    }
}

// The colour and depth of the square, taken before the faces draw over it
// and put back afterwards.
class SavedSquare {
public:
    // Holds 128 x 128 RGBA bytes and 128 x 128 float depths; pack alignment 1 keeps the rows tight
    // so the buffers match what glReadPixels writes.
    SavedSquare()
        : colour_(kReflectionFaceSize * kReflectionFaceSize * 4), depth_(kReflectionFaceSize * kReflectionFaceSize) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(kOrigin, kOrigin, kReflectionFaceSize, kReflectionFaceSize, GL_RGBA, GL_UNSIGNED_BYTE,
                     colour_.data());
        glReadPixels(kOrigin, kOrigin, kReflectionFaceSize, kReflectionFaceSize, GL_DEPTH_COMPONENT, GL_FLOAT,
                     depth_.data());
    }
    // Writes both back with everything that would change a pixel switched
    // off; the caller restores the state.
    void Restore() const {
        const GLenum off[] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_LIGHTING,  GL_FOG,         GL_BLEND,
                              GL_ALPHA_TEST, GL_STENCIL_TEST,     GL_CULL_FACE, GL_SCISSOR_TEST};
        for (GLenum e : off) glDisable(e);
        glViewport(kOrigin, kOrigin, kReflectionFaceSize, kReflectionFaceSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // With both matrices at identity, (-1, -1) is the viewport's lower left corner, so the
        // pixels land back at (60, 60).
        glRasterPos2f(-1, -1);
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        glDrawPixels(kReflectionFaceSize, kReflectionFaceSize, GL_RGBA, GL_UNSIGNED_BYTE, colour_.data());
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        // Depth function ALWAYS with colour writes off lets the saved depth replace whatever the
        // faces left, without touching the colour just written back.
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        glDrawPixels(kReflectionFaceSize, kReflectionFaceSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth_.data());
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

private:
    std::vector<unsigned char> colour_;
    std::vector<float> depth_;
};

}  // namespace

float ArcCosine(float v) { return std::acos(v); }

void QuatToAxisAngle(float x, float y, float z, float w, neV3* axis, float* angle) {
    const float s = x * x + y * y + z * z;
    if (neIsZero(s)) {
        *axis = neMakeV3(1, 0, 0);
        *angle = 0;
        return;
    }
    // For a unit quaternion w is the cosine of half the angle: w 0.7071 gives 2 * acos(0.7071) =
    // 1.5708, a quarter turn.
    const float length = std::sqrt(s);
    *axis = neMakeV3(x / length, y / length, z / length);
    *angle = neIsZero(w - 1) ? 0 : 2 * ArcCosine(w);
}

void RenderReflectionFaces(const ReflectionView& view, int firstFace, int lastFace, Model* scene) {
    // A request for -2..9 renders 0..5, and an empty or inverted range returns before any state is
    // pushed.
    firstFace = std::max(firstFace, 0);
    lastFace = std::min(lastFace, kCubeFaceCount - 1);
    if (firstFace > lastFace || g_reflectionCubeMap == 0) return;

    glPushAttrib(GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT |
                 GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Taken after the push: the pixel packing it sets to read the square is
    // undone with everything else.
    const SavedSquare saved;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    glViewport(kOrigin, kOrigin, kReflectionFaceSize, kReflectionFaceSize);
    // Each face clears only the square it copies.
    glScissor(kOrigin, kOrigin, kReflectionFaceSize, kReflectionFaceSize);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A 90-degree field at aspect 1 makes each face cover exactly one side of the cube, so the six
    // faces meet edge to edge.
    gluPerspective(90, 1, 1.05, view.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    for (int face = firstFace; face <= lastFace; ++face) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        TurnTowardFace(face);
        // The orientation's angle is in radians and glRotatef takes degrees; turning by its
        // negative undoes it, and the translation then moves the point to the eye.
        glRotatef(-view.angle * kRadiansToDegrees, view.axis.x, view.axis.y, view.axis.z);
        glTranslatef(-view.x, -view.y, -view.z);
        glEnable(GL_LIGHTING);
        if (scene) scene->Draw();
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        DrawSkyBox(0, -1000, 0, 8000, 3000, 8000);
        glEnable(GL_FOG);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_CUBE_MAP);
        glBindTexture(GL_TEXTURE_CUBE_MAP, g_reflectionCubeMap);
        // GL numbers the cube face targets consecutively as +x, -x, +y, -y, +z, -z, so face
        // numbers index them directly.
        glCopyTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, kOrigin, kOrigin, kReflectionFaceSize,
                            kReflectionFaceSize);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }

    // Restore loads identity matrices and switches state off, so it runs before the pops that
    // bring back the caller's matrices and attributes.
    saved.Restore();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}
