// The race camera behind a car, the OpenAL listener that moves with it, the
// player's engine pitch, the car sounds' positions, and the cursor centring of
// a race. The camera follows the car's direction of travel, not its nose.
#pragma once

#include "math/ne_math_v3_inline.h"

// A direction in the ground plane, (x, z); not necessarily of unit length.
struct HeadingXZ {
    float x;
    float z;
};

extern HeadingXZ g_cameraTargetHeading;  // the direction the camera turns toward
extern HeadingXZ g_cameraHeading;        // the smoothed direction the camera looks along
extern float g_cameraHeight;             // smoothed eye height of view 0; follows the car's y + 5
extern neV3 g_viewerPos;                 // the listener's position: where the camera hears from
// The view (0..3) is g_cameraMode in race/race_state.h.

// Race-start values: target (1, 0) and heading (-10, -3), so the camera
// sweeps in from far behind and to the side.
void ResetChaseCamera();
// One frame of smoothing: the target follows the car's direction of travel
// while it moves faster than 1.0 horizontally; the heading turns toward the
// target and the height toward y + 5, both paused while step >= 9.5.
void SmoothChaseCamera(const neV3& carPos, const neV3& carVelocity, float step);

struct ChaseView {
    neV3 eye;
    neV3 centre;
};
// Eye and centre of view `mode` (0..3; any other counts as 0) around the car
// at carPos, from g_cameraHeading and g_cameraHeight.
ChaseView ChaseCameraView(int mode, const neV3& carPos);

struct ListenerPose {
    neV3 position;  // 12 behind the car along the heading, 5 above it
    neV3 at;        // unit direction from there to 15 ahead of the car at its height
};
// Where the listener stands and looks for the car at carPos (up is +y).
ListenerPose ChaseListenerPose(const neV3& carPos);

// The player's engine sound pitch for an engine speed: 0.35 at idle (1000),
// within [0.15, 2.0].
float EnginePitch(float rpm);

// Per frame, after the race step: smooths the camera behind car 0..3 and sets
// it (gluLookAt), places the listener (at g_viewerPos, with car 0's
// velocity), sets the player's engine pitch and moves the car sounds to their
// cars. car -1: a view straight down on car 0 from height 150, nothing else.
void UpdateChaseCamera(int car);
// UpdateChaseCamera for car 0..3 without the OpenGL call: returns the view.
ChaseView FollowCar(int car);

// On a mouse movement in a race: puts the cursor back at the centre of the
// window's client area when it is elsewhere.
void UpdateMouseSteer();
