// Window creation and teardown over the fake platform: every failure's box,
// the full-screen question, the pixel format asked for, and the extension
// list match.
#include "shell_test_support.h"

#include "graphics/fonts.h"
#include "shell/graphics_init.h"

namespace {

// Used in place of g_graphicsInitFunction so that every platform step succeeds and only the
// initialisation reports failure.
bool FailingInit() { return false; }

// The reply the message-box hook gives to every box; each fullscreen-question test sets it before
// creating the window.
int g_answer = PLAT_IDYES;
// Installed with PlatSetMessageBoxHook. It ignores the text, caption and flags and returns
// g_answer, while the box is still recorded in PlatFakeBoxes.
int Answer(const char*, const char*, uint32_t) { return g_answer; }

// Compared exactly with the recorded box text, and looked for inside stderr when boxes cannot be
// shown.
const char* const kFullscreenQuestion =
    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";

class GameWindow : public FakeShellTest {
protected:
    // The class was unregistered: registering it again works.
    static bool ClassIsFree() {
        // Registering fails while the class is still registered, so true means creation or
        // teardown unregistered it. It is unregistered again so that the next case starts with the
        // class free.
        if (!PlatRegisterClass(kGameWindowClass, GameWindowProc)) return false;
        PlatUnregisterClass(kGameWindowClass);
        return true;
    }
};

TEST_F(GameWindow, EachCreationFailureIsUndoneAndReportedInItsBox) {
    // Either one platform step fails (initFails false) or only the initialisation fails (initFails
    // true, and the step is then unused); text is the one box expected.
    struct Case {
        PlatFakeStep step;
        bool initFails;
        const char* text;
    };
    const Case cases[] = {
        {PlatFakeStep::CreateWindow, false, "Window Creation Error."},
        {PlatFakeStep::ChoosePixelFormat, false, "Can't Find A Suitable PixelFormat."},
        {PlatFakeStep::SetPixelFormat, false, "Can't Set The PixelFormat."},
        {PlatFakeStep::CreateContext, false, "Can't Create A GL Rendering Context."},
        {PlatFakeStep::MakeCurrent, false, "Can't Activate The GL Rendering Context."},
        {PlatFakeStep::CreateWindow, true, "Initialization Failed."},
    };
    for (const Case& c : cases) {
        // Each case starts from a reset fake, so the single expected box is this case's own.
        PlatFakeReset();
        if (c.initFails) {
            g_graphicsInitFunction = FailingInit;
        } else {
            // Cleared so that a FailingInit left by an earlier case cannot raise the box instead
            // of the failing step.
            g_graphicsInitFunction = nullptr;
            PlatFakeFail(c.step);
        }
        EXPECT_FALSE(CreateGameWindow(kGameTitle, 800, 600, 32, false)) << c.text;
        ASSERT_EQ(PlatFakeBoxes().size(), 1u) << c.text;
        EXPECT_EQ(PlatFakeBoxes()[0].text, c.text);
        EXPECT_EQ(PlatFakeBoxes()[0].caption, "ERROR");
        EXPECT_EQ(PlatFakeBoxes()[0].flags, PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION) << c.text;
        // Each failure undoes what was made: no window, no context, and the class can be
        // registered again.
        EXPECT_EQ(g_hWnd, nullptr) << c.text;
        EXPECT_EQ(g_hRC, nullptr) << c.text;
        EXPECT_TRUE(ClassIsFree()) << c.text;
    }
}

TEST_F(GameWindow, ATakenClassNameIsReported) {
    // With the class already taken, CreateGameWindow's own registration fails, giving only that
    // box.
    ASSERT_TRUE(PlatRegisterClass(kGameWindowClass, GameWindowProc));
    EXPECT_FALSE(CreateGameWindow(kGameTitle, 800, 600, 32, false));
    ASSERT_EQ(PlatFakeBoxes().size(), 1u);
    EXPECT_EQ(PlatFakeBoxes()[0].text, "Failed To Register The Window Class.");
    EXPECT_EQ(PlatFakeBoxes()[0].caption, "ERROR");
}

TEST_F(GameWindow, TheWindowGetsTheTitleSizeAndPixelFormatAskedFor) {
    // The depth bits the format is expected to carry; the colour bits come from the bits argument
    // of 16.
    g_depthBits = 16;
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 640, 480, 16, false));
    EXPECT_STREQ(PlatGetWindowTitle(g_hWnd), "Tarnvelo");
    int w = 0, h = 0;
    PlatGetClientSize(g_hWnd, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The format that was set on the window, which is checked field by field below.
    PlatPixelFormat f = PlatFakeWindowFormat(g_hWnd);
    EXPECT_EQ(f.colorBits, 16);
    EXPECT_EQ(f.depthBits, 16);
    EXPECT_EQ(f.stencilBits, 1);
    EXPECT_TRUE(f.doubleBuffer);
    EXPECT_FALSE(PlatFakeWindowFullscreen(g_hWnd));
    // A windowed creation that succeeds shows no box at all.
    EXPECT_TRUE(PlatFakeBoxes().empty());
}

