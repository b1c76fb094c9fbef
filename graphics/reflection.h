// Rendering the scene around a point into the faces of the reflection cube
// map (g_reflectionCubeMap) that the reflective car drawing samples.
#pragma once

#include "math/ne_math_v3_inline.h"

class Model;

constexpr int kCubeFaceCount = 6;  // +x, -x, +y, -y, +z, -z
constexpr int kReflectionFaceSize = 128;

// Where the faces are rendered from and which orientation they undo.
struct ReflectionView {
    float x = 0, y = 0, z = 0;  // the point rendered from
    neV3 axis = {1, 0, 0, 0};   // orientation to undo: axis and angle in radians
    float angle = 0;
    float farPlane = 300;  // of the 90-degree square view
};

// The arc cosine of v.
float ArcCosine(float v);
// Axis and angle (radians) of the rotation quaternion (x, y, z, w): (1, 0, 0)
// and 0 when its vector part is zero (neIsZero), angle 0 when w is 1.
void QuatToAxisAngle(float x, float y, float z, float w, neV3* axis, float* angle);

// For faces first..last of 0..5: clears the 128 x 128 square of the frame
// at (60, 60), draws the scene model lit and the sky box unlit and unfogged
// as seen from the point toward the face (turned by the inverse of the
// orientation), and copies the square into that face of g_reflectionCubeMap.
// Face numbers outside 0..5 are left out. Afterwards the viewport, both
// matrices, the enables, the bindings and the square's colour and depth are
// as they were. Nothing happens without a cube map.
void RenderReflectionFaces(const ReflectionView& view, int firstFace, int lastFace, Model* scene);
