// A new window's graphics state and the loading sequence, under Xvfb, read
// back from GL.
#include "tests/graphics/fixtures.h"
#include "tests/support/gl_window.h"
#include "tests/support/message_boxes.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sprites.h"

#include "game/career.h"
#include "game/frame_clock.h"
#include "game/game_sounds.h"
#include "game/game_window.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/car_models.h"
#include "graphics/fonts.h"
#include "graphics/model.h"
#include "graphics/particles.h"
#include "graphics/rain.h"
#include "graphics/sky.h"
#include "graphics/textures.h"
#include "shell/frame.h"
#include "shell/game_main.h"
#include "shell/graphics_init.h"
#include "shell/menus.h"
#include "shell/window.h"
#include "shell/window_proc.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

using namespace fixtures;
using testsupport::GlWindow;
using testsupport::ScratchFolder;

namespace {

const char* const kSprites[] = {"dust",  "dust_offroad", "dust_grass", "tree1", "kapla", "tree2",
                                "tree3", "tree4",        "tree5",      "tree6", "tree7", "tree8"};

void WriteSprites(const std::string& except = "") {
    ScratchFolder::MakeDirs("base/textures");
    for (const char* name : kSprites) {
        if (except == name) continue;
        ASSERT_TRUE(WriteFile(std::string("base/textures/") + name + ".tga", TgaUncompressed(2, 2, 32)));
    }
}

// Splash red, loading picture green, glyphs white over a black mask; the
// other numbered textures grey.
void WriteScreenPictures() {
    ScratchFolder::MakeDirs("base/textures");
    for (int k = 0; k <= 100; ++k) {
        Rgb c{90, 90, 90};
        if (k == 98) c = {255, 0, 0};
        if (k == 41) c = {0, 255, 0};
        if (k == 0) c = {255, 255, 255};
        if (k == 40) c = {0, 0, 0};
        char name[64];
        std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", k);
        ASSERT_TRUE(WriteFile(name, BmpSolid(4, 4, c)));
    }
}

int64_t g_now;
int64_t DrivenClock() { return g_now; }

// A window of the given size for the frame function's graphics, released
// after each test.
template <int Width, int Height>
class WindowGraphicsOfSize : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.ok()); }
    void TearDown() override {
        ReleaseWindowModels();
        DeleteFont();
        DeleteFont2();
        PlatSetClockHook(nullptr);
        testsupport::ReleaseSprites();
    }
    // A new window past its loading sequence, its frame clock driven by g_now.
    void StartFrames() {
        WriteSprites();
        WriteScreenPictures();
        PlatSetClockHook(DrivenClock);
        ASSERT_TRUE(InitGraphics());
        g_loading = false;
        g_windowWidth = 800;
        g_windowHeight = 600;
    }
    ScratchFolder folder;
    GlWindow gl{Width, Height};
};
using WindowGraphics = WindowGraphicsOfSize<800, 600>;
// A small window, for tests that draw many thousands of frames.
using SmallWindowGraphics = WindowGraphicsOfSize<64, 48>;

GLfloat GetFloat(GLenum name) {
    GLfloat v = -1;
    glGetFloatv(name, &v);
    return v;
}

}  // namespace