TEST_F(GameWindow, AMissingFullScreenModeAnsweredYesGivesAWindow) {
    // Only 1024 x 768 is offered, so the 800 x 600 full-screen request has no mode and the
    // question is asked.
    PlatFakeSetDisplayModes({{1024, 768}});
    PlatSetMessageBoxHook(Answer);
    g_answer = PLAT_IDYES;
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, true));
    ASSERT_EQ(PlatFakeBoxes().size(), 1u);
    EXPECT_EQ(PlatFakeBoxes()[0].text, kFullscreenQuestion);
    EXPECT_EQ(PlatFakeBoxes()[0].caption, "Quorv GL");
    // Unlike the failures, the question has its own caption and offers Yes and No.
    EXPECT_EQ(PlatFakeBoxes()[0].flags, PLAT_MB_YESNO | PLAT_MB_ICONEXCLAMATION);
    EXPECT_FALSE(g_fullscreen);
    EXPECT_FALSE(PlatFakeWindowFullscreen(g_hWnd));
    // The cursor stays visible because the window ended up windowed.
    EXPECT_TRUE(PlatFakeCursorVisible());
    int w = 0, h = 0;
    PlatGetClientSize(g_hWnd, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The rest of the run stays windowed: the next window asks nothing.
    DestroyGameWindow();
    // g_fullscreen, now false, is passed back in, so the second creation asks nothing and the box
    // count stays at one.
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, g_fullscreen));
    EXPECT_EQ(PlatFakeBoxes().size(), 1u);
}

TEST_F(GameWindow, AMissingFullScreenModeAnsweredNoEndsTheProgram) {
    PlatFakeSetDisplayModes({{1024, 768}});
    PlatSetMessageBoxHook(Answer);
    g_answer = PLAT_IDNO;
    EXPECT_FALSE(CreateGameWindow(kGameTitle, 800, 600, 32, true));
    // The question first, then the closing box with a stop icon, and no window is left.
    ASSERT_EQ(PlatFakeBoxes().size(), 2u);
    EXPECT_EQ(PlatFakeBoxes()[0].text, kFullscreenQuestion);
    EXPECT_EQ(PlatFakeBoxes()[1].text, "Program Will Now Close.");
    EXPECT_EQ(PlatFakeBoxes()[1].caption, "ERROR");
    EXPECT_EQ(PlatFakeBoxes()[1].flags, PLAT_MB_OK | PLAT_MB_ICONSTOP);
    EXPECT_EQ(g_hWnd, nullptr);
}

