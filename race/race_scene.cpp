/*
 * Hands the race's 3D draw calls what they need from the cars, the waypoints and the viewer
 * position: each function copies it into plain float arrays or a CarPose for the graphics layer.
 * PlayerPosition reads car 0's body, so each function that uses it first checks that the body
 * exists.
 */
#include "race/race_scene.h"

#include "game/frame_clock.h"
#include "game/game_sounds.h"
#include "game/settings.h"
#include "graphics/car_drawing.h"
#include "graphics/rain.h"
#include "graphics/vegetation.h"
#include "math/ne_vec_helpers.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/race_start.h"
#include "race/waypoints.h"

#include <GL/gl.h>

float g_arrowHeading = 0;

namespace {

void ViewerEye(float eye[3]) {
    eye[0] = g_viewerPos.x;
    eye[1] = g_viewerPos.y;
    eye[2] = g_viewerPos.z;
}

void PlayerPosition(float p[3]) {
    const neV3 pos = g_cars[0].body->GetPos();
    p[0] = pos.x;
    p[1] = pos.y;
    p[2] = pos.z;
}

}  // namespace

void DrawCars() {
    for (int i = kCarCount - 1; i >= 0; --i) {
        const Car& car = g_cars[i];
        if (!car.body) continue;
        CarPose pose;
        pose.frame = BodyMatrix(car.body->GetTransform());
        pose.type = car.model;
        for (int w = 0; w < 4; ++w) pose.suspension[w] = car.suspension[w];
        pose.steer = car.steer;
        pose.wheelSpin = car.wheelSpin;
        DrawCar(pose);
    }
}

void DrawRaceVegetation() {
    if (!g_cars[0].body) return;
    float eye[3], centre[3];
    ViewerEye(eye);
    PlayerPosition(centre);
    DrawVegetation(eye, centre);
}

void DrawRaceCheckpointMarker() {
    float eye[3];
    ViewerEye(eye);
    const int next = g_cars[0].nextWaypoint;
    // Null tells the marker there is no waypoint: after the finish, or when nextWaypoint has no
    // entry, e.g. 7 on a track of 7 waypoints.
    if (g_raceFinished || next < 0 || next >= g_waypointCount) {
        DrawCheckpointMarker(eye, nullptr);
        return;
    }
    const float waypoint[3] = {g_waypoints[next].x, g_waypoints[next].y, g_waypoints[next].z};
    DrawCheckpointMarker(eye, waypoint);
}

void DrawRaceRain() {
    if (!g_cars[0].body) return;
    // The rain advances by the frame step before it is drawn, so the drops move even while the
    // sound is off.
    UpdateRain(g_frameStep);
    if (!g_sndRain.IsPlaying() && g_soundOn) g_sndRain.Play();
    float eye[3], p[3];
    ViewerEye(eye);
    PlayerPosition(p);
    DrawRain(p[0], p[1] + 20, p[2], eye);
}

void DrawWaypointSpheres() {
    float points[kMaxWaypoints][3];
    // Clamped to the table so that points is never overrun.
    const int count = g_waypointCount < kMaxWaypoints ? g_waypointCount : kMaxWaypoints;
    for (int i = 0; i < count; ++i) {
        points[i][0] = g_waypoints[i].x;
        points[i][1] = g_waypoints[i].y;
        points[i][2] = g_waypoints[i].z;
    }
    DrawPointSpheres(points, count);
}

void DrawWaypointArrow() {
    if (!g_cars[0].body || g_waypointCount < 1) return;
    const neV3 p = g_cars[0].body->GetPos();
    // The modulo keeps a nextWaypoint past the last entry inside the table, e.g. 9 with 7
    // waypoints picks 2.
    const Waypoint& w = g_waypoints[g_cars[0].nextWaypoint % g_waypointCount];
    neV3 ahead, toward;
    ahead.Set(1, 0, 0);
    toward.Set(w.x - p.x, 0, w.z - p.z);
    // 57.3 is close to 180/π and turns the radians into the degrees that g_arrowHeading holds.
    g_arrowHeading = HeadingDelta(ahead, toward) * 57.3f;
    // Each transform below is undone in reverse order, so the model-view matrix ends as it
    // started.
    glTranslatef(p.x, p.y + 5, p.z);
    glRotatef(30, 1, 0, 0);
    glRotatef(g_arrowHeading, 0, 1, 0);
    glRotatef(-g_arrowHeading, 0, 1, 0);
    glRotatef(-30, 1, 0, 0);
    glTranslatef(-p.x, -(p.y + 5), -p.z);
}
