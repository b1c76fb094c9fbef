// The generated track and garage drawn by the game's own model code with
// real OpenGL (under Xvfb in the test run), back faces culled: from the grid
// the ground fills the view below the horizon and the sky stays open above;
// from the menu camera the garage's floor and walls face it. Set
// BASEGEN_GL_SHOTS to a folder to keep the pictures.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/model.h"
#include "tests/basegen/geo/png_write.h"
#include "tests/support/generated_content.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch_folder.h"
#include "tools/basegen/tracks.h"

namespace {

const int kWidth = 800, kHeight = 600;

std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3), flipped(rgb.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int y = 0; y < kHeight; ++y)
        std::copy(rgb.begin() + long(y) * kWidth * 3, rgb.begin() + long(y + 1) * kWidth * 3,
                  flipped.begin() + long(kHeight - 1 - y) * kWidth * 3);
    return flipped;  // top row first
}

void Keep(const std::vector<uint8_t>& frame, const std::string& name) {
    const char* dir = std::getenv("BASEGEN_GL_SHOTS");
    if (dir) testgeo::WritePngRgb(std::string(dir) + "/" + name, kWidth, kHeight, frame);
}

// Share of pixels in rows [y0, y1) (from the top) still showing the clear colour.
float ClearShare(const std::vector<uint8_t>& f, int y0, int y1) {
    long clear = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < kWidth; ++x, ++all) {
            const uint8_t* p = &f[(size_t(y) * kWidth + x) * 3];
            if (p[0] == 0 && p[1] == 0 && p[2] == 255) ++clear;
        }
    return float(clear) / float(all);
}

void SetUpScene() {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(kWidth) / kHeight, 0.1, 4000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SetSun() {
    const float sun[4] = {0.4f, 0.8f, 0.3f, 0.0f}, ambient[4] = {0.5f, 0.5f, 0.5f, 1},
                diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
}

// The generated content, read through a scratch folder of the test's own.
class GeneratedRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::UseGeneratedContent(true)); }
    testsupport::ScratchFolder folder_{"basegen-geo-gl"};
};

}  // namespace

TEST_F(GeneratedRun, TrackSeenFromTheGridFillsTheGroundAndLeavesTheSkyOpen) {
    testsupport::GlWindow gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok());
    for (int track : {1, 6}) {
        SCOPED_TRACE("track " + std::to_string(track));
        Ms3dModel map;
        ASSERT_TRUE(map.Load(("base/maps/" + std::to_string(track) + "/map.ms3d").c_str()));
        map.LoadTextures();
        for (int m = 0; m < map.materialCount; ++m)
            if (map.materials[m].transparency > 0.1f) {
                EXPECT_NE(map.materials[m].textureId, 0u);
            }
        basegen::geo::Vec3 p = basegen::geo::TrackStartPosition(track);
        SetUpScene();
        gluLookAt(p.x - 14, p.y + 3.5, p.z + 6.75, p.x + 100, p.y - 5, p.z + 6.75, 0, 1, 0);
        SetSun();
        map.Draw();
        std::vector<uint8_t> frame = ReadFrame();
        Keep(frame, "track" + std::to_string(track) + "_grid.png");
        EXPECT_EQ(ClearShare(frame, kHeight * 3 / 5, kHeight), 0.0f) << "holes or back faces in the ground";
        EXPECT_GT(ClearShare(frame, 0, kHeight / 6), 0.9f) << "something hangs in the sky";
        // The road ahead is textured, not white or black.
        const uint8_t* mid = &frame[(size_t(kHeight - 80) * kWidth + kWidth / 2) * 3];
        EXPECT_FALSE(mid[0] > 250 && mid[1] > 250 && mid[2] > 250);
        EXPECT_FALSE(mid[0] < 5 && mid[1] < 5 && mid[2] < 5);
    }
}

TEST_F(GeneratedRun, GarageSeenFromTheMenuCameraShowsFloorAndWalls) {
    testsupport::GlWindow gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok());
    Ms3dModel garage;
    ASSERT_TRUE(garage.Load("base/garage/garage.ms3d"));
    garage.LoadTextures();
    for (float phase : {40.0f, 200.0f, 480.0f}) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        SetUpScene();
        SetSun();
        glTranslatef(2.2f, -1.0f, -17.5f);
        glRotatef(10 + 5 * std::sin(0.017f * phase), 1, 0, 0);
        glRotatef(-30 - 40 * std::sin(0.01f * phase), 0, 1, 0);
        glTranslatef(0, -0.25f, 0);
        garage.Draw();
        std::vector<uint8_t> frame = ReadFrame();
        Keep(frame, "garage_" + std::to_string(int(phase)) + ".png");
        EXPECT_EQ(ClearShare(frame, kHeight / 3, kHeight), 0.0f) << "floor or walls face away from the camera";
    }
}