TEST_F(WindowGraphics, InitialisationSetsTheFixedStateReadBackFromGl) {
    WriteSprites();
    WriteScreenPictures();
    g_gameScreen = ScreenOptions;
    g_playerCarModel = 7;
    g_careerTrack = 9;
    ASSERT_TRUE(InitGraphics());

    const struct {
        GLenum name;
        GLint value;
    } integers[] = {
        {GL_FOG_MODE, GL_EXP2},
        {GL_FOG_HINT, GL_DONT_CARE},
        {GL_COLOR_MATERIAL_PARAMETER, GL_AMBIENT_AND_DIFFUSE},  // the last of the five calls
        {GL_COLOR_MATERIAL_FACE, GL_FRONT},
        {GL_CULL_FACE_MODE, GL_BACK},
        {GL_DEPTH_FUNC, GL_LEQUAL},
        {GL_SHADE_MODEL, GL_SMOOTH},
        {GL_BLEND_SRC, GL_SRC_ALPHA},
        {GL_BLEND_DST, GL_ONE},
        {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
        {GL_UNPACK_ALIGNMENT, 1},
        {GL_STENCIL_CLEAR_VALUE, 0},
    };
    for (const auto& c : integers) {
        GLint value = -1;
        glGetIntegerv(c.name, &value);
        EXPECT_EQ(value, c.value) << std::hex << c.name;
    }
    const struct {
        GLenum cap;
        bool on;
    } switches[] = {
        {GL_FOG, true},
        {GL_LIGHT1, true},
        {GL_COLOR_MATERIAL, true},
        {GL_NORMALIZE, true},
        {GL_CULL_FACE, true},
        {GL_DEPTH_TEST, true},
        {GL_TEXTURE_2D, true},
        {GL_TEXTURE_CUBE_MAP, false},
        {GL_LIGHTING, false},  // lit by the frames
        {GL_TEXTURE_GEN_S, false},
        {GL_TEXTURE_GEN_T, false},  // sphere mapping is switched on per drawing
    };
    for (const auto& c : switches) EXPECT_EQ(bool(glIsEnabled(c.cap)), c.on) << std::hex << c.cap;

    EXPECT_FLOAT_EQ(GetFloat(GL_FOG_DENSITY), 0.01f);
    EXPECT_FLOAT_EQ(GetFloat(GL_FOG_START), 5.0f);
    EXPECT_FLOAT_EQ(GetFloat(GL_FOG_END), 250.0f);
    EXPECT_FLOAT_EQ(GetFloat(GL_DEPTH_CLEAR_VALUE), 1.0f);
    const auto expectVector = [](const GLfloat* v, std::array<float, 4> wanted, const char* what) {
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[k], wanted[k]) << what << " " << k;
    };
    GLfloat v[4];
    glGetFloatv(GL_FOG_COLOR, v);
    expectVector(v, {0.6f, 0.6f, 0.6f, 0.4f}, "fog colour");
    glGetFloatv(GL_CURRENT_COLOR, v);
    expectVector(v, {1, 1, 1, 0.5f}, "current colour");
    glGetFloatv(GL_COLOR_CLEAR_VALUE, v);
    expectVector(v, {0, 0, 0, 0}, "clear colour");
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, v);
    expectVector(v, {0.9f, 0.9f, 0.9f, 1}, "light ambient");
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    expectVector(v, {1, 1, 1, 1}, "light diffuse");
    glGetLightfv(GL_LIGHT1, GL_SPECULAR, v);
    expectVector(v, {0, 0, 0, 0}, "light specular");
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    expectVector(v, {200, 600, 0, 1}, "light position");

    GLint i = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &i);
    EXPECT_EQ(i, GL_SPHERE_MAP);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &i);
    EXPECT_EQ(i, GL_SPHERE_MAP);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &i);
    EXPECT_EQ(i, GL_MODULATE);

    // The reflection cube map: six empty 128 x 128 RGB faces.
    ASSERT_TRUE(glIsTexture(g_reflectionCubeMap));
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_reflectionCubeMap);
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(g_cubeFaceTargets[face], GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(g_cubeFaceTargets[face], 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(g_cubeFaceTargets[face], 0, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, 128);
        EXPECT_EQ(h, 128);
    }
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &i);
    EXPECT_EQ(i, GL_LINEAR_MIPMAP_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, &i);
    EXPECT_EQ(i, GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, wrap, &i);
        EXPECT_EQ(i, GL_REPEAT) << std::hex << wrap;
    }

    // Sprites, fonts and start values.
    for (int s = 0; s < kTgaSpriteCount; ++s) EXPECT_TRUE(glIsTexture(g_tgaTextures[s].textureId)) << s;
    EXPECT_TRUE(glIsList(g_fontBase));
    EXPECT_TRUE(glIsList(g_fontBase2 + 255));
    EXPECT_TRUE(glIsTexture(g_screenTextures[2]));
    EXPECT_EQ(g_gameScreen, ScreenMainMenu);
    EXPECT_EQ(g_playerCarModel, 0);
    EXPECT_EQ(g_careerTrack, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Particle pools.
    for (const DustPuff& puff : g_dustPuffs) {
        EXPECT_EQ(puff.active, 1);
        EXPECT_FLOAT_EQ(puff.life, 0.9f);
        EXPECT_GE(puff.fade, 0.003f);
        EXPECT_LE(puff.fade, 0.1021f);
        EXPECT_FLOAT_EQ(puff.acceleration[1], 0.2f);
        EXPECT_GE(puff.velocity[0], -32);
        EXPECT_LE(puff.velocity[0], 27);
        EXPECT_FLOAT_EQ(puff.size, 1.0f);
        EXPECT_FLOAT_EQ(puff.drawSize, 1.0f);
    }
    for (const RainDrop& drop : g_rainDrops) {
        EXPECT_EQ(drop.active, 1);
        EXPECT_FLOAT_EQ(drop.life, 0.0f);
        EXPECT_FLOAT_EQ(drop.velocity[1], -4.0f);
        EXPECT_GE(drop.position[1], -30);
        EXPECT_LE(drop.position[1], 29);
    }
}

