// The fake backend: no display. Messages come from a script, windows and
// contexts are records, boxes and calls are recorded, and the clock moves only
// when a test advances it.
#include "platform/backend.h"
#include "platform/fake_platform.h"

#include <algorithm>
#include <deque>
#include <set>

namespace {

// An idle entry makes one peek report no message; any other entry delivers msg.
struct ScriptEntry {
    bool idle = false;
    PlatMessage msg;
};

// All fake state sits in one record, so PlatFakeReset can restore every default with a single
// assignment.
struct FakeState {
    std::deque<ScriptEntry> script;
    std::function<void()> idleHook;
    std::vector<std::pair<int, int>> modes{{640, 480}, {800, 600}, {1024, 768}};
    int modeWidth = 0, modeHeight = 0;
    std::set<PlatFakeStep> failing;
    std::vector<PlatFakeBox> boxes;
    std::vector<std::string> calls;
    std::function<void(const std::string&)> observer;
    int swaps = 0;
    bool boxesShown = true;
    std::vector<int> swapIntervals{-1, 0, 1};
    int swapInterval = 0;
    bool cursorVisible = true;
    int cursorX = 0, cursorY = 0;
    int64_t clock = 0;
    PlatGLContext* current = nullptr;
};

// A function-local static is built on first use, so it exists before any caller touches it.
FakeState& State() {
    static FakeState state;
    return state;
}

bool Fails(PlatFakeStep step) { return State().failing.count(step) != 0; }

// The name is appended before the observer runs, so the observer already sees it in PlatFakeCalls.
void Call(const char* name) {
    State().calls.emplace_back(name);
    if (State().observer) State().observer(name);
}

// The idle hook runs only on an empty script and may refill it, which is why emptiness is tested
// again. The window is filled in when the message is taken, not when it is pushed.
bool Peek(PlatMessage* out) {
    FakeState& s = State();
    if (s.script.empty() && s.idleHook) s.idleHook();
    if (s.script.empty()) return false;
    // The entry is copied before pop_front destroys the front element.
    ScriptEntry entry = s.script.front();
    s.script.pop_front();
    if (entry.idle) return false;
    *out = entry.msg;
    out->window = PlatCurrentGameWindow();
    return true;
}

// Each operation records its call before consulting the failure set, so failed calls still appear
// in PlatFakeCalls.
bool CreateWindow(PlatWindow*) {
    Call("CreateWindow");
    return !Fails(PlatFakeStep::CreateWindow);
}

bool DestroyWindow(PlatWindow*) {
    Call("DestroyWindow");
    return !Fails(PlatFakeStep::DestroyWindow);
}

void ShowWindow(PlatWindow*) { Call("ShowWindow"); }

// The asked client size is reported as the live one, and no call is recorded.
void GetClientSize(PlatWindow* window, int* width, int* height) {
    *width = window->clientWidth;
    *height = window->clientHeight;
}

// Only a listed mode succeeds and the colour depth is ignored; a refused request, such as 1280x720
// against the default list, leaves the previous mode in place.
bool SetDisplayMode(int width, int height, int) {
    Call("SetDisplayMode");
    for (const auto& m : State().modes) {
        if (m.first == width && m.second == height) {
            State().modeWidth = width;
            State().modeHeight = height;
            return true;
        }
    }
    return false;
}

void RestoreDisplayMode() {
    Call("RestoreDisplayMode");
    State().modeWidth = State().modeHeight = 0;
}

bool ChoosePixelFormat(PlatWindow*, const PlatPixelFormat&) {
    Call("ChoosePixelFormat");
    return !Fails(PlatFakeStep::ChoosePixelFormat);
}

bool SetPixelFormat(PlatWindow*, const PlatPixelFormat&) {
    Call("SetPixelFormat");
    return !Fails(PlatFakeStep::SetPixelFormat);
}

bool CreateContext(PlatGLContext*) {
    Call("CreateContext");
    return !Fails(PlatFakeStep::CreateContext);
}

// A null context means release; it is recorded and can fail separately as ReleaseCurrent. The
// current context is what GetContextBits reads.
bool MakeCurrent(PlatWindow*, PlatGLContext* context) {
    if (!context) {
        Call("ReleaseCurrent");
        if (Fails(PlatFakeStep::ReleaseCurrent)) return false;
        State().current = nullptr;
        return true;
    }
    Call("MakeCurrent");
    if (Fails(PlatFakeStep::MakeCurrent)) return false;
    State().current = context;
    return true;
}

bool DeleteContext(PlatGLContext* context) {
    Call("DeleteContext");
    // The current context is cleared even when the deletion is told to fail.
    if (State().current == context) State().current = nullptr;
    return !Fails(PlatFakeStep::DeleteContext);
}

void SwapBuffers(PlatWindow*) {
    Call("SwapBuffers");
    ++State().swaps;
}

void* GetProcAddress(const char*) { return nullptr; }

// A refused interval leaves the interval in force unchanged.
bool SetSwapInterval(int interval) {
    Call("SetSwapInterval");
    const std::vector<int>& offered = State().swapIntervals;
    if (std::find(offered.begin(), offered.end(), interval) == offered.end()) return false;
    State().swapInterval = interval;
    return true;
}

void GetContextBits(int* depthBits, int* stencilBits) {
    PlatGLContext* c = State().current;
    // With no current context, or one without a window, the outputs are left as the caller set
    // them.
    if (c && c->window) {
        *depthBits = c->window->format.depthBits;
        *stencilBits = c->window->format.stencilBits;
    }
}

// The box is answered at once: OK, or No to a question. A fake told that
// boxes cannot be shown answers nothing, as a display without them does.
int MessageBox(PlatWindow*, const char*, const char*, uint32_t flags) {
    if (!State().boxesShown) return 0;
    // The box type is compared in the low four flag bits; any type other than PLAT_MB_YESNO is
    // answered with OK.
    return (flags & 0xF) == PLAT_MB_YESNO ? PLAT_IDNO : PLAT_IDOK;
}

void ShowCursor(bool show) { State().cursorVisible = show; }

// The window is ignored: every window sees the same position, and the call always succeeds.
bool GetCursorPos(PlatWindow*, int* x, int* y) {
    *x = State().cursorX;
    *y = State().cursorY;
    return true;
}

bool SetCursorPos(PlatWindow*, int x, int y) {
    State().cursorX = x;
    State().cursorY = y;
    return true;
}

int64_t Counter() { return State().clock; }

}  // namespace

