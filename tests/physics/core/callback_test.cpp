// Callbacks that change the world during its step: a body controller, a
// joint controller or the collision callback may free, detach or deactivate
// anything, its own body, joint or controller included, and the step goes
// on with everything that is left, skipping nobody else.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ne_physics.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

// Counts its calls; on the `actOn`-th call it runs its action.
struct Scripted : neControllerCallback {
    int calls = 0;
    int actOn = 0;  // 0: never
    std::function<void()> action;
    void OnControllerStep(neBodyController*) override {
        if (++calls == actOn && action) action();
    }
};

class StepCallbacks : public ::testing::Test {
protected:
    static constexpr int kSubSteps = 6;

    void SetUp() override {
        const neV3 noGravity = V(0, 0, 0);
        neWorldLimits limits;
        world = neWorld::CreateWorld(&limits, nullptr, &noGravity);
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override { neWorld::DestroyWorld(world); }

    // One step of kSubSteps sub-steps.
    void Step() { world->Step(0.01f * kSubSteps, kSubSteps); }
    // A unit box of collision ID 1 at p.
    neRigidBody* Box(const neV3& p) {
        neRigidBody* b = physics_test::AddCube(world, p);
        b->SetCollisionID(1);
        return b;
    }

    neWorld* world = nullptr;
};

// Bodies A, B and C each with a counting controller; A's first controller
// acts in the second sub-step. The counts are those of a whole step.
TEST_F(StepCallbacks, ABodyControllerMayFreeDetachOrDeactivateAndTheOtherBodiesRunOn) {
    enum Act { FreeOwnBody, FreeNextBody, DeactivateOwnBody, DeactivateNextBody, DetachItself, DetachNext };
    struct Case {
        const char* what;
        Act act;
        int actor, counterA, counterB, counterC;  // calls in the step
        int bodies, controllers;                  // in use afterwards
    } cases[] = {
        {"frees its own body", FreeOwnBody, 2, 1, 6, 6, 2, 2},
        {"frees the next body", FreeNextBody, 6, 6, 1, 6, 2, 3},
        {"deactivates its own body", DeactivateOwnBody, 2, 2, 6, 6, 3, 4},
        {"deactivates the next body", DeactivateNextBody, 6, 6, 1, 6, 3, 4},
        {"detaches itself", DetachItself, 2, 6, 6, 6, 3, 3},
        {"detaches the next controller", DetachNext, 6, 1, 6, 6, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        neRigidBody* a = world->CreateRigidBody();
        neRigidBody* b = world->CreateRigidBody();
        neRigidBody* cb = world->CreateRigidBody();
        Scripted actor, counterA, counterB, counterC;
        neBodyController* self = a->AddController(&actor, 0);
        neBodyController* nextController = a->AddController(&counterA, 0);
        b->AddController(&counterB, 0);
        cb->AddController(&counterC, 0);
        actor.actOn = 2;
        actor.action = [&] {
            switch (c.act) {
            case FreeOwnBody: world->FreeRigidBody(a); break;
            case FreeNextBody: world->FreeRigidBody(b); break;
            case DeactivateOwnBody: a->Active(false); break;
            case DeactivateNextBody: b->Active(false); break;
            case DetachItself: a->DetachController(self); break;
            case DetachNext: a->DetachController(nextController); break;
            }
        };
        Step();
        EXPECT_EQ(actor.calls, c.actor);
        EXPECT_EQ(counterA.calls, c.counterA);
        EXPECT_EQ(counterB.calls, c.counterB);
        EXPECT_EQ(counterC.calls, c.counterC);
        EXPECT_EQ(world->GetCurrentSizeInfo().rigidBodiesCount, c.bodies);
        EXPECT_EQ(world->GetCurrentSizeInfo().controllersCount, c.controllers);
        for (neRigidBody* body : {a, b, cb})
            if (body != (c.act == FreeOwnBody ? a : c.act == FreeNextBody ? b : nullptr)) world->FreeRigidBody(body);
        ASSERT_EQ(world->GetCurrentSizeInfo().rigidBodiesCount, 0);
        ASSERT_EQ(world->GetCurrentSizeInfo().controllersCount, 0);
    }
}

// Bodies A, B and C each hung from the world by a joint with a counting
// controller; the joint of A has an acting controller first.
TEST_F(StepCallbacks, AJointControllerMayFreeJointsBodiesAndControllersAndTheOtherJointsRunOn) {
    enum Act { FreeOwnJoint, FreeNextJoint, FreeNextJointsBody, DetachNext };
    struct Case {
        const char* what;
        Act act;
        int actor, counter1, counter2, counter3;  // calls in the step
        int joints, sets;                         // in use afterwards
    } cases[] = {
        {"frees its own joint", FreeOwnJoint, 2, 1, 6, 6, 2, 2},
        {"frees the next joint", FreeNextJoint, 6, 6, 1, 6, 2, 2},
        {"frees the next joint's body", FreeNextJointsBody, 6, 6, 1, 6, 2, 2},
        {"detaches the next controller", DetachNext, 6, 1, 6, 6, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        neRigidBody* bodies[3];
        neConstraint* joints[3];
        Scripted counters[3], actor;
        neConstraintController* next = nullptr;
        for (int i = 0; i < 3; ++i) {
            bodies[i] = world->CreateRigidBody();
            bodies[i]->SetPos(V(3.0f * float(i), 0, 0));
            joints[i] = world->CreateJoint(bodies[i]);
            if (i == 0) joints[i]->AddController(&actor, 0);
            neConstraintController* counter = joints[i]->AddController(&counters[i], 0);
            if (i == 0) next = counter;
            neTransform frame;
            frame.SetIdentity();
            frame.pos = V(3.0f * float(i), 1, 0);
            joints[i]->SetWorldFrame(frame);
            joints[i]->Enable(true);
        }
        actor.actOn = 2;
        actor.action = [&] {
            switch (c.act) {
            case FreeOwnJoint: world->FreeJoint(joints[0]); break;
            case FreeNextJoint: world->FreeJoint(joints[1]); break;
            case FreeNextJointsBody: world->FreeRigidBody(bodies[1]); break;
            case DetachNext: joints[0]->DetachController(next); break;
            }
        };
        Step();
        EXPECT_EQ(actor.calls, c.actor);
        EXPECT_EQ(counters[0].calls, c.counter1);
        EXPECT_EQ(counters[1].calls, c.counter2);
        EXPECT_EQ(counters[2].calls, c.counter3);
        EXPECT_EQ(world->GetCurrentSizeInfo().constraintsCount, c.joints);
        EXPECT_EQ(world->GetCurrentSizeInfo().constraintSetsCount, c.sets) << "a set no joint ties goes back";
        for (int i = 0; i < 3; ++i)
            if (!(c.act == FreeNextJointsBody && i == 1)) world->FreeRigidBody(bodies[i]);
        ASSERT_EQ(world->GetCurrentSizeInfo().constraintsCount, 0);
        ASSERT_EQ(world->GetCurrentSizeInfo().constraintSetsCount, 0);
        ASSERT_EQ(world->GetCurrentSizeInfo().controllersCount, 0);
    }
}

// The contacts of one sub-step as the collision callback sees them.
struct ContactLog {
    std::function<void(neContactReport*)> onContact;
    static ContactLog*& Current() {
        static ContactLog* current = nullptr;
        return current;
    }
    static void Callback(neContactReport* r) { Current()->onContact(r); }
};

// Two pairs of overlapping boxes (A with B, C with D) whose contacts only
// call the callback; in the second sub-step the first callback changes the
// world, and the other pair is still reported while it lasts.
TEST_F(StepCallbacks, ACollisionCallbackMayFreeOrDeactivateBodiesOfAnyPair) {
    enum Act { FreeOwnBody, DeactivateOwnBody, FreeOtherPairsBody, DeactivateOtherPairsBody };
    struct Case {
        const char* what;
        Act act;
        int first, second;  // contacts of the pair A-B and of C-D in the step
    } cases[] = {
        {"frees a body of its own pair", FreeOwnBody, 2, 6},
        {"deactivates a body of its own pair", DeactivateOwnBody, 2, 6},
        {"frees a body of the other pair", FreeOtherPairsBody, 6, 1},
        {"deactivates a body of the other pair", DeactivateOtherPairsBody, 6, 1},
    };
    world->GetCollisionTable()->Set(1, 1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        neRigidBody* a = Box(V(0, 0, 0));
        neRigidBody* b = Box(V(0.5f, 0, 0));
        neRigidBody* cc = Box(V(10, 0, 0));
        neRigidBody* d = Box(V(10.5f, 0, 0));
        int first = 0, second = 0;
        ContactLog log;
        log.onContact = [&](neContactReport* r) {
            const bool ofFirst = r->bodyA == a || r->bodyB == a;
            int& count = ofFirst ? first : second;
            if (++count != 2 || !ofFirst) return;
            switch (c.act) {
            case FreeOwnBody: world->FreeRigidBody(a); break;
            case DeactivateOwnBody: a->Active(false); break;
            case FreeOtherPairsBody: world->FreeRigidBody(cc); break;
            case DeactivateOtherPairsBody: cc->Active(false); break;
            }
        };
        ContactLog::Current() = &log;
        world->SetCollisionCallback(ContactLog::Callback);
        Step();
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        world->SetCollisionCallback(nullptr);
        for (neRigidBody* body : {a, b, cc, d})
            if (!(body == a && c.act == FreeOwnBody) && !(body == cc && c.act == FreeOtherPairsBody))
                world->FreeRigidBody(body);
        ASSERT_EQ(world->GetCurrentSizeInfo().overlapPairsCount, 0);
    }
}

// Two boxes sunk into flat ground, their terrain contacts only calling the
// callback; in the second sub-step the first box's callback frees or
// deactivates it, and the second box is still reported in every sub-step.
TEST_F(StepCallbacks, ATerrainContactCallbackMayFreeOrDeactivateItsBody) {
    physics_test::TerrainMesh ground = physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; });
    ground.SetOn(world);
    world->GetCollisionTable()->Set(1, -1, 2);
    for (bool free : {true, false}) {
        SCOPED_TRACE(free ? "frees" : "deactivates");
        neRigidBody* first = Box(V(10, 0.4f, 10));
        neRigidBody* second = Box(V(20, 0.4f, 20));
        int firstContacts = 0, secondContacts = 0;
        ContactLog log;
        log.onContact = [&](neContactReport* r) {
            ASSERT_EQ(r->typeB, 0) << "a terrain contact";
            if (r->bodyA == second) {
                ++secondContacts;
            } else if (++firstContacts == 2) {
                if (free)
                    world->FreeRigidBody(first);
                else
                    first->Active(false);
            }
        };
        ContactLog::Current() = &log;
        world->SetCollisionCallback(ContactLog::Callback);
        Step();
        EXPECT_EQ(firstContacts, 2);
        EXPECT_EQ(secondContacts, kSubSteps);
        world->SetCollisionCallback(nullptr);
        if (!free) world->FreeRigidBody(first);
        world->FreeRigidBody(second);
    }
}

}  // namespace
