// SDL events turned into the game's messages, one message per peek.
#include "platform/sdl_internal.h"

#include <SDL.h>

#include <deque>

namespace {

// Messages made from one SDL event beyond the first wait here.
std::deque<PlatMessage> g_pending;

// Packs x into the low 16 bits and y into the high 16, each cut to 16 bits: (300, 200) gives
// 0x012C | 0x00C8 << 16 = 0x00C8012C, and x = -1 becomes 0xFFFF.
intptr_t PackXY(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

PlatMessage Make(PlatWindow* window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    PlatMessage m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// Null when SDL knows no window with this id or the backend has no window for that SDL window.
PlatWindow* WindowOf(uint32_t windowId) {
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    PlatWindow* w = sdl ? PlatFindWindowBySdl(sdl) : nullptr;
    return w;
}

// Appends the messages of one event to g_pending.
void Translate(const SDL_Event& e) {
    switch (e.type) {
    // A quit event names no window, so the close goes to the current game window.
    case SDL_QUIT: g_pending.push_back(Make(PlatCurrentGameWindow(), PLAT_MSG_CLOSE)); break;
    case SDL_WINDOWEVENT: {
        PlatWindow* w = WindowOf(e.window.windowID);
        // Window events for windows the backend does not know are dropped.
        if (!w) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: g_pending.push_back(Make(w, PLAT_MSG_CLOSE)); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            g_pending.push_back(Make(w, PLAT_MSG_SIZE, 0, PackXY(e.window.data1, e.window.data2)));
            break;
        // Minimising deactivates with lParam 1, the same flag a focus loss sends while the window
        // is minimised.
        case SDL_WINDOWEVENT_MINIMIZED: g_pending.push_back(Make(w, PLAT_MSG_ACTIVATE, 0, 1)); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: g_pending.push_back(Make(w, PLAT_MSG_ACTIVATE, 1, 0)); break;
        // lParam tells the game whether the window lost focus by being minimised (1) or not (0).
        case SDL_WINDOWEVENT_FOCUS_LOST:
            g_pending.push_back(
                Make(w, PLAT_MSG_ACTIVATE, 0, (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MINIMIZED) ? 1 : 0));
            break;
        default: break;
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uintptr_t vk = SdlKeyToVirtualKey(e.key.keysym.sym);
        if (vk == 0) break;  // a key the game has no code for sends nothing
        PlatWindow* w = WindowOf(e.key.windowID);
        // Key events still reach the game when their window is unknown, unlike mouse and window
        // events, which are dropped.
        if (!w) w = PlatCurrentGameWindow();
        g_pending.push_back(Make(w, e.type == SDL_KEYDOWN ? PLAT_MSG_KEYDOWN : PLAT_MSG_KEYUP, vk));
        break;
    }
    case SDL_MOUSEMOTION: {
        PlatWindow* w = WindowOf(e.motion.windowID);
        if (w) g_pending.push_back(Make(w, PLAT_MSG_MOUSEMOVE, 0, PackXY(e.motion.x, e.motion.y)));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        PlatWindow* w = WindowOf(e.button.windowID);
        if (!w) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t msg = 0;
        // Only the left and right buttons have messages; any other button leaves msg at 0 and
        // queues nothing.
        if (e.button.button == SDL_BUTTON_LEFT) msg = down ? PLAT_MSG_LBUTTONDOWN : PLAT_MSG_LBUTTONUP;
        if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? PLAT_MSG_RBUTTONDOWN : PLAT_MSG_RBUTTONUP;
        if (msg) g_pending.push_back(Make(w, msg, 0, PackXY(e.button.x, e.button.y)));
        break;
    }
    default: break;
    }
}

}  // namespace

uintptr_t SdlKeyToVirtualKey(int key) {
    // SDL's letter codes run contiguously, so SDLK_c gives 'A' + 2 = 'C'; F5 below gives 0x70 + 4
    // = 0x74 and keypad 3 gives 0x61 + 2 = 0x63.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PLAT_VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return PLAT_VK_ESCAPE;
    case SDLK_SPACE: return PLAT_VK_SPACE;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return PLAT_VK_LEFT;
    case SDLK_UP: return PLAT_VK_UP;
    case SDLK_RIGHT: return PLAT_VK_RIGHT;
    case SDLK_DOWN: return PLAT_VK_DOWN;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    // Keypad 0 sits outside the keypad 1..9 run in SDL's key codes, so it has its own case.
    case SDLK_KP_0: return 0x60;
    default: return 0;
    }
}

// SDL is polled only when nothing is queued, and polling stops at the first event that yields a
// message, so the rest stay in SDL's queue for later peeks; the display is checked before each
// poll so SDL is not asked once it is lost.
bool SdlPeek(PlatMessage* out) {
    // Static, so the close for a lost display is queued only once per process.
    static bool lossReported = false;
    if (g_pending.empty() && SdlVideoReady() && !SdlDisplayLost()) {
        SDL_Event e;
        while (g_pending.empty() && !SdlDisplayLost() && SDL_PollEvent(&e)) Translate(e);
    }
    // The close goes behind any messages still queued, so those are handed out first.
    if (SdlDisplayLost() && !lossReported) {
        // Without its display the game ends as when its window is closed.
        lossReported = true;
        g_pending.push_back(Make(PlatCurrentGameWindow(), PLAT_MSG_CLOSE));
    }
    // False with nothing queued, including after the loss close was taken.
    if (g_pending.empty()) return false;
    *out = g_pending.front();
    g_pending.pop_front();
    return true;
}