const PlatBackend& PlatFakeBackendOps() {
    // Aggregate initialisation is positional, so this order must follow PlatBackend's member
    // order.
    static const PlatBackend ops = {
        Peek,           CreateWindow,       DestroyWindow,     ShowWindow,     GetClientSize,
        SetDisplayMode, RestoreDisplayMode, ChoosePixelFormat, SetPixelFormat, CreateContext,
        MakeCurrent,    DeleteContext,      SwapBuffers,       GetProcAddress, SetSwapInterval,
        GetContextBits, MessageBox,         ShowCursor,        GetCursorPos,   SetCursorPos,
        Counter,
    };
    return ops;
}

// MessageBox above records nothing; boxes reach this list only through this function.
void PlatFakeRecordBox(const char* text, const char* caption, uint32_t flags) {
    State().boxes.push_back(PlatFakeBox{text, caption, flags});
}

void PlatFakeReset() {
    PlatFakeResetCommon();
    // Replacing the whole record resets script, records, clock, modes, swap intervals and cursor
    // together.
    State() = FakeState{};
}

void PlatFakePushMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ScriptEntry e;
    e.msg.message = message;
    e.msg.wParam = wParam;
    e.msg.lParam = lParam;
    // The message's window is left unset here; Peek fills it in.
    State().script.push_back(e);
}

// A turn count of zero or less appends nothing.
void PlatFakePushIdle(int turns) {
    for (int i = 0; i < turns; ++i) {
        ScriptEntry e;
        e.idle = true;
        State().script.push_back(e);
    }
}

void PlatFakeSetIdleHook(std::function<void()> hook) { State().idleHook = std::move(hook); }

void PlatFakeSetDisplayModes(std::vector<std::pair<int, int>> modes) { State().modes = std::move(modes); }

// The failure set makes repeats harmless: failing a step twice equals once, and one clear undoes
// it.
void PlatFakeFail(PlatFakeStep step, bool fail) {
    if (fail) {
        State().failing.insert(step);
    } else {
        State().failing.erase(step);
    }
}

const std::vector<PlatFakeBox>& PlatFakeBoxes() { return State().boxes; }
void PlatFakeSetBoxesShown(bool shown) { State().boxesShown = shown; }
void PlatFakeSetSwapIntervals(std::vector<int> offered) { State().swapIntervals = std::move(offered); }
int PlatFakeSwapInterval() { return State().swapInterval; }
const std::vector<std::string>& PlatFakeCalls() { return State().calls; }
void PlatFakeSetCallObserver(std::function<void(const std::string&)> observer) {
    State().observer = std::move(observer);
}
int PlatFakeSwapCount() { return State().swaps; }

void PlatFakeDisplayMode(int* width, int* height) {
    if (width) *width = State().modeWidth;
    if (height) *height = State().modeHeight;
}

// Liveness is checked before the record is read, so a freed handle gives false.
bool PlatFakeWindowFullscreen(PlatWindow* window) { return PlatIsLiveWindow(window) && window->fullscreen; }

PlatPixelFormat PlatFakeWindowFormat(PlatWindow* window) {
    return PlatIsLiveWindow(window) ? window->format : PlatPixelFormat{};
}

bool PlatFakeCursorVisible() { return State().cursorVisible; }

void PlatFakeSetCursor(int x, int y) {
    State().cursorX = x;
    State().cursorY = y;
}

void PlatFakeAdvanceClock(int64_t ticks) { State().clock += ticks; }
