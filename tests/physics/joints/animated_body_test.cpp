// Animated bodies: placed by the caller, read back as placed, and pushing
// rigid bodies aside without being pushed back.
#include <algorithm>

#include "tests/physics/joints/joint_fixture.h"

namespace joint_test {
namespace {

using physics_test::ExpectNear;

// Each quaternion is set and read back, and the read-back is expected at unit length with its sign
// flipped when w is negative, since q and -q give the same turn. For example, {0, 0, 0, -1} has n
// = 1 and s = -1, so (0, 0, 0, 1) is expected. The unnormalised {0.2, -0.4, 0.1, 0.8} has n =
// sqrt(0.85) ≈ 0.922, so its w is expected back as about 0.868.
TEST_F(JointWorld, AnAnimatedBodyReadsBackItsRotationWithANonNegativeScalar) {
    neAnimatedBody* body = world->CreateAnimatedBody();
    const neQuaternion turns[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 0.0f, -1.0f},
        {0.5f, 0.5f, 0.5f, -0.5f}, {0.2f, -0.4f, 0.1f, 0.8f},  // not normalised
        {0.6f, 0.0f, -0.8f, 0.0f},
    };
    for (const neQuaternion& q : turns) {
        body->SetRotation(q);
        neQuaternion got = body->GetRotationQ();
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // s folds the normalising by n and the sign flip into one factor, so each expected
        // component is simply q times s.
        const float s = (q.w < 0 ? -1.0f : 1.0f) / n;
        EXPECT_GE(got.w, 0.0f);
        // With w = 0 the sign of the returned x, y and z is not fixed by any rule here, so only
        // the w >= 0 check above is made.
        if (q.w == 0.0f) continue;  // q and -q both have w = 0
        EXPECT_NEAR(got.x, q.x * s, 1e-5f);
        EXPECT_NEAR(got.y, q.y * s, 1e-5f);
        EXPECT_NEAR(got.z, q.z * s, 1e-5f);
        EXPECT_NEAR(got.w, q.w * s, 1e-5f);
    }
}

// The box is 2 long along x, so at x = 5 it spans 4 to 6. SetPos refreshes the bounds at once, but
// SetRotation leaves them until a step runs. After the quarter turn about z, the half-width along
// x is 0.5, so the minimum becomes 4.5.
TEST_F(JointWorld, AnAnimatedBodysBoxFollowsAMoveAtOnceAndATurnAtTheNextSubStep) {
    neAnimatedBody* body = world->CreateAnimatedBody();
    body->AddGeometry()->SetBoxSize(2, 1, 1);
    body->UpdateBoundingInfo();
    // The cast reaches the engine record to read aabbMin and moved, which the public interface
    // does not offer.
    TAnimatedBody* r = static_cast<TAnimatedBody*>(body);
    body->SetPos(V(5, 0, 0));
    EXPECT_NEAR(r->aabbMin.x, 4.0f, 1e-5f);
    neM3 upright;
    upright.RotateXYZ(V(0, 0, 1.5707964f));
    body->SetRotation(upright);
    EXPECT_NEAR(r->aabbMin.x, 4.0f, 1e-5f) << "not yet";
    world->Step(0.01f, 1);
    EXPECT_NEAR(r->aabbMin.x, 4.5f, 1e-4f);
    // A tolerance of 0 requires the step to leave the placed position bit for bit unchanged.
    ExpectNear(body->GetPos(), V(5, 0, 0), 0.0f);
    EXPECT_FALSE(r->moved) << "the step clears the moved flag";
}

// A geometry or sensor that belongs to another body is refused with false, and neither body's
// count changes. The body's own items are accepted with true.
TEST_F(JointWorld, AnAnimatedBodyRemovesOnlyItsOwnGeometriesAndSensors) {
    neAnimatedBody* body = world->CreateAnimatedBody();
    neRigidBody* other = Box(V(0, 0, 0));
    neGeometry* g = body->AddGeometry();
    neSensor* s = body->AddSensor();
    neSensor* otherSensor = other->AddSensor();
    neGeometry* otherGeometry = nullptr;
    // Iterating the rigid body yields the single geometry that Box gave it, so the body is handed
    // a real geometry that it does not own.
    other->BeginIterateGeometry();
    otherGeometry = other->GetNextGeometry();
    EXPECT_FALSE(body->RemoveGeometry(otherGeometry));
    EXPECT_FALSE(body->DetachSensor(otherSensor));
    EXPECT_EQ(other->GetGeometryCount(), 1);
    EXPECT_EQ(body->GetGeometryCount(), 1);
    EXPECT_TRUE(body->DetachSensor(s));
    EXPECT_TRUE(body->RemoveGeometry(g));
    EXPECT_EQ(body->GetGeometryCount(), 0);
}

TEST_F(JointWorld, AGeometryBrokenOffAnAnimatedBodyFallsAsARigidBody) {
    neAnimatedBody* body = world->CreateAnimatedBody();
    body->AddGeometry()->SetBoxSize(1, 1, 1);
    neGeometry* piece = body->AddGeometry();
    piece->SetBoxSize(0.5f, 0.5f, 0.5f);
    neTransform at = Frame(V(2, 0, 0));
    piece->SetTransform(at);
    body->UpdateBoundingInfo();
    body->SetPos(V(0, 10, 0));
    neRigidBody* fallen = body->BreakGeometry(piece);
    ASSERT_NE(fallen, nullptr);
    EXPECT_EQ(body->GetGeometryCount(), 1);
    EXPECT_EQ(fallen->GetGeometryCount(), 1);
    ExpectNear(fallen->GetPos(), V(2, 10, 0), 1e-5f);
    Run(0.4f);
    EXPECT_LT(fallen->GetPos().y, 9.5f);
    ExpectNear(body->GetPos(), V(0, 10, 0), 0.0f);
}

// On flat ground the 1-wide pusher starts at x = 7 and advances 0.04 per frame for 75 frames,
// ending at x = 10. Its face (x + 0.5) meets the box's face at 9.5 when x = 9, after about 50
// frames. The box must therefore end more than 0.9 ahead of the pusher and near its rest height.
TEST_F(JointWorld, AnAnimatedBodyMovedThroughSetPosPushesARestingBoxAndIsNotPushedBack) {
    physics_test::TerrainMesh ground = physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; });
    ground.SetOn(world);
    neRigidBody* box = Box(V(10, 0.5f, 10));
    // Three seconds lets the box settle and fall asleep, so the push starts from an idle body.
    Run(3.0f);
    ASSERT_TRUE(box->IsIdle());
    const neV3 rest = box->GetPos();

    neAnimatedBody* pusher = world->CreateAnimatedBody();
    pusher->AddGeometry()->SetBoxSize(1, 1, 1);
    pusher->UpdateBoundingInfo();
    float x = 7.0f;
    pusher->SetPos(V(x, 0.5f, 10));
    for (int frame = 0; frame < 75; ++frame) {  // 3 s at 1 unit per second
        x += 0.04f;
        pusher->SetPos(V(x, 0.5f, 10));
        world->Step(kFrame, kSubSteps);
        // Exact float equality: contact impulses must never alter where an animated body was
        // placed.
        ASSERT_EQ(pusher->GetPos().x, x) << "the pusher goes exactly where it is put";
    }
    const neV3 end = box->GetPos();
    EXPECT_GT(end.x, rest.x + 0.8f) << "the box is pushed along";
    EXPECT_GT(end.x, x + 0.9f) << "ahead of the pusher, not inside it";
    EXPECT_NEAR(end.z, rest.z, 0.2f);
    EXPECT_NEAR(end.y, 0.5f, 0.1f);
}

