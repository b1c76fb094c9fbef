// A whole race frame on a generated track, read back from GL: the sky above
// the horizon, the ground below it, the four cars where the camera sees them
// and the HUD in its corners, dry and wet.
#include "tests/support/generated_content.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sprites.h"

#include "game/career.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/rain.h"
#include "graphics/sky.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/race_scene.h"
#include "race/race_start.h"
#include "race/waypoints.h"
#include "shell/frame.h"
#include "shell/graphics_init.h"
#include "shell/window.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using testsupport::Pixel;
using testsupport::ReadPixel;

namespace {
// Translations of the matrices multiplied onto the model-view matrix, while recording.
bool g_recordFrames = false;
std::vector<std::array<float, 3>> g_frames;
}  // namespace

// Records each car frame, then passes it on to GL.
extern "C" void glMultMatrixf(const GLfloat* m) {
    if (g_recordFrames) g_frames.push_back({m[12], m[13], m[14]});
    static auto real = reinterpret_cast<void (*)(const GLfloat*)>(dlsym(RTLD_NEXT, "glMultMatrixf"));
    real(m);
}

namespace {

class RaceFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::ScratchFolder;
        generated_ = testsupport::UseGeneratedContent(true);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(generated_);
        ASSERT_TRUE(gl.ok());
        g_soundOn = false;
        g_musicOn = false;
        g_windowWidth = 800;
        g_windowHeight = 600;
        ASSERT_TRUE(InitGraphics());
        g_loading = false;
        LoadWindowResources();
        g_playerCarModel = 0;
        ASSERT_TRUE(LoadRace(1));
        g_gameScreen = ScreenRace;
    }
    void TearDown() override {
        UnloadRace();
        ReleaseWindowModels();
        testsupport::ReleaseSprites();
    }
    // Renders frames with the overlay timer at the given time (2 s: the
    // countdown's plain view, past the fade-in, before the numbers; the cars
    // are held), each from the camera's start
    // direction at its settled height, and returns the last one's view of
    // car 0.
    static ChaseView Render(int frames, float overlaySeconds = 2.0f) {
        for (int i = 0; i < frames; ++i) {
            g_overlayTimer = overlaySeconds;
            ResetChaseCamera();
            g_cameraHeight = g_cars[0].body->GetPos().y + 5;
            RenderFrame();
        }
        return ChaseCameraView(g_cameraMode, g_cars[0].body->GetPos());
    }
    // Window position and depth of a world point seen through the race view.
    static void Project(const ChaseView& view, const neV3& p, double* x, double* y, double* depth) {
        ResizeView(800, 600);
        gluLookAt(view.eye.x, view.eye.y, view.eye.z, view.centre.x, view.centre.y, view.centre.z, 0, 1, 0);
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluProject(p.x, p.y, p.z, model, projection, viewport, x, y, depth);
    }
    static float ReadDepth(int x, int y) {
        float depth = 0;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }
    // Saves the back buffer as a PPM picture when TARNVELO_FRAME_DUMP names a folder.
    static void Dump(const char* name) {
        const char* folder = std::getenv("TARNVELO_FRAME_DUMP");
        if (!folder) return;
        std::vector<unsigned char> rgb(800 * 600 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 800 600 255\n");
        for (int y = 599; y >= 0; --y) std::fwrite(&rgb[size_t(y) * 800 * 3], 1, 800 * 3, f);
        std::fclose(f);
    }

    static testsupport::ScratchFolder* folder_;
    static bool generated_;
    testsupport::GlWindow gl;
};
testsupport::ScratchFolder* RaceFrameTest::folder_;
bool RaceFrameTest::generated_;

bool IsBlack(Pixel p) { return p.r + p.g + p.b < 15; }

TEST_F(RaceFrameTest, GridFrameShowsSkyGroundFourCarsAndTheHud) {
    g_weather = 2;
    const ChaseView view = Render(3);
    Dump("grid");

    // Sky above the horizon: most of a band high in the picture is the far
    // box, beyond every piece of ground (hills and trees may stand in it).
    // Ground below: all of a band low in the picture, left of the dashboard.
    int sky = 0, ground = 0, samples = 0;
    for (int x = 10; x < 590; x += 20, ++samples) {
        sky += ReadDepth(x, 480) > 0.999f && !IsBlack(ReadPixel(x, 480));
        ground += ReadDepth(x, 60) < 0.999f && !IsBlack(ReadPixel(x, 60));
    }
    EXPECT_GT(sky, samples / 2);
    EXPECT_EQ(ground, samples);

    // Each car's centre lies in the middle three quarters of the picture
    // and something is drawn in front of it there: the car's own body.
    for (int i = 0; i < kCarCount; ++i) {
        double x, y, depth;
        Project(view, g_cars[i].body->GetPos(), &x, &y, &depth);
        EXPECT_GT(x, 100) << "car " << i;
        EXPECT_LT(x, 700) << "car " << i;
        EXPECT_GT(y, 75) << "car " << i;
        EXPECT_LT(y, 525) << "car " << i;
        EXPECT_LT(ReadDepth(int(x), int(y)), depth) << "car " << i;
    }

    // The HUD: the dashboard lights the lower right corner over the scene and
    // the labels stand in the upper corners.
    bool labelLeft = false, labelRight = false;
    for (int x = 0; x < 120 && !labelLeft; ++x)
        for (int y = 565; y < 580; ++y) labelLeft = labelLeft || ReadPixel(x, y).r > 200;
    for (int x = 590; x < 700 && !labelRight; ++x)
        for (int y = 575; y < 590; ++y) labelRight = labelRight || ReadPixel(x, y).r > 200;
    EXPECT_TRUE(labelLeft);
    EXPECT_TRUE(labelRight);
    EXPECT_FALSE(IsBlack(ReadPixel(710, 100)));
}

