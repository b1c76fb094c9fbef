// The game window on the real (virtual) display: client size, buffers,
// title, re-creation, the full-screen question, the projection and the
// multitexture entry points.
#include "shell_test_support.h"
#include "tests/support/message_boxes.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Runs the game window on the real display: the fake backend is switched off, any message box is
// answered by the recorder instead of shown, and each test starts windowed.
class GameWindowGl : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // ShellTest::SetUp leaves the backend choice alone, so this must follow it for the window
        // and GL context to be real ones.
        PlatUseFakeBackend(false);
        boxes_ = std::make_unique<testsupport::BoxRecorder>(PLAT_IDYES);  // never a real box in a test
        // ResetShellGlobals sets full screen on, so windowed is chosen here, after the reset.
        g_fullscreen = false;
    }
    void TearDown() override {
        // The base teardown destroys any window left open while the recorder still exists, so the
        // recorder is released only after it.
        ShellTest::TearDown();
        boxes_.reset();
    }
    static const std::vector<testsupport::Box>& Boxes() { return testsupport::BoxRecorder::boxes(); }
    std::unique_ptr<testsupport::BoxRecorder> boxes_;
    // The game window's client size as "WxH".
    static std::string ClientSize() {
        // The sizes start at zero so that a failed query reads "0x0" rather than stale values.
        int w = 0, h = 0;
        PlatGetClientSize(g_hWnd, &w, &h);
        return std::to_string(w) + "x" + std::to_string(h);
    }
    // The current context has at least these depth bits and a stencil buffer.
    static void ExpectBuffers(int depthBits) {
        // Both checks are lower bounds because the pixel format may grant more depth or stencil
        // bits than asked.
        int depth = 0, stencil = 0;
        PlatGetContextBits(&depth, &stencil);
        EXPECT_GE(depth, depthBits);
        EXPECT_GE(stencil, 1);
    }
    // The current projection matrix (column-major).
    static std::vector<float> Projection() {
        std::vector<float> m(16);
        glGetFloatv(GL_PROJECTION_MATRIX, m.data());
        return m;
    }
};

TEST_F(GameWindowGl, AWindowedGameHasTheAskedClientSizeBuffersAndTitle) {
    g_depthBits = 24;
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, false));
    EXPECT_EQ(ClientSize(), "800x600");
    ExpectBuffers(g_depthBits);
    EXPECT_STREQ(PlatGetWindowTitle(g_hWnd), "Tarnvelo");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameWindowGl, TheWindowCanBeDestroyedAndMadeAgainWithOtherSettings) {
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, false));
    DestroyGameWindow();
    EXPECT_EQ(g_hWnd, nullptr);
    g_depthBits = 16;
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 640, 480, 16, false));
    EXPECT_EQ(ClientSize(), "640x480");
    ExpectBuffers(16);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameWindowGl, AFullScreenModeTheScreenLacksAsksAndYesGivesAWindow) {
    // The virtual screen has 1024x768 only.
    testsupport::BoxRecorder::Answer(PLAT_IDYES);
    // The virtual screen has no 800x600 mode, so the question is asked; the recorded yes clears
    // g_fullscreen and still yields an 800x600 client area.
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, true));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?");
    EXPECT_EQ(Boxes()[0].caption, "Quorv GL");
    EXPECT_EQ(Boxes()[0].flags, PLAT_MB_YESNO | PLAT_MB_ICONEXCLAMATION);
    EXPECT_FALSE(g_fullscreen);
    EXPECT_EQ(ClientSize(), "800x600");
}

TEST_F(GameWindowGl, AFullScreenModeTheScreenLacksAnsweredNoFails) {
    // Answering no gives two boxes: the mode question first, then the closing notice checked
    // below.
    testsupport::BoxRecorder::Answer(PLAT_IDNO);
    EXPECT_FALSE(CreateGameWindow(kGameTitle, 800, 600, 32, true));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "Program Will Now Close.");
    EXPECT_EQ(Boxes()[1].caption, "ERROR");
    EXPECT_EQ(Boxes()[1].flags, PLAT_MB_OK | PLAT_MB_ICONSTOP);
    EXPECT_EQ(g_hWnd, nullptr);
    PlatUnregisterClass(kGameWindowClass);  // a refused mode leaves the class registered
}