TEST_F(WindowGraphics, AMissingSpriteStopsInitialisationBeforeTheGlState) {
    WriteSprites("kapla");
    WriteScreenPictures();
    glDisable(GL_FOG);
    g_gameScreen = ScreenOptions;
    EXPECT_FALSE(InitGraphics());
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_EQ(g_gameScreen, ScreenOptions);
    // Sprites 0..3 loaded; 5..12 were not tried.
    EXPECT_NE(g_tgaTextures[3].pixels, nullptr);
    for (int s = 4; s < kTgaSpriteCount; ++s) EXPECT_EQ(g_tgaTextures[s].pixels, nullptr) << s;
}

namespace {

// What the loading sequence loads: sprites, numbered textures, sky faces, the
// garage and the first car's models.
void WriteLoadingContent() {
    WriteSprites();
    WriteScreenPictures();
    ScratchFolder::MakeDirs("base/garage");
    ScratchFolder::MakeDirs("base/cars/1");
    ScratchFolder::MakeDirs("textures");
    for (int face = 0; face < 6; ++face) ASSERT_TRUE(WriteFile(g_skyFaceFiles[face], Bmp24(2, 2)));
    ASSERT_TRUE(WriteFile("paint.bmp", Bmp24(2, 2)));
    ASSERT_TRUE(WriteFile("base/garage/garage.ms3d", Ms3d(Square(1.0f, "paint.bmp"))));
    for (const char* part : {"car", "blend", "wheel"})
        ASSERT_TRUE(WriteFile(std::string("base/cars/1/") + part + ".ms3d", Ms3d(Square(1.0f, "paint.bmp"))));
}

// A new window of the given size at the start of its loading sequence, its
// clock driven by g_now.
void StartLoading(int width = 800, int height = 600) {
    ReleaseWindowModels();
    PlatSetClockHook(DrivenClock);
    g_now = 0;
    ASSERT_TRUE(InitGraphics());
    g_frameStep = 0;
    g_loading = true;
    g_loadingTimer = 0;
    g_musicOn = false;
    ResizeView(width, height);
}

}  // namespace

