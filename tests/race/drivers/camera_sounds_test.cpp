// The chase camera carries the race's sounds: the player's engine loops take
// their pitch from the engine speed, every car's engine sounds where its
// car is and moves with it, and the player's other sounds ride with car 0;
// all read back from OpenAL.
#include "race/camera.h"

#include "tests/support/sounding_ground.h"

namespace {

class CameraSounds : public drivetest::SoundingGround {
protected:
    void SetUp() override {
        SoundingGround::SetUp();
        LayGround();
        ResetChaseCamera();
        const float spots[kCarCount][2] = {{1000, 1000}, {1040, 990}, {1500, 2200}, {300, 3100}};
        const float speeds[kCarCount][3] = {{3, 0, 4}, {-20, 0, 0}, {0, 1, 12}, {7, 0, -7}};
        for (int i = 0; i < kCarCount; ++i) {
            PlaceCar(i, spots[i][0], spots[i][1]).body->SetVelocity(neMakeV3(speeds[i][0], speeds[i][1], speeds[i][2]));
        }
    }
};

TEST_F(CameraSounds, ThePlayersEngineLoopsTakeTheirPitchFromTheEngineSpeed) {
    const struct {
        float rpm;
        float pitch;
    } cases[] = {{1000, 0.35f}, {4250, 1.0f}, {0, 0.15f}, {-5000, 0.15f}, {9250, 2.0f}, {20000, 2.0f}};
    for (const auto& c : cases) {
        g_cars[0].rpm = c.rpm;
        g_cars[2].rpm = 6000;             // the computer cars' engine speeds change nothing
        FollowCar(c.rpm > 5000 ? 2 : 0);  // whichever car the camera follows
        EXPECT_NEAR(SourceFloat(g_sndEngine[0], AL_PITCH), c.pitch, 1e-5f) << c.rpm;
        EXPECT_NEAR(SourceFloat(g_sndEnginePass, AL_PITCH), c.pitch, 1e-5f) << c.rpm;
        for (int i = 1; i < kCarCount; ++i) EXPECT_FLOAT_EQ(SourceFloat(g_sndEngine[i], AL_PITCH), 1.0f) << i;
    }
}

TEST_F(CameraSounds, EveryCarsEngineSoundsAtItsCarWhicheverCarTheCameraFollows) {
    for (int followed : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "following car " << followed);
        FollowCar(followed);
        for (int i = 0; i < kCarCount; ++i) {
            neRigidBody* body = g_cars[i].body;
            EXPECT_LT(VecDistance(SourceTriple(g_sndEngine[i], AL_POSITION), body->GetPos()), 1e-3f) << "car " << i;
            EXPECT_LT(VecDistance(SourceTriple(g_sndEngine[i], AL_VELOCITY), body->GetVelocity()), 1e-3f)
                << "car " << i;
        }
        // The player's overrun loop, gear change and rain ride with car 0.
        for (const SoundSource* s : {&g_sndEnginePass, &g_sndGear, &g_sndRain}) {
            EXPECT_LT(VecDistance(SourceTriple(*s, AL_POSITION), g_cars[0].body->GetPos()), 1e-3f);
            EXPECT_LT(VecDistance(SourceTriple(*s, AL_VELOCITY), g_cars[0].body->GetVelocity()), 1e-3f);
        }
    }
    // The sounds follow the cars from frame to frame.
    const neV3 moved = g_cars[3].body->GetPos() + neMakeV3(25, 0, -40);
    g_cars[3].body->SetPos(moved);
    FollowCar(0);
    EXPECT_LT(VecDistance(SourceTriple(g_sndEngine[3], AL_POSITION), moved), 1e-3f);
}

}  // namespace
