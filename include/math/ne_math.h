// The engine's math types in one include: neV3, neM3, neTransform,
// neQuaternion, the scalar helpers and the game's free vector helpers.
#pragma once

#include "math/ne_math_scalar.h"
#include "math/ne_math_v3_inline.h"
#include "math/ne_math_m3_inline.h"
#include "math/ne_math_transform.h"
#include "math/ne_math_quaternion.h"
#include "math/ne_vec_helpers.h"
