// The backend-independent half of the platform layer: backend selection, the
// window-class registry and dispatch, the posted quit, handle checks, the
// message-box and clock hooks.
#include "platform/backend.h"
#include "platform/fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Chosen lazily by Ops() on first use, or set directly by PlatUseFakeBackend. PlatFakeResetCommon
// leaves it as it is.
const PlatBackend* g_backendOps = nullptr;

// A class may be registered with a null procedure; PlatDispatchMessage then sends its messages to
// PlatDefaultWindowProc.
std::map<std::string, PlatWindowProc> g_classes;
// Every public call checks a handle against this list before the backend sees it, so a destroyed
// or foreign pointer is refused rather than dereferenced.
std::vector<PlatWindow*> g_liveWindows;  // creation order
std::vector<PlatGLContext*> g_liveContexts;
// Set by window creation and by each peeked message that names a live window. On destroy it falls
// back to the newest surviving window.
PlatWindow* g_lastWindow = nullptr;  // the window the cursor functions refer to

// Only one quit can be pending: a second PlatPostQuit before the peek overwrites the exit code.
bool g_quitPosted = false;
int g_quitCode = 0;

PlatMessageBoxHook g_boxHook = nullptr;
PlatClockHook g_clockHook = nullptr;

// The environment is read only on the first call, and only the exact value "fake" selects the fake
// backend; any other value, or none, selects SDL.
const PlatBackend& Ops() {
    if (!g_backendOps) {
        const char* env = std::getenv("TARNVELO_PLATFORM");
        g_backendOps = (env && std::strcmp(env, "fake") == 0) ? &PlatFakeBackendOps() : &PlatSdlBackend();
    }
    return *g_backendOps;
}

// A linear search, like PlatIsLiveWindow, which is cheap for the few handles the game holds.
bool IsLiveContext(const PlatGLContext* context) {
    return context && std::find(g_liveContexts.begin(), g_liveContexts.end(), context) != g_liveContexts.end();
}

}  // namespace

// ---- Backend --------------------------------------------------------------

void PlatUseFakeBackend(bool useFake) { g_backendOps = useFake ? &PlatFakeBackendOps() : &PlatSdlBackend(); }

bool PlatUsingFakeBackend() { return &Ops() == &PlatFakeBackendOps(); }

PlatWindow* PlatCurrentGameWindow() { return g_lastWindow; }

bool PlatIsLiveWindow(const PlatWindow* window) {
    return window && std::find(g_liveWindows.begin(), g_liveWindows.end(), window) != g_liveWindows.end();
}

// Returns the first live window whose SDL window matches, or null when none does.
PlatWindow* PlatFindWindowBySdl(const SDL_Window* sdl) {
    for (PlatWindow* w : g_liveWindows) {
        if (w->sdl == sdl) return w;
    }
    return nullptr;
}

// Contexts are freed before windows, and all registrations, the pending quit and both hooks are
// cleared, leaving the next test a clean state.
void PlatFakeResetCommon() {
    for (PlatGLContext* c : g_liveContexts) delete c;
    for (PlatWindow* w : g_liveWindows) delete w;
    g_liveContexts.clear();
    g_liveWindows.clear();
    g_lastWindow = nullptr;
    g_classes.clear();
    g_quitPosted = false;
    g_quitCode = 0;
    g_boxHook = nullptr;
    g_clockHook = nullptr;
}

// ---- Messages -------------------------------------------------------------

bool PlatPeekMessage(PlatMessage* out) {
    PlatMessage msg;
    if (Ops().peek(&msg)) {
        // A queued message for a window destroyed since it was queued keeps its message but loses
        // its window. Dispatching it then returns 0 without calling any procedure.
        if (msg.window && !PlatIsLiveWindow(msg.window)) msg.window = nullptr;
        if (msg.window) g_lastWindow = msg.window;
        *out = msg;
        return true;
    }
    // The posted quit comes only once the backend queue is empty, so earlier backend messages are
    // delivered first. The flag is cleared, so the quit is returned once.
    if (g_quitPosted) {
        g_quitPosted = false;
        *out = PlatMessage{};
        out->message = PLAT_MSG_QUIT;
        out->wParam = static_cast<uintptr_t>(g_quitCode);
        return true;
    }
    return false;
}

intptr_t PlatDispatchMessage(const PlatMessage& msg) {
    // A quit message carries no window, so it lands here too and returns 0.
    if (!PlatIsLiveWindow(msg.window)) return 0;
    auto it = g_classes.find(msg.window->className);
    if (it == g_classes.end() || !it->second) {
        return PlatDefaultWindowProc(msg.window, msg.message, msg.wParam, msg.lParam);
    }
    return it->second(msg.window, msg.message, msg.wParam, msg.lParam);
}

