// The chase camera's view matrix: the eye sits at the view's origin looking
// down -z at the car's road ahead, and the top view looks straight down on
// car 0 from height 150.
#include "race/camera.h"

#include "tests/support/gl_window.h"
#include "tests/support/flat_ground.h"

namespace {

class CameraView : public drivetest::FlatGround {
protected:
    void SetUp() override {
        PlatUseFakeBackend(false);
        drivetest::FlatGround::SetUp();
        LayGround();
        ResetChaseCamera();
    }
    // The model-view matrix applied to a world point (w = 1).
    static neV3 InView(const neV3& p) {
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        return neMakeV3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    }
};

TEST_F(CameraView, LooksFromTheEyeAtTheRoadAheadOfTheCar) {
    testsupport::GlWindow window;
    ASSERT_TRUE(window.ok());
    Car& car = PlaceCar(0, 1000, 1000);
    car.body->SetVelocity(neMakeV3(20, 0, 0));
    g_frameStep = 1.0f;
    for (int mode : {0, 1}) {
        g_cameraMode = mode;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        UpdateChaseCamera(0);
        const ChaseView v = ChaseCameraView(mode, car.body->GetPos());
        const neV3 eye = InView(v.eye), centre = InView(v.centre);
        EXPECT_NEAR(VecLength(eye), 0.0f, 1e-3f) << "view " << mode;
        EXPECT_NEAR(centre.x, 0.0f, 1e-2f) << "view " << mode;
        EXPECT_NEAR(centre.y, 0.0f, 1e-2f) << "view " << mode;
        EXPECT_LT(centre.z, -1.0f) << "view " << mode;
    }
    g_cameraMode = 0;
}

TEST_F(CameraView, TheTopViewLooksStraightDownOnThePlayersCarFromHeight150) {
    testsupport::GlWindow window;
    ASSERT_TRUE(window.ok());
    Car& car = PlaceCar(0, 1000, 1000);
    glLoadIdentity();
    UpdateChaseCamera(-1);
    const neV3 p = car.body->GetPos();
    const neV3 below = InView(p), above = InView(p + neMakeV3(0, 10, 0));
    // Straight down: rising toward the eye moves a point along +z of the view only.
    EXPECT_NEAR(above.x - below.x, 0.0f, 1e-3f);
    EXPECT_NEAR(above.y - below.y, 0.0f, 1e-3f);
    EXPECT_NEAR(above.z - below.z, 10.0f, 1e-3f);
    // From height 150 over the car, which shows 7 above the middle of the view.
    EXPECT_NEAR(below.z, p.y - 150.0f, 1e-3f);
    EXPECT_NEAR(below.x, 0.0f, 1e-3f);
    EXPECT_NEAR(below.y, 7.0f, 1e-3f);
}

}  // namespace
