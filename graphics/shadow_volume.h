// Stencil shadow volumes: the shadow of a closed triangle mesh from a point
// light. The silhouette edges (between a triangle facing the light and one
// facing away) are extruded away from the light; the volume's front faces
// count up and its back faces down in the stencil buffer, and every pixel
// left non-zero is darkened. Needs a stencil buffer deep enough for the
// overlapping volumes (a 1-bit buffer saturates).
#pragma once

#include "graphics/matrix4.h"

class Model;

constexpr unsigned kShadowMaxPoints = 5000;
constexpr unsigned kShadowMaxTriangles = 10000;
constexpr int kShadowObjectCount = 5;  // one per car type 0..4

struct ShadowTriangle {
    unsigned pointIndices[3];  // into the object's points
    float normals[3][3];       // one per corner
    unsigned neighbours[3];    // edge k (corner k to k + 1): 1-based index of the triangle across it, 0 none
    float plane[4];            // a, b, c, d of a x + b y + c z + d = 0; (a, b, c) the unit outward normal
    unsigned char visible;     // faces the light; written by CastShadow and MarkLitTriangles
};

struct ShadowObject {
    unsigned triangleCount;  // <= kShadowMaxTriangles
    unsigned pointCount;     // <= kShadowMaxPoints
    float points[kShadowMaxPoints][3];
    ShadowTriangle triangles[kShadowMaxTriangles];
};

extern ShadowObject g_shadowObjects[kShadowObjectCount];  // the car types' shadow meshes (empty until filled)
extern float g_inverseMatrix[16];                         // result of InvertMatrix4
extern float g_transformedLight[4];                       // copy of the last result of TransformVec4

// Copies the model's points, triangles and corner normals into the object and
// builds its neighbours (across edges whose end points coincide in position,
// so split vertices of a closed mesh still join) and triangle planes. A model
// with more points or triangles than the tables hold is refused: false, and
// the object left empty.
bool FillShadowObject(const Model& model, ShadowObject* object);
// Fills g_shadowObjects[0..4] from the body models of car types 0..4 (those
// loaded into g_carModels); returns how many were filled. A type without a
// body model, or whose model does not fit, keeps an empty object.
int FillCarShadowObjects();
// The object's triangles with their normals, one GL_TRIANGLES block.
void DrawShadowObject(const ShadowObject& object);
// Sets each triangle's visible flag: the homogeneous light lies strictly on
// the outer side of its plane.
void MarkLitTriangles(ShadowObject* object, const float light[4]);
// Marks the lit triangles, counts the volume of the silhouette edges into the
// stencil buffer and darkens the pixels whose count is not zero. The light is
// in the object's frame. Ends with depth test and writes on, blending and
// stencil test off, lighting and face culling on.
void CastShadow(ShadowObject* object, const float light[4]);
// v = m v for a column-order matrix; the result is also copied to g_transformedLight.
void TransformVec4(const float m[16], float v[4]);
// Inverts a 4 x 4 matrix into g_inverseMatrix (Gauss-Jordan with row
// pivoting); false, and g_inverseMatrix unchanged, for a singular matrix.
bool InvertMatrix4(const float m[16]);
// The shadow of a car of type 0..4 (g_shadowObjects[type]) whose body frame is
// `frame`, from the sun at g_sunPosition, in the current model-view frame
// (the camera's). Other types cast none.
void CastVehicleShadow(const Matrix4& frame, int type);

// Calls visit(triangle, edge) for every silhouette edge of the lit triangles:
// edge k of a visible triangle whose neighbour is none or not visible.
template <typename Visit>
void ForEachSilhouetteEdge(const ShadowObject& object, Visit visit) {
    for (unsigned t = 0; t < object.triangleCount; ++t) {
        const ShadowTriangle& tri = object.triangles[t];
        if (!tri.visible) continue;
        for (int k = 0; k < 3; ++k) {
            const unsigned n = tri.neighbours[k];
            if (n == 0 || !object.triangles[n - 1].visible) visit(t, k);
        }
    }
}