TEST_F(GameWindowGl, AFullScreenModeTheScreenHasNeedsNoQuestion) {
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 1024, 768, 32, true));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(g_fullscreen);
    EXPECT_EQ(ClientSize(), "1024x768");
}

TEST_F(GameWindowGl, TheProjectionFollowsTheScreenAndSurvivesAZeroHeight) {
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, false));
    struct Case {
        int screen;
        int width, height;
        double fieldOfView;
        double aspect;
    };
    // The zero-height case expects aspect 640 and a viewport height of 1, because a height of 0 is
    // treated as 1, giving 640 / 1.
    const Case cases[] = {
        {ScreenRace, 800, 600, 80.0, 800.0 / 600.0},
        {ScreenMainMenu, 800, 600, 35.0, 800.0 / 600.0},
        {ScreenPause, 1024, 768, 35.0, 1024.0 / 768.0},
        {ScreenRace, 640, 0, 80.0, 640.0},
    };
    // Near and far planes: m[10] = (8000.1) / (-7999.9) ≈ -1.000025 and m[14] = 1600 / (-7999.9) ≈
    // -0.2.
    const double n = 0.1, f = 8000.0;
    for (const Case& c : cases) {
        g_gameScreen = c.screen;
        ResizeView(c.width, c.height);
        std::vector<float> m = Projection();
        // For 80 degrees, tan 40° ≈ 0.8391, so cot ≈ 1.1918; at 800x600, m[0] ≈ 1.1918 / 1.3333 ≈
        // 0.8939.
        double cot = 1.0 / std::tan(c.fieldOfView / 2.0 * M_PI / 180.0);
        EXPECT_NEAR(m[0], cot / c.aspect, 1e-4) << c.fieldOfView << " " << c.width << "x" << c.height;
        EXPECT_NEAR(m[5], cot, 1e-4);
        EXPECT_NEAR(m[10], (f + n) / (n - f), 1e-4);
        EXPECT_NEAR(m[11], -1.0, 1e-6);
        EXPECT_NEAR(m[14], 2 * f * n / (n - f), 1e-4);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height == 0 ? 1 : c.height);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        // Resizing must hand back the modelview matrix as current, so later drawing does not alter
        // the projection.
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
    // Restores the screen the fixture started with, since the loop left it at ScreenRace.
    g_gameScreen = ScreenMainMenu;
}

TEST_F(GameWindowGl, MultitextureIsFoundWithItsEntryPoints) {
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 640, 480, 32, false));
    ASSERT_TRUE(InitMultitexture());
    EXPECT_NE(g_glActiveTextureARB, nullptr);
    EXPECT_NE(g_glMultiTexCoord2fARB, nullptr);
    EXPECT_NE(g_glClientActiveTextureARB, nullptr);
    // Calling through the loaded pointer and reading the active unit back shows that the entry
    // point really works, not just that it is non-null.
    g_glActiveTextureARB(GL_TEXTURE1_ARB);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
    EXPECT_EQ(unit, GL_TEXTURE1_ARB);
    // Unit 0 is made active again so the rest of the test and teardown run with the default
    // texture unit.
    g_glActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST_F(GameWindowGl, SphereMappingIsBracketed) {
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 640, 480, 32, false));
    GLint depthBefore = 0, depthInside = 0, depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    // BeginSphereMap pushes exactly one modelview matrix and switches on S and T generation in
    // sphere-map mode; EndSphereMap pops it and switches generation off.
    BeginSphereMap();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthInside);
    EndSphereMap();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthInside, depthBefore + 1);
    EXPECT_EQ(depthAfter, depthBefore);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    // A clean error state shows that the push and pop were balanced, with no stack overflow or
    // underflow.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