TEST_F(WindowGraphics, LoadingShowsSplashThenLoadingPictureThenLoadsOnce) {
    ASSERT_NO_FATAL_FAILURE(WriteLoadingContent());
    ASSERT_NO_FATAL_FAILURE(StartLoading());

    int splashFrames = 0, loadingFrames = 0, loadFrame = -1;
    for (int frame = 0; frame < 400 && loadFrame < 0; ++frame) {
        g_now += 1000000;  // 100 ms per frame
        const float before = g_loadingTimer;
        ASSERT_TRUE(RenderFrame());
        EXPECT_NEAR(g_loadingTimer - before, 0.01f * g_frameStep, 1e-5);
        const testsupport::Pixel centre = testsupport::ReadPixel(400, 300);
        if (g_loadingTimer < 7.0f) {
            ++splashFrames;
            ASSERT_EQ(centre.r, 255) << frame;  // texture 98
            ASSERT_EQ(centre.g, 0) << frame;
            EXPECT_EQ(testsupport::ReadPixel(684, 14).r, 255);
            EXPECT_TRUE(g_loading);
        } else {
            ++loadingFrames;
            ASSERT_EQ(centre.g, 255) << frame;  // texture 41
            ASSERT_EQ(centre.r, 0) << frame;
            const testsupport::Pixel text = testsupport::ReadPixel(684, 14);  // inside "L"
            EXPECT_EQ(text.r, 255);
            EXPECT_EQ(text.b, 255);
        }
        EXPECT_EQ(g_garageModel != nullptr, g_loadingTimer > 8.0f);
        if (!g_loading) loadFrame = frame;
    }
    ASSERT_GE(loadFrame, 0);
    EXPECT_GT(g_loadingTimer, 8.0f);
    EXPECT_LT(g_loadingTimer, 8.0f + 0.1f + 1e-4f);  // just past 8 s at 10 hundredths a frame
    EXPECT_GT(splashFrames, 100);
    // From 7.0 to just past 8.0 in steps of 0.1, the loading frame included.
    EXPECT_GE(loadingFrames, 10);
    EXPECT_LE(loadingFrames, 12);
    EXPECT_TRUE(g_menuMusicPending);

    // What the loading frame loaded.
    for (unsigned name : g_textures) EXPECT_TRUE(glIsTexture(name));
    ASSERT_NE(g_garageModel, nullptr);
    EXPECT_EQ(g_garageModel->triangleCount, 2);
    // In this order (GL hands out names in increasing order): the numbered
    // textures, the sky cube map, the garage's texture, then the car models'.
    EXPECT_TRUE(glIsTexture(g_cubeMapTexture));
    EXPECT_LT(g_textures[100], g_cubeMapTexture);
    EXPECT_LT(g_cubeMapTexture, g_garageModel->materials[0].textureId);
    ASSERT_NE(g_carModels[0][kCarBody], nullptr);
    EXPECT_LT(g_garageModel->materials[0].textureId, g_carModels[0][kCarBody]->materials[0].textureId);
    EXPECT_LT(g_carModels[0][kCarBody]->materials[0].textureId, g_carModels[0][kCarBlend]->materials[0].textureId);
    EXPECT_LT(g_carModels[0][kCarBlend]->materials[0].textureId, g_carModels[0][kCarWheel]->materials[0].textureId);
    ASSERT_NE(g_carModels[0][kCarBlend], nullptr);
    EXPECT_EQ(g_carModels[0][kCarBlend]->sortedTriangleCount, 2);
    EXPECT_EQ(g_carModels[11][kCarWheel]->meshCount, 0);  // missing file: empty model
    EXPECT_EQ(g_carModels[12][kCarBody], nullptr);
    EXPECT_FLOAT_EQ(g_carTypes[0].frontAxle, 4.04f);
    EXPECT_FLOAT_EQ(g_carTypes[0].headLight[0], 2.79f);
    EXPECT_FLOAT_EQ(g_carTypes[0].rearLight[2], 0.83f);
    EXPECT_FLOAT_EQ(g_carTypes[14].ratings[0], 1.0f);
    EXPECT_FLOAT_EQ(g_carTypes[14].frontAxle, 0.0f);
    EXPECT_FLOAT_EQ(g_quadParticles[150].alpha, 0.15f);

    // The next frames are menu frames; nothing is loaded again.
    Model* garage = g_garageModel;
    for (int frame = 0; frame < 5; ++frame) {
        g_now += 1000000;
        RenderFrame();
    }
    EXPECT_EQ(g_garageModel, garage);
    EXPECT_FALSE(g_loading);

    ReleaseWindowModels();
    EXPECT_EQ(g_garageModel, nullptr);
    EXPECT_EQ(g_carModels[0][kCarBody], nullptr);
}

