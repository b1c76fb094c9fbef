// The car record, its physics body and the reset that puts a stuck car back
// on its wheels.
#include "race/car.h"

#include "game/frame_clock.h"

Car g_cars[kCarCount];
CarControllerCallback g_carCallback;
const neV3 g_wheelOffsets[4] = {{2, 0, 1.25f, 0}, {2, 0, -1.25f, 0}, {-2, 0, 1.25f, 0}, {-2, 0, -1.25f, 0}};
float g_driveForce = 1.0f;

Car::Car() = default;
Car::~Car() = default;

neRigidBody* Car::BuildBody(neWorld* world, const neV3& position) {
    neRigidBody* b = world->CreateRigidBody();
    if (!b) return nullptr;
    b->SetCollideConnected(true);
    neTransform t;
    t.SetIdentity();
    // The lower box is the whole car's outline; the upper box is the cabin.
    neGeometry* lower = b->AddGeometry();
    if (lower) {
        lower->SetBoxSize(6.0f, 1.15f, 2.7f);
        t.pos = neMakeV3(0, 0.3f, 0);
        lower->SetTransform(t);
    }
    neGeometry* upper = lower ? b->AddGeometry() : nullptr;
    if (upper) {
        upper->SetBoxSize(2.5f, 1.0f, 2.7f);
        t.pos = neMakeV3(-0.6f, 1.0f, 0);
        upper->SetTransform(t);
    }
    bool whole = upper != nullptr;
    // Each wheel is a line one unit straight down from its hub.
    for (const neV3& offset : g_wheelOffsets) {
        neSensor* wheel = whole ? b->AddSensor() : nullptr;
        if (wheel) wheel->SetLineSensor(offset, neMakeV3(0, -1, 0));
        whole = wheel != nullptr;
    }
    whole = whole && b->AddController(&g_carCallback, 0) != nullptr;
    if (!whole) {
        // A world without room for the whole car keeps none of it.
        world->FreeRigidBody(b);
        return nullptr;
    }
    b->UpdateBoundingInfo();
    // The inertia is the cabin box's alone: it keeps the car lively to turn.
    b->SetInertiaTensor(neBoxInertiaTensor(neMakeV3(2.5f, 1.0f, 2.7f), 1.0f));
    b->SetMass(1.0f);
    b->SetUserData(reinterpret_cast<uintptr_t>(this));
    b->SetPos(position);
    return b;
}

bool Car::CreateBody(neWorld* world, const neV3& position) {
    neRigidBody* b = BuildBody(world, position);
    if (!b) return false;
    body = b;
    return true;
}

void Car::ResetIfStuck() {
    if (!body) return;  // no race loaded
    const float speed = VecLength(body->GetVelocity());
    if (speed < 0.2f && g_frameStep < 9.5f) {
        body->SetRotation(startRotation);
        neV3 position = body->GetPos();
        position.y += 2.0f;
        body->SetPos(position);
        drive = 0;
    }
}

void CarControllerCallback::OnControllerStep(neBodyController* controller) {
    neRigidBody* body = controller->GetRigidBody();
    reinterpret_cast<Car*>(body->GetUserData())->ControllerStep(controller);
}
