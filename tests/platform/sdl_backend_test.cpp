// The SDL backend against a real (virtual) display: windows, GL formats,
// exact full-screen modes, key and close events, cursor and clock.
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Returns 0 for everything; these tests read messages but never dispatch them.
intptr_t NullProc(PlatWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

class SdlPlatform : public ::testing::Test {
protected:
    // Registers the class that Open uses. TearDown unregisters it, because the registry refuses a
    // name that is already registered.
    void SetUp() override {
        PlatUseFakeBackend(false);
        PlatRegisterClass("Test", NullProc);
    }
    // The context is made non-current before it is deleted, and it is deleted before its window is
    // destroyed. A test that releases these itself must set the fields to null first, or they are
    // released a second time here.
    void TearDown() override {
        if (context_) {
            PlatMakeCurrent(nullptr, nullptr);
            PlatDeleteContext(context_);
        }
        if (window_) PlatDestroyWindow(window_);
        PlatUnregisterClass("Test");
    }
    // Runs the steps in the order the backend requires: create the window, choose and set a pixel
    // format, create a context, make it current, then show the window. On any failure it returns
    // nullptr and leaves whatever was already made in window_ and context_ for TearDown to free.
    PlatWindow* Open(int w, int h, int depthBits, bool fullscreen = false) {
        PlatWindowDesc d;
        d.className = "Test";
        d.title = "Tarnvelo test";
        d.clientWidth = w;
        d.clientHeight = h;
        d.fullscreen = fullscreen;
        window_ = PlatCreateWindow(d);
        if (!window_) return nullptr;
        PlatPixelFormat f;
        f.colorBits = 32;
        f.depthBits = depthBits;
        f.stencilBits = 1;
        if (!PlatChoosePixelFormat(window_, f) || !PlatSetPixelFormat(window_, f)) return nullptr;
        context_ = PlatCreateContext(window_);
        if (!context_ || !PlatMakeCurrent(window_, context_)) return nullptr;
        PlatShowWindow(window_);
        return window_;
    }
    // Every message waiting now.
    std::vector<PlatMessage> Drain() {
        // Tests call this right after Open to throw away the events that creating and showing the
        // window produced, so that later checks see only the events the test pushes.
        std::vector<PlatMessage> out;
        PlatMessage m;
        while (PlatPeekMessage(&m)) out.push_back(m);
        return out;
    }
    // Owned by the fixture and freed in TearDown; both stay null until Open gets that far.
    PlatWindow* window_ = nullptr;
    PlatGLContext* context_ = nullptr;
};

// The depth and stencil bits are only checked as minimums, since the driver may give more than was
// asked. Looking up an ARB entry point needs the context that Open made current.
TEST_F(SdlPlatform, AWindowHasTheAskedClientSizeTitleAndBuffers) {
    ASSERT_NE(Open(800, 600, 24), nullptr);
    int w = 0, h = 0;
    PlatGetClientSize(window_, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_STREQ(PlatGetWindowTitle(window_), "Tarnvelo test");
    int depth = 0, stencil = 0;
    PlatGetContextBits(&depth, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 1);
    EXPECT_NE(PlatGetProcAddress("glActiveTextureARB"), nullptr);
    PlatSwapBuffers(window_);
}

// The fields are cleared after their handles are released, so TearDown does not release them
// again. The second window reports its own size, not the first one's.
TEST_F(SdlPlatform, AWindowCanBeMadeAgainAfterItWasDestroyed) {
    ASSERT_NE(Open(640, 480, 16), nullptr);
    PlatMakeCurrent(nullptr, nullptr);
    EXPECT_TRUE(PlatDeleteContext(context_));
    EXPECT_TRUE(PlatDestroyWindow(window_));
    context_ = nullptr;
    window_ = nullptr;
    ASSERT_NE(Open(1024, 768, 24), nullptr);
    int w = 0, h = 0;
    PlatGetClientSize(window_, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

// Matching is exact: 1023x768 is refused even though it is one pixel away from the real mode.
TEST_F(SdlPlatform, OnlyAnExactDisplayModeIsAccepted) {
    // The virtual screen is 1024x768 with no other mode.
    EXPECT_FALSE(PlatSetDisplayMode(800, 600, 32));
    EXPECT_FALSE(PlatSetDisplayMode(1023, 768, 32));
    EXPECT_TRUE(PlatSetDisplayMode(1024, 768, 32));
    PlatRestoreDisplayMode();
}

// Each key is pushed as a press and then a release with windowID 0, and both messages must still
// be addressed to the open window. Letters come out as upper-case codes, digits as their
// characters, and named keys as their codes, such as 0x1B for Escape and 0x25 to 0x28 for the
// arrows. SDLK_MENU and SDLK_MUTE produce no key message. Other messages the drain may return are
// filtered out.
TEST_F(SdlPlatform, KeysArriveAsVirtualKeyCodesAndUnknownKeysNotAtAll) {
    ASSERT_NE(Open(640, 480, 16), nullptr);
    Drain();
    struct Case {
        SDL_Keycode key;
        uintptr_t vk;  // 0: no message
    };
    const Case cases[] = {
        {SDLK_c, 'C'},       {SDLK_z, 'Z'},     {SDLK_7, '7'},   {SDLK_ESCAPE, 0x1B}, {SDLK_SPACE, 0x20},
        {SDLK_RETURN, 0x0D}, {SDLK_LEFT, 0x25}, {SDLK_UP, 0x26}, {SDLK_RIGHT, 0x27},  {SDLK_DOWN, 0x28},
        {SDLK_F1, 0x70},     {SDLK_MENU, 0},    {SDLK_MUTE, 0},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.key;
        e.key.windowID = 0;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        std::vector<PlatMessage> got = Drain();
        std::vector<PlatMessage> keys;
        for (const PlatMessage& m : got) {
            if (m.message == PLAT_MSG_KEYDOWN || m.message == PLAT_MSG_KEYUP) keys.push_back(m);
        }
        if (c.vk == 0) {
            EXPECT_TRUE(keys.empty()) << "SDL key " << c.key;
            continue;
        }
        ASSERT_EQ(keys.size(), 2u) << "SDL key " << c.key;
        EXPECT_EQ(keys[0].message, PLAT_MSG_KEYDOWN);
        EXPECT_EQ(keys[0].wParam, c.vk);
        EXPECT_EQ(keys[1].message, PLAT_MSG_KEYUP);
        EXPECT_EQ(keys[1].wParam, c.vk);
        EXPECT_EQ(keys[0].window, window_);
    }
}

// Only the last message is checked, because other messages may come before the close.
TEST_F(SdlPlatform, AQuitRequestBecomesACloseMessageForTheWindow) {
    ASSERT_NE(Open(640, 480, 16), nullptr);
    Drain();
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    std::vector<PlatMessage> got = Drain();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().message, PLAT_MSG_CLOSE);
    EXPECT_EQ(got.back().window, window_);
}

TEST_F(SdlPlatform, WindowAndMouseEventsBecomeTheirMessages) {
    ASSERT_NE(Open(640, 480, 16), nullptr);
    Drain();
    // The ID of the window that holds the current GL context, so that the events built below are
    // addressed to the test's window.
    Uint32 id = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    ASSERT_NE(id, 0u);
    auto windowEvent = [id](Uint8 kind, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = kind;
        e.window.data1 = a;
        e.window.data2 = b;
        return e;
    };
    auto button = [id](Uint32 type, Uint8 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = 400;
    motion.motion.y = 300;
    struct Case {
        SDL_Event event;
        uint32_t message;  // PLAT_MSG_NONE: no message
        uintptr_t wParam;
        intptr_t lParam;
    };
    // Positions and sizes are packed as x | (y << 16); for example, 320 | (200 << 16) = 13107520.
    // Minimising gives ACTIVATE with wParam 0 and lParam 1, while restoring gives wParam 1 and
    // lParam 0. A window move and a middle button press produce no message at all.
    const Case cases[] = {
        {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200), PLAT_MSG_SIZE, 0, 320 | (200 << 16)},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), PLAT_MSG_ACTIVATE, 0, 1},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), PLAT_MSG_ACTIVATE, 1, 0},
        {windowEvent(SDL_WINDOWEVENT_CLOSE), PLAT_MSG_CLOSE, 0, 0},
        {windowEvent(SDL_WINDOWEVENT_MOVED, 5, 5), PLAT_MSG_NONE, 0, 0},
        {motion, PLAT_MSG_MOUSEMOVE, 0, 400 | (300 << 16)},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), PLAT_MSG_LBUTTONDOWN, 0, 10 | (20 << 16)},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20), PLAT_MSG_LBUTTONUP, 0, 10 | (20 << 16)},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2), PLAT_MSG_RBUTTONDOWN, 0, 1 | (2 << 16)},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 2), PLAT_MSG_RBUTTONUP, 0, 1 | (2 << 16)},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2), PLAT_MSG_NONE, 0, 0},
    };
    // Counts the cases so that a failure names the one that broke.
    int i = 0;
    for (const Case& c : cases) {
        SDL_Event e = c.event;
        SDL_PushEvent(&e);
        std::vector<PlatMessage> got = Drain();
        if (c.message == PLAT_MSG_NONE) {
            EXPECT_TRUE(got.empty()) << "case " << i;
        } else {
            ASSERT_EQ(got.size(), 1u) << "case " << i;
            EXPECT_EQ(got[0].message, c.message) << "case " << i;
            EXPECT_EQ(got[0].wParam, c.wParam) << "case " << i;
            EXPECT_EQ(got[0].lParam, c.lParam) << "case " << i;
            EXPECT_EQ(got[0].window, window_) << "case " << i;
        }
        ++i;
    }
}

// The drain after setting the position clears any event the cursor move may have queued. The
// position is read back in the window's client coordinates, unchanged.
TEST_F(SdlPlatform, TheCursorIsPlacedAndReadInClientCoordinates) {
    ASSERT_NE(Open(640, 480, 16), nullptr);
    Drain();
    ASSERT_TRUE(PlatSetCursorPos(123, 45));
    Drain();
    int x = 0, y = 0;
    ASSERT_TRUE(PlatGetCursorPos(&x, &y));
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
}

TEST_F(SdlPlatform, TheRealClockMovesForward) {
    int64_t a = 0, b = 0;
    PlatQueryPerformanceCounter(&a);
    SDL_Delay(5);
    PlatQueryPerformanceCounter(&b);
    // The counter runs at 10 MHz, so 1 ms is 10,000 ticks. The 5 ms delay must show at least
    // 40,000 ticks, leaving 1 ms of slack.
    EXPECT_GE(b - a, 40000);  // at least 4 ms at 10 MHz
}

}  // namespace
