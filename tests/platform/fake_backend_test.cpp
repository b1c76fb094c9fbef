// The platform's common behaviour (class registry, dispatch, posted quit,
// handles, boxes, clock) over the fake backend.
#include "platform/fake_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One record per call the recording procedure received, kept in arrival order, so a test can check
// that dispatch passed the message's arguments through unchanged.
struct Seen {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
// Shared by every test in this file; SetUp clears it, so each test starts with no recorded calls.
std::vector<Seen> g_seen;

// Returns 42 so that a test can tell a result that came from this procedure apart from the 0 that
// PlatDispatchMessage gives when no window receives the message.
intptr_t RecordingProc(PlatWindow*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    g_seen.push_back({message, wParam, lParam});
    return 42;
}

class FakePlatform : public ::testing::Test {
protected:
    // The fake backend is selected first and then reset. The tests depend on starting from an
    // empty fake: the box tests count exactly three recorded boxes, the clock test expects the
    // counter to read 0, and the cursor test expects the cursor to start out visible.
    void SetUp() override {
        PlatUseFakeBackend(true);
        PlatFakeReset();
        g_seen.clear();
    }
    // Registers "Game" and ignores the result, so a second call in one test still gets a window.
    // The first test shows that messages pushed with PlatFakePushMessage come out addressed to
    // this window.
    PlatWindow* MakeWindow(int w = 800, int h = 600) {
        PlatRegisterClass("Game", RecordingProc);
        PlatWindowDesc d;
        d.className = "Game";
        d.title = "Title";
        d.clientWidth = w;
        d.clientHeight = h;
        return PlatCreateWindow(d);
    }
};

// The quit goes behind the key already queued and carries its code, 3, in wParam. The third peek
// finds nothing, so the quit is delivered only once.
TEST_F(FakePlatform, PostedQuitComesAfterTheQueuedMessagesAndOnlyOnce) {
    PlatWindow* w = MakeWindow();
    ASSERT_NE(w, nullptr);
    PlatFakePushMessage(PLAT_MSG_KEYDOWN, 'C');
    PlatPostQuit(3);
    PlatMessage m;
    ASSERT_TRUE(PlatPeekMessage(&m));
    EXPECT_EQ(m.message, PLAT_MSG_KEYDOWN);
    EXPECT_EQ(m.window, w);
    ASSERT_TRUE(PlatPeekMessage(&m));
    EXPECT_EQ(m.message, PLAT_MSG_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PlatPeekMessage(&m));
}

// The two idle entries make the first two peeks come back empty. The SIZE pushed by the hook's
// first call lands behind the CLOSE that was already queued. Its lParam packs the width into the
// low 16 bits and the height into the high bits: 640 | (480 << 16) = 31457920. Over the five peeks
// the hook is expected to run exactly twice.
TEST_F(FakePlatform, IdleEntriesMakeEmptyPeeksAndTheIdleHookMayRefill) {
    MakeWindow();
    PlatFakePushIdle(2);
    PlatFakePushMessage(PLAT_MSG_CLOSE);
    int hookCalls = 0;
    PlatFakeSetIdleHook([&] {
        if (++hookCalls == 1) PlatFakePushMessage(PLAT_MSG_SIZE, 0, 640 | (480 << 16));
    });
    PlatMessage m;
    EXPECT_FALSE(PlatPeekMessage(&m));
    EXPECT_FALSE(PlatPeekMessage(&m));
    ASSERT_TRUE(PlatPeekMessage(&m));
    EXPECT_EQ(m.message, PLAT_MSG_CLOSE);
    ASSERT_TRUE(PlatPeekMessage(&m));  // pushed by the hook
    EXPECT_EQ(m.message, PLAT_MSG_SIZE);
    EXPECT_FALSE(PlatPeekMessage(&m));
    EXPECT_EQ(hookCalls, 2);
}

// A message with a window goes to the procedure of that window's class, and the procedure's
// result, 42, is returned. With a null window PlatDispatchMessage returns 0 and the procedure is
// not called, so g_seen stays at one entry.
TEST_F(FakePlatform, DispatchReachesTheProcedureOfTheWindowsClass) {
    PlatWindow* w = MakeWindow();
    PlatMessage m;
    m.window = w;
    m.message = PLAT_MSG_KEYUP;
    m.wParam = 0x1B;
    EXPECT_EQ(PlatDispatchMessage(m), 42);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, PLAT_MSG_KEYUP);
    EXPECT_EQ(g_seen[0].wParam, 0x1Bu);
    m.window = nullptr;  // a quit or a message of a dead window goes nowhere
    EXPECT_EQ(PlatDispatchMessage(m), 0);
    EXPECT_EQ(g_seen.size(), 1u);
}

