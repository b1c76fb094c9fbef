// The chase camera swings in behind the car's direction of travel, lifts with
// the car, and carries the listener with it; the engine pitch follows the
// engine speed; the race puts a moved cursor back in the middle.
#include "race/camera.h"

#include "game/screen_state.h"
#include "game/settings.h"
#include "platform/fake_platform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ChaseCamera : public ::testing::Test {
protected:
    void SetUp() override {
        ResetChaseCamera();
        g_cameraHeight = 0.0f;
    }
    // Runs frames of a car at pos moving with vel (the car stays put: only
    // the camera's smoothing is under test).
    static void Frames(int n, const neV3& pos, const neV3& vel, float step = 1.0f) {
        for (int i = 0; i < n; ++i) SmoothChaseCamera(pos, vel, step);
    }
};

TEST_F(ChaseCamera, AtTheStartTheLowViewLooksFromFarToTheSideAndAhead) {
    const neV3 car = neMakeV3(-150.0f, 4.4f, -489.0f);
    g_cameraHeight = 9.4f;
    const ChaseView v = ChaseCameraView(0, car);
    EXPECT_FLOAT_EQ(v.eye.x - car.x, 60.0f);
    EXPECT_FLOAT_EQ(v.eye.z - car.z, 18.0f);
    EXPECT_FLOAT_EQ(v.eye.y, 9.4f - 2.7f);
    EXPECT_FLOAT_EQ(v.centre.x - car.x, -300.0f);
    EXPECT_FLOAT_EQ(v.centre.z - car.z, -90.0f);
    EXPECT_FLOAT_EQ(v.centre.y, car.y - 1.5f);
}

TEST_F(ChaseCamera, SwingsInBehindACarDrivingAway) {
    const neV3 car = neMakeV3(5.0f, 2.0f, 7.0f);
    const neV3 velocity = neMakeV3(0.0f, 0.0f, -20.0f);  // driving toward -z
    Frames(1000, car, velocity);
    EXPECT_NEAR(g_cameraHeading.x, 0.0f, 0.011f);
    EXPECT_NEAR(g_cameraHeading.z, -1.0f, 0.011f);
    for (int mode = 0; mode < 4; ++mode) {
        const ChaseView v = ChaseCameraView(mode, car);
        EXPECT_GT(v.eye.z, car.z) << "view " << mode << ": the eye is behind the car";
        EXPECT_LT(v.centre.z, car.z) << "view " << mode << ": the camera looks ahead of the car";
        EXPECT_NEAR(v.eye.x, car.x, 0.2f) << "view " << mode;
    }
}

TEST_F(ChaseCamera, TurnsGraduallyNotAtOnce) {
    const neV3 car = neMakeV3(0, 0, 0);
    Frames(1, car, neMakeV3(20.0f, 0, 0));
    // One frame at step 1 covers 1.5 % of the way from -10 to 1.
    EXPECT_NEAR(g_cameraHeading.x, -10.0f + 11.0f * 0.015f, 1e-4f);
    EXPECT_NEAR(g_cameraHeading.z, -3.0f + 3.0f * 0.015f, 1e-4f);
    // A longer frame turns further in one go.
    ResetChaseCamera();
    Frames(1, car, neMakeV3(20.0f, 0, 0), 4.0f);
    EXPECT_NEAR(g_cameraHeading.x, -10.0f + 11.0f * 0.06f, 1e-4f);
}

TEST_F(ChaseCamera, AStandingOrSlowCarKeepsTheLastDirection) {
    const neV3 car = neMakeV3(0, 0, 0);
    Frames(1, car, neMakeV3(0.0f, 0.0f, 10.0f));
    EXPECT_FLOAT_EQ(g_cameraTargetHeading.x, 0.0f);
    EXPECT_FLOAT_EQ(g_cameraTargetHeading.z, 1.0f);
    const neV3 slow[] = {
        neMakeV3(0, 0, 0),             // standing
        neMakeV3(0.6f, 0.0f, -0.6f),   // slower than 1.0 across the ground
        neMakeV3(0.5f, -30.0f, 0.5f),  // falling fast, hardly moving across the ground
    };
    for (const neV3& v : slow) {
        Frames(1, car, v);
        EXPECT_FLOAT_EQ(g_cameraTargetHeading.x, 0.0f);
        EXPECT_FLOAT_EQ(g_cameraTargetHeading.z, 1.0f);
        EXPECT_TRUE(std::isfinite(g_cameraHeading.x) && std::isfinite(g_cameraHeading.z));
    }
}

TEST_F(ChaseCamera, ALongFrameFreezesTheSmoothingButTheEyeStillFollowsTheCar) {
    const neV3 before = neMakeV3(0, 3, 0), after = neMakeV3(40, 3, 0);
    g_cameraHeight = 1.0f;
    const ChaseView v0 = ChaseCameraView(0, before);
    SmoothChaseCamera(after, neMakeV3(20, 0, 0), 9.5f);
    EXPECT_FLOAT_EQ(g_cameraHeading.x, -10.0f);
    EXPECT_FLOAT_EQ(g_cameraHeading.z, -3.0f);
    EXPECT_FLOAT_EQ(g_cameraHeight, 1.0f);
    const ChaseView v1 = ChaseCameraView(0, after);
    EXPECT_FLOAT_EQ(v1.eye.x - v0.eye.x, 40.0f);
    EXPECT_FLOAT_EQ(v1.centre.x - v0.centre.x, 40.0f);
    // Just below the threshold the smoothing runs.
    SmoothChaseCamera(after, neMakeV3(20, 0, 0), 9.4f);
    EXPECT_GT(g_cameraHeading.x, -10.0f);
}

