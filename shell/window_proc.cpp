/*
 * Turns window messages into game input and runs the menus' mouse logic. Mouse moves go to
 * MenuHoverTest, which sets the hover flags the menu drawing reads. Left clicks go to
 * MenuClickTest, which picks the item under the cursor and hands its action to Perform. Perform
 * changes the shared screen, career, car and settings globals and starts or ends races through
 * replaceable function pointers. A RaceSelection snapshot is taken first so that a refused race
 * load puts the selections back.
 */
#include "shell/window_proc.h"

#include "game/career.h"
#include "game/game_sounds.h"
#include "game/input.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "race/camera.h"
#include "race/race_start.h"
#include "shell/game_main.h"
#include "shell/menu_screens.h"
#include "shell/menus.h"
#include "shell/window.h"

#include <cstdlib>

int g_mouseX = 0;
int g_mouseY = 0;

int g_quickRaceTrack = 1;
int g_maxCarModel = 11;
// This value counts from 1, while ResolutionIndexForWidth and the window-size index count from 0.
int g_optionsResolution = 2;
bool g_shopButtonPressed = false;

namespace {

// The race selections a race start may change; put back when the race is
// refused, so that the player stays where the click came from.
struct RaceSelection {
    int screen = g_gameScreen;
    bool careerMode = g_careerMode;
    bool careerSession = g_careerSession;
    int quickRaceTrack = g_quickRaceTrack;
    int playerCarModel = g_playerCarModel;
    int careerTrack = g_careerTrack;

    void Restore() const {
        g_gameScreen = screen;
        g_careerMode = careerMode;
        g_careerSession = careerSession;
        g_quickRaceTrack = quickRaceTrack;
        g_playerCarModel = playerCarModel;
        g_careerTrack = careerTrack;
    }
};

// Loads the track chosen by the action; a refused race puts the selections
// back and the click ends there.
bool StartRace(const RaceSelection& before, int track) {
    // Only a refused load rolls back; an accepted one keeps the new screen and selections.
    if (g_loadRaceFunction(track)) return true;
    before.Restore();
    return false;
}

// A quick race on a random track 1..9 with a random car among the first
// `carChoices` types.
bool StartQuickRace(const RaceSelection& before, int carChoices) {
    g_gameScreen = ScreenRace;
    g_careerMode = false;
    g_careerSession = false;
    // rand() % 9 + 1 is 1..9, so 17 gives 9; the car is 0..carChoices-1.
    g_quickRaceTrack = std::rand() % 9 + 1;
    g_playerCarModel = std::rand() % carChoices;
    return StartRace(before, g_quickRaceTrack);
}

// Indexes outside 0..kCarTypeSlots-1 count as closed, so this check never reads past g_carOpen.
bool CarOpen(int model) { return model >= 0 && model < kCarTypeSlots && g_carOpen[model]; }

// Swaps a for b and b for a and leaves any other value as it is. With 16 and 32, 16 becomes 32 and
// 24 stays 24.
int SwapBits(int value, int a, int b) { return value == a ? b : value == b ? a : value; }

// Performs the item's action; false when the click ends without its sound
// and slide-in (a refused race).
bool Perform(MenuAction action) {
    // Built before the switch, so it holds the selections as they were before this action.
    const RaceSelection before;
    switch (action) {
    case ActNone: return false;
    case ActCareerMenu: g_gameScreen = ScreenCareer; return true;
    // A quick race from the menu draws among the first 3 car types; restarting a quick race draws
    // among 6.
    case ActQuickRace: return StartQuickRace(before, 3);
    case ActOptionsMenu: {
        g_gameScreen = ScreenOptions;
        // The options screen opens with the current window size selected; a width with no index
        // (-1) keeps the earlier choice.
        const int index = ResolutionIndexForWidth(g_windowWidth);
        if (index >= 0) g_optionsResolution = index + 1;
        return true;
    }
    case ActQuitMenu: g_gameScreen = ScreenQuitConfirm; return true;
    case ActQuit: g_quitRequested = true; return true;
    case ActMainMenu: g_gameScreen = ScreenMainMenu; return true;
    case ActNewCareer:
        g_gameScreen = ScreenGarage;
        ResetCareer();
        return true;
    case ActContinueCareer:
    case ActGarage: g_gameScreen = ScreenGarage; return true;
    case ActNextCar:
        // Steps only to the neighbouring type, and only when it is open, so a closed neighbour
        // blocks the way to open types beyond it.
        if (g_playerCarModel < g_maxCarModel && CarOpen(g_playerCarModel + 1)) ++g_playerCarModel;
        return true;
    case ActPreviousCar:
        if (g_playerCarModel > 0 && CarOpen(g_playerCarModel - 1)) --g_playerCarModel;
        return true;
    case ActCareerRace:
        g_gameScreen = ScreenRace;
        g_careerMode = true;
        g_careerSession = true;
        // A career race runs on the track of the current stage.
        g_careerTrack = g_careerStage;
        return StartRace(before, g_careerTrack);
    case ActGarageBack:
        g_gameScreen = ScreenCareer;
        // Leaving the garage with a closed car selected falls back to type 0.
        if (!CarOpen(g_playerCarModel)) g_playerCarModel = 0;
        return true;
    case ActContinueRace:
        g_gameScreen = ScreenRace;
        if (g_musicOn) g_raceMusic[g_raceMusicIndex].Play();
        ResumeRaceSounds();
        return true;
    case ActRestartRace:
        // Loading a race releases the one that is loaded, so a refused
        // restart leaves the paused race as it was.
        if (!g_careerSession) return StartQuickRace(before, 6);
        g_gameScreen = ScreenRace;
        return StartRace(before, g_careerTrack);
    case ActLeaveRace:
        if (g_careerSession) {
            g_gameScreen = ScreenGarage;
        } else {
            g_gameScreen = ScreenMainMenu;
            // A quick race's player goes back to car 0 and track 1, while a career session keeps
            // both for the garage.
            g_playerCarModel = 0;
            g_careerTrack = 1;
        }
        g_careerMode = false;
        g_careerSession = false;
        // The race is unloaded before its sounds are stopped.
        g_unloadRaceFunction();
        g_stopRaceSoundsFunction();
        return true;
    case ActAcceptOptions:
        // Only the new size and the flag are written here; the window itself is not touched by
        // this action.
        WindowSizeForResolution(g_optionsResolution - 1, &g_windowWidth, &g_windowHeight);
        g_recreateWindow = true;
        return true;
    // Cycles 1, 2, 3, 1; a value above 3 also wraps to 1.
    case ActCycleResolution: g_optionsResolution = g_optionsResolution >= 3 ? 1 : g_optionsResolution + 1; return true;
    case ActToggleColorBits: g_colorBits = SwapBits(g_colorBits, 16, 32); return true;
    case ActToggleDepthBits: g_depthBits = SwapBits(g_depthBits, 16, 24); return true;
    case ActToggleSound: g_soundOn = !g_soundOn; return true;
    case ActToggleMusic:
        g_musicOn = !g_musicOn;
        // Turning music on plays the menu tune; turning it off rewinds it.
        if (g_musicOn)
            g_menuMusic.Play();
        else
            g_menuMusic.Rewind();
        return true;
    case ActShopButton: g_shopButtonPressed = true; return true;
    }
    // Reached only for a value outside the listed actions, which counts as not performed.
    return false;
}

}  // namespace

