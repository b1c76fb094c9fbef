// Bodies coming to rest, driven through the public interface: a box left on
// the ground stays put and sleeps, stacks and towers stand, a box on a
// gentle slope holds while one on a steep slope slides, and boxes dropped
// on hills all settle above the ground and sleep.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ne_physics.h"
#include "physics/world/world.h"
#include "tests/physics/physics_test_support.h"

namespace {

using physics_test::V;

using physics_test::AddCube;
using physics_test::Scene;

bool Idle(neRigidBody* b) { return static_cast<TRigidBody*>(b)->restState == 1; }

}  // namespace

TEST(RestEndToEnd, ABoxOnTheGroundStaysPutAndSleeps) {
    Scene s;
    s.SetGround(physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; }));
    neRigidBody* box = AddCube(s.world, V(20, 0.5f, 20));
    s.Run(10.0f);
    EXPECT_NEAR(box->GetPos().y, 0.5f, 0.02f);
    EXPECT_TRUE(Idle(box));
}

TEST(RestEndToEnd, FiveStackedBoxesStandAndSleep) {
    Scene s;
    s.SetGround(physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; }));
    std::vector<neRigidBody*> boxes;
    for (int k = 0; k < 5; ++k) boxes.push_back(AddCube(s.world, V(20, 0.5f + k, 20)));
    s.Run(10.0f);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(boxes[k]->GetPos().y, 0.5f + k, 0.05f) << k;
        EXPECT_TRUE(Idle(boxes[k])) << k;
    }
}

TEST(RestEndToEnd, ATowerOfTenStandsForTwentySeconds) {
    Scene s;
    s.SetGround(physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; }));
    std::vector<neRigidBody*> boxes;
    for (int k = 0; k < 10; ++k) boxes.push_back(AddCube(s.world, V(20, 0.5f + k, 20)));
    const neV3 top = boxes.back()->GetPos();
    s.Run(20.0f);
    neV3 d = boxes.back()->GetPos() - top;
    EXPECT_LT(std::sqrt(d.Dot(d)), 0.1f);
}

TEST(RestEndToEnd, ABoxHoldsOnAGentleSlopeAndSlidesDownASteepOne) {
    struct Case {
        float gradient;
        bool slides;
    } cases[] = {{0.3f, false}, {0.7f, true}};
    for (const Case& c : cases) {
        Scene s;
        s.world->SetMaterial(0, 0.5f, 0.0f);
        s.SetGround(physics_test::GridMesh(4, 10.0f, [&](float x, float) { return -c.gradient * x; }));
        // Resting on the slope: turned about z to lie on it.
        neRigidBody* box = AddCube(s.world, V(0, 0, 0));
        const float angle = -std::atan(c.gradient);
        neM3 r;
        r.RotateXYZ(V(0, 0, angle));
        box->SetRotation(r);
        const neV3 normal = V(-std::sin(angle), std::cos(angle), 0);
        const neV3 start = V(15, -c.gradient * 15, 20) + normal * 0.5f;
        box->SetPos(start);
        s.Run(5.0f);
        float moved = box->GetPos().x - start.x;
        if (c.slides) {
            EXPECT_GT(moved, 2.0f) << c.gradient;
        } else {
            EXPECT_LT(std::fabs(moved), 0.01f) << c.gradient;
            EXPECT_TRUE(Idle(box));
        }
    }
}

TEST(RestEndToEnd, BoxesDroppedOnHillsAllComeToRestAboveTheGroundAndSleep) {
    Scene s(256);
    using physics_test::Hills;
    s.SetGround(physics_test::GridMesh(64, 2.0f, Hills));
    std::vector<neRigidBody*> boxes;
    for (int k = 0; k < 256; ++k) {
        neV3 p, angles;
        physics_test::HillsDropPose(k, 256, p, angles);
        neRigidBody* b = AddCube(s.world, p);
        neM3 r;
        r.RotateXYZ(angles);
        b->SetRotation(r);
        boxes.push_back(b);
    }
    s.Run(20.0f);
    int idle = 0, below = 0;
    for (neRigidBody* b : boxes) {
        neV3 p = b->GetPos();
        idle += Idle(b);
        // The centre of a resting unit box lies at least 0.5 above the
        // ground's lowest point under it; 0.3 allows for the mesh's facets.
        below += p.y < Hills(p.x, p.z) + 0.3f;
    }
    EXPECT_EQ(idle, 256);
    EXPECT_EQ(below, 0);
}

TEST(RestEndToEnd, ASleepingBoxWakesWhenHitAndCarriesABoxSetDownOnIt) {
    struct Case {
        const char* what;
        neV3 start, velocity;  // of the second box
        bool wakes;
    } cases[] = {
        {"hit from the side", V(18.8f, 0.5f, 20), V(5, 0, 0), true},
        {"set down on it", V(20.2f, 1.6f, 20), V(0, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.SetGround(physics_test::GridMesh(4, 10.0f, [](float, float) { return 0.0f; }));
        neRigidBody* sleeper = AddCube(s.world, V(20, 0.5f, 20));
        s.Run(3.0f);
        ASSERT_TRUE(Idle(sleeper));
        neRigidBody* other = AddCube(s.world, c.start);
        other->SetVelocity(c.velocity);
        bool woke = false;
        for (int f = 0; f < 50; ++f) {
            s.world->Step(Scene::kFrameSeconds, Scene::kSubSteps);
            woke = woke || !Idle(sleeper);
        }
        EXPECT_EQ(woke, c.wakes);
        if (c.wakes) {
            EXPECT_GT(sleeper->GetPos().x, 21.0f) << "pushed along";
        } else {
            EXPECT_NEAR(other->GetPos().y, 1.5f, 0.05f) << "resting on the sleeper";
            EXPECT_NEAR(sleeper->GetPos().y, 0.5f, 0.01f);
        }
        s.Run(5.0f);
        EXPECT_TRUE(Idle(sleeper) && Idle(other)) << "both asleep again";
    }
}

TEST(RestEndToEnd, AHeapOfSixtyBoxesDroppedOnOneAnotherSettlesAboveTheGroundAndSleeps) {
    // Fifteen layers of four, each layer over the one before and shifted,
    // so that the boxes land on one another and the islands merge and split.
    Scene s(60);
    s.SetGround(physics_test::GridMesh(8, 5.0f, [](float, float) { return 0.0f; }));
    std::vector<neRigidBody*> boxes;
    for (int k = 0; k < 60; ++k) {
        neV3 p = V(16 + 2.0f * float(k % 4) + 0.3f * std::sin(k * 1.7f), 1 + 1.8f * float(k / 4),
                   16 + 2.0f * float((k / 2) % 4) + 0.3f * std::cos(k * 2.3f));
        neRigidBody* b = AddCube(s.world, p);
        neM3 r;
        r.RotateXYZ(V(k * 0.3f, k * 0.7f, k * 0.11f));
        b->SetRotation(r);
        boxes.push_back(b);
    }
    s.Run(12.0f);
    for (size_t k = 0; k < boxes.size(); ++k) {
        neV3 p = boxes[k]->GetPos();
        EXPECT_TRUE(Idle(boxes[k])) << k;
        EXPECT_GT(p.y, 0.49f) << k << " above the ground";
        EXPECT_LT(std::fabs(p.x - 20.0f) + std::fabs(p.z - 20.0f), 30.0f) << k << " stayed near the heap";
    }
}
