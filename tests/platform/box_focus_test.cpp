// A message box over the full-screen game leaves the game where it was: on
// screen, full screen and focused again once the box is answered, and the
// game never hears that it was minimised. Switching to another program
// still minimises it, so that the desktop gets its display mode back.
//
// The cases run on a virtual X server of their own (800x600, with the fonts
// a box needs) under openbox, with a full-screen window in the screen's mode.
// The boxes are answered as a player answers them: a key pressed on the
// keyboard (XTest) once the box has the focus.
#include "platform/platform.h"
#include "tests/support/own_display.h"

#include <gtest/gtest.h>  // before X11's macros

#include "tests/support/x_property.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The activations the game's window procedure was told of: lParam 1 means
// minimised.
std::vector<intptr_t> g_activations;

intptr_t RecordingProc(PlatWindow*, uint32_t message, uintptr_t, intptr_t lParam) {
    if (message == PLAT_MSG_ACTIVATE) g_activations.push_back(lParam);
    return 0;
}

bool Minimised(intptr_t activateLParam) { return activateLParam != 0; }

// How many times the game was told it was minimised.
long TimesToldMinimised() { return std::count_if(g_activations.begin(), g_activations.end(), Minimised); }

using testsupport::WindowProperty;

// The window manager's name for the window's state: Normal or Iconic.
std::string WmState(Display* x, Window window) {
    const std::vector<long> state = WindowProperty(x, window, "WM_STATE");
    if (state.empty()) return "unset";
    return state[0] == NormalState ? "Normal" : state[0] == IconicState ? "Iconic" : "Withdrawn";
}

bool HasNetState(Display* x, Window window, const char* state) {
    const std::vector<long> states = WindowProperty(x, window, "_NET_WM_STATE");
    return std::count(states.begin(), states.end(), long(XInternAtom(x, state, False))) > 0;
}

