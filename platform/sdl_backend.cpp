// The SDL backend: windows with OpenGL contexts, exact full-screen modes,
// message boxes, cursor and the monotonic clock.
#include "platform/sdl_internal.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool g_videoReady = false;
bool g_haveFullscreenMode = false;
SDL_DisplayMode g_fullscreenMode{};

// Video is up and its display still there. Once the display is lost nothing
// may reach it: SDL would wait forever for its replies.
bool DisplayUsable() { return g_videoReady && !SdlDisplayLost(); }

// Starts video when it is not up yet; true when the display can be used.
bool OpenDisplay() { return SdlEnsureVideo() && !SdlDisplayLost(); }

// At process exit, SDL puts the desktop back, unless there is no display left.
void QuitSdl() {
    if (!SdlDisplayLost()) SDL_Quit();
}

// Sets the attributes SDL uses for the visual of the next OpenGL window.
void ApplyGlAttributes(const PlatPixelFormat& f) {
    int channel = f.colorBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, f.colorBits >= 24 ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, f.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, f.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, f.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// Creates the SDL window for the record with the attributes in force.
SDL_Window* MakeSdlWindow(const PlatWindow& w) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int width = w.clientWidth, height = w.clientHeight;
    if (w.fullscreen) {
        if (g_haveFullscreenMode) {
            flags |= SDL_WINDOW_FULLSCREEN;
            width = g_fullscreenMode.w;
            height = g_fullscreenMode.h;
        } else {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    }
    // A window is never resizable: the game draws and scales its pointer
    // for the size it asked for, so its size hints hold it at that size
    // against the user and tiling window managers alike.
    SDL_Window* sdl = SDL_CreateWindow(w.title.c_str(), 0, 0, width, height, flags);
    if (sdl && w.fullscreen && g_haveFullscreenMode) SDL_SetWindowDisplayMode(sdl, &g_fullscreenMode);
    return sdl;
}

bool CreateWindow(PlatWindow* w) {
    if (!OpenDisplay()) return false;
    ApplyGlAttributes(w->format);
    w->sdl = MakeSdlWindow(*w);
    SdlWatchWindowDisplay(w->sdl);
    return w->sdl != nullptr;
}

bool DestroyWindow(PlatWindow* w) {
    if (!w->sdl) return false;
    if (!SdlDisplayLost()) SDL_DestroyWindow(w->sdl);  // else gone with its display
    w->sdl = nullptr;
    return true;
}

void ShowWindow(PlatWindow* w) {
    if (SdlDisplayLost()) return;
    SDL_ShowWindow(w->sdl);
    SDL_RaiseWindow(w->sdl);  // raises and asks for the keyboard focus
}

void GetClientSize(PlatWindow* w, int* width, int* height) { SDL_GetWindowSize(w->sdl, width, height); }

bool SetDisplayMode(int width, int height, int colorBits) {
    if (!OpenDisplay()) return false;
    // SDL would quietly take the nearest mode; only an exact size will do.
    bool found = false;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w != width || m.h != height) continue;
        if (!found || static_cast<int>(SDL_BITSPERPIXEL(m.format)) == colorBits) g_fullscreenMode = m;
        found = true;
    }
    g_haveFullscreenMode = found;
    return found;
}

void RestoreDisplayMode() {
    g_haveFullscreenMode = false;
    if (!DisplayUsable()) return;
    // Leaving full screen puts the desktop's mode back.
    PlatWindow* w = PlatCurrentGameWindow();
    if (w && w->sdl && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN)) SDL_SetWindowFullscreen(w->sdl, 0);
}

bool ChoosePixelFormat(PlatWindow*, const PlatPixelFormat& want) {
    bool colorOk = want.colorBits == 15 || want.colorBits == 16 || want.colorBits == 24 || want.colorBits == 32;
    bool depthOk = want.depthBits >= 0 && want.depthBits <= 32;
    bool stencilOk = want.stencilBits >= 0 && want.stencilBits <= 8;
    return colorOk && depthOk && stencilOk;
}

bool SetPixelFormat(PlatWindow* w, const PlatPixelFormat& format) {
    // The visual of an X window is fixed when it is made, so the window is
    // made again with the new attributes (it is still hidden).
    if (SdlDisplayLost()) return false;
    ApplyGlAttributes(format);
    SDL_Window* replacement = MakeSdlWindow(*w);
    if (!replacement) {
        ApplyGlAttributes(w->format);
        return false;
    }
    SDL_DestroyWindow(w->sdl);
    w->sdl = replacement;
    return true;
}

bool CreateContext(PlatGLContext* c) {
    if (SdlDisplayLost()) return false;
    SDL_GLContext ctx = SDL_GL_CreateContext(c->window->sdl);
    if (!ctx) return false;
    c->sdl = ctx;
    return true;
}

bool MakeCurrent(PlatWindow* w, PlatGLContext* c) {
    if (!DisplayUsable()) return c == nullptr;
    return SDL_GL_MakeCurrent(w ? w->sdl : nullptr, c ? c->sdl : nullptr) == 0;
}

bool DeleteContext(PlatGLContext* c) {
    if (!c->sdl) return false;
    if (!SdlDisplayLost()) {  // else gone with its display
        if (SDL_GL_GetCurrentContext() == c->sdl) SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(c->sdl);
    }
    c->sdl = nullptr;
    return true;
}

void SwapBuffers(PlatWindow* w) {
    if (!SdlDisplayLost()) SDL_GL_SwapWindow(w->sdl);
}

void* GetProcAddress(const char* name) { return g_videoReady ? SDL_GL_GetProcAddress(name) : nullptr; }

bool SetSwapInterval(int interval) { return DisplayUsable() && SDL_GL_SetSwapInterval(interval) == 0; }

