// Joints in motion: pendulums keep their length and do not gain energy, a
// hinge stops at its limits and its motor turns it at the asked speed,
// damping slows a swing, and a hanging chain settles, sleeps and wakes as
// one.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/physics/joints/joint_fixture.h"

namespace joint_test {
namespace {

using physics_test::ExpectNear;

// A small box hung at `length` beside a ball joint at the origin, let go
// from the horizontal.
struct Pendulum {
    neRigidBody* bob;
    neConstraint* joint;
};

Pendulum HangBob(JointWorld& t, const neV3& pivot, float length) {
    Pendulum p;
    p.bob = t.Box(pivot + V(length, 0, 0), V(0.2f, 0.2f, 0.2f));
    p.joint = t.Join(p.bob, nullptr, JointWorld::Frame(pivot));
    return p;
}

TEST_F(JointWorld, ABallJointPendulumKeepsItsLengthAndGainsNoEnergyOver20Seconds) {
    const float length = 2.0f;
    Pendulum p = HangBob(*this, V(0, 0, 0), length);
    float shortest = length, longest = length, lowestY = 0;
    // Energy averaged over each 5 s (a few swings): the integration trades
    // a little between kinetic and potential energy within a swing.
    float average[4] = {};
    for (int frame = 0; frame < 500; ++frame) {
        world->Step(kFrame, kSubSteps);
        const float r = p.bob->GetPos().Length();
        shortest = std::min(shortest, r);
        longest = std::max(longest, r);
        lowestY = std::min(lowestY, p.bob->GetPos().y);
        average[frame / 125] += Energy(p.bob) / 125.0f;
    }
    EXPECT_GT(shortest, length * 0.99f);
    EXPECT_LT(longest, length * 1.01f);
    EXPECT_LT(lowestY, -1.9f) << "it swings through the bottom";
    // Released at height 0: its energy starts at 0 (20 = m g L for scale).
    for (float e : average) EXPECT_LT(e, 0.1f);
    EXPECT_LT(average[3], average[0] + 0.05f) << "energy does not grow";
}

TEST_F(JointWorld, AHingeStopsAtEachLimitAndSwingsFreelyBetween) {
    // An arm 2 long along +x on a hinge about z at its end, let go from the
    // horizontal, some kicked upwards first.
    struct Case {
        float lower, upper, kick;  // kick: angular momentum about z
        float wantLowest, wantHighest;
    } cases[] = {
        {-0.5f, 0.5f, 0.0f, -0.5f, 0.0f},   // falls onto the lower limit
        {-0.5f, 0.5f, 20.0f, -0.5f, 0.5f},  // flies up to the upper limit, then falls to the lower
        {-2.0f, 2.0f, 0.0f, -1.55f, 0.0f},  // free between: it swings through the bottom at -pi/2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kick);
        SCOPED_TRACE(c.lower);
        Create(neWorldLimits(), V(0, -10, 0));
        neRigidBody* arm = Box(V(1, 0, 0), V(2, 0.2f, 0.2f));
        // Hinge Y axis along world z; its X axis along the arm.
        neConstraint* j = Join(arm, nullptr, Frame(V(0, 0, 0), V(1.5707964f, 0, 0)), neConstraint::HINGE);
        j->EnableLimit(true);
        j->SetLowerLimit(c.lower);
        j->SetUpperLimit(c.upper);
        arm->SetAngularMomentum(V(0, 0, c.kick));
        float lowest = 0, highest = 0;
        for (int frame = 0; frame < 100; ++frame) {
            world->Step(kFrame, kSubSteps);
            const neV3 x = arm->GetRotationM3()[0];
            const float a = std::atan2(x.y, x.x);
            lowest = std::min(lowest, a);
            highest = std::max(highest, a);
            ASSERT_LT(std::fabs(arm->GetPos().z), 0.01f) << "it turns only about the hinge";
            ASSERT_LT(std::fabs(arm->GetPos().Length() - 1.0f), 0.01f) << "it stays on the hinge";
        }
        EXPECT_GT(lowest, c.lower - 0.1f) << "it stops at the lower limit";
        EXPECT_LT(highest, c.upper + 0.1f) << "it stops at the upper limit";
        EXPECT_LT(lowest, c.wantLowest + 0.05f);
        EXPECT_GT(highest, c.wantHighest - 0.05f);
    }
}

TEST_F(JointWorld, ABallJointLimitKeepsTheSwingInsideItsCone) {
    // A rod 2 long hanging from its top end is knocked sideways hard enough
    // to swing past the horizontal; the cone allows 0.6 rad from where it hung.
    struct Case {
        bool limited;
        float lowestWidest, highestWidest;
    } cases[] = {{false, 1.2f, 3.2f}, {true, 0.55f, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limited);
        Create(neWorldLimits(), V(0, -10, 0));
        neRigidBody* bob = Box(V(0, -1, 0), V(0.2f, 2.0f, 0.2f));
        neConstraint* j = Join(bob, nullptr, Frame(V(0, 0, 0)));
        j->EnableLimit(c.limited);
        j->SetLowerLimit(0.0f);
        j->SetUpperLimit(0.6f);
        bob->SetVelocity(V(8, 0, 3));
        float widest = 0;
        for (int frame = 0; frame < 100; ++frame) {
            world->Step(kFrame, kSubSteps);
            const neV3 p = bob->GetPos();
            widest = std::max(widest, std::atan2(std::sqrt(p.x * p.x + p.z * p.z), -p.y));
        }
        EXPECT_GT(widest, c.lowestWidest);
        EXPECT_LT(widest, c.highestWidest);
    }
}

TEST_F(JointWorld, APendulumHungFromAnAnimatedBodyFollowsItWhenItMoves) {
    neAnimatedBody* hook = world->CreateAnimatedBody();
    hook->SetPos(V(0, 5, 0));
    neRigidBody* bob = Box(V(0, 3, 0), V(0.2f, 0.2f, 0.2f));
    neConstraint* j = world->CreateJoint(bob, hook);
    j->SetWorldFrame(Frame(V(0, 5, 0)));
    j->Enable(true);
    EXPECT_EQ(j->GetAnimatedBodyB(), hook);
    for (int frame = 0; frame < 100; ++frame) {  // the hook moves 4 along x in 4 s
        hook->SetPos(V(0.04f * (frame + 1), 5, 0));
        world->Step(kFrame, kSubSteps);
    }
    Run(10.0f);
    EXPECT_GT(bob->GetPos().x, 3.0f) << "dragged along";
    EXPECT_NEAR((bob->GetPos() - hook->GetPos()).Length(), 2.0f, 0.02f);
    ExpectNear(hook->GetPos(), V(4, 5, 0), 1e-5f);
}

TEST_F(JointWorld, AHingeMotorTurnsTheBodyAtTheAskedSpeed) {
    Create(neWorldLimits(), V(0, 0, 0));
    struct Case {
        float speed, torque;
    } cases[] = {
        {2.0f, 100.0f}, {-5.0f, 100.0f}, {2.0f, -100.0f},  // a bound on the torque has no sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.torque);
        SCOPED_TRACE(c.speed);
        neRigidBody* wheel = Box(V(0, 0, 0));
        neConstraint* j = Join(wheel, nullptr, Frame(V(0, 0, 0)), neConstraint::HINGE);
        j->EnableMotor(true);
        j->SetMotor(0, c.speed, c.torque);
        int32_t mode;
        float speed, torque;
        j->GetMotor(mode, speed, torque);
        EXPECT_EQ(torque, std::fabs(c.torque));
        for (float seconds : {0.4f, 4.0f}) {  // it keeps turning: a driven set does not sleep
            Run(seconds);
            const neV3 w = wheel->GetAngularVelocity();
            EXPECT_NEAR(w.y, c.speed, std::fabs(c.speed) * 0.02f);
            EXPECT_NEAR(w.x, 0.0f, 0.01f);
            EXPECT_NEAR(w.z, 0.0f, 0.01f);
        }
        world->FreeRigidBody(wheel);
    }
    // A weak motor on a heavy wheel speeds up slowly: its torque is capped,
    // whichever sign the cap is given with.
    for (float cap : {1.0f, -1.0f}) {
        SCOPED_TRACE(cap);
        neRigidBody* heavy = Box(V(0, 0, 0));
        heavy->SetInertiaTensor(V(10, 10, 10));
        neConstraint* j = Join(heavy, nullptr, Frame(V(0, 0, 0)), neConstraint::HINGE);
        j->EnableMotor(true);
        j->SetMotor(0, 100.0f, cap);
        Run(0.4f);
        EXPECT_GT(heavy->GetAngularVelocity().y, 0.01f);
        EXPECT_LT(heavy->GetAngularVelocity().y, 1.0f);
        world->FreeRigidBody(heavy);
    }
}

TEST_F(JointWorld, JointDampingSlowsTheSwing) {
    Pendulum free = HangBob(*this, V(0, 0, 0), 2.0f);
    Pendulum damped = HangBob(*this, V(0, 0, 10), 2.0f);
    damped.joint->SetDamping(0.5f);
    Run(6.0f);
    const float freeEnergy = Energy(free.bob) + 20.0f;  // above the lowest point
    const float dampedEnergy = Energy(damped.bob) + 20.0f;
    EXPECT_GT(freeEnergy, 15.0f);
    EXPECT_LT(dampedEnergy, freeEnergy * 0.7f);
}

// Boxes 1 long hung one below the other from the world by ball joints on
// their end faces, the chain let go a little off the vertical, the boxes
// with a little air drag.
struct Chain {
    std::vector<neRigidBody*> boxes;
    std::vector<neConstraint*> joints;
    // The largest distance between the two anchors of a joint.
    float WorstGap() {
        float worst = 0;
        for (neConstraint* j : joints)
            worst = std::max(worst, (j->GetWorldFrameA().pos - j->GetWorldFrameB().pos).Length());
        return worst;
    }
};

Chain HangChain(JointWorld& t, const neV3& top, int n) {
    Chain c;
    const neV3 along = V(0.0995f, -0.995f, 0);  // 0.1 rad off the vertical
    neRigidBody* above = nullptr;
    for (int i = 0; i < n; ++i) {
        neRigidBody* b = t.Box(top + along * (i + 0.5f), V(0.5f, 1.0f, 0.5f));
        neM3 r;
        r.RotateXYZ(V(0, 0, 0.0997f));  // the box's y axis along the chain
        b->SetRotation(r);
        b->SetLinearDamping(0.002f);
        c.joints.push_back(t.Join(b, above, JointWorld::Frame(top + along * float(i))));
        above = b;
        c.boxes.push_back(b);
    }
    return c;
}

TEST_F(JointWorld, AHangingChainOfTenBoxesSwingsSettlesWithoutStretchingAndSleeps) {
    Chain c = HangChain(*this, V(0, 20, 0), 10);
    float worst = 0, swing = 0;
    for (int frame = 0; frame < 500; ++frame) {  // 20 s
        world->Step(kFrame, kSubSteps);
        worst = std::max(worst, c.WorstGap());
        swing = std::min(swing, c.boxes.back()->GetPos().x);
    }
    EXPECT_LT(swing, -0.3f) << "it swings to the other side";
    EXPECT_LT(worst, 0.02f) << "no joint opens by 2% of a box";
    const neV3 bottom = c.boxes.back()->GetPos() + c.boxes.back()->GetRotationM3()[1] * -0.5f;
    EXPECT_NEAR((bottom - V(0, 20, 0)).Length(), 10.0f, 10.0f * 0.02f) << "the chain keeps its length";
    EXPECT_LT(std::fabs(bottom.x), 1.0f) << "it hangs nearly straight down";
    for (neRigidBody* b : c.boxes) EXPECT_TRUE(b->IsIdle());
}

TEST_F(JointWorld, AJoinedSetWakesAsOne) {
    Chain c = HangChain(*this, V(0, 20, 0), 4);
    Run(20.0f);
    for (neRigidBody* b : c.boxes) ASSERT_TRUE(b->IsIdle());
    c.boxes.back()->ApplyImpulse(V(1, 0, 0));
    for (neRigidBody* b : c.boxes) EXPECT_FALSE(b->IsIdle());
    world->Step(kFrame, kSubSteps);
    for (neRigidBody* b : c.boxes) EXPECT_FALSE(b->IsIdle());
    EXPECT_GT(c.boxes.front()->GetVelocity().Length(), 0.0f) << "the pull reaches the top box";
}

TEST_F(JointWorld, APendulumKnocksABoxOffItsRestAndKeepsItsLength) {
    physics_test::TerrainMesh ground = physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; });
    ground.SetOn(world);
    neRigidBody* box = Box(V(20, 0.5f, 20));
    Run(2.0f);
    ASSERT_TRUE(box->IsIdle());
    // A heavy bob on a 3 long rod from (20, 4, 20), let go from the side:
    // it sweeps through the box's place at the bottom of its swing.
    neRigidBody* bob = Box(V(17, 4, 20), V(0.6f, 0.6f, 0.6f));
    bob->SetMass(4.0f);
    Join(bob, nullptr, Frame(V(20, 4, 20)));
    float longest = 0;
    for (int frame = 0; frame < 50; ++frame) {
        world->Step(kFrame, kSubSteps);
        longest = std::max(longest, std::fabs((bob->GetPos() - V(20, 4, 20)).Length() - 3.0f));
    }
    EXPECT_GT(box->GetPos().x, 20.5f) << "knocked along the swing";
    EXPECT_LT(longest, 0.03f);
}

