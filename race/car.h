// The four race cars: their record, their physics body (two boxes over four
// downward line sensors that act as wheels) and the engine callback that runs
// each car's vehicle model once per physics sub-step.
#pragma once

#include "ne_physics.h"

// Car frame: x forward (the front wheels at x = +2), y up, z across. Wheels 0
// and 1 are the front (steered) wheels, 2 and 3 the rear (driven) ones, the
// +z wheel before the -z wheel.
class Car {
public:
    Car();
    virtual ~Car();  // releases nothing: the race world owns the body

    // Builds the car's body in `world` at `position`, pointing back at this
    // car, without storing it; null, with nothing left in the world, when
    // the world has no room for the whole car.
    neRigidBody* BuildBody(neWorld* world, const neV3& position);
    // BuildBody, then stores the body in body; false (body unchanged) when
    // the world has no room.
    bool CreateBody(neWorld* world, const neV3& position);
    // Below speed 0.2 (and a frame step below 9.5): back to the start
    // rotation, 2.0 higher, drive 0. Velocity is kept.
    void ResetIfStuck();
    // The vehicle model of one physics sub-step: springs, dampers, side grip,
    // rear-wheel drive, drag, impacts and the dust feed.
    void ControllerStep(neBodyController* controller);
    // The same without the dust feed: the forces, impacts and cooldowns alone.
    void VehicleForces(neBodyController* controller);
    // The player's per-frame driving (car 0); step is the frame step.
    void UpdatePlayer(float step);
    // A computer driver's per-frame driving (cars 1..3).
    void UpdateAI(float step);

    neRigidBody* body = nullptr;  // the body in the race world; null until the first race start
    float suspension[4] = {};     // per wheel: 1 - sensor depth, in [0.7, 0.9]
    int index = -1;               // slot 0..3 in g_cars; 0 is the player's car
    float drive = 0;              // drive command: > 0 pushes forward along body x, < 0 backward
    float rpmTarget = 0;          // engine speed the rpm moves toward (player)
    float rpm = 0;                // engine speed; sets the engine sound's pitch
    float steer = 0;              // front wheel angle, -0.6..0.6, positive steers left
    float grip = 0;               // copy of rearGrip for the skid and dust logic
    float wheelSpin = 0;          // rolling angle of the wheels in degrees
    int aiTarget = 0;             // computer driver: waypoint it steers to
    int model = 0;                // car type 0..11
    float aiReverseTimer = 0;     // computer driver: seconds slow, then seconds left backing out
    float aiStuckTimer = 0;       // computer driver: seconds below speed 0.3
    bool aiReversing = false;     // computer driver is backing out
    bool brakeLight = false;      // the brake lights glow
    neM3 startRotation = {};      // rotation right after the race start; the reset restores it
    bool reverseArmed = false;    // player: the down arrow reverses instead of braking
    bool brakeHeld = false;       // player: the down arrow was pressed since the last up arrow
    float crashCooldown = 0;      // impact tokens; refills every sub-step
    float impactCooldown = 0;     // time since the last impact band fired
    int laps = 0;                 // laps counted (the first pass of waypoint 0 counts as 1)
    int nextWaypoint = 0;         // next waypoint for lap and place counting
    int progress = 0;             // waypoints passed since the race start; orders the places
    float rearGrip = 0;           // rear wheels' grip factor, >= 0.4
    float frontGrip = 0;          // front wheels' grip factor, >= 0.6
    neV3 frontWheelDir = {};      // world direction the steered wheels roll in (set by the race step)
};

// Routes the engine's per-sub-step controller call to the car whose pointer
// is the body's user data.
class CarControllerCallback : public neControllerCallback {
public:
    void OnControllerStep(neBodyController* controller) override;
};

constexpr int kCarCount = 4;

extern Car g_cars[kCarCount];                // car 0 is the player's
extern CarControllerCallback g_carCallback;  // shared by the four bodies
extern const neV3 g_wheelOffsets[4];         // wheel sensor starts in the car frame
extern float g_driveForce;                   // 1.0: scales the player's drive values

// Set by the player update while the car kicks up dust; read by the vehicle
// model's dust feed.
extern bool g_dustOn;
// The dust feed's copy of the body velocity of the car whose sub-step ran
// last, and its length: the speed the dust puffs are sized by.
extern neV3 g_dustVelocity;
extern float g_dustSpeed;

// Moves a drive command toward zero by amount; a result within 0.1 of zero is zero.
float DriveTowardZero(float drive, float amount);