TEST_F(RaceFrameTest, WetFrameDrawsRainAroundThePlayersCar) {
    g_weather = 1;
    // The first frame with a step renews every drop (they start at life 0).
    auto alive = [] {
        int n = 0;
        for (const RainDrop& d : g_rainDrops) n += d.life > 0 && d.life <= 1;
        return n;
    };
    Render(3);
    for (int i = 0; i < 100 && alive() == 0; ++i) RenderFrame();
    Dump("wet");
    EXPECT_EQ(alive(), kRainDropCount);
    EXPECT_FALSE(IsBlack(ReadPixel(400, 500)));
}

TEST_F(RaceFrameTest, RaceEndShowsThePlaceThenFadesToBlack) {
    g_weather = 2;
    Render(3);
    g_raceFinished = true;
    g_playerPlace = 2;
    // The place text over the scene in the middle of the screen: the frame
    // at 2 seconds differs there from the one at 0.5 (the scene stands still).
    const auto textBox = [] {
        std::vector<int> box;
        for (int x = 220; x < 560; x += 2)
            for (int y = 290; y < 314; y += 2) {
                const Pixel p = ReadPixel(x, y);
                box.push_back(p.r + p.g + p.b);
            }
        return box;
    };
    const std::vector<int> before = (Render(1, 0.5f), textBox());
    Render(1, 2.0f);
    Dump("race_end");
    const std::vector<int> after = textBox();
    int brighter = 0;
    for (size_t i = 0; i < before.size(); ++i) brighter += after[i] > before[i] + 60;
    EXPECT_GT(brighter, 50);
    const auto brightness = [] {
        long sum = 0;
        for (int x = 0; x < 800; x += 16)
            for (int y = 0; y < 600; y += 16) {
                const Pixel p = ReadPixel(x, y);
                sum += p.r + p.g + p.b;
            }
        return sum;
    };
    const long shown = brightness();
    // Two seconds into the fade the picture is far darker.
    Render(1, 9.0f);
    Dump("race_end_fade");
    EXPECT_LT(brightness(), shown / 2);
    EXPECT_EQ(g_gameScreen, ScreenRace);
}

TEST_F(RaceFrameTest, CarsAreDrawnFromTheLastToThePlayersInTheirBodyFrames) {
    g_frames.clear();
    g_recordFrames = true;
    DrawCars();
    g_recordFrames = false;
    // Four wheels and the body per car: cars 3, 2, 1, 0, so the player's car is drawn last.
    ASSERT_EQ(g_frames.size(), 20u);
    for (int k = 0; k < 4; ++k) {
        const neV3 p = g_cars[3 - k].body->GetPos();
        for (int part = 0; part < 5; ++part) {
            const auto& f = g_frames[size_t(5 * k + part)];
            EXPECT_EQ(f[0], p.x) << "car " << 3 - k;
            EXPECT_EQ(f[1], p.y) << "car " << 3 - k;
            EXPECT_EQ(f[2], p.z) << "car " << 3 - k;
        }
    }
}

TEST_F(RaceFrameTest, WaypointArrowMeasuresTheTurnToTheNextWaypointAndDrawsNothing) {
    const neV3 p = g_cars[0].body->GetPos();
    struct Case {
        float dx, dz, degrees;  // the next waypoint relative to car 0
    };
    // Headings grow toward -z (a left turn for a car facing +x).
    const Case cases[] = {{50, 0, 0}, {0, -50, 90}, {0, 50, -90}, {-50, -50, 135}};
    for (const Case& c : cases) {
        g_cars[0].nextWaypoint = 0;
        g_waypoints[0].x = p.x + c.dx;
        g_waypoints[0].z = p.z + c.dz;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        DrawWaypointArrow();
        EXPECT_NEAR(g_arrowHeading, c.degrees * 57.3 / (180 / 3.14159265), 0.05) << c.dx << ", " << c.dz;
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], i % 5 == 0 ? 1 : 0, 1e-3) << i;
    }
}

}  // namespace
