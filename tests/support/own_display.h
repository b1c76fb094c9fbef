// A virtual X server of a test's own, for tests that need a display nobody
// else draws on or a screen of a given size.
#pragma once

#include <sys/types.h>

namespace testsupport {

// Starts Xvfb on a free display with one screen of the given size
// ("1024x768x24"), its stderr going to stderrFile when one is given.
// Returns the display's number, or -1; *server is the server's process id
// (or -1 when it could not be started). The caller ends it with SIGTERM.
int StartOwnXServer(pid_t* server, const char* screen, const char* stderrFile = nullptr);

}  // namespace testsupport