// Class names are unique: a second registration and a second unregistration each fail. A window
// whose class was never registered is not created, and once a name has been unregistered it can be
// registered again.
TEST_F(FakePlatform, ClassesRegisterOnceAndWindowsNeedARegisteredClass) {
    EXPECT_TRUE(PlatRegisterClass("A", RecordingProc));
    EXPECT_FALSE(PlatRegisterClass("A", RecordingProc));
    PlatWindowDesc d;
    d.className = "B";
    EXPECT_EQ(PlatCreateWindow(d), nullptr);
    EXPECT_TRUE(PlatUnregisterClass("A"));
    EXPECT_FALSE(PlatUnregisterClass("A"));
    EXPECT_TRUE(PlatRegisterClass("A", RecordingProc));
}

// A default-constructed PlatPixelFormat is accepted. Once a handle has been deleted or destroyed,
// a second delete or destroy returns false, and reading the title of the destroyed window gives an
// empty string.
TEST_F(FakePlatform, StaleHandlesAreRefused) {
    PlatWindow* w = MakeWindow();
    PlatPixelFormat f;
    ASSERT_TRUE(PlatSetPixelFormat(w, f));
    PlatGLContext* c = PlatCreateContext(w);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(PlatDeleteContext(c));
    EXPECT_FALSE(PlatDeleteContext(c));
    EXPECT_TRUE(PlatDestroyWindow(w));
    EXPECT_FALSE(PlatDestroyWindow(w));
    EXPECT_STREQ(PlatGetWindowTitle(w), "");
}

// The window never had PlatSetPixelFormat called on it, so no context can be created for it.
TEST_F(FakePlatform, AContextNeedsAPixelFormatFirst) {
    PlatWindow* w = MakeWindow();
    EXPECT_EQ(PlatCreateContext(w), nullptr);
}

