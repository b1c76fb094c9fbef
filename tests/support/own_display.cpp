/*
 * Starts the processes of a test's own X session. StartOwnXServer spawns Xvfb with -displayfd and
 * reads back, through a pipe, the display number it writes. StartWindowManager spawns openbox with
 * DISPLAY set through EnvironmentWith, then polls over its own Xlib connection until openbox both
 * announces itself and keeps a probe window mapped; otherwise it ends openbox and returns -1 once
 * ten seconds pass. Spawn runs any program with exactly the environment given.
 */
#include "tests/support/own_display.h"

#include "tests/support/x_property.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

int StartOwnXServer(pid_t* server, const char* screen, const char* stderrFile) {
    *server = -1;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // The server writes its display number to the pipe once it listens.
    std::string fd = std::to_string(fds[1]);
    std::string args[] = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                    args[5].data(), args[6].data(), args[7].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (stderrFile) posix_spawn_file_actions_addopen(&actions, 2, stderrFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so the read below stops at end of file if Xvfb exits without
    // writing, instead of waiting forever.
    close(fds[1]);
    if (rc == 0) *server = pid;
    std::string number;
    char c = 0;
    while (*server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // Xvfb writes the number and a newline, so "99\n" gives 99. When it wrote nothing, -1 comes
    // back, though *server may still hold a started process that the caller must end.
    return *server > 0 && !number.empty() ? std::stoi(number) : -1;
}

namespace {

// True once the window manager of the display announces itself on the root
// window.
bool Announced(Display* x) { return WindowProperty(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK").size() == 1; }

bool Viewable(Display* x, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

}  // namespace

pid_t StartWindowManager(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    // Without a connection, no openbox is started.
    if (!x) return -1;
    pid_t manager = Spawn({"openbox"}, EnvironmentWith({"DISPLAY=" + display}), "/dev/null");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto waiting = [&] {  // openbox runs and the time is not up
        // waitpid with WNOHANG gives 0 while openbox still runs, so once it has exited the wait
        // ends early.
        return manager > 0 && std::chrono::steady_clock::now() < until && waitpid(manager, nullptr, WNOHANG) == 0;
    };
    while (waiting() && !Announced(x)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Announced, openbox may still be starting and leave a window mapped
    // then unmapped for good: it manages once a probe window of the test's
    // gets mapped, asked again every 200 ms.
    Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    bool managing = false;
    for (int attempt = 0; !managing && waiting(); ++attempt) {
        if (attempt % 10 == 0) XMapWindow(x, probe);
        XSync(x, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        managing = Viewable(x, probe);
    }
    XDestroyWindow(x, probe);
    XCloseDisplay(x);
    // Killed and reaped, so a failed start leaves no process behind.
    if (manager > 0 && !managing) {
        kill(manager, SIGTERM);
        waitpid(manager, nullptr, 0);
        manager = -1;
    }
    return manager;
}

pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, const char* stderrFile) {
    std::vector<char*> argv, envp;
    // args is taken by value, so the pointers into its strings stay valid through the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stderrFile) posix_spawn_file_actions_addopen(&actions, 2, stderrFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> env = entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& x : entries) {
            // The name is compared up to and including '=', so DISPLAY=:5 replaces DISPLAY=:0 but
            // leaves DISPLAYX=1. The given entries come first, then every inherited one not
            // replaced.
            const size_t nameEnd = x.find('=') + 1;
            replaced = replaced || entry.compare(0, nameEnd, x, 0, nameEnd) == 0;
        }
        if (!replaced) env.push_back(entry);
    }
    return env;
}

}  // namespace testsupport
