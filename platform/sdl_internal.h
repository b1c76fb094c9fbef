// Internal to the SDL backend: shared between its event and window halves.
#pragma once

#include "platform/backend.h"

// Initialises SDL's video subsystem once (text input off); false on failure.
bool SdlEnsureVideo();
// True once SdlEnsureVideo has succeeded.
bool SdlVideoReady();
// The virtual-key code of an SDL key code, or 0 for a key the game has no
// code for.
uintptr_t SdlKeyToVirtualKey(int sdlKeycode);
// Takes one SDL event that maps to a message; false when none is left.
// Once the display is lost it gives one close request for the game window,
// then nothing.
bool SdlPeek(PlatMessage* out);

// Losing the display (X11): after SdlWatchDisplayLoss, a broken connection
// is noted instead of ending the process; after SdlWatchWindowDisplay, the
// failed call on that window's display returns to the game. From then on the
// backend leaves the display alone.
void SdlWatchDisplayLoss();
void SdlWatchWindowDisplay(SDL_Window* window);
// True once the connection to the display was lost.
bool SdlDisplayLost();
// Waits until the display has sent every event it has for the game's
// windows (a round trip on their connection); nothing before a window exists
// or once the display is lost.
void SdlSyncDisplay();
