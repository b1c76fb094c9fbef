// Frees what InitGraphics leaves in the sprite slots, for the tests that load
// the game's graphics (the test links the graphics library).
#pragma once

#include "graphics/textures.h"

namespace testsupport {

// Frees the pixels that the sprite slots keep after InitGraphics and empties
// the slots.
inline void ReleaseSprites() {
    for (TgaTexture& t : g_tgaTextures) {
        delete[] t.pixels;
        t = TgaTexture{};
    }
}

}  // namespace testsupport
