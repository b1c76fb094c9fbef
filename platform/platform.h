// The platform layer: the small set of window, message, GL context, message
// box, cursor and clock services the game needs, implemented on SDL2 (and on
// a fake backend that tests drive without a display).
//
// The game's code keeps the meanings of a classic desktop message loop: one
// message taken per peek, dispatched to the procedure registered for the
// window class, virtual-key codes in wParam.
#pragma once

#include <cstdint>

// ---- Backend --------------------------------------------------------------

// Selects the fake backend (no display: scripted messages, recorded boxes and
// cursor, a clock that moves only when driven; see platform/fake_platform.h)
// or the SDL backend. The default is SDL unless the environment variable
// TARNVELO_PLATFORM is "fake". Switch only while no window exists.
void PlatUseFakeBackend(bool useFake);
bool PlatUsingFakeBackend();

// ---- Messages -------------------------------------------------------------

enum PlatMessageId : uint32_t {
    PLAT_MSG_NONE = 0,
    PLAT_MSG_QUIT,        // posted by PlatPostQuit; wParam = exit code
    PLAT_MSG_CLOSE,       // the user asked to close the window
    PLAT_MSG_SIZE,        // lParam low 16 bits: client width, high 16 bits: client height
    PLAT_MSG_ACTIVATE,    // wParam: 0 inactive, 1 active; lParam: 1 when minimised
    PLAT_MSG_KEYDOWN,     // wParam: virtual-key code (PLAT_VK_*)
    PLAT_MSG_KEYUP,       // wParam: virtual-key code
    PLAT_MSG_SYSCOMMAND,  // wParam: PLAT_SC_*
    PLAT_MSG_MOUSEMOVE,   // lParam low 16 bits: x, high 16 bits: y (client coordinates)
    PLAT_MSG_LBUTTONDOWN,
    PLAT_MSG_LBUTTONUP,
    PLAT_MSG_RBUTTONDOWN,
    PLAT_MSG_RBUTTONUP,
};

enum : uintptr_t { PLAT_SC_SCREENSAVE = 1, PLAT_SC_MONITORPOWER = 2 };

// Virtual-key codes used by the game (capital letters and digits are their
// ASCII codes: 'A'..'Z' = 0x41..0x5A, '0'..'9' = 0x30..0x39).
enum : uintptr_t {
    PLAT_VK_RETURN = 0x0D,
    PLAT_VK_ESCAPE = 0x1B,
    PLAT_VK_SPACE = 0x20,
    PLAT_VK_LEFT = 0x25,
    PLAT_VK_UP = 0x26,
    PLAT_VK_RIGHT = 0x27,
    PLAT_VK_DOWN = 0x28,
};

struct PlatWindow;  // opaque window handle

