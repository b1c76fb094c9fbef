// Internals of the picture writers, shared by textures*.cpp.
#pragma once

#include <functional>
#include <string>

#include "tools/basegen/images.h"

namespace basegen {
namespace art {

constexpr float kPi = 3.14159265358979f;

void SetRoot(const std::string& root);                   // run folder of the files written next
bool Ok();                                               // every file so far was written
void Save(const std::string& rel, const Image& img);     // 24-bit BMP under the run folder
void SaveTga(const std::string& rel, const Image& img);  // 32-bit TGA under the run folder
std::string Numbered(int k);                             // "base/textures/texNN.bmp"

// Saves a layer drawn over black with alpha as the masked pair: the picture
// (premultiplied colour, added) and the mask (1 - alpha, multiplied).
void SaveMaskedPair(int colourIndex, int maskIndex, const Image& layer);
void Paint(Image& img, const Mask& m, Rgb c, float alpha = 1.0f);
void PaintFn(Image& img, const Mask& m, const std::function<Rgb(int, int)>& colour, float alpha = 1.0f);
// "TARNVELO" in slanted chrome-and-fire strokes; top-left of the grid at (x, y).
void DrawTitle(Image& img, float x, float y, float unit, float radius, float outline);
float TitleWidth(float unit);

void MakeFontAndUi();      // font, HUD, menus, logo
void MakeScene();          // sky faces, trees, sprites, splash, countdown, glows
void MakeModelTextures();  // ground, road, car and garage textures

}  // namespace art
}  // namespace basegen