TEST_F(SmallWindowGraphics, LoadingEndsAfterEightSecondsOfWallClockAtEveryFrameRate) {
    ASSERT_NO_FATAL_FAILURE(WriteLoadingContent());
    for (int fps : {30, 60, 100, 144, 250, 560, 2000}) {
        SCOPED_TRACE(fps);
        ASSERT_NO_FATAL_FAILURE(StartLoading(64, 48));
        const int64_t frameTicks = PLAT_CLOCK_FREQUENCY / fps;
        int frame = 0;
        while (g_loading && frame < 10 * fps) {
            g_now += frameTicks;
            ASSERT_TRUE(RenderFrame());
            ++frame;
        }
        // Loaded within a frame of 8 s of the wall clock, plus what the first
        // frames lose while the step grows from 0 by a tenth per frame: over
        // the 1000 / fps frames that takes, half a frame each on average
        // (0.56 s at 30 fps, 0.14 s at 60, nothing worth counting above).
        const double rampSeconds = 500.0 / (double(fps) * fps);
        EXPECT_NEAR(double(g_now) / PLAT_CLOCK_FREQUENCY, 8.0 + rampSeconds, 1.0 / fps + 0.005);
        EXPECT_FALSE(g_loading);
        EXPECT_NE(g_garageModel, nullptr);
    }
}

TEST_F(WindowGraphics, FrameRateTextShowsInARaceOnly) {
    ASSERT_NO_FATAL_FAILURE(StartFrames());
    ASSERT_TRUE(LoadNumberedTextures());  // grey pictures behind the white text
    for (int screen : {int(ScreenMainMenu), int(ScreenRace)}) {
        // Inside "F" of "FPS:" at (670, 520), with and without the display.
        testsupport::Pixel seen[2];
        for (bool show : {false, true}) {
            g_showFps = show;
            g_gameScreen = screen;
            g_now += 200000;
            RenderFrame();
            seen[show] = testsupport::ReadPixel(674, 524);
        }
        const auto white = [](testsupport::Pixel p) { return p.r == 255 && p.g == 255 && p.b == 255; };
        EXPECT_FALSE(white(seen[0])) << screen;
        EXPECT_EQ(white(seen[1]), screen == ScreenRace) << screen;
    }
    g_showFps = false;
    g_gameScreen = ScreenMainMenu;
}

TEST_F(WindowGraphics, RaceAndMenuFramesSetTheirLightAndViewAndEndLit) {
    ASSERT_NO_FATAL_FAILURE(StartFrames());
    g_showFps = false;
    const struct {
        int screen;
        float light[4];
        double fieldOfView;  // degrees
        float fogDensity;    // both frames clear it after the sky
    } frames[] = {
        {ScreenRace, {200, 600, 0, 1}, 80.0, 0.0f},
        {ScreenMainMenu, {0, 0, 0, 1}, 35.0, 0.0f},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.screen);
        glFogf(GL_FOG_DENSITY, 0.01f);
        glDisable(GL_LIGHTING);
        g_gameScreen = f.screen;
        g_now += 200000;
        ASSERT_TRUE(RenderFrame());
        GLfloat v[4];
        glGetLightfv(GL_LIGHT1, GL_POSITION, v);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[k], f.light[k]) << k;
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        EXPECT_NEAR(projection[5], 1.0 / std::tan(f.fieldOfView * M_PI / 360.0), 1e-4);
        EXPECT_FLOAT_EQ(GetFloat(GL_FOG_DENSITY), f.fogDensity);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_FOG));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    }
    g_gameScreen = ScreenMainMenu;
}

// ---- Menus over the garage ---------------------------------------------------