void GetContextBits(int* depthBits, int* stencilBits) {
    if (!g_videoReady || !SDL_GL_GetCurrentContext()) return;
    GLint d = 0, s = 0;
    glGetIntegerv(GL_DEPTH_BITS, &d);
    glGetIntegerv(GL_STENCIL_BITS, &s);
    *depthBits = d;
    *stencilBits = s;
}

// SDL takes in a focus change that comes within 400 ms of a display mode
// change only 200 ms later (unless the opposite change comes first); by
// this many milliseconds after the box, any such change has been taken in.
constexpr Uint32 kHeldFocusChangeMs = 250;
// The longest wait after a box for the keyboard focus to come back.
constexpr Uint32 kFocusReturnMs = 500;

// Shows a box and returns SDL's result. SDL minimises a full-screen window
// in a display mode of its own when it loses the keyboard focus, so that
// the desktop gets its mode back while the player is in another program.
// The game's own box takes the focus too, and answering it must leave the
// game where it was: on screen, full screen, focused again. The box's focus
// change reaches SDL only after the box, at the next event pump, so
// minimising stays off until SDL has taken it in and given the focus back
// to the window that had it, or the wait is over (the window manager gave
// the focus to another window). The events taken in wait in SDL's queue for
// the game.
int ShowBoxLeavingWindowsAsTheyAre(const SDL_MessageBoxData& box, int* pressed) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0", SDL_HINT_OVERRIDE);
    SDL_Window* focused = g_videoReady ? SDL_GetKeyboardFocus() : nullptr;
    const int result = SDL_ShowMessageBox(&box, pressed);
    const Uint32 start = SDL_GetTicks();
    bool left = false;  // SDL saw the focus leave the window
    while (focused && DisplayUsable()) {
        SdlSyncDisplay();  // every event sent so far is queued for the game's connection
        SDL_PumpEvents();
        left = left || SDL_GetKeyboardFocus() != focused;
        const Uint32 waited = SDL_GetTicks() - start;
        const bool back = SDL_GetKeyboardFocus() == focused && (left || waited >= kHeldFocusChangeMs);
        if (back || waited >= kFocusReturnMs) break;
        SDL_Delay(10);
    }
    SDL_ResetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS);  // back to the default or the environment's
    return result;
}

int MessageBox(PlatWindow* owner, const char* text, const char* caption, uint32_t flags) {
    bool yesNo = (flags & 0xF) == PLAT_MB_YESNO;
    const SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDOK, "OK"},
    };
    // Return presses the default button, Esc the other one.
    const bool noIsDefault = (flags & PLAT_MB_DEFBUTTON2) != 0;
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {noIsDefault ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAT_IDYES,
         "Yes"},
        {noIsDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDNO,
         "No"},
    };
    Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
    switch (flags & 0xF0) {
    case PLAT_MB_ICONSTOP: icon = SDL_MESSAGEBOX_ERROR; break;
    case PLAT_MB_ICONEXCLAMATION: icon = SDL_MESSAGEBOX_WARNING; break;
    default: break;
    }
    SDL_MessageBoxData box{};
    box.flags = icon;
    box.window = owner ? owner->sdl : nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = yesNo ? 2 : 1;
    box.buttons = yesNo ? yesNoButtons : okButtons;
    int pressed = -1;
    // No way to show it (no display, or no fonts on the X server): the
    // common code says it on stderr instead.
    if (SdlDisplayLost() || ShowBoxLeavingWindowsAsTheyAre(box, &pressed) != 0 || pressed < 0) return 0;
    return pressed;
}

void ShowCursor(bool show) {
    if (OpenDisplay()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool GetCursorPos(PlatWindow* w, int* x, int* y) {
    if (!OpenDisplay()) return false;
    // Over the window, the position its own motion events gave; the global
    // position can lag behind pointer warps (synthetic input, XTest).
    if (w && w->sdl && SDL_GetMouseFocus() == w->sdl) {
        SDL_GetMouseState(x, y);
        return true;
    }
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    if (w && w->sdl) SDL_GetWindowPosition(w->sdl, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
    return true;
}

bool SetCursorPos(PlatWindow* w, int x, int y) {
    if (!OpenDisplay()) return false;
    if (w && w->sdl) {
        SDL_WarpMouseInWindow(w->sdl, x, y);
        return true;
    }
    return SDL_WarpMouseGlobal(x, y) == 0;
}

// The monotonic clock in ticks of PLAT_CLOCK_FREQUENCY.
int64_t Counter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * PLAT_CLOCK_FREQUENCY + ts.tv_nsec / (1000000000 / PLAT_CLOCK_FREQUENCY);
}

}  // namespace

bool SdlEnsureVideo() {
    if (g_videoReady) return true;
    // A first click on an unfocused window reaches the game, as a click on
    // a focused one does.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Cannot open the display: %s\n", SDL_GetError());
        return false;
    }
    SDL_StopTextInput();
    SdlWatchDisplayLoss();
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(QuitSdl);
    }
    g_videoReady = true;
    return true;
}

bool SdlVideoReady() { return g_videoReady; }

const PlatBackend& PlatSdlBackend() {
    static const PlatBackend ops = {
        SdlPeek,        CreateWindow,       DestroyWindow,     ShowWindow,     GetClientSize,
        SetDisplayMode, RestoreDisplayMode, ChoosePixelFormat, SetPixelFormat, CreateContext,
        MakeCurrent,    DeleteContext,      SwapBuffers,       GetProcAddress, SetSwapInterval,
        GetContextBits, MessageBox,         ShowCursor,        GetCursorPos,   SetCursorPos,
        Counter,
    };
    return ops;
}
