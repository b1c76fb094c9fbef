// The program's life: start-up, the message loop with its idle-turn frames
// and race hotkeys, window re-creation and the exit sequence.
#pragma once

extern bool g_active;          // the window is not minimised (set by the window procedure)
extern bool g_quitRequested;   // the quit screen's "Yes": the loop ends
extern bool g_recreateWindow;  // the options screen's "Accept": the loop makes the window again
extern bool g_hotkeyLatch;     // C, F or Space acted and not all hotkeys are up yet
extern bool g_showFps;         // the frame rate is shown in a race

// Draws one frame on each idle turn while the window is active; false ends
// the program. Null: nothing to draw. Tests put their own here.
extern bool (*g_frameFunction)();

// Runs the whole program; returns its exit code: 1 when the working folder
// holds no base/ (a box says so before anything else is tried), 0 when a
// window cannot be made.
int GameMain();

// The race hotkeys of one idle turn from g_keys (Esc pauses, C changes the
// camera, F the frame-rate display, Space resets the player's car), then the
// latch is cleared once every hotkey is up.
void PollRaceHotkeys();
