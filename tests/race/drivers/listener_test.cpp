// The listener rides with the chase camera and always hears with the
// player's velocity; the player's engine pitch follows its engine speed.
#include "race/camera.h"

#include "tests/audio/audio_fixtures.h"
#include "tests/support/flat_ground.h"

#include <cmath>

namespace {

// The fixture opens a default OpenAL device and makes its context current before the base SetUp,
// so the chase camera can set listener values from the first frame; TearDown undoes this in
// reverse order.
class ListenerInRace : public drivetest::FlatGround {
protected:
    void SetUp() override {
        device_ = alcOpenDevice(nullptr);
        ASSERT_NE(device_, nullptr);
        context_ = alcCreateContext(device_, nullptr);
        ASSERT_TRUE(alcMakeContextCurrent(context_));
        drivetest::FlatGround::SetUp();
        LayGround();
        ResetChaseCamera();
    }
    void TearDown() override {
        // The base teardown runs while the context is still current, and the context is detached
        // before it is destroyed and its device closed.
        drivetest::FlatGround::TearDown();
        alcMakeContextCurrent(nullptr);
        if (context_) alcDestroyContext(context_);
        if (device_) alcCloseDevice(device_);
    }
    static neV3 Listener(ALenum what) {
        // Six floats leave room for AL_ORIENTATION's at and up vectors, but only the first three
        // are returned.
        float v[6] = {};
        alGetListenerfv(what, v);
        return neMakeV3(v[0], v[1], v[2]);
    }
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

TEST_F(ListenerInRace, StandsBehindTheFollowedCarAndMovesWithThePlayer) {
    Car& player = PlaceCar(0, 1000, 1000);
    Car& other = PlaceCar(1, 2000, 3000);
    player.body->SetVelocity(neMakeV3(3, 0, 4));
    other.body->SetVelocity(neMakeV3(-20, 0, 0));
    g_cameraHeading = {1.0f, 0.0f};
    g_cameraTargetHeading = {1.0f, 0.0f};
    g_frameStep = 10.0f;  // smoothing frozen: the heading stays as set
    const ChaseView view = FollowCar(1);
    const neV3 at = other.body->GetPos();
    const neV3 pos = Listener(AL_POSITION);
    // With heading (1, 0), the listener sits 12 behind the followed car along x and 5 above it.
    EXPECT_NEAR(pos.x, at.x - 12.0f, 1e-3f);
    EXPECT_NEAR(pos.y, at.y + 5.0f, 1e-3f);
    EXPECT_NEAR(pos.z, at.z, 1e-3f);
    EXPECT_FLOAT_EQ(g_viewerPos.x, pos.x);
    EXPECT_FLOAT_EQ(g_viewerPos.y, pos.y);
    const neV3 vel = Listener(AL_VELOCITY);
    EXPECT_NEAR(vel.x, 3.0f, 0.5f) << "the player's velocity, not the followed car's";
    EXPECT_NEAR(vel.z, 4.0f, 0.5f);
    float orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    // The expected at-vector is (27, -5, 0) normalised: n = sqrt(729 + 25) ≈ 27.46, giving about
    // 0.983 and -0.182.
    const float n = std::sqrt(27.0f * 27.0f + 25.0f);
    EXPECT_NEAR(orientation[0], 27.0f / n, 1e-5f);
    EXPECT_NEAR(orientation[1], -5.0f / n, 1e-5f);
    EXPECT_NEAR(orientation[2], 0.0f, 1e-5f);
    // Element 4 is the up vector's y.
    EXPECT_FLOAT_EQ(orientation[4], 1.0f);
    // The camera eye is 6 behind the car, closer than the listener's 12.
    EXPECT_NEAR(view.eye.x, at.x - 6.0f, 1e-3f);
    EXPECT_NEAR(view.centre.x, at.x + 30.0f, 1e-3f);
}

}  // namespace
