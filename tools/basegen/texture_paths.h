// Paths of the model textures that the generator writes, relative to the run
// folder (the game's working folder). Models name these in their materials;
// WriteTextures writes every one of them. All are 24-bit BMPs with
// power-of-two sides and tile seamlessly unless noted.
#pragma once

namespace basegen {
namespace tex {

// Ground (tiling, 256 x 256). Two grass tones, dry grass, dirt, sand, snow.
constexpr const char* kGrass1 = "base/textures/ground/grass1.bmp";      // lush green grass
constexpr const char* kGrass2 = "base/textures/ground/grass2.bmp";      // darker, mossy grass
constexpr const char* kGrassDry = "base/textures/ground/grassdry.bmp";  // yellowed autumn grass
constexpr const char* kDirt = "base/textures/ground/dirt.bmp";          // brown earth
constexpr const char* kSand = "base/textures/ground/sand.bmp";          // pale sand
constexpr const char* kSnow = "base/textures/ground/snow.bmp";          // snow with blue shade
constexpr const char* kRock = "base/textures/ground/rock.bmp";          // grey rock for steep hills
constexpr const char* kRockRed = "base/textures/ground/rockred.bmp";    // red sandstone

// Road surfaces (tiling, 256 x 256). u runs across the road (0..1 = one
// road width: edges at u = 0 and u = 1), v along it (one tile ~ one road width).
constexpr const char* kRoadAsphalt = "base/textures/road/asphalt.bmp";  // worn asphalt, painted edges
constexpr const char* kRoadGravel = "base/textures/road/gravel.bmp";    // grey gravel track
constexpr const char* kRoadDirt = "base/textures/road/dirt.bmp";        // rutted dirt track
constexpr const char* kRoadSand = "base/textures/road/sand.bmp";        // sandy track
constexpr const char* kRoadSnow = "base/textures/road/snow.bmp";        // packed snow track
// Start/finish line across the road: black and white chequers, u across the
// road (0..1 = one road width), v along it (0..1 = the line's 3-unit length).
constexpr const char* kRoadStartLine = "base/textures/road/startline.bmp";

// Tree types k = 0..8 (numbered textures 80 + 2k colour, 81 + 2k mask) as the
// tracks use them: 0 broadleaf green tree, 1 tall dark pine, 2 birch, 3 round
// green bush, 4 autumn tree (orange and red leaves), 5 snow-covered pine,
// 6 palm, 7 dry desert shrub or cactus, 8 dead bare tree.

// Cars. Paint k (1..12) is a 256 x 256 sheet: the body colour with a soft
// top-to-bottom shade, panel lines and a stripe; it tiles in u.
// kCarPaint[k - 1] for car type k.
constexpr const char* kCarPaint[12] = {
    "base/textures/cars/paint1.bmp",  "base/textures/cars/paint2.bmp",  "base/textures/cars/paint3.bmp",
    "base/textures/cars/paint4.bmp",  "base/textures/cars/paint5.bmp",  "base/textures/cars/paint6.bmp",
    "base/textures/cars/paint7.bmp",  "base/textures/cars/paint8.bmp",  "base/textures/cars/paint9.bmp",
    "base/textures/cars/paint10.bmp", "base/textures/cars/paint11.bmp", "base/textures/cars/paint12.bmp"};
constexpr const char* kCarGlass = "base/textures/cars/glass.bmp";    // dark tinted glass, 128 x 128
constexpr const char* kCarTyre = "base/textures/cars/tyre.bmp";      // tread: u around, v across, 128 x 128
constexpr const char* kCarRim = "base/textures/cars/rim.bmp";        // wheel face, centred disc, 128 x 128
constexpr const char* kCarDark = "base/textures/cars/dark.bmp";      // black plastic/underbody, 64 x 64
constexpr const char* kCarChrome = "base/textures/cars/chrome.bmp";  // bumpers/grille metal, 64 x 64
constexpr const char* kCarLights =
    "base/textures/cars/lights.bmp";  // head (left half) and tail (right half) lamps, 128 x 64

// Garage (tiling).
constexpr const char* kGarageFloor = "base/textures/garage/floor.bmp";  // concrete tiles, 256 x 256
constexpr const char* kGarageWall = "base/textures/garage/wall.bmp";    // brick wall, 256 x 256
constexpr const char* kGarageTrim = "base/textures/garage/trim.bmp";    // steel beam / door trim, 128 x 128

}  // namespace tex
}  // namespace basegen
