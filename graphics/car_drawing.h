// Drawing one race car from its body frame: four wheels placed by the car
// type's axles and the car's suspension, steering and wheel spin, then the
// body model; and the head- and rear-light glows.
#pragma once

#include "graphics/matrix4.h"

struct neTransform;

// Where one wheel goes in the car frame and how it turns: translate, turn
// by `steerDegrees` about y, by `spinDegrees` about z, then by `flipDegrees`
// about x (-180 mirrors the wheel model for the -z side).
struct WheelPlacement {
    float x, y, z;
    float steerDegrees;
    float spinDegrees;
    float flipDegrees;
};

// The pose of one car that the drawing reads.
struct CarPose {
    Matrix4 frame;  // the body's rotation and position
    int type = 0;   // 0-based car type (row of g_carTypes)
    float suspension[4] = {};
    float steer = 0;      // radians, positive steers left
    float wheelSpin = 0;  // degrees
};

// The body's transform as a drawing matrix: the rotation columns and the position.
Matrix4 BodyMatrix(const neTransform& t);
// Wheel `order` 0..3 of the drawing order: rear +z, rear -z, front +z, front -z.
WheelPlacement PlaceWheel(const CarPose& car, int order);
// Draws the four wheels and the body model of the car's type; a type without
// models draws nothing.
void DrawCar(const CarPose& car);
// Additive glows at the type's rear lights (brighter while braking) and head
// lights, in the current model-view frame (expected to be the car's).
void DrawCarLights(int type, bool brakeLight);
