#include "shell/window_proc.h"

#include "race/camera.h"
#include "shell/game_main.h"
#include "shell/screen_state.h"
#include "shell/window.h"

bool g_keys[kKeyCount] = {};
int g_mouseX = 0;
int g_mouseY = 0;

intptr_t GameWindowProc(PlatWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case PLAT_MSG_SIZE:
        ResizeView(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
        return 0;
    case PLAT_MSG_ACTIVATE:
        g_active = (lParam & 0xFFFF) == 0;  // frames stop only while minimised
        return 0;
    case PLAT_MSG_CLOSE:
        PlatPostQuit(0);
        return 0;
    case PLAT_MSG_KEYDOWN:
    case PLAT_MSG_KEYUP:
        if (wParam < kKeyCount) g_keys[wParam] = message == PLAT_MSG_KEYDOWN;
        return 0;
    case PLAT_MSG_SYSCOMMAND:
        if (wParam == PLAT_SC_SCREENSAVE || wParam == PLAT_SC_MONITORPOWER) return 0;
        break;
    case PLAT_MSG_MOUSEMOVE:
        // In a race the mouse does not steer: the cursor is kept centred.
        if (g_gameScreen == ScreenRace) UpdateMouseSteer();
        return 0;
    case PLAT_MSG_LBUTTONDOWN:
    case PLAT_MSG_LBUTTONUP:
    case PLAT_MSG_RBUTTONDOWN:
    case PLAT_MSG_RBUTTONUP:
        // Menu hover and clicks are handled by the menus.
        return 0;
    default:
        break;
    }
    return PlatDefaultWindowProc(window, message, wParam, lParam);
}
