/*
 * Draws the race's extra effects from the shared race state: PlayerCarView gives both cube-map
 * updates the same view turned by car 0's body, and ObjectModel is the type guard that both object
 * loops share. Dynamic objects follow their physics bodies, static ones their stored integer
 * positions.
 */
#include "race/race_effects.h"

#include "graphics/car_drawing.h"
#include "graphics/model.h"
#include "graphics/reflection.h"
#include "graphics/shadow_volume.h"
#include "race/car.h"
#include "race/race_start.h"
#include "race/waypoints.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// The view from (x, y, z) with the player's car's orientation undone.
ReflectionView PlayerCarView(float x, float y, float z, float farPlane) {
    ReflectionView view;
    view.x = x, view.y = y, view.z = z;
    view.farPlane = farPlane;
    // Without a body the view keeps ReflectionView's own axis and angle.
    if (g_cars[0].body) {
        const neQuaternion q = g_cars[0].body->GetRotationQ();
        QuatToAxisAngle(q.x, q.y, q.z, q.w, &view.axis, &view.angle);
    }
    return view;
}

Model* ObjectModel(Model* const models[kTrackObjectTypes], int type) {
    // A type of 8 or -1 gives null, which the callers skip.
    return type >= 0 && type < kTrackObjectTypes ? models[type] : nullptr;
}

}  // namespace

void DrawVehicleShadows() {
    for (const Car& car : g_cars)
        if (car.body) CastVehicleShadow(BodyMatrix(car.body->GetTransform()), car.model);
}

void UpdateReflectionCubeMap(float x, float y, float z) {
    RenderReflectionFaces(PlayerCarView(x, y, z, 300), 0, kCubeFaceCount - 1, g_trackModel);
}

void UpdateReflectionCubeMapFace(float x, float y, float z, int face) {
    if (face < 0 || face >= kCubeFaceCount) return;
    RenderReflectionFaces(PlayerCarView(x, y, z, 8000), face, face, g_trackModel);
}

void DrawDynamicObjects(Model* const models[kTrackObjectTypes]) {
    // Clamped so that a count above the table never reads past g_trackObjects.
    const int count = std::min(g_trackObjectCount, kMaxTrackObjects);
    for (int i = 0; i < count; ++i) {
        const TrackObject& object = g_trackObjects[i];
        Model* model = ObjectModel(models, object.type);
        if (!model || !object.body) continue;
        const Matrix4 frame = BodyMatrix(object.body->GetTransform());
        // Push and pop keep one object's frame out of the next object and out of the caller's
        // matrix.
        glPushMatrix();
        glMultMatrixf(frame.m);
        model->Draw();
        glPopMatrix();
    }
}

void DrawStaticObjects(Model* const models[kTrackObjectTypes]) {
    const int count = std::min(g_staticObjectCount, kMaxTrackObjects);
    for (int i = 0; i < count; ++i) {
        const TrackObject& object = g_trackObjects[i];
        Model* model = ObjectModel(models, object.type);
        if (!model) continue;
        const float x = float(object.x), y = float(object.y), z = float(object.z);
        // Translating there and back returns to the caller's matrix without a push; an object at
        // (10, 0, -5) moves by that and then by (-10, 0, 5).
        glTranslatef(x, y, z);
        model->Draw();
        glTranslatef(-x, -y, -z);
    }
}