namespace {

// A closed box of half-size 40 around the origin, each face drawn with both
// windings, textured with a red picture: a garage that fills every view.
MsModel RedGarage() {
    MsModel m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({i & 1 ? 40.f : -40.f, i & 2 ? 40.f : -40.f, i & 4 ? 40.f : -40.f});
    const unsigned faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    MsGroup group;
    group.material = 0;
    for (const auto& f : faces) {
        const unsigned corners[4][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}, {f[2], f[1], f[0]}, {f[3], f[2], f[0]}};
        for (const auto& c : corners) {
            MsTriangle t;
            t.v[0] = c[0], t.v[1] = c[1], t.v[2] = c[2];
            group.triangles.push_back(unsigned(m.triangles.size()));
            m.triangles.push_back(t);
        }
    }
    m.groups = {group};
    MsMaterial material;
    material.texture = "base/garage/red.bmp";
    m.materials = {material};
    return m;
}

class MenuGraphics : public WindowGraphics {
protected:
    // Menu pictures that show what is drawn where: screen backgrounds white
    // (they multiply), item bars blue (black mask, blue light), the pointer
    // green, the logo invisible (white mask, black light).
    void StartMenus(bool withGarage) {
        ASSERT_NO_FATAL_FAILURE(StartFrames());
        const struct {
            int number;
            Rgb colour;
        } pictures[] = {{15, {255, 255, 255}}, {12, {0, 0, 0}},       {17, {0, 0, 255}},
                        {14, {0, 255, 0}},     {21, {255, 255, 255}}, {22, {0, 0, 0}}};
        for (const auto& p : pictures) {
            char name[64];
            std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", p.number);
            ASSERT_TRUE(WriteFile(name, BmpSolid(4, 4, p.colour)));
        }
        ScratchFolder::MakeDirs("base/garage");
        ASSERT_TRUE(WriteFile("base/garage/red.bmp", BmpSolid(4, 4, {255, 0, 0})));
        ASSERT_TRUE(WriteFile("base/garage/garage.ms3d", Ms3d(RedGarage())));
        ASSERT_TRUE(LoadNumberedTextures());
        if (withGarage) g_garageModel = NewMs3dModel("base/garage/garage.ms3d");
        for (float& x : g_menuSlideX) x = 0;  // every item at rest
        for (bool& h : g_menuItemHover) h = false;
        g_resolutionIndex = 1;
        // The pointer at (400, 300) of the window; its motion reaches the
        // platform through the event queue.
        PlatSetCursorPos(400, 300);
        PlatMessage message;
        for (int i = 0; i < 50 && PlatPeekMessage(&message); ++i) {
        }
    }
};

bool Red(testsupport::Pixel p) { return p.r > 150 && p.g < 60 && p.b < 60; }
bool Blue(testsupport::Pixel p) { return p.r < 20 && p.g < 20 && p.b > 230; }
bool Green(testsupport::Pixel p) { return p.r < 20 && p.g > 230 && p.b < 20; }

}  // namespace

TEST_F(MenuGraphics, TheMainMenuShowsTheGarageItsItemsAndThePointer) {
    for (bool withGarage : {false, true}) {
        SCOPED_TRACE(withGarage ? "with the garage" : "without a garage");
        ASSERT_NO_FATAL_FAILURE(StartMenus(withGarage));
        g_gameScreen = ScreenMainMenu;
        g_now += 200000;
        ASSERT_TRUE(RenderFrame());
        // Beside every item: the garage (or the cleared black).
        const auto backdrop = testsupport::ReadPixel(600, 60);
        EXPECT_EQ(Red(backdrop), withGarage);
        if (!withGarage) {
            EXPECT_EQ(backdrop.r + backdrop.g + backdrop.b, 0);
        }
        // The four bars left of their labels, rows at 500, 400, 300 and 200;
        // nothing on the fifth row.
        for (int y : {510, 410, 310, 210}) EXPECT_TRUE(Blue(testsupport::ReadPixel(30, y))) << y;
        EXPECT_FALSE(Blue(testsupport::ReadPixel(30, 110)));
        // The pointer's tip at the cursor, drawn below it and to the right.
        EXPECT_TRUE(Green(testsupport::ReadPixel(404, 290)));
        EXPECT_EQ(g_mouseX, 400);
        EXPECT_EQ(g_mouseY, 300);
        ReleaseWindowModels();
    }
}