// Two boxes on the ground held apart by a joint, which is then freed: the
// boxes collide again instead of passing through each other.
TEST_F(JointWorld, BoxesWhoseJointIsFreedCollideAgain) {
    physics_test::TerrainMesh ground = physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; });
    ground.SetOn(world);
    neRigidBody* a = Box(V(10, 0.5f, 10));
    neRigidBody* b = Box(V(13, 0.5f, 10));
    neConstraint* j = Join(a, b, Frame(V(11.5f, 0.5f, 10)));
    Run(2.0f);
    world->FreeJoint(j);
    Run(1.0f);
    b->SetVelocity(V(-8, 0, 0));
    Run(2.0f);
    EXPECT_GT(b->GetPos().x, a->GetPos().x + 0.9f) << "b stays on its side of a";
    EXPECT_LT(a->GetPos().x, 9.5f) << "a is knocked along";
}

TEST_F(JointWorld, FreeingTheJointLetsASleepingBodyFall) {
    neRigidBody* bob = Box(V(0, -1, 0), V(0.2f, 0.2f, 0.2f));
    Pendulum p = {bob, Join(bob, nullptr, Frame(V(0, 0, 0)))};  // hanging still
    Run(2.0f);
    ASSERT_TRUE(p.bob->IsIdle());
    world->FreeJoint(p.joint);
    Run(0.5f);
    EXPECT_LT(p.bob->GetPos().y, -2.0f);
}

}  // namespace
}  // namespace joint_test