Window ActiveWindow(Display* x) {
    const std::vector<long> active = WindowProperty(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW");
    return active.empty() ? None : Window(active[0]);
}

// A window's title (its UTF-8 name, else its plain one).
std::string Title(Display* x, Window window) {
    const std::vector<long> utf8 = WindowProperty(x, window, "_NET_WM_NAME");
    std::string title(utf8.begin(), utf8.end());
    char* name = nullptr;
    if (title.empty() && XFetchName(x, window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

// The windows the window manager manages.
std::vector<Window> Clients(Display* x) {
    std::vector<Window> clients;
    for (long client : WindowProperty(x, DefaultRootWindow(x), "_NET_CLIENT_LIST")) clients.push_back(Window(client));
    return clients;
}

// The managed window with the title, or None; windows in `except` do not
// count.
Window ClientTitled(Display* x, const std::string& title, const std::vector<Window>& except = {}) {
    for (Window client : Clients(x)) {
        if (std::count(except.begin(), except.end(), client) == 0 && Title(x, client) == title) return client;
    }
    return None;
}

// Asks the window manager to activate the window, as a task bar or Alt+Tab
// does.
void Activate(Display* x, Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager: the window manager obeys
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x);
}

// One X server with openbox and the game's full-screen window serve the
// cases of a process; each case starts with the window on screen and focused.
class FullScreenGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        XInitThreads();  // the box is answered from a second thread
        // The server's messages go to the test's output.
        const int number = testsupport::StartOwnXServer(&server_, "800x600x24");
        if (number < 0) return;
        name_ = ":" + std::to_string(number);
        setenv("DISPLAY", name_.c_str(), 1);
        unsetenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
        manager_ = testsupport::StartWindowManager(name_);
        x_ = XOpenDisplay(name_.c_str());
        // The player's connection is opened here, not by the thread that
        // answers: SDL shows a box from a process of its own, forked while
        // that thread runs, and a fork taken while another thread opens a
        // display inherits Xlib's global lock held and hangs on it.
        keys_ = XOpenDisplay(name_.c_str());
        if (manager_ <= 0 || !x_ || !keys_) return;

        PlatUseFakeBackend(false);
        PlatRegisterClass("BoxTest", RecordingProc);
        if (!PlatSetDisplayMode(800, 600, 24)) return;  // the screen's own mode
        PlatWindowDesc desc;
        desc.className = "BoxTest";
        desc.title = "Tarnvelo";
        desc.clientWidth = 800;
        desc.clientHeight = 600;
        desc.fullscreen = true;
        window_ = PlatCreateWindow(desc);
        PlatPixelFormat format;
        if (!window_ || !PlatChoosePixelFormat(window_, format) || !PlatSetPixelFormat(window_, format)) return;
        context_ = PlatCreateContext(window_);
        if (!context_ || !PlatMakeCurrent(window_, context_)) return;
        PlatShowWindow(window_);
        sdl_ = SDL_GL_GetCurrentWindow();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (sdl_ && SDL_GetWindowWMInfo(sdl_, &info)) game_ = info.info.x11.window;
    }

    static void TearDownTestSuite() {
        if (context_) {
            PlatMakeCurrent(nullptr, nullptr);
            PlatDeleteContext(context_);
        }
        if (window_) PlatDestroyWindow(window_);
        PlatRestoreDisplayMode();
        PlatUnregisterClass("BoxTest");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (x_) XCloseDisplay(x_);
        if (keys_) XCloseDisplay(keys_);
        for (pid_t p : {manager_, server_}) {
            if (p <= 0) continue;
            kill(p, SIGTERM);
            waitpid(p, nullptr, 0);
        }
    }

    void SetUp() override {
        ASSERT_GT(server_, 0) << "no virtual X server";
        ASSERT_GT(manager_, 0) << "openbox did not start";
        ASSERT_NE(x_, nullptr);
        ASSERT_NE(keys_, nullptr);
        ASSERT_NE(game_, None) << "no full-screen window at the screen's own mode";
        ASSERT_TRUE(PumpUntil([&] { return OnScreenAndFocused(); }, 10)) << Describe();
        g_activations.clear();
    }

    // Runs the game's message loop until the condition holds or the
    // seconds pass; whether it held.
    bool PumpUntil(const std::function<bool()>& condition, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            PlatMessage m;
            while (PlatPeekMessage(&m)) PlatDispatchMessage(m);
            if (condition()) return true;
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void PumpFor(double seconds) {
        PumpUntil([] { return false; }, seconds);
    }

    // The game's window is shown, full screen and has the keyboard focus, as
    // the window manager and SDL both see it.
    bool OnScreenAndFocused() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(x_, &focus, &revert);
        const Uint32 flags = SDL_GetWindowFlags(sdl_);
        return WmState(x_, game_) == "Normal" && HasNetState(x_, game_, "_NET_WM_STATE_FULLSCREEN") &&
               !HasNetState(x_, game_, "_NET_WM_STATE_HIDDEN") && focus == game_ && ActiveWindow(x_) == game_ &&
               !(flags & SDL_WINDOW_MINIMIZED) && (flags & SDL_WINDOW_FULLSCREEN) && (flags & SDL_WINDOW_INPUT_FOCUS);
    }

    std::string Describe() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(x_, &focus, &revert);
        const Uint32 flags = SDL_GetWindowFlags(sdl_);
        return "state " + WmState(x_, game_) +
               (HasNetState(x_, game_, "_NET_WM_STATE_FULLSCREEN") ? ", full screen" : ", not full screen") +
               (HasNetState(x_, game_, "_NET_WM_STATE_HIDDEN") ? ", hidden" : "") +
               (focus == game_ ? ", focused" : ", not focused") +
               (ActiveWindow(x_) == game_ ? ", active" : ", not active") +
               ((flags & SDL_WINDOW_MINIMIZED) ? ", SDL: minimised" : "") +
               ((flags & SDL_WINDOW_INPUT_FOCUS) ? "" : ", SDL: no input focus");
    }

    static inline std::string name_;
    static inline pid_t server_ = -1;
    static inline pid_t manager_ = -1;
    static inline Display* x_ = nullptr;     // the test's own connection, to look at the screen
    static inline Display* keys_ = nullptr;  // the connection through which the player answers boxes
    static inline PlatWindow* window_ = nullptr;
    static inline PlatGLContext* context_ = nullptr;
    static inline SDL_Window* sdl_ = nullptr;
    static inline Window game_ = None;
};