// On an X server where no box can be shown, the question cannot be
// answered No by anyone: the game goes on in a window and says so.
TEST_F(GameWindow, AMissingFullScreenModeThatCannotBeAskedGoesOnInAWindow) {
    PlatFakeSetDisplayModes({{1024, 768}});
    // Boxes are still recorded but cannot be shown, so the question is also written to stderr and
    // Yes is taken.
    PlatFakeSetBoxesShown(false);
    // Only creation runs while stderr is captured, so err holds just what creation wrote.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, true));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(PlatFakeBoxes().size(), 1u);
    EXPECT_EQ(PlatFakeBoxes()[0].text, kFullscreenQuestion);
    EXPECT_NE(err.find(kFullscreenQuestion), std::string::npos) << err;
    EXPECT_NE(err.find("the answer taken is Yes"), std::string::npos) << err;
    EXPECT_FALSE(g_fullscreen);
    EXPECT_FALSE(PlatFakeWindowFullscreen(g_hWnd));
    int w = 0, h = 0;
    PlatGetClientSize(g_hWnd, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(GameWindow, FullScreenSetsTheModeAndHidesTheCursorUntilDestroyed) {
    // With the fake's own display modes, 1024 x 768 is set without a question, as the empty box
    // list at the end checks.
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 1024, 768, 32, true));
    int w = 0, h = 0;
    PlatFakeDisplayMode(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_TRUE(PlatFakeWindowFullscreen(g_hWnd));
    EXPECT_FALSE(PlatFakeCursorVisible());
    DestroyGameWindow();
    PlatFakeDisplayMode(&w, &h);
    // A width of 0 after DestroyGameWindow shows that the mode was given back, and the cursor
    // shows again.
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(PlatFakeCursorVisible());
    EXPECT_TRUE(PlatFakeBoxes().empty());
}

TEST_F(GameWindow, TeardownFailuresAreReportedAndTeardownGoesOn) {
    struct Case {
        PlatFakeStep step;
        const char* text;
    };
    // Each case fails one teardown step. Teardown still clears both handles and frees the class,
    // and it reports the failure with an information icon under a shutdown caption.
    const Case cases[] = {
        {PlatFakeStep::ReleaseCurrent, "Release Of DC And RC Failed."},
        {PlatFakeStep::DeleteContext, "Release Rendering Context Failed."},
        {PlatFakeStep::DestroyWindow, "Could Not Release hWnd."},
    };
    for (const Case& c : cases) {
        PlatFakeReset();
        ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, false));
        // The failure is armed only after creation, so only the teardown step fails.
        PlatFakeFail(c.step);
        DestroyGameWindow();
        ASSERT_EQ(PlatFakeBoxes().size(), 1u) << c.text;
        EXPECT_EQ(PlatFakeBoxes()[0].text, c.text);
        EXPECT_EQ(PlatFakeBoxes()[0].caption, "SHUTDOWN ERROR");
        EXPECT_EQ(PlatFakeBoxes()[0].flags, PLAT_MB_OK | PLAT_MB_ICONINFORMATION);
        EXPECT_EQ(g_hWnd, nullptr) << c.text;
        EXPECT_EQ(g_hRC, nullptr) << c.text;
        EXPECT_TRUE(ClassIsFree()) << c.text;
        // A later window can be made as usual.
        PlatFakeFail(c.step, false);
        EXPECT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, false)) << c.text;
        DestroyGameWindow();
    }
}

TEST_F(GameWindow, TheFontsAreDeletedWhileTheirContextIsStillCurrent) {
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, false));
    // Nonzero bases, so that the observer can see whether they were already cleared.
    g_fontBase = 1000;  // as the graphics initialisation builds them
    g_fontBase2 = 2000;
    // Starts at 1 rather than 0, so that an observer that never fires makes the test fail.
    unsigned atRelease[2] = {1, 1};
    // Called by name for each fake platform call. Only ReleaseCurrent matters, since the context
    // stops being current there.
    PlatFakeSetCallObserver([&atRelease](const std::string& call) {
        if (call != "ReleaseCurrent") return;
        atRelease[0] = g_fontBase;
        atRelease[1] = g_fontBase2;
    });
    DestroyGameWindow();
    // Removed before atRelease, which the lambda captures by reference, goes out of scope.
    PlatFakeSetCallObserver(nullptr);
    EXPECT_EQ(atRelease[0], 0u);
    EXPECT_EQ(atRelease[1], 0u);
}

TEST_F(GameWindow, DestroyingTwiceReportsTheClassOnlyOnce) {
    ASSERT_TRUE(CreateGameWindow(kGameTitle, 800, 600, 32, false));
    DestroyGameWindow();
    EXPECT_TRUE(PlatFakeBoxes().empty());
    // The second call finds the class already gone and reports only that; the other teardown steps
    // raise no box.
    DestroyGameWindow();
    ASSERT_EQ(PlatFakeBoxes().size(), 1u);
    EXPECT_EQ(PlatFakeBoxes()[0].text, "Could Not Unregister Class.");
}

