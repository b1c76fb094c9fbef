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
bool SdlPeek(PlatMessage* out);
