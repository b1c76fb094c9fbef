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

// Runs the whole program; returns its exit code (0 when a window cannot be
// made).
int GameMain();

// The steps GameMain runs, in order:
// Reads base/menu.inf (setting the window size) and base/career.inf.
void ReadSettingsFiles();
// Opens the audio device (exiting without one), loads the sounds and sets
// the distance model.
void StartAudio();
// Releases the sounds and closes the audio device (at exit, and when no
// window can be made).
void StopAudio();
// Creates the game window at the stored size, colour bits and full-screen wish.
bool CreateStoredGameWindow();
// Takes and dispatches messages; on each idle turn draws, swaps, polls the
// race hotkeys and re-creates the window when asked. Returns the exit code:
// the last message's wParam after the exit sequence, or 0 when re-creation
// failed.
int RunMessageLoop();
// The race hotkeys of one idle turn from g_keys (Esc pauses, C changes the
// camera, F the frame-rate display, Space resets the player's car), then the
// latch is cleared once every hotkey is up.
void PollRaceHotkeys();
// Destroys the window and creates it at the options' size; on failure saves
// the career, stops the audio and returns false.
bool RecreateGameWindow();
// Stops the audio, writes both settings files and destroys the window.
void RunExitSequence();
