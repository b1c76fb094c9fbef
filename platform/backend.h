// Internal to the platform layer: the records behind the opaque handles and
// the table of operations each backend (SDL, fake) provides. The common code
// in platform.cpp keeps the class registry, the posted quit, the hooks and the
// handle checks, and calls the selected backend for the rest.
#pragma once

#include "platform/platform.h"

#include <string>

struct SDL_Window;

struct PlatWindow {
    std::string className;  // class whose procedure receives the window's messages
    std::string title;
    int clientWidth = 0;  // asked client size (the backend reports the live one)
    int clientHeight = 0;
    bool fullscreen = false;
    PlatPixelFormat format;  // the format set by PlatSetPixelFormat
    bool formatSet = false;
    SDL_Window* sdl = nullptr;  // SDL backend only
};

struct PlatGLContext {
    PlatWindow* window = nullptr;  // the window it was created for
    void* sdl = nullptr;           // SDL_GLContext (SDL backend only)
};

// One backend's operations. Every function receives live handles only.
struct PlatBackend {
    // Takes one backend message (never the posted quit); false when none.
    bool (*peek)(PlatMessage* out);
    bool (*createWindow)(PlatWindow* window);
    bool (*destroyWindow)(PlatWindow* window);
    void (*showWindow)(PlatWindow* window);
    void (*getClientSize)(PlatWindow* window, int* width, int* height);
    bool (*setDisplayMode)(int width, int height, int colorBits);
    void (*restoreDisplayMode)();
    bool (*choosePixelFormat)(PlatWindow* window, const PlatPixelFormat& want);
    bool (*setPixelFormat)(PlatWindow* window, const PlatPixelFormat& format);
    bool (*createContext)(PlatGLContext* context);
    bool (*makeCurrent)(PlatWindow* window, PlatGLContext* context);
    bool (*deleteContext)(PlatGLContext* context);
    void (*swapBuffers)(PlatWindow* window);
    void* (*getProcAddress)(const char* name);
    bool (*setSwapInterval)(int interval);
    void (*getContextBits)(int* depthBits, int* stencilBits);
    // Shows a real box (no hook set); returns the button pressed, or 0 when
    // no box could be shown.
    int (*messageBox)(PlatWindow* owner, const char* text, const char* caption, uint32_t flags);
    void (*showCursor)(bool show);
    // Cursor in the client coordinates of the given window (may be null).
    bool (*getCursorPos)(PlatWindow* window, int* x, int* y);
    bool (*setCursorPos)(PlatWindow* window, int x, int y);
    // The backend's own counter in ticks of PLAT_CLOCK_FREQUENCY.
    int64_t (*counter)();
};

const PlatBackend& PlatSdlBackend();
const PlatBackend& PlatFakeBackendOps();

// The live window that last received a message or was created last: the
// window whose client coordinates the cursor functions use.
PlatWindow* PlatCurrentGameWindow();
// True when the handle is a live window / context.
bool PlatIsLiveWindow(const PlatWindow* window);
// The live window made on the SDL window, or null (routes SDL's events).
PlatWindow* PlatFindWindowBySdl(const SDL_Window* sdl);

// Fake backend bookkeeping shared with the common code.
void PlatFakeRecordBox(const char* text, const char* caption, uint32_t flags);
// Forgets every window, context, class, posted quit and hook.
void PlatFakeResetCommon();
