// The twelve car types: body (car.ms3d), glass (blend.ms3d) and one wheel
// (wheel.ms3d) each, in the car frame: x forward, y up, z across.
#pragma once

#include <string>

#include "tools/basegen/ms3d_writer.h"

namespace basegen {
namespace geo {

constexpr int kCarTypeCount = 12;
constexpr float kWheelRadius = 0.45f;

struct CarModels {
    Ms3dModelData body, glass, wheel;
};

// Builds car type 1..12 (deterministic).
CarModels BuildCar(int type);
// Front and rear wheel centres along x for a type, as the game places them.
float FrontWheelX(int type);
float RearWheelX(int type);
// Writes base/cars/K/{car,blend,wheel}.ms3d for K = 1..12.
bool WriteCars(const std::string& runDir);

}  // namespace geo
}  // namespace basegen
