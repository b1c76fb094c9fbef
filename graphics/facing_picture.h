// Drawing a picture whose corners lie on the axes of a camera-facing frame
// (billboards, rain drops, dust, particles).
#pragma once

#include "graphics/vec3d.h"

enum class FacingShape {
    Quad,   // one GL_QUADS: (0, 0) at c + R, (1, 0) at c - D, (1, 1) at c - R, (0, 1) at c + D
    Strip,  // one GL_TRIANGLE_STRIP of the same corners: (1, 0), (0, 0), (1, 1), (0, 1)
};

// The picture at c with half sizes (sx, sy, sz) applied per component to the
// right axis R and the down axis D; sets no state.
void DrawFacingPicture(FacingShape shape, Vec3d c, const BillboardAxes& a, double sx, double sy, double sz);

// The state of see-through pictures: depth test on but no depth writes,
// blending with the given factors, no lighting, both faces drawn.
void BeginSeeThroughPictures(unsigned blendSrc, unsigned blendDst);
// Back to the fixed state: depth test and writes on, blending off, culling
// and lighting on.
void EndSeeThroughPictures();