// Presses and releases the key once the window manager has given a new box
// with the caption the keyboard focus, through the connection given; false
// when no such box came within ten seconds. The windows managed before are
// not new: the window manager may still list a box just answered. A box
// that could not be answered is closed by ending its client, so that the
// test goes on.
bool AnswerBox(Display* x, const std::string& caption, KeySym key, Window game, const std::vector<Window>& before) {
    bool answered = false;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!answered && Clock::now() < until) {
        const Window box = ClientTitled(x, caption, before);
        if (box != None && ActiveWindow(x) == box) {
            const KeyCode code = XKeysymToKeycode(x, key);
            XTestFakeKeyEvent(x, code, True, CurrentTime);
            XTestFakeKeyEvent(x, code, False, CurrentTime);
            XFlush(x);
            answered = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!answered) {
        for (Window client : Clients(x)) {
            if (client != game) XKillClient(x, client);
        }
        XFlush(x);
    }
    return answered;
}

TEST_F(FullScreenGame, AnsweredBoxesLeaveItOnScreenFullScreenAndFocused) {
    struct Case {
        const char* what;
        bool ownedByGame;  // else no owner, as the game's loading errors are shown
        uint32_t flags;
        KeySym key;
        int answer;
    };
    const Case cases[] = {
        {"an error at loading, OK", false, PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION, XK_Return, PLAT_IDOK},
        {"a question of the game's window, Yes", true, PLAT_MB_YESNO | PLAT_MB_ICONEXCLAMATION, XK_Return, PLAT_IDYES},
        {"a question whose default is No, No", false, PLAT_MB_YESNO | PLAT_MB_DEFBUTTON2, XK_Return, PLAT_IDNO},
        {"a question whose default is No, Esc: Yes", true, PLAT_MB_YESNO | PLAT_MB_DEFBUTTON2, XK_Escape, PLAT_IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> answered{false};
        const std::vector<Window> before = Clients(x_);
        std::thread player([&] { answered = AnswerBox(keys_, "Box test", c.key, game_, before); });
        const int answer = PlatMessageBox(c.ownedByGame ? window_ : nullptr, c.what, "Box test", c.flags);
        player.join();
        ASSERT_TRUE(answered) << "no box was shown (are the X server's fonts there?)";
        EXPECT_EQ(answer, c.answer);

        EXPECT_TRUE(PumpUntil([&] { return OnScreenAndFocused(); }, 5)) << Describe();
        PumpFor(0.5);  // long enough for any late focus change to arrive
        EXPECT_TRUE(OnScreenAndFocused()) << Describe();
        EXPECT_EQ(TimesToldMinimised(), 0) << "the game was told it was minimised";
        int width = 0, height = 0;
        PlatGetClientSize(window_, &width, &height);
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
        g_activations.clear();
    }
}

TEST_F(FullScreenGame, SwitchingToAnotherProgramStillMinimisesItAndSwitchingBackRestoresIt) {
    // Another program's window takes the focus.
    Window other = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 10, 10, 300, 100, 0, 0, 0);
    XStoreName(x_, other, "Another program");
    XMapWindow(x_, other);
    XSync(x_, False);
    ASSERT_TRUE(PumpUntil([&] { return ClientTitled(x_, "Another program") != None; }, 5));
    Activate(x_, other);
    // The window manager's state can change before the game's connection
    // brings the news, so the wait is for both.
    PumpUntil([&] { return WmState(x_, game_) == "Iconic" && TimesToldMinimised() >= 1; }, 5);
    EXPECT_EQ(WmState(x_, game_), "Iconic") << Describe();
    EXPECT_GE(TimesToldMinimised(), 1) << "the game was not told it was minimised";

    // The player switches back.
    Activate(x_, game_);
    EXPECT_TRUE(PumpUntil([&] { return OnScreenAndFocused(); }, 5)) << Describe();
    ASSERT_FALSE(g_activations.empty());
    EXPECT_FALSE(Minimised(g_activations.back()));
    XDestroyWindow(x_, other);
    XSync(x_, False);
}

}  // namespace
