// Pictures of the game: the 101 numbered textures, the TGA sprites, the
// sky-box faces and the model textures named in texture_paths.h.
#pragma once

#include <string>

namespace basegen {

// Writes every picture under runDir: runDir/base/textures/tex00.bmp ..
// tex100.bmp, the sprites (dust, rain drop, trees), the model textures of
// texture_paths.h, and the sky faces runDir/textures/right.bmp .. front.bmp.
// Returns false (after writing what it could) when a file cannot be written.
bool WriteTextures(const std::string& runDir);

// Geometry shared by the HUD pictures and their tests: the screen angle in
// degrees (counter-clockwise from +x, y up) at which the speedometer needle
// points for a body speed in world units per second, and the speed shown
// as km/h on the scale for that body speed.
float SpeedoNeedleAngle(float speed);
float SpeedoKmh(float speed);

}  // namespace basegen
