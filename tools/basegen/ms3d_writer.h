// Builds MilkShape 3D (binary, version 4) models in memory and writes them in
// the exact layout the game's reader takes: vertices, triangles, groups and
// materials, nothing after the materials.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basegen {
namespace geo {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Ms3dVertex {
    Vec3 position;
};

struct Ms3dTriangle {
    uint16_t vertices[3] = {};  // indices into the vertex list
    Vec3 normals[3];            // unit normal per corner
    float s[3] = {};            // texture s per corner
    float t[3] = {};            // texture t per corner as the game uses it (1 - t is stored)
    uint8_t group = 0;          // the group listing this triangle
};

struct Ms3dGroup {
    std::string name;                 // at most 31 characters are kept
    std::vector<uint16_t> triangles;  // every triangle in exactly one group
    int8_t material = -1;             // index into the materials
};

struct Ms3dMaterial {
    std::string name;
    float ambient[4] = {0.4f, 0.4f, 0.4f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    float shininess = 0;
    float transparency = 1;  // > 0.1 drawn; also the track surface class
    std::string texture;     // BMP path relative to the run folder, < 128 chars
};

// A model under construction. Groups are made with AddGroup and filled with
// AddTriangle; the writer refuses models whose counts do not fit 16 bits.
struct Ms3dModelData {
    std::vector<Ms3dVertex> vertices;
    std::vector<Ms3dTriangle> triangles;
    std::vector<Ms3dGroup> groups;
    std::vector<Ms3dMaterial> materials;

    // Adds a material and returns its index.
    int AddMaterial(const Ms3dMaterial& m);
    // Adds a group using material `material` and returns its index.
    int AddGroup(const std::string& name, int material);
    // Adds a vertex and returns its index.
    int AddVertex(Vec3 p);
    // Adds a triangle (corners a, b, c counter-clockwise seen from its front)
    // to group `group` with per-corner normals and texture coordinates.
    int AddTriangle(int group, int a, int b, int c, const Vec3 n[3], const float s[3], const float t[3]);
    // The same with the flat face normal for all three corners.
    int AddFlatTriangle(int group, int a, int b, int c, const float s[3], const float t[3]);
    // Drops groups without triangles (renumbering the rest).
    void PruneEmptyGroups();
};

// Shape helpers for hand-built models. Faces are wound so that their front
// looks away from `inside` (a point inside the solid), flat-shaded.
struct Uv {
    float s = 0, t = 0;
};
// Quad a-b-c-d (in order round its edge) as two triangles.
void AddQuad(Ms3dModelData& m, int group, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Uv ua, Uv ub, Uv uc, Uv ud, Vec3 inside);
void AddTri(Ms3dModelData& m, int group, Vec3 a, Vec3 b, Vec3 c, Uv ua, Uv ub, Uv uc, Vec3 inside);
// Axis-aligned box from `lo` to `hi`; texture coordinates span `tile` units per repeat.
void AddBox(Ms3dModelData& m, int group, Vec3 lo, Vec3 hi, float tile);
// Closed cylinder along z from z0 to z1 round (cx, cy), `segments` sides.
// The side gets s round the circumference and t across; the caps a disc
// mapping (0..1). `capGroup` draws both caps (may equal `group`).
void AddCylinderZ(Ms3dModelData& m, int group, int capGroup, float cx, float cy, float radius, float z0, float z1,
                  int segments);
// Copies every triangle of `part` into m, turned so that part's x, y and z
// axes become ax, ay and az (a rotation: the winding is kept) and moved by
// `offset`; a triangle of part's group g goes into m's group groups[g].
void AppendTurned(Ms3dModelData& m, const Ms3dModelData& part, Vec3 ax, Vec3 ay, Vec3 az, Vec3 offset,
                  const std::vector<int>& groups);

// The file's bytes. Empty when a count exceeds 65535 or a group is too big.
std::vector<uint8_t> SerializeMs3d(const Ms3dModelData& model);

// Writes the model to `path` (creating its folders); false on failure.
bool WriteMs3d(const std::string& path, const Ms3dModelData& model);

// Helpers shared by the model writers.
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float k);
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalized(Vec3 a);  // (0, 1, 0) for a zero vector

}  // namespace geo
}  // namespace basegen
