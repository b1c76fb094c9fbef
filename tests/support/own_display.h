// A virtual X server of a test's own, for tests that need a display nobody
// else draws on or a screen of a given size, and a real window manager on
// it; and a starter for the other programs such tests run.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts Xvfb on a free display with one screen of the given size
// ("1024x768x24"), its stderr going to stderrFile when one is given.
// Returns the display's number, or -1; *server is the server's process id
// (or -1 when it could not be started). The caller ends it with SIGTERM.
int StartOwnXServer(pid_t* server, const char* screen, const char* stderrFile = nullptr);

// Starts openbox on the display (":N") and waits up to ten seconds until it
// manages the screen. Returns its process id, or -1 (none is left running
// then). The caller ends it with SIGTERM before the server.
pid_t StartWindowManager(const std::string& display);

// Starts a program (looked up in PATH unless given with a path) with its
// arguments and exactly the environment entries given, its stderr going to
// stderrFile (the test's own stderr when null). Its process id, or -1.
pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, const char* stderrFile);

// This process's environment with the entries given ("NAME=value") put in
// place of its own of the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries);

}  // namespace testsupport