TEST_F(MenuGraphics, ThePauseMenuShowsItsThreeItemsOverTheGarageAndTheRaceKeepsItsRain) {
    ASSERT_NO_FATAL_FAILURE(StartMenus(true));
    g_gameScreen = ScreenPause;
    g_weather = 1;  // a rainy race is paused
    g_now += 200000;
    ASSERT_TRUE(RenderFrame());
    EXPECT_TRUE(Red(testsupport::ReadPixel(600, 60)));
    EXPECT_FALSE(Blue(testsupport::ReadPixel(30, 510)));
    for (int y : {410, 310, 210}) EXPECT_TRUE(Blue(testsupport::ReadPixel(30, y))) << y;
    EXPECT_FALSE(Blue(testsupport::ReadPixel(30, 110)));
    EXPECT_EQ(g_weather, 1);  // the race goes on in the rain after "Continue"
    g_weather = 2;
    g_gameScreen = ScreenMainMenu;
}

TEST_F(MenuGraphics, ItemsSlideInFromTheLeftWithTheirLabels) {
    ASSERT_NO_FATAL_FAILURE(StartMenus(false));
    g_gameScreen = ScreenMainMenu;
    g_menuSlideX[1] = -1000;  // "Quick race" far left, the others at rest
    g_frameStep = 0;          // the slide moves by its least step only
    g_now += 1;
    ASSERT_TRUE(RenderFrame());
    EXPECT_TRUE(Blue(testsupport::ReadPixel(30, 510)));
    EXPECT_FALSE(Blue(testsupport::ReadPixel(30, 410)));
    EXPECT_FLOAT_EQ(g_menuSlideX[1], -999.95f);
}

// ---- Through the game window ------------------------------------------------

namespace {

// A model that notes, when deleted, whether a GL context was current.
bool g_probeDeletedWithContext;
int g_probeDeletions;
class ContextProbeModel : public Ms3dModel {
public:
    ~ContextProbeModel() override {
        ++g_probeDeletions;
        g_probeDeletedWithContext = glGetString(GL_VERSION) != nullptr;
    }
};

class GameWindowGraphics : public ::testing::Test {
protected:
    void SetUp() override {
        g_graphicsInitFunction = InitGraphics;
        g_fullscreen = false;
        g_depthBits = 24;
        g_windowWidth = 800;
        g_windowHeight = 600;
    }
    void TearDown() override {
        DestroyGameWindow();
        testsupport::ReleaseSprites();
    }
    ScratchFolder folder;
    testsupport::BoxRecorder boxes;
};

}  // namespace

TEST_F(GameWindowGraphics, AMissingSpriteFailsWindowCreationWithInitializationFailed) {
    WriteSprites("kapla");
    WriteScreenPictures();
    EXPECT_FALSE(CreateGameWindow("Tarnvelo", 800, 600, 32, false));
    EXPECT_EQ(g_hWnd, nullptr);
    EXPECT_EQ(g_hRC, nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Initialization Failed.");
    EXPECT_EQ(boxes.boxes()[0].caption, "ERROR");
}

TEST_F(GameWindowGraphics, DestroyingTheWindowReleasesItsModelsWhileItsContextIsCurrent) {
    WriteSprites();
    WriteScreenPictures();
    ASSERT_TRUE(CreateGameWindow("Tarnvelo", 800, 600, 32, false));
    ASSERT_NE(g_hWnd, nullptr);
    g_garageModel = new ContextProbeModel;
    g_carModels[3][kCarWheel] = new ContextProbeModel;
    g_probeDeletions = 0;
    g_probeDeletedWithContext = false;
    DestroyGameWindow();
    EXPECT_EQ(g_probeDeletions, 2);
    EXPECT_TRUE(g_probeDeletedWithContext);
    EXPECT_EQ(g_garageModel, nullptr);
    EXPECT_EQ(g_carModels[3][kCarWheel], nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
}
