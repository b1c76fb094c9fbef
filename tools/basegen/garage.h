// The garage drawn around the selected car behind the menus: a walled room
// open to the sky, its floor where the car's wheels stand.
#pragma once

#include <string>

#include "tools/basegen/ms3d_writer.h"

namespace basegen {
namespace geo {

// Height of the floor in the garage model's own frame. The menu draws the
// garage 0.25 below the car, whose wheels (radius 0.45, centres at -0.45)
// touch y = -0.9 in the car frame.
constexpr float kGarageFloorY = -0.65f;
constexpr float kGarageHalfSize = 26.0f;  // the menu camera swings about 18 from the car
constexpr float kGarageWallHeight = 10.0f;

Ms3dModelData BuildGarage();
bool WriteGarage(const std::string& runDir);

}  // namespace geo
}  // namespace basegen
