/*
 * Turns a car's pose into fixed-function GL calls. BodyMatrix builds the car frame from a physics
 * transform, and PlaceWheel works out each wheel's offset and angles from the car type's axles and
 * the pose. DrawCar applies these under the car frame and then draws the body. DrawCarLights draws
 * additive glow squares at the type's light positions and needs the car frame to be current
 * already.
 */
#include "graphics/car_drawing.h"

#include "graphics/car_models.h"
#include "graphics/model.h"
#include "graphics/textures.h"

#include <math/ne_math_transform.h>

#include <GL/gl.h>

namespace {

// The steering angle in degrees, with the drawing's own factor.
constexpr float kSteerToDegrees = 57.324f;

// Scales an axle distance to a wheel x offset: frontAxle 4.04 gives 4.04 / 1.67 * 0.77, about
// 1.86.
float AxleX(float axle) { return axle / 1.67f * 0.77f; }

// A glow square of half size h in the car's y-z plane at (x, y, z).
void GlowSquare(float x, float y, float z, float h) {
    // Texture (0, 0) to (1, 1) runs around the square, which faces along x: forward for head
    // lights, backward for rear lights.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x, y - h, z - h);
    glTexCoord2f(1, 0);
    glVertex3f(x, y - h, z + h);
    glTexCoord2f(1, 1);
    glVertex3f(x, y + h, z + h);
    glTexCoord2f(0, 1);
    glVertex3f(x, y + h, z - h);
    glEnd();
}

}  // namespace

Matrix4 BodyMatrix(const neTransform& t) {
    const neM3& r = t.rot;
    // Each of r.M[0], r.M[1], r.M[2] and pos gives one x, y, z triple, spread so that every fourth
    // argument comes from the same vector. The closing 0, 0, 0, 1 completes the affine matrix.
    return Matrix4(r.M[0].x, r.M[1].x, r.M[2].x, t.pos.x, r.M[0].y, r.M[1].y, r.M[2].y, t.pos.y, r.M[0].z, r.M[1].z,
                   r.M[2].z, t.pos.z, 0, 0, 0, 1);
}

WheelPlacement PlaceWheel(const CarPose& car, int order) {
    // car.type must be a valid row; DrawCar checks this before it calls here.
    const CarTypeParams& a = g_carTypes[car.type];
    const bool front = order >= 2;
    const bool minusZ = order % 2 == 1;
    // Order 0 to 3 maps to wheels 2, 3, 0, 1, so suspension[0] and [1] belong to the front wheels
    // and [2] and [3] to the rear wheels.
    const int wheel = (front ? 0 : 2) + (minusZ ? 1 : 0);  // the car's wheel numbering
    WheelPlacement p;
    p.x = front ? AxleX(a.frontAxle) : -AxleX(a.rearAxle);
    // More suspension lowers the wheel: a value of 0.1 puts it at y 0.35.
    p.y = 0.45f - car.suspension[wheel];
    p.z = minusZ ? -0.95f : 0.95f;
    // A steer of 0.1 radians gives about 5.73 degrees; rear wheels never steer.
    p.steerDegrees = front ? car.steer * kSteerToDegrees : 0;
    p.spinDegrees = car.wheelSpin;
    p.flipDegrees = minusZ ? -180.0f : 0;
    return p;
}

void DrawCar(const CarPose& car) {
    if (car.type < 0 || car.type >= kCarTypeCount) return;
    Model* wheel = g_carModels[car.type][kCarWheel];
    Model* body = g_carModels[car.type][kCarBody];
    for (int order = 0; order < 4; ++order) {
        const WheelPlacement p = PlaceWheel(car, order);
        glPushMatrix();
        // The car frame is applied again inside each push and pop, so every wheel starts from the
        // caller's matrix.
        glMultMatrixf(car.frame.m);
        glColor3f(1, 1, 1);
        // In GL the last rotation acts on the model first: the wheel is mirrored, then spun about
        // its axle, then steered, then moved to its place.
        glTranslatef(p.x, p.y, p.z);
        if (order >= 2) glRotatef(p.steerDegrees, 0, 1, 0);  // front wheels steer
        glRotatef(p.spinDegrees, 0, 0, 1);
        if (order % 2 == 1) glRotatef(p.flipDegrees, 1, 0, 0);  // mirrored for the -z side
        // A missing model is skipped; types 13 to 15 have none.
        if (wheel) wheel->Draw();
        glPopMatrix();
    }
    glPushMatrix();
    glMultMatrixf(car.frame.m);
    glColor4f(1, 1, 1, 1);
    if (body) body->Draw();
    glPopMatrix();
}

void DrawCarLights(int type, bool brakeLight) {
    if (type < 0 || type >= kCarTypeCount) return;
    const CarTypeParams& a = g_carTypes[type];
    // Depth writes are off so the glows do not hide each other. Additive blending brightens what
    // lies behind them, and culling is off so each square shows from both sides.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, g_textures[48]);
    // Rear glows are red, at alpha 1 while braking and 0.7 otherwise.
    glColor4f(1, 0, 0, brakeLight ? 1.0f : 0.7f);
    GlowSquare(a.rearLight[0], a.rearLight[1], a.rearLight[2], 0.7f);
    // The second glow of each pair is mirrored across the car's centre line by negating z.
    GlowSquare(a.rearLight[0], a.rearLight[1], -a.rearLight[2], 0.7f);
    glColor4f(1, 1, 1, 1);
    GlowSquare(a.headLight[0], a.headLight[1], a.headLight[2], 0.4f);
    GlowSquare(a.headLight[0], a.headLight[1], -a.headLight[2], 0.4f);
    // Sets the state back on or off regardless of what it was before the call.
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}