struct PlatMessage {
    PlatWindow* window = nullptr;  // may be null (quit)
    uint32_t message = PLAT_MSG_NONE;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using PlatWindowProc = intptr_t (*)(PlatWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Takes one message from the queue, if any (never blocks). Returns true when a
// message was taken; PLAT_MSG_QUIT is returned once PlatPostQuit was called.
bool PlatPeekMessage(PlatMessage* out);
// Calls the procedure registered for the message's window class.
intptr_t PlatDispatchMessage(const PlatMessage& msg);
// Queues PLAT_MSG_QUIT with the given exit code.
void PlatPostQuit(int exitCode);
// What a procedure returns for messages it does not handle itself.
intptr_t PlatDefaultWindowProc(PlatWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---- Window and GL context ------------------------------------------------

// Registers a window class name with its procedure; false when already registered.
bool PlatRegisterClass(const char* className, PlatWindowProc proc);
// Unregisters a class; false when it was not registered.
bool PlatUnregisterClass(const char* className);

struct PlatWindowDesc {
    const char* className = "";
    const char* title = "";
    int clientWidth = 640;
    int clientHeight = 480;
    bool fullscreen = false;  // full-screen window at the mode set by PlatSetDisplayMode
                              // (the desktop's mode when none was set)
};
// Creates (hidden) a window with a client area of the given size, which its
// size hints keep fixed; null on failure.
PlatWindow* PlatCreateWindow(const PlatWindowDesc& desc);
// Destroys a window; false when the handle is not a live window.
bool PlatDestroyWindow(PlatWindow* window);
// Shows, raises and focuses the window.
void PlatShowWindow(PlatWindow* window);
// Current client size in pixels.
void PlatGetClientSize(PlatWindow* window, int* width, int* height);
// The window's title ("" for a handle that is not a live window).
const char* PlatGetWindowTitle(PlatWindow* window);

// Switches the display to exactly width x height at colorBits; false when the
// display has no such mode (SDL would otherwise pick the nearest one).
bool PlatSetDisplayMode(int width, int height, int colorBits);
// Returns the display to the desktop mode.
void PlatRestoreDisplayMode();

struct PlatPixelFormat {
    int colorBits = 32;
    int depthBits = 24;
    int stencilBits = 1;
    bool doubleBuffer = true;
};
// Chooses a pixel format for the window; false when none fits.
bool PlatChoosePixelFormat(PlatWindow* window, const PlatPixelFormat& want);
// Gives the window the chosen pixel format (before its context is created);
// false when the window cannot take it.
bool PlatSetPixelFormat(PlatWindow* window, const PlatPixelFormat& format);
struct PlatGLContext;  // opaque GL context handle
// Creates a compatibility-profile GL context for the window; null on failure.
PlatGLContext* PlatCreateContext(PlatWindow* window);
// Makes the context current on the window (both null: none current).
bool PlatMakeCurrent(PlatWindow* window, PlatGLContext* context);
// Deletes a context; false on failure.
bool PlatDeleteContext(PlatGLContext* context);
// Presents the back buffer.
void PlatSwapBuffers(PlatWindow* window);
// Address of a GL entry point, or null.
void* PlatGetProcAddress(const char* name);
// Sets the swap interval: 1 waits for the vertical retrace before each
// swap, 0 does not, -1 waits unless the frame is late (adaptive). False when
// the driver does not offer it.
bool PlatSetSwapInterval(int interval);
// Depth and stencil bits of the current context (0 when none).
void PlatGetContextBits(int* depthBits, int* stencilBits);

// ---- Message boxes --------------------------------------------------------

enum : uint32_t {
    PLAT_MB_OK = 0x0,
    PLAT_MB_YESNO = 0x4,
    PLAT_MB_ICONSTOP = 0x10,
    PLAT_MB_ICONEXCLAMATION = 0x30,
    PLAT_MB_ICONINFORMATION = 0x40,
    PLAT_MB_DEFBUTTON2 = 0x100,  // the second button (No) is the default; else the first
};
enum : int { PLAT_IDOK = 1, PLAT_IDYES = 6, PLAT_IDNO = 7 };
// Shows a modal box with the text and caption; returns the button pressed.
// When no box can be shown (no display, or an X server without the fonts a
// box needs) the text goes to stderr instead and the default button counts
// as pressed: a question says on stderr which answer it took.
int PlatMessageBox(PlatWindow* owner, const char* text, const char* caption, uint32_t flags);
// The same box for a failure the player must not miss: its text also goes
// to stderr, once, whether or not the box could be shown.
int PlatFailureBox(PlatWindow* owner, const char* text, const char* caption, uint32_t flags);
// Tests record boxes and answer them through this hook (null: real boxes).
using PlatMessageBoxHook = int (*)(const char* text, const char* caption, uint32_t flags);
void PlatSetMessageBoxHook(PlatMessageBoxHook hook);

// ---- Cursor ---------------------------------------------------------------

// Shows or hides the mouse cursor.
void PlatShowCursor(bool show);
// Cursor position in the game window's client coordinates.
bool PlatGetCursorPos(int* x, int* y);
bool PlatSetCursorPos(int x, int y);

// ---- Clock ----------------------------------------------------------------

// Ticks per second of the performance counter: fine enough for frame timing,
// coarse enough that 32-bit differences span minutes.
constexpr int64_t PLAT_CLOCK_FREQUENCY = 10000000;
// High-resolution counter (monotonic) and its ticks per second.
bool PlatQueryPerformanceCounter(int64_t* ticks);
bool PlatQueryPerformanceFrequency(int64_t* ticksPerSecond);
// Milliseconds since an arbitrary start.
uint32_t PlatTimeMs();
// Tests drive time through this hook: it returns the counter in ticks of
// PlatQueryPerformanceFrequency (null: the real clock).
using PlatClockHook = int64_t (*)();
void PlatSetClockHook(PlatClockHook hook);
