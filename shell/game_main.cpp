#include "shell/game_main.h"

#include "game/audio_device.h"
#include "game/career.h"
#include "game/game_sounds.h"
#include "game/game_window.h"
#include "game/input.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "platform/platform.h"
#include "race/car.h"
#include "race/race_start.h"
#include "race/race_state.h"
#include "shell/frame.h"
#include "shell/window.h"

#include <AL/al.h>

#include <filesystem>
#include <string>

bool g_active = true;
bool g_quitRequested = false;
bool g_recreateWindow = false;
bool g_hotkeyLatch = false;
bool g_showFps = false;

bool (*g_frameFunction)() = RenderFrame;

namespace {

// While any of these is held the hotkey latch stays set.
constexpr unsigned char kLatchKeys[] = {' ', 'Y', 'R', 'F', 'L', 'K', 'C', 'X', 'Z', 'O', 'P', 'I', 'U'};

// Opens the audio device (exiting without one), loads the sounds and sets
// the distance model.
void StartAudio() {
    OpenAudioDevice();
    LoadGameSounds();
    alDistanceModel(AL_INVERSE_DISTANCE);
}

// Releases the sounds and closes the audio device (at exit, and when no
// window can be made).
void StopAudio() {
    ReleaseGameSounds();
    CloseAudioDevice();
}

// Creates the game window at the stored size, colour bits and full-screen wish.
bool CreateStoredGameWindow() {
    return CreateGameWindow(kGameTitle, g_windowWidth, g_windowHeight, g_colorBits, g_fullscreen);
}

// Destroys the window and creates it at the options' size; on failure saves
// the career, stops the audio and returns false.
bool RecreateGameWindow() {
    g_recreateWindow = false;
    DestroyGameWindow();
    // The new window runs the whole loading sequence again.
    g_loading = true;
    g_loadingTimer = 0;
    int index = ResolutionIndexForWidth(g_windowWidth);
    if (index >= 0) g_resolutionIndex = index;
    if (!CreateStoredGameWindow()) {
        // menu.inf would store the failing mode; the career must not be lost.
        WriteCareer();
        StopAudio();
        return false;
    }
    return true;
}

// Writes both settings files. One that cannot be written is shown in a box
// over the window as well as on stderr: the player's settings or progress
// would otherwise be lost without a word on the screen.
void SaveSettingsFiles() {
    std::string failures, why;
    if (!WriteMenuSettings(kMenuSettingsPath, &why)) failures = why;
    if (!WriteCareer(kCareerPath, &why)) failures += (failures.empty() ? "" : "\n") + why;
    if (!failures.empty()) PlatFailureBox(g_hWnd, failures.c_str(), "Error", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
}

// Stops the audio, writes both settings files and destroys the window.
void RunExitSequence() {
    StopAudio();
    SaveSettingsFiles();
    DestroyGameWindow();
    // No statistics page is opened.
}

// Everything the game loads lies under base/ in the working folder. Without
// it the game would ask about full screen and then fail with a bare
// "Initialization Failed.": it says plainly what is missing and where it
// looked instead.
bool FindContentFolder() {
    std::error_code error;
    if (std::filesystem::is_directory("base", error)) return true;
    const std::string here = std::filesystem::current_path(error).string();
    // A box does not wrap its lines: each is kept short enough to fit.
    const std::string text = "The game's content folder \"base\" was not found in\n" + here +
                             "\nwhere the game looks for it.\nStart the game from the folder that holds base/.";
    PlatFailureBox(nullptr, text.c_str(), "ERROR", PLAT_MB_OK | PLAT_MB_ICONSTOP);
    return false;
}

// Takes and dispatches messages; on each idle turn draws, swaps, polls the
// race hotkeys and re-creates the window when asked. Returns the exit code:
// the last message's wParam after the exit sequence, or 0 when re-creation
// failed.
int RunMessageLoop() {
    PlatMessage msg;
    bool done = false;
    while (true) {
        if (done) {
            RunExitSequence();
            return static_cast<int>(msg.wParam);
        }
        if (PlatPeekMessage(&msg)) {
            if (msg.message == PLAT_MSG_QUIT) {
                done = true;
            } else {
                PlatDispatchMessage(msg);
            }
            continue;
        }
        // Idle turn: the queue is empty.
        if ((g_active && g_frameFunction && !g_frameFunction()) || g_quitRequested) {
            done = true;
        } else {
            PlatSwapBuffers(g_hWnd);
        }
        PollRaceHotkeys();
        if (g_recreateWindow && !RecreateGameWindow()) return 0;
    }
}

}  // namespace

void PollRaceHotkeys() {
    bool race = g_gameScreen == ScreenRace;
    if (g_keys[PLAT_VK_ESCAPE] && race && !g_raceFinished) {
        g_raceMusic[g_raceMusicIndex].Stop();
        // The engines, tyres and rain wait under the pause menu rather than
        // drone on over a race that stands still; Continue plays them on.
        PauseRaceSounds();
        g_gameScreen = ScreenPause;
    }
    if (g_keys['C'] && !g_hotkeyLatch && race) {
        g_hotkeyLatch = true;
        g_cameraMode += 1;
        if (g_cameraMode > 1) g_cameraMode = 0;
    }
    if (g_keys['F'] && !g_hotkeyLatch && race && !g_raceStarting && !g_raceFinished) {
        g_showFps = !g_showFps;
        g_hotkeyLatch = true;
    }
    if (g_keys[PLAT_VK_SPACE] && !g_hotkeyLatch && race && !g_raceStarting && !g_raceFinished) {
        g_cars[0].ResetIfStuck();
        g_hotkeyLatch = true;
    }
    bool anyHeld = false;
    for (unsigned char key : kLatchKeys) anyHeld = anyHeld || g_keys[key];
    if (!anyHeld) g_hotkeyLatch = false;
}

int GameMain() {
    if (!FindContentFolder()) return 1;
    ReadMenuSettings();  // sets the window size
    ReadCareer();
    StartAudio();
    if (!CreateStoredGameWindow()) {
        StopAudio();
        return 0;
    }
    return RunMessageLoop();
}
