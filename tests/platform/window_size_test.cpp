// A game window keeps the size it asked for when someone asks to resize it.
// The test runs a virtual X server of its own with a small window manager
// that does what desktop and tiling managers do with a resize request: it
// grants the size within the window's size hints.
#include "platform/platform.h"
#include "tests/support/own_display.h"

#include <gtest/gtest.h>  // before X11's macros

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Returns 0 for everything; messages are only drained, never dispatched.
intptr_t NullProc(PlatWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

// A window manager of a few lines: it maps what asks to be mapped and grants
// a size request within the window's minimum and maximum size hints.
class HintWindowManager {
public:
    // Selecting SubstructureRedirect on the root makes this connection the window manager; an X
    // server allows only one client to hold it. XSync makes sure the selection is in effect before
    // any window is created. The thread starts only if the display opened.
    explicit HintWindowManager(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        if (!display_) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display_, False);
        thread_ = std::thread([this] { Run(); });
    }
    // Run checks stop_ at least every 10 ms, so the join returns promptly. The display is closed
    // only after the thread that uses it has ended.
    ~HintWindowManager() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    // The size last asked for in a resize request, and how many came.
    int askedWidth() const { return askedWidth_; }
    int requests() const { return requests_; }

private:
    // Handles every pending event, flushes the replies, then waits up to 10 ms for more input
    // before checking stop_ again.
    void Run() {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == MapRequest) XMapWindow(display_, e.xmaprequest.window);
                if (e.type == ConfigureRequest) Configure(e.xconfigurerequest);
            }
            XFlush(display_);
            poll(&fd, 1, 10);
        }
    }
    // Passes the request on unchanged except for the size, which is clamped to the hints. For
    // example, if a window's minimum and maximum are both 640x480, a request for 1024x768 is
    // granted as 640x480, which is the size the test expects to find.
    void Configure(const XConfigureRequestEvent& r) {
        XWindowChanges c{};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        c.border_width = r.border_width;
        c.sibling = r.above;
        c.stack_mode = r.detail;
        if (r.value_mask & (CWWidth | CWHeight)) {
            askedWidth_ = r.width;
            ++requests_;
            XSizeHints hints{};
            long supplied = 0;
            if (XGetWMNormalHints(display_, r.window, &hints, &supplied)) {
                if (hints.flags & PMinSize) {
                    c.width = std::max(c.width, hints.min_width);
                    c.height = std::max(c.height, hints.min_height);
                }
                if (hints.flags & PMaxSize) {
                    c.width = std::min(c.width, hints.max_width);
                    c.height = std::min(c.height, hints.max_height);
                }
            }
        }
        // Passing the request's own value mask means only the fields it asked to change are
        // applied.
        XConfigureWindow(display_, r.window, static_cast<unsigned>(r.value_mask), &c);
    }

    Display* display_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Written by the manager thread and read by the test thread, hence atomic.
    std::atomic<int> askedWidth_{0};
    std::atomic<int> requests_{0};
};

TEST(WindowSize, AResizeRequestLeavesTheWindowAtItsSize) {
    // Xlib has to be told about threads before any other call, because the manager thread and the
    // test use their displays at the same time.
    XInitThreads();
    pid_t server = -1;
    // Returns the display number of the new server, or a negative number if it could not be
    // started; the server's process ID is stored so it can be stopped at the end.
    const int number = testsupport::StartOwnXServer(&server, "1280x1024x24");
    ASSERT_GE(number, 0) << "no virtual X server";
    const std::string name = ":" + std::to_string(number);
    // Pointing DISPLAY at the new server makes SDL open its windows there.
    setenv("DISPLAY", name.c_str(), 1);
    {
        // This block scope makes the manager's destructor join its thread and close its display
        // before the server is killed.
        HintWindowManager manager(name);
        ASSERT_TRUE(manager.ok());

        PlatUseFakeBackend(false);
        ASSERT_TRUE(PlatRegisterClass("Test", NullProc));
        PlatWindowDesc desc;
        desc.className = "Test";
        desc.title = "Tarnvelo test";
        desc.clientWidth = 640;
        desc.clientHeight = 480;
        PlatWindow* window = PlatCreateWindow(desc);
        ASSERT_NE(window, nullptr);
        PlatPixelFormat format;
        ASSERT_TRUE(PlatChoosePixelFormat(window, format));
        ASSERT_TRUE(PlatSetPixelFormat(window, format));
        PlatGLContext* context = PlatCreateContext(window);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(PlatMakeCurrent(window, context));
        PlatShowWindow(window);

        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // Gets the X window ID behind the current GL window, so that an outside client can resize
        // it directly.
        ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info));
        const Window xid = info.info.x11.window;

        // The player (or a tiling manager) asks for a larger window.
        Display* user = XOpenDisplay(name.c_str());
        ASSERT_NE(user, nullptr);
        XResizeWindow(user, xid, 1024, 768);
        XSync(user, False);
        unsigned width = 0, height = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Keeps draining the game's messages while waiting, for at most 5 s, for the manager to
        // see the 1024-wide request, so that the window goes on handling its events meanwhile.
        while (std::chrono::steady_clock::now() < until && manager.askedWidth() != 1024) {
            PlatMessage m;
            while (PlatPeekMessage(&m)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Gives the manager's reply time to reach the server before the geometry is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Window root;
        int x = 0, y = 0;
        unsigned border = 0, depth = 0;
        ASSERT_TRUE(XGetGeometry(user, xid, &root, &x, &y, &width, &height, &border, &depth));
        XCloseDisplay(user);

        EXPECT_EQ(manager.askedWidth(), 1024) << "the request never reached the window manager";
        // The size is checked both on the X server and through the platform layer; both must still
        // be 640x480.
        EXPECT_EQ(width, 640u);
        EXPECT_EQ(height, 480u);
        int w = 0, h = 0;
        PlatGetClientSize(window, &w, &h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);

        PlatMakeCurrent(nullptr, nullptr);
        PlatDeleteContext(context);
        PlatDestroyWindow(window);
        PlatUnregisterClass("Test");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Stops the private X server and waits for it to exit, so no process is left behind.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

}  // namespace
