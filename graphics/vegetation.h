// Trees and bushes along a track as camera-facing pictures at points taken
// from the track's vegetation model, the checkpoint marker that uses the same
// construction, and debug spheres that the race does not draw.
#pragma once

class Model;

struct VegetationPoint {
    float x = 0, y = 0, z = 0;  // the point
    int type = 0;               // tree type 0..8: colour g_textures[80 + 2 type], mask [81 + 2 type]
    float distance = 0;         // squared distance to the sort centre, written by the sort
};

constexpr int kMaxVegetationPoints = 5000;
constexpr int kDrawnVegetationPoints = 150;        // the nearest points drawn each frame
constexpr float kVegetationReachSquared = 300000;  // points this far or farther are left out
constexpr int kTreeTypeCount = 9;

extern VegetationPoint g_vegetationPoints[kMaxVegetationPoints];
extern int g_vegetationPointCount;
extern float g_sunPosition[4];  // (3500, 800, 0, 1)

// One picture at c facing the eye, as a diamond with half sizes (sx, sy, sz)
// per component; sets no state.
void DrawBillboard(const float eye[3], const float c[3], float sx, float sy, float sz);
// A tree of `type` at c that stands upright whatever the eye's height: the
// mask darkens the background, the colour picture is added on top. Types
// outside 0..8 draw nothing.
void DrawMaskedBillboard(const float eye[3], const float c[3], float sx, float sy, float sz, int type);
// Replaces the points with the centroids of the model's listed triangles,
// mesh by mesh, typed by the mesh's material. Triangles of a mesh whose
// material is not a tree type are skipped; past kMaxVegetationPoints the rest
// is cut, with one line on stderr.
void ExtractVegetationPoints(const Model& model);
// Orders the points from the farthest to the nearest from `centre`.
void SortVegetationPoints(const float centre[3]);
// Sorts, then draws the nearest 150 points within reach of `centre` from far
// to near, facing the eye.
void DrawVegetation(const float eye[3], const float centre[3]);
// The yellow additive marker 4 below the waypoint (x, y, z), facing the eye;
// null draws nothing but leaves the same state.
void DrawCheckpointMarker(const float eye[3], const float* waypoint);
// Debug drawings: a small sphere above the sun position, and one at each of
// `count` points (x, y, z each).
void DrawLightSphere();
void DrawPointSpheres(const float (*points)[3], int count);
