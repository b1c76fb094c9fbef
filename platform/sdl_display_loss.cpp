// The X display connection of the game's windows: losing it (the server
// ends or the connection breaks), and a round trip on it.
//
// Left to Xlib, a broken connection ends the process through exit(1), whose
// SDL shutdown then waits forever for replies from the dead server: the game
// hangs and saves nothing. Instead the loss is noted and Xlib is told to
// return; the backend then stops talking to the display and hands the game a
// close request, so the game saves and ends as when its window is closed.
#include "platform/sdl_internal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

bool g_displayLost = false;
Display* g_watchedDisplay = nullptr;  // the display whose loss returns to the game

// Xlib's handler for a broken connection (any display of the process).
int NoteDisplayLost(Display* display) {
    if (!g_displayLost) {
        std::fprintf(stderr, "The connection to the display %s was lost; the game closes.\n",
                     display ? DisplayString(display) : "");
    }
    g_displayLost = true;
    return 0;
}

// Called by Xlib after NoteDisplayLost for the watched display: returning
// (instead of exiting) lets the failed call come back to the game.
void KeepRunning(Display*, void*) {}

bool UsingX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

}  // namespace

void SdlWatchDisplayLoss() {
    if (UsingX11()) XSetIOErrorHandler(NoteDisplayLost);
}

void SdlWatchWindowDisplay(SDL_Window* window) {
    if (!window || !UsingX11()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    if (!display || display == g_watchedDisplay) return;
    XSetIOErrorExitHandler(display, KeepRunning, nullptr);
    g_watchedDisplay = display;
}

bool SdlDisplayLost() { return g_displayLost; }

void SdlSyncDisplay() {
    if (g_watchedDisplay && !g_displayLost) XSync(g_watchedDisplay, False);
}
