// The fake backend's controls, for tests: it shows nothing, takes its
// messages from a script, records message boxes, cursor and calls, and its
// clock moves only when a test advances it. Select it with
// PlatUseFakeBackend(true) (or TARNVELO_PLATFORM=fake).
#pragma once

#include "platform/platform.h"

#include <functional>
#include <string>
#include <vector>

// Forgets everything: windows, contexts, classes, script, records, hooks,
// failures; the clock goes back to 0; the modes are the default list.
void PlatFakeReset();

// Appends a message to the script, addressed to the game window at the time
// it is taken (the window created last).
void PlatFakePushMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Appends `turns` empty peeks to the script (one idle turn each).
void PlatFakePushIdle(int turns = 1);
// Called by a peek that finds the script empty, before it reports "no
// message"; the hook may push more script.
void PlatFakeSetIdleHook(std::function<void()> hook);

// The display modes a full-screen request may ask for (default: 640x480,
// 800x600 and 1024x768).
void PlatFakeSetDisplayModes(std::vector<std::pair<int, int>> modes);

// Steps the fake can be told to fail.
enum class PlatFakeStep {
    CreateWindow,
    ChoosePixelFormat,
    SetPixelFormat,
    CreateContext,
    MakeCurrent,
    ReleaseCurrent,
    DeleteContext,
    DestroyWindow,
};
void PlatFakeFail(PlatFakeStep step, bool fail = true);

struct PlatFakeBox {
    std::string text;
    std::string caption;
    uint32_t flags = 0;
};
// Every box shown, in order. Without a hook a box is answered with OK (or No
// for a Yes/No box).
const std::vector<PlatFakeBox>& PlatFakeBoxes();
// False: no box can be shown (as on an X server without the fonts a box
// needs), so each takes its default button and its text goes to stderr.
// Boxes are still recorded. True at start.
void PlatFakeSetBoxesShown(bool shown);

// The calls made, in order, as short names: "CreateWindow", "DestroyWindow",
// "ShowWindow", "SetDisplayMode", "RestoreDisplayMode", "ChoosePixelFormat",
// "SetPixelFormat",
// "CreateContext", "MakeCurrent", "ReleaseCurrent", "DeleteContext",
// "SwapBuffers", "SetSwapInterval".
const std::vector<std::string>& PlatFakeCalls();
// Called with each call's name as it is made.
void PlatFakeSetCallObserver(std::function<void(const std::string&)> observer);
int PlatFakeSwapCount();
// The swap intervals the fake driver takes (default -1, 0 and 1); others are
// refused. The interval in force (0 at start).
void PlatFakeSetSwapIntervals(std::vector<int> offered);
int PlatFakeSwapInterval();

// The display mode currently set (0x0 for the desktop's mode).
void PlatFakeDisplayMode(int* width, int* height);
// A live window's full-screen flag and the pixel format set on it.
bool PlatFakeWindowFullscreen(PlatWindow* window);
PlatPixelFormat PlatFakeWindowFormat(PlatWindow* window);

// Cursor state: visible (as the last PlatShowCursor left it; shown at
// start) and position in client coordinates.
bool PlatFakeCursorVisible();
void PlatFakeSetCursor(int x, int y);

// The clock: the counter in ticks of PLAT_CLOCK_FREQUENCY.
void PlatFakeAdvanceClock(int64_t ticks);