bool (*g_loadRaceFunction)(int track) = LoadRace;
void (*g_unloadRaceFunction)() = UnloadRace;
void (*g_stopRaceSoundsFunction)() = StopRaceSounds;

// Items with a negative slot never highlight, and each miss clears its flag as the loop goes. The
// first hit sets its flag and ends the scan, playing the hover sound only when the flag was off,
// so resting on an item plays it once.
bool MenuHoverTest() {
    const MenuScreen* screen = FindMenuScreen(g_gameScreen);
    if (!screen) return false;
    for (int i = 0; i < screen->itemCount; ++i) {
        const MenuItem& item = screen->items[i];
        if (item.slot < 0) continue;
        if (!MenuRectHolds(item.rect, g_mouseX, g_mouseY)) {
            g_menuItemHover[item.slot] = false;
            continue;
        }
        // Items after the one hit keep their flags.
        if (!g_menuItemHover[item.slot] && g_soundOn) g_sndMenuHover.Play();
        g_menuItemHover[item.slot] = true;
        return true;
    }
    return false;
}

bool MenuClickTest() {
    const MenuScreen* screen = FindMenuScreen(g_gameScreen);
    if (!screen) return false;
    for (int i = 0; i < screen->itemCount; ++i) {
        const MenuItem& item = screen->items[i];
        // ActNone items never take a click; the first item whose rect holds the cursor and whose
        // action applies wins.
        if (item.action == ActNone || !MenuRectHolds(item.rect, g_mouseX, g_mouseY)) continue;
        // "Race" answers only while the selected car is open.
        if (item.action == ActCareerRace && !CarOpen(g_playerCarModel)) continue;
        // A refused action ends the click silently and without slide-in, and the remaining items
        // are not tried.
        if (!Perform(item.action)) return false;
        if (g_soundOn && item.sound == ClickSound) g_sndMenuClick.Play();
        if (g_soundOn && item.sound == HoverSound) g_sndMenuHover.Play();
        // Clears the highlights and restarts the slide-in for whatever screen the action led to.
        StartMenuSlideIn();
        return true;
    }
    return false;
}

intptr_t GameWindowProc(PlatWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case PLAT_MSG_SIZE:
        // The new client width is in the low 16 bits of lParam, and the height is in the next 16.
        ResizeView(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
        return 0;
    case PLAT_MSG_ACTIVATE:
        g_active = (lParam & 0xFFFF) == 0;  // frames stop only while minimised
        return 0;
    case PLAT_MSG_CLOSE: PlatPostQuit(0); return 0;
    case PLAT_MSG_KEYDOWN:
    case PLAT_MSG_KEYUP:
        // Key codes at or above kKeyCount are ignored, so g_keys is never indexed past its end.
        if (wParam < kKeyCount) g_keys[wParam] = message == PLAT_MSG_KEYDOWN;
        return 0;
    case PLAT_MSG_SYSCOMMAND:
        // Returning 0 swallows the screen saver and monitor power-off; other system commands reach
        // the default procedure.
        if (wParam == PLAT_SC_SCREENSAVE || wParam == PLAT_SC_MONITORPOWER) return 0;
        break;
    case PLAT_MSG_MOUSEMOVE:
        // In a race the mouse does not steer: the cursor is kept centred.
        if (g_gameScreen == ScreenRace) {
            UpdateMouseSteer();
            return 0;
        }
        // A hit falls through to the default procedure; a miss ends here with 0.
        if (MenuHoverTest()) break;
        return 0;
    case PLAT_MSG_LBUTTONDOWN:
        // Clicks during a race do nothing, and in a menu only a click that was acted on goes on to
        // the default procedure.
        if (g_gameScreen != ScreenRace && MenuClickTest()) break;
        return 0;
    case PLAT_MSG_LBUTTONUP:
    case PLAT_MSG_RBUTTONDOWN:
    // These button messages are consumed with 0 and do nothing.
    case PLAT_MSG_RBUTTONUP: return 0;
    default: break;
    }
    return PlatDefaultWindowProc(window, message, wParam, lParam);
}
