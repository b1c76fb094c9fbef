// The game as a process: without an audio device it says so and exits with
// -1; on the virtual display it opens its window and, when asked to close or
// when its display goes away, writes both settings files and exits with 0;
// its splash keeps the wall clock's pace.
#include "shell_test_support.h"
#include "tests/support/generated_content.h"
#include "tests/support/own_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <thread>

namespace {

class GameProcess : public ShellTest {
protected:
    // Puts the generated content (all but the two settings files) into the
    // test's base/.
    static bool LinkContent() { return testsupport::UseGeneratedContent(false); }
    // Starts the game in the test's folder with extra environment entries;
    // its stderr goes to base/../stderr.txt.
    pid_t Start(const std::vector<std::string>& extraEnv) {
        return testsupport::Spawn({TARNVELO_BINARY}, testsupport::EnvironmentWith(extraEnv), "stderr.txt");
    }
    // Waits up to `seconds` for the process; its exit status, or -1000 when
    // it did not end (it is killed then).
    static int Wait(pid_t pid, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1000;
    }
    // Waits up to `seconds` for the window of the game's process on the
    // display, then a little longer so that the game is in its loop; false
    // when none came.
    static bool WaitForGameWindow(pid_t pid, const std::string& display, double seconds) {
        const std::string command = "DISPLAY='" + display + "' xdotool search --all --pid " + std::to_string(pid) +
                                    " --name '^Tarnvelo$' > /dev/null 2>&1";
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (std::system(command.c_str()) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

TEST_F(GameProcess, WithoutAnAudioDeviceTheGameSaysSoAndExitsWithMinusOne) {
    pid_t pid = Start({"ALSOFT_DRIVERS=no-such-backend", "TARNVELO_PLATFORM=fake"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, 30), 255);
    std::vector<unsigned char> err = ReadBytes("stderr.txt");
    std::string text(err.begin(), err.end());
    EXPECT_NE(text.find("no audio device"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_FALSE(FileExists("base/menu.inf"));
}

TEST_F(GameProcess, ClosingTheWindowWritesBothFilesAndExitsWithZero) {
    ASSERT_TRUE(LinkContent());
    // Full screen at the virtual screen's own size, so no question is asked.
    const std::vector<int32_t> settings = {2, 32, 24, 0, 0, 0};
    WriteBytes("base/menu.inf", IntBytes(settings));
    pid_t pid = Start({"ALSOFT_DRIVERS=null"});
    ASSERT_GT(pid, 0);
    const char* display = std::getenv("DISPLAY");
    EXPECT_TRUE(WaitForGameWindow(pid, display ? display : "", 30));
    kill(pid, SIGTERM);  // arrives as a close request
    EXPECT_EQ(Wait(pid, 30), 0);
    EXPECT_EQ(ReadBytes("base/menu.inf"), IntBytes(settings));
    EXPECT_EQ(ReadBytes("base/career.inf").size(), 268u);
}

// A virtual X server of its own with a screen of the given size, and a
// connection to it; its name (":N") in *name. Null (with no server left
// running) when either fails.
Display* OpenOwnDisplay(const char* screen, pid_t* server, std::string* name) {
    const int number = testsupport::StartOwnXServer(server, screen, "xvfb.log");
    if (number < 0) return nullptr;
    *name = ":" + std::to_string(number);
    Display* display = XOpenDisplay(name->c_str());
    if (!display) kill(*server, SIGTERM);
    return display;
}

// Seconds that the threads of a process have stood ready to run without a
// free core, from the kernel's scheduler statistics (0 where it keeps none).
double RunQueueSeconds(pid_t pid) {
    namespace fs = std::filesystem;
    double seconds = 0;
    std::error_code gone;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        std::ifstream stats(task.path() / "schedstat");
        unsigned long long running = 0, waiting = 0;
        if (stats >> running >> waiting) seconds += double(waiting) * 1e-9;
    }
    return seconds;
}

// The colour at the centre of a window, or -1 when it cannot be read (the
// window is gone).
long CentrePixel(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return -1;
    XImage* image = XGetImage(display, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    const long pixel = long(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
}

TEST_F(GameProcess, TheSplashGivesWayToTheLoadingPictureAfterSevenSecondsOfWallClock) {
    ASSERT_TRUE(LinkContent());
    const std::vector<int32_t> settings = {0, 32, 24, 0, 0, 0};  // full screen at the virtual screen's size
    WriteBytes("base/menu.inf", IntBytes(settings));
    // A display of its own, where no other test's window covers the game's.
    pid_t server = -1;
    std::string name;
    Display* display = OpenOwnDisplay("640x480x24", &server, &name);
    ASSERT_NE(display, nullptr) << "no virtual X server";
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a window that went away reads as -1
    // The software renderer draws on the game's own thread, so that its frames
    // wait for no helper thread that a busy machine holds up.
    pid_t pid = Start({"ALSOFT_DRIVERS=null", "LP_NUM_THREADS=0", "DISPLAY=" + name});
    ASSERT_GT(pid, 0);

    using Clock = std::chrono::steady_clock;
    const std::string search =
        "DISPLAY='" + name + "' xdotool search --all --pid " + std::to_string(pid) + " --name '^Tarnvelo$' 2>/dev/null";
    // The window opens when the picture of one of the game's windows can first
    // be read. The splash is the first colour at its centre that is not black;
    // the loading picture is the next one.
    Window window = 0;
    std::optional<Clock::time_point> opened;
    long splash = 0;
    double splashSeconds = -1;
    // A frame held up because the game or its display server found no free
    // core is a long frame, which the frame step follows by only a tenth of a
    // hundredth: what such waits took beyond a millisecond within each few
    // milliseconds of watching is time a busy machine took from the splash.
    double queued = 0, heldUpSeconds = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
        if (!opened) {
            FILE* out = popen(search.c_str(), "r");
            for (unsigned long id = 0; out && !opened && fscanf(out, "%lu", &id) == 1;) {
                if (CentrePixel(display, id) < 0) continue;
                window = id;
                opened = Clock::now();
                queued = RunQueueSeconds(pid) + RunQueueSeconds(server);
            }
            if (out) pclose(out);
            if (!opened) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
        }
        const long pixel = CentrePixel(display, window);
        if (pixel < 0) break;  // the window has gone
        const double nowQueued = RunQueueSeconds(pid) + RunQueueSeconds(server);
        heldUpSeconds += std::max(0.0, nowQueued - queued - 0.001);
        queued = nowQueued;
        if (splash == 0 && pixel > 0) splash = pixel;
        if (splash != 0 && pixel != splash) {
            splashSeconds = std::chrono::duration<double>(Clock::now() - *opened).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid, 30), 0);
    XCloseDisplay(display);
    kill(server, SIGTERM);
    Wait(server, 30);
    ASSERT_NE(window, 0u) << "no game window";
    RecordProperty("splash_seconds", std::to_string(splashSeconds));
    RecordProperty("held_up_seconds", std::to_string(heldUpSeconds));
    EXPECT_GE(splashSeconds, 7.0);
    EXPECT_LE(splashSeconds, 8.0 + heldUpSeconds);
}

TEST_F(GameProcess, LosingTheDisplayWritesBothFilesAndExitsWithZero) {
    ASSERT_TRUE(LinkContent());
    const std::vector<int32_t> settings = {2, 16, 16, 1, 0, 5};
    WriteBytes("base/menu.inf", IntBytes(settings));
    pid_t server = -1;
    const int display = testsupport::StartOwnXServer(&server, "1024x768x24", "xvfb.log");
    ASSERT_GE(display, 0) << "no virtual X server";
    pid_t pid = Start({"ALSOFT_DRIVERS=null", "DISPLAY=:" + std::to_string(display)});
    if (pid <= 0) kill(server, SIGTERM);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitForGameWindow(pid, ":" + std::to_string(display), 30));
    kill(server, SIGTERM);
    Wait(server, 30);
    EXPECT_EQ(Wait(pid, 30), 0);
    EXPECT_EQ(ReadBytes("base/menu.inf"), IntBytes(settings));
    EXPECT_EQ(ReadBytes("base/career.inf").size(), 268u);
    std::vector<unsigned char> err = ReadBytes("stderr.txt");
    std::string text(err.begin(), err.end());
    EXPECT_NE(text.find("connection to the display"), std::string::npos) << text;
}

}  // namespace

namespace {

// Which of the five rows of the menus' item column show an item's bar: the
// bars' blue at x 30 in the middle of each row of an 800 x 600 screen, "#"
// for a bar and "." for none ("" when the screen cannot be read).
std::string ItemRows(Display* display) {
    std::string rows;
    for (int y : {92, 192, 292, 392, 492}) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), 30, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return "";
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int r = int(pixel >> 16 & 255), g = int(pixel >> 8 & 255), b = int(pixel & 255);
        rows += b > 90 && b > r + 50 && g > 40 ? '#' : '.';
    }
    return rows;
}

// Waits up to `seconds` for the rows; the last rows seen.
std::string WaitForRows(Display* display, const std::string& want, double seconds) {
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        seen = ItemRows(display);
        if (seen == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
}

}  // namespace

// A player's tour with the mouse and the keyboard: every menu screen, a quick
// race paused and left, then the quit confirmed.
TEST_F(GameProcess, APlayerClicksThroughTheMenusRacesAndQuits) {
    ASSERT_TRUE(LinkContent());
    const std::vector<int32_t> settings = {1, 32, 24, 1, 1, 0};  // full screen at the virtual screen's size
    WriteBytes("base/menu.inf", IntBytes(settings));
    pid_t server = -1;
    std::string name;
    Display* display = OpenOwnDisplay("800x600x24", &server, &name);
    ASSERT_NE(display, nullptr) << "no virtual X server";
    pid_t pid = Start({"ALSOFT_DRIVERS=null", "DISPLAY=" + name});
    ASSERT_GT(pid, 0);

    // The pointer rests on an item a moment before the button goes down, so
    // that a menu frame has seen it there.
    const auto xdotool = [&](const std::string& commands) {
        return std::system(("DISPLAY='" + name + "' xdotool " + commands + " > /dev/null 2>&1").c_str()) == 0;
    };
    const auto clickRow = [&](int row) {
        const std::string y = std::to_string(92 + 100 * (row - 1));
        return xdotool("mousemove 120 " + y + " sleep 0.3 mousemove 122 " + y + " sleep 0.4 click 1");
    };
    const struct Step {
        const char* what;
        std::function<bool()> act;
        const char* rows;  // the screen that follows
    } steps[] = {
        {"the main menu after loading", [] { return true; }, "####."},
        {"Career", [&] { return clickRow(1); }, ".###."},
        {"New game", [&] { return clickRow(2); }, ".####"},
        {"the garage's Back", [&] { return clickRow(5); }, ".###."},
        {"the career menu's Back", [&] { return clickRow(4); }, "####."},
        {"Options", [&] { return clickRow(3); }, "..##."},
        {"the options' Back", [&] { return clickRow(4); }, "####."},
        {"Quick race", [&] { return clickRow(2); }, "....."},
        {"Esc", [&] { return xdotool("keydown Escape sleep 0.5 keyup Escape"); }, ".###."},
        {"the pause menu's Exit", [&] { return clickRow(4); }, "####."},
        {"Quit", [&] { return clickRow(4); }, "..##."},
    };
    bool ok = true;
    for (const Step& s : steps) {
        ASSERT_TRUE(s.act()) << s.what << ": xdotool failed";
        const std::string seen = WaitForRows(display, s.rows, 30);
        EXPECT_EQ(seen, s.rows) << "after " << s.what;
        ok = seen == s.rows;
        if (!ok) break;
    }
    if (ok) {
        EXPECT_TRUE(clickRow(3)) << "Yes";  // the quit confirmed
    }
    const int status = Wait(pid, ok ? 30 : 1);
    XCloseDisplay(display);
    kill(server, SIGTERM);
    Wait(server, 30);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes("base/menu.inf"), IntBytes(settings));
    EXPECT_EQ(ReadBytes("base/career.inf").size(), 268u);
}