// A platform the caller places every frame, as an animation loop does (at
// the same spot, then rising), carries the box resting on it: the box stands
// still on it for 30 s and rises with it.
TEST_F(JointWorld, ABoxStaysOnAPlatformPlacedEveryFrameAndRisesWithIt) {
    // The 4x4 platform, 1 thick, tops out at y = 0.5, so the unit box at y = 1.0 starts resting on
    // it.
    neAnimatedBody* platform = world->CreateAnimatedBody();
    platform->AddGeometry()->SetBoxSize(4, 1, 4);
    platform->UpdateBoundingInfo();
    platform->SetPos(V(0, 0, 0));
    neRigidBody* box = Box(V(0.3f, 1.0f, -0.2f));
    // Both extremes start at the start height, so any drift either way widens them.
    float lowest = 1.0f, highest = 1.0f;
    for (int frame = 0; frame < 750; ++frame) {  // 30 s
        // The platform is placed at the same spot each frame, as an animation loop would, even
        // though it does not move.
        platform->SetPos(V(0, 0, 0));
        world->Step(kFrame, kSubSteps);
        lowest = std::min(lowest, box->GetPos().y);
        highest = std::max(highest, box->GetPos().y);
    }
    EXPECT_GT(lowest, 0.95f) << "never sinks into the platform";
    EXPECT_LT(highest, 1.05f);
    EXPECT_LT(box->GetVelocity().Length(), 0.05f) << "standing still";
    ExpectNear(box->GetPos(), V(0.3f, 1.0f, -0.2f), 0.05f);

    float y = 0.0f;
    for (int frame = 0; frame < 250; ++frame) {  // rising at 0.5 per second for 10 s
        y += 0.02f;
        // 0.02 per 0.04 s frame is 0.5 per second, so after 250 frames y = 5 and the box is
        // expected near 6.
        platform->SetPos(V(0, y, 0));
        world->Step(kFrame, kSubSteps);
        const float above = box->GetPos().y - y;
        ASSERT_GT(above, 0.9f) << "frame " << frame;
        ASSERT_LT(above, 1.1f) << "frame " << frame;
    }
    EXPECT_NEAR(box->GetPos().y, y + 1.0f, 0.05f);
    EXPECT_NEAR(box->GetPos().x, 0.3f, 0.05f);
    EXPECT_NEAR(box->GetPos().z, -0.2f, 0.05f);

    for (int frame = 0; frame < 100; ++frame) {  // sinking 1 in 2 s, then still for 2 s
        // The first 50 frames lower y from 5 to 4, and the last 50 hold it there.
        if (frame < 50) y -= 0.02f;
        platform->SetPos(V(0, y, 0));
        world->Step(kFrame, kSubSteps);
        // Only an upper bound is checked: a box that lagged behind as the platform sank would read
        // more than 1.2 above it.
        ASSERT_LT(box->GetPos().y - y, 1.2f) << "not left behind in the air, frame " << frame;
    }
    EXPECT_NEAR(box->GetPos().y, y + 1.0f, 0.05f);
    EXPECT_LT(box->GetVelocity().Length(), 0.05f);
}

}  // namespace
}  // namespace joint_test