// Frames wait for the display: adaptively where the driver offers it, else
// at every retrace, else not at all.
TEST_F(GameWindow, SwapsAreSyncedToTheDisplayAsFarAsTheDriverOffers) {
    struct Case {
        std::vector<int> offered;
        int interval;
    };
    // For example, {-1, 0, 1} gives the adaptive interval -1, {0, 1} gives 1, and {0} or nothing
    // offered gives 0. The chosen interval is both returned and set on the fake.
    const Case cases[] = {{{-1, 0, 1}, -1}, {{0, 1}, 1}, {{0}, 0}, {{}, 0}};
    for (const Case& c : cases) {
        PlatFakeReset();
        PlatFakeSetSwapIntervals(c.offered);
        EXPECT_EQ(SyncSwapsToDisplay(), c.interval) << c.offered.size() << " offered";
        EXPECT_EQ(PlatFakeSwapInterval(), c.interval) << c.offered.size() << " offered";
    }
}

TEST(ExtensionList, OnlyAWholeEntryMatches) {
    struct Case {
        const char* list;
        const char* name;
        bool found;
    };
    // Entries are separated by newlines only. A prefix, a suffix, a longer entry or a
    // space-separated pair does not match, and an empty name does not match the empty entries of
    // "\n\n".
    const Case cases[] = {
        {"GL_ARB_multitexture", "GL_ARB_multitexture", true},
        {"GL_EXT_a\nGL_ARB_multitexture\nGL_EXT_b", "GL_ARB_multitexture", true},
        {"GL_EXT_a\nGL_EXT_texture_env_combine", "GL_EXT_texture_env_combine", true},  // last, no newline after
        {"GL_EXT_a\nGL_ARB_multitexture\n", "GL_ARB_multitexture", true},
        {"GL_ARB_multitexture_extra", "GL_ARB_multitexture", false},
        {"XGL_ARB_multitexture", "GL_ARB_multitexture", false},
        {"GL_ARB_multi", "GL_ARB_multitexture", false},
        {"G_L_A_R_B_multitexture", "GL_ARB_multitexture", false},        // the letters in order are not the name
        {"GL_ARB_multitexture GL_EXT_a", "GL_ARB_multitexture", false},  // blanks are not separators here
        {"", "GL_ARB_multitexture", false},
        {"\n\n", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsInExtensionList(c.list, c.name), c.found) << c.list << " / " << c.name;
    // A null list gives false.
    EXPECT_FALSE(IsInExtensionList(nullptr, "GL_ARB_multitexture"));
}

// A mouse movement through the window procedure: in a race the cursor goes
// back to the middle of the window; elsewhere it stays where it was.
class MouseInRace : public FakeShellTest {
protected:
    void SetUp() override {
        FakeShellTest::SetUp();
        // The globals that the test overwrites are saved here and restored in TearDown, so later
        // tests see the sizes they had.
        width_ = g_windowWidth;
        height_ = g_windowHeight;
    }
    void TearDown() override {
        g_windowWidth = width_;
        g_windowHeight = height_;
        FakeShellTest::TearDown();
    }
    int width_ = 0, height_ = 0;
};

TEST_F(MouseInRace, OnlyARaceTakesTheCursorBackWhenTheMouseMoves) {
    // With 800 x 600, the middle of the window is (400, 300).
    g_windowWidth = 800;
    g_windowHeight = 600;
    const struct {
        int screen, x, y;
    } cases[] = {
        {ScreenRace, 400, 300},
        {ScreenMainMenu, 13, 577},
        {ScreenPause, 13, 577},
    };
    for (const auto& c : cases) {
        g_gameScreen = c.screen;
        // The cursor is put at the point the message reports, so a screen that leaves it alone
        // keeps (13, 577).
        PlatFakeSetCursor(13, 577);
        // The low 16 bits carry x and the high bits carry y: 13 | (577 << 16) is 37814285. The
        // procedure returns 0 on every screen.
        EXPECT_EQ(GameWindowProc(nullptr, PLAT_MSG_MOUSEMOVE, 0, 13 | (577 << 16)), 0);
        int x = -1, y = -1;
        ASSERT_TRUE(PlatGetCursorPos(&x, &y));
        EXPECT_EQ(x, c.x) << "screen " << c.screen;
        EXPECT_EQ(y, c.y) << "screen " << c.screen;
    }
}

}  // namespace