void PlatPostQuit(int exitCode) {
    g_quitPosted = true;
    g_quitCode = exitCode;
}

intptr_t PlatDefaultWindowProc(PlatWindow* window, uint32_t message, uintptr_t, intptr_t) {
    // Closing destroys nothing by itself here: the game decides through its
    // own procedure. Everything else needs no default action.
    (void)window;
    (void)message;
    return 0;
}

// ---- Window and GL context ------------------------------------------------

bool PlatRegisterClass(const char* className, PlatWindowProc proc) {
    if (!className) return false;
    // emplace never overwrites: a duplicate name returns false and keeps the procedure already
    // registered.
    return g_classes.emplace(className, proc).second;
}

bool PlatUnregisterClass(const char* className) {
    if (!className) return false;
    // Windows already created keep their class name; after this call their messages go to
    // PlatDefaultWindowProc.
    return g_classes.erase(className) == 1;
}

PlatWindow* PlatCreateWindow(const PlatWindowDesc& desc) {
    // Both the class check and the size check happen before anything is allocated.
    if (!desc.className || g_classes.count(desc.className) == 0) return nullptr;
    if (desc.clientWidth <= 0 || desc.clientHeight <= 0) return nullptr;
    auto* window = new PlatWindow;
    window->className = desc.className;
    window->title = desc.title ? desc.title : "";
    window->clientWidth = desc.clientWidth;
    window->clientHeight = desc.clientHeight;
    window->fullscreen = desc.fullscreen;
    if (!Ops().createWindow(window)) {
        delete window;
        return nullptr;
    }
    // A window is listed only after the backend has made it, so a failed creation leaves no trace.
    g_liveWindows.push_back(window);
    g_lastWindow = window;
    return window;
}

bool PlatDestroyWindow(PlatWindow* window) {
    if (!PlatIsLiveWindow(window)) return false;
    // A context made for this window cannot outlive it.
    for (PlatGLContext* c : g_liveContexts) {
        if (c->window == window) c->window = nullptr;
    }
    // The window is unlisted and freed even when the backend reports failure; only the result
    // reflects that failure.
    bool ok = Ops().destroyWindow(window);
    g_liveWindows.erase(std::find(g_liveWindows.begin(), g_liveWindows.end(), window));
    // For example, with windows A, B and C live and C current, destroying C makes B current.
    if (g_lastWindow == window) g_lastWindow = g_liveWindows.empty() ? nullptr : g_liveWindows.back();
    delete window;
    return ok;
}

void PlatShowWindow(PlatWindow* window) {
    if (PlatIsLiveWindow(window)) Ops().showWindow(window);
}