// Only a mode in the list is accepted, with no nearest match: 800x600 is refused while 1024x768 is
// taken. After a restore the fake reports a width of 0.
TEST_F(FakePlatform, FullScreenModesMustExistExactly) {
    PlatFakeSetDisplayModes({{1024, 768}});
    EXPECT_FALSE(PlatSetDisplayMode(800, 600, 32));
    EXPECT_TRUE(PlatSetDisplayMode(1024, 768, 32));
    int w = 0, h = 0;
    PlatFakeDisplayMode(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    PlatRestoreDisplayMode();
    PlatFakeDisplayMode(&w, &h);
    EXPECT_EQ(w, 0);
}

// The answer AnswerBox gives once it is installed as the hook.
int g_hookAnswer = PLAT_IDYES;
int AnswerBox(const char*, const char*, uint32_t) { return g_hookAnswer; }

// With no hook set, a Yes/No box is answered No and an OK box is answered OK. All three boxes are
// recorded, including the one the hook answered, with their text, caption and flags exactly as
// passed.
TEST_F(FakePlatform, BoxesAreRecordedAndAnsweredByTheHook) {
    EXPECT_EQ(PlatMessageBox(nullptr, "Sure?", "Ask", PLAT_MB_YESNO | PLAT_MB_ICONEXCLAMATION), PLAT_IDNO);
    EXPECT_EQ(PlatMessageBox(nullptr, "Done.", "Info", PLAT_MB_OK), PLAT_IDOK);
    PlatSetMessageBoxHook(AnswerBox);
    EXPECT_EQ(PlatMessageBox(nullptr, "Again?", "Ask", PLAT_MB_YESNO), PLAT_IDYES);
    const auto& boxes = PlatFakeBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Sure?");
    EXPECT_EQ(boxes[0].caption, "Ask");
    EXPECT_EQ(boxes[0].flags, PLAT_MB_YESNO | PLAT_MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[2].text, "Again?");
}

// Where no box can be shown, nobody answers: a question takes its default
// button and says so on stderr; the text of every box reaches stderr.
TEST_F(FakePlatform, ABoxThatCannotBeShownTakesItsDefaultButtonAndGoesToStderr) {
    // No box is shown for the rest of this test, so every answer comes from the default button.
    PlatFakeSetBoxesShown(false);
    struct Case {
        uint32_t flags;
        int answer;
        const char* said;  // the answer line on stderr, "" for none
    };
    // A Yes/No box with no default-button flag takes Yes. DEFBUTTON2 makes it take No. An OK box
    // writes nothing but its text line.
    const Case cases[] = {
        {PLAT_MB_YESNO | PLAT_MB_ICONEXCLAMATION, PLAT_IDYES, "the answer taken is Yes"},
        {PLAT_MB_YESNO | PLAT_MB_DEFBUTTON2, PLAT_IDNO, "the answer taken is No"},
        {PLAT_MB_OK | PLAT_MB_ICONSTOP, PLAT_IDOK, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(PlatMessageBox(nullptr, "Go on?", "Ask", c.flags), c.answer) << c.flags;
        const std::string err = testing::internal::GetCapturedStderr();
        // Each box writes "caption: text" and a newline, whether or not a default answer is also
        // reported.
        EXPECT_NE(err.find("Ask: Go on?\n"), std::string::npos) << err;
        if (*c.said) {
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "Ask: Go on?\n");
        }
    }
    // Boxes that could not be shown are still recorded: one for each of the three cases.
    EXPECT_EQ(PlatFakeBoxes().size(), 3u);
}

// A failure box writes its line exactly once in both modes; the check compares the whole captured
// output, so a duplicate line would fail it.
TEST_F(FakePlatform, AFailureBoxPutsItsTextOnStderrOnceWhetherShownOrNot) {
    for (bool shown : {true, false}) {
        PlatFakeSetBoxesShown(shown);
        testing::internal::CaptureStderr();
        EXPECT_EQ(PlatFailureBox(nullptr, "Cannot write base/career.inf", "Error", PLAT_MB_OK), PLAT_IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Cannot write base/career.inf\n") << shown;
    }
    // A plain box that was shown leaves stderr alone.
    PlatFakeSetBoxesShown(true);
    testing::internal::CaptureStderr();
    PlatMessageBox(nullptr, "Done.", "Info", PLAT_MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Three boxes: the two failure boxes from the loop and the plain one.
    EXPECT_EQ(PlatFakeBoxes().size(), 3u);
}

int64_t g_hookTicks = 0;
int64_t HookClock() { return g_hookTicks; }

TEST_F(FakePlatform, TheClockRunsAtTenMegahertzAndMovesOnlyWhenDriven) {
    int64_t f = 0, t = 0;
    ASSERT_TRUE(PlatQueryPerformanceFrequency(&f));
    EXPECT_EQ(f, 10000000);
    ASSERT_TRUE(PlatQueryPerformanceCounter(&t));
    EXPECT_EQ(t, 0);
    PlatFakeAdvanceClock(25000000);  // 2.5 s
    PlatQueryPerformanceCounter(&t);
    EXPECT_EQ(t, 25000000);
    EXPECT_EQ(PlatTimeMs(), 2500u);
    g_hookTicks = 12340000;
    PlatSetClockHook(HookClock);
    EXPECT_EQ(PlatTimeMs(), 1234u);
    PlatSetClockHook(nullptr);
    EXPECT_EQ(PlatTimeMs(), 2500u);
}

// After a reset the cursor is visible. Hiding it is recorded, and a position that was set is read
// back unchanged.
TEST_F(FakePlatform, CursorIsRecorded) {
    EXPECT_TRUE(PlatFakeCursorVisible());
    PlatShowCursor(false);
    EXPECT_FALSE(PlatFakeCursorVisible());
    ASSERT_TRUE(PlatSetCursorPos(400, 300));
    int x = 0, y = 0;
    ASSERT_TRUE(PlatGetCursorPos(&x, &y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

}  // namespace