TEST_F(ChaseCamera, TheLowViewRisesAndFallsWithTheCar) {
    Frames(400, neMakeV3(0, 10, 0), neMakeV3(0, 0, 0));
    EXPECT_NEAR(g_cameraHeight, 15.0f, 0.06f);
    Frames(400, neMakeV3(0, -4, 0), neMakeV3(0, 0, 0));
    EXPECT_NEAR(g_cameraHeight, 1.0f, 0.06f);
    EXPECT_NEAR(ChaseCameraView(0, neMakeV3(0, -4, 0)).eye.y, 1.0f - 2.7f, 0.06f);
    // The other views take their height from the car directly.
    EXPECT_FLOAT_EQ(ChaseCameraView(1, neMakeV3(0, -4, 0)).eye.y, -4.0f + 2.5f);
}

TEST_F(ChaseCamera, EachViewSitsBehindAndAboveAsItsRigSays) {
    g_cameraHeading = {1.0f, 0.0f};
    g_cameraHeight = 20.0f;
    const neV3 car = neMakeV3(100, 10, -50);
    struct Case {
        int mode;
        float eyeBack, eyeY, centreAhead, centreY;
    };
    const Case cases[] = {
        {0, 6, 17.3f, 30, 8.5f},  // eye from the smoothed height
        {1, 7, 12.5f, 30, 4.0f},    {2, 18, 18.0f, 20, 10.0f},
        {3, 14, 510.0f, 10, 10.0f}, {7, 6, 17.3f, 30, 8.5f},  // an unknown view counts as the low one
    };
    for (const Case& c : cases) {
        const ChaseView v = ChaseCameraView(c.mode, car);
        EXPECT_FLOAT_EQ(v.eye.x, car.x - c.eyeBack) << "view " << c.mode;
        EXPECT_FLOAT_EQ(v.eye.y, c.eyeY) << "view " << c.mode;
        EXPECT_FLOAT_EQ(v.eye.z, car.z) << "view " << c.mode;
        EXPECT_FLOAT_EQ(v.centre.x, car.x + c.centreAhead) << "view " << c.mode;
        EXPECT_FLOAT_EQ(v.centre.y, c.centreY) << "view " << c.mode;
    }
}

TEST_F(ChaseCamera, TheListenerStandsBehindAndAboveAndLooksDownTheRoad) {
    g_cameraHeading = {0.0f, 1.0f};
    const ListenerPose pose = ChaseListenerPose(neMakeV3(10, 2, 30));
    EXPECT_FLOAT_EQ(pose.position.x, 10.0f);
    EXPECT_FLOAT_EQ(pose.position.y, 7.0f);
    EXPECT_FLOAT_EQ(pose.position.z, 18.0f);
    const float n = std::sqrt(27.0f * 27.0f + 25.0f);
    EXPECT_NEAR(pose.at.x, 0.0f, 1e-6f);
    EXPECT_NEAR(pose.at.y, -5.0f / n, 1e-6f);
    EXPECT_NEAR(pose.at.z, 27.0f / n, 1e-6f);
    // At the start the heading is far from unit length; the direction still is.
    ResetChaseCamera();
    const ListenerPose start = ChaseListenerPose(neMakeV3(0, 0, 0));
    EXPECT_NEAR(start.at.Dot(start.at), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(start.position.x, 120.0f);
    EXPECT_FLOAT_EQ(start.position.z, 36.0f);
}

TEST(EnginePitch, FollowsTheEngineSpeedWithinItsRange) {
    const struct {
        float rpm, pitch;
    } cases[] = {
        {1000, 0.35f}, {0, 0.15f}, {-500, 0.15f}, {3000, 0.75f}, {9250, 2.0f}, {20000, 2.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(EnginePitch(c.rpm), c.pitch, 1e-5f) << "rpm " << c.rpm;
}

class MouseInRace : public ::testing::Test {
protected:
    void SetUp() override {
        PlatUseFakeBackend(true);
        PlatFakeReset();
        width_ = g_windowWidth;
        height_ = g_windowHeight;
        screen_ = g_gameScreen;
    }
    void TearDown() override {
        g_windowWidth = width_;
        g_windowHeight = height_;
        g_gameScreen = screen_;
        PlatFakeReset();
    }
    int width_ = 0, height_ = 0, screen_ = 0;
};

TEST_F(MouseInRace, AMovedCursorGoesBackToTheMiddleOfTheWindow) {
    const struct {
        int width, height, fromX, fromY, x, y;
    } cases[] = {
        {800, 600, 13, 577, 400, 300}, {640, 480, 700, 2, 320, 240}, {1024, 768, 512, 384, 512, 384},  // already there
    };
    for (const auto& c : cases) {
        g_windowWidth = c.width;
        g_windowHeight = c.height;
        PlatFakeSetCursor(c.fromX, c.fromY);
        UpdateMouseSteer();
        int x = -1, y = -1;
        ASSERT_TRUE(PlatGetCursorPos(&x, &y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

}  // namespace