void PlatGetClientSize(PlatWindow* window, int* width, int* height) {
    int w = 0, h = 0;
    // A dead handle reports 0 by 0.
    if (PlatIsLiveWindow(window)) Ops().getClientSize(window, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

// The returned pointer stays valid only while the window lives.
const char* PlatGetWindowTitle(PlatWindow* window) { return PlatIsLiveWindow(window) ? window->title.c_str() : ""; }

bool PlatSetDisplayMode(int width, int height, int colorBits) {
    if (width <= 0 || height <= 0) return false;
    return Ops().setDisplayMode(width, height, colorBits);
}

void PlatRestoreDisplayMode() { Ops().restoreDisplayMode(); }

bool PlatChoosePixelFormat(PlatWindow* window, const PlatPixelFormat& want) {
    if (!PlatIsLiveWindow(window)) return false;
    return Ops().choosePixelFormat(window, want);
}

bool PlatSetPixelFormat(PlatWindow* window, const PlatPixelFormat& format) {
    if (!PlatIsLiveWindow(window)) return false;
    if (!Ops().setPixelFormat(window, format)) return false;
    // Recorded only on backend success. PlatCreateContext requires formatSet, so the order is
    // create window, set pixel format, create context.
    window->format = format;
    window->formatSet = true;
    return true;
}

PlatGLContext* PlatCreateContext(PlatWindow* window) {
    if (!PlatIsLiveWindow(window) || !window->formatSet) return nullptr;
    auto* context = new PlatGLContext;
    context->window = window;
    if (!Ops().createContext(context)) {
        delete context;
        return nullptr;
    }
    g_liveContexts.push_back(context);
    return context;
}

bool PlatMakeCurrent(PlatWindow* window, PlatGLContext* context) {
    // Both null releases the current context. Exactly one null fails the liveness checks below and
    // returns false.
    if (!window && !context) return Ops().makeCurrent(nullptr, nullptr);
    if (!PlatIsLiveWindow(window) || !IsLiveContext(context)) return false;
    return Ops().makeCurrent(window, context);
}

bool PlatDeleteContext(PlatGLContext* context) {
    if (!IsLiveContext(context)) return false;
    // As with windows, the context is unlisted and freed whatever the backend returns.
    bool ok = Ops().deleteContext(context);
    g_liveContexts.erase(std::find(g_liveContexts.begin(), g_liveContexts.end(), context));
    delete context;
    return ok;
}

void PlatSwapBuffers(PlatWindow* window) {
    if (PlatIsLiveWindow(window)) Ops().swapBuffers(window);
}

void* PlatGetProcAddress(const char* name) { return name ? Ops().getProcAddress(name) : nullptr; }

bool PlatSetSwapInterval(int interval) { return Ops().setSwapInterval(interval); }

void PlatGetContextBits(int* depthBits, int* stencilBits) {
    int d = 0, s = 0;
    Ops().getContextBits(&d, &s);
    if (depthBits) *depthBits = d;
    if (stencilBits) *stencilBits = s;
}

// ---- Message boxes --------------------------------------------------------

namespace {

// The button a box takes when nobody can answer it: its default button.
int DefaultAnswer(uint32_t flags) {
    // The low four bits select the buttons. Anything but Yes/No is answered OK; for example,
    // 0x4|0x100 gives No and 0x4|0x30 gives Yes.
    if ((flags & 0xF) != PLAT_MB_YESNO) return PLAT_IDOK;
    return (flags & PLAT_MB_DEFBUTTON2) ? PLAT_IDNO : PLAT_IDYES;
}

int ShowBox(PlatWindow* owner, const char* text, const char* caption, uint32_t flags, bool alsoStderr) {
    const char* t = text ? text : "";
    const char* c = caption ? caption : "";
    // A failure box writes to stderr here, first, so the later stderr line is skipped and the text
    // appears once.
    if (alsoStderr) std::fprintf(stderr, "%s: %s\n", c, t);
    // The fake backend records every box, even one a hook answers.
    if (PlatUsingFakeBackend()) PlatFakeRecordBox(t, c, flags);
    // A hook bypasses the backend and the stderr fallback, and its return value is passed through
    // unchanged, even 0.
    if (g_boxHook) return g_boxHook(t, c, flags);
    if (!PlatIsLiveWindow(owner)) owner = nullptr;
    const int pressed = Ops().messageBox(owner, t, c, flags);
    // The backend returns 0 when no box could be shown.
    if (pressed > 0) return pressed;
    // Nobody can answer. A question takes its default answer, which its
    // asker chose to be the one that keeps the program going, and says so.
    const int answer = DefaultAnswer(flags);
    if (!alsoStderr) std::fprintf(stderr, "%s: %s\n", c, t);
    if ((flags & 0xF) == PLAT_MB_YESNO)
        std::fprintf(stderr, "(No box could be shown to ask this: the answer taken is %s.)\n",
                     answer == PLAT_IDYES ? "Yes" : "No");
    return answer;
}

}  // namespace

int PlatMessageBox(PlatWindow* owner, const char* text, const char* caption, uint32_t flags) {
    return ShowBox(owner, text, caption, flags, false);
}

int PlatFailureBox(PlatWindow* owner, const char* text, const char* caption, uint32_t flags) {
    return ShowBox(owner, text, caption, flags, true);
}

void PlatSetMessageBoxHook(PlatMessageBoxHook hook) { g_boxHook = hook; }

// ---- Cursor ---------------------------------------------------------------

void PlatShowCursor(bool show) { Ops().showCursor(show); }

bool PlatGetCursorPos(int* x, int* y) {
    int cx = 0, cy = 0;
    // The cursor window may be null; the SDL backend then reports global screen coordinates.
    bool ok = Ops().getCursorPos(g_lastWindow, &cx, &cy);
    if (x) *x = cx;
    if (y) *y = cy;
    return ok;
}

bool PlatSetCursorPos(int x, int y) { return Ops().setCursorPos(g_lastWindow, x, y); }

// ---- Clock ----------------------------------------------------------------

bool PlatQueryPerformanceCounter(int64_t* ticks) {
    if (!ticks) return false;
    *ticks = g_clockHook ? g_clockHook() : Ops().counter();
    return true;
}

bool PlatQueryPerformanceFrequency(int64_t* ticksPerSecond) {
    // The frequency is fixed, whichever backend or hook supplies the counter.
    if (!ticksPerSecond) return false;
    *ticksPerSecond = PLAT_CLOCK_FREQUENCY;
    return true;
}

uint32_t PlatTimeMs() {
    int64_t ticks = 0;
    PlatQueryPerformanceCounter(&ticks);
    // Each millisecond is 10,000 ticks, so 25,000,000 ticks give 2500. The cast wraps modulo 2^32,
    // about every 49.7 days.
    return static_cast<uint32_t>(ticks / (PLAT_CLOCK_FREQUENCY / 1000));
}

void PlatSetClockHook(PlatClockHook hook) { g_clockHook = hook; }
