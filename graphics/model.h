// Three-dimensional models: the Model base class holding vertices, triangles,
// meshes and materials, and Ms3dModel, which fills it from a MilkShape 3D file.
#pragma once

#include "graphics/textures.h"

struct ModelVertex {
    signed char boneId = 0;  // the file's bone index; read by nothing
    float position[3] = {};  // x, y, z
};

struct ModelTriangle {
    float normals[3][3] = {};   // one normal per corner
    float s[3] = {};            // texture s per corner
    float t[3] = {};            // texture t per corner, 1 - t of the file
    int vertexIndices[3] = {};  // each < the model's vertexCount
    int surfaceClass = 0;       // 0..3, written by ClassifySurfaces (0 until then)
};

struct ModelMesh {
    int materialIndex = -1;          // index into materials; negative: no material
    int triangleCount = 0;           // entries of triangleIndices
    int* triangleIndices = nullptr;  // owned; each < the model's triangleCount
};

struct ModelMaterial {
    float ambient[4] = {}, diffuse[4] = {}, specular[4] = {}, emissive[4] = {};
    float shininess = 0;
    float transparency = 0;       // decides drawing (> 0.1) and the surface class
    unsigned textureId = 0;       // GL texture name from LoadTextures (0: none)
    TgaImage image;               // used only by LoadTgaTextures
    char* textureFile = nullptr;  // owned, zero-terminated (may be empty)
};

// One slot of the flattened triangle table.
struct SortedTriangle {
    int materialIndex = -1;
    struct Corner {
        float position[3];
        float s, t;
        float normal[3];
    } corners[3] = {};
    float centroid[3] = {};
    float distance = 0;
};

constexpr int kMaxSortedTriangles = 5000;

class Model {
public:
    Model();
    // Releases everything the model owns, its GL textures included: the
    // context that made them must be current.
    virtual ~Model();
    // Reads a model file; false (and the model empty) when it is not usable.
    virtual bool Load(const char* fileName) = 0;

    // One mipmapped BMP texture per material with a texture name (0 for none).
    void LoadTextures();
    // The same from TGA files (not used by the game).
    void LoadTgaTextures();
    // Draws every mesh whose material is visible (transparency > 0.1).
    void Draw();
    // Sets every listed triangle's surfaceClass from its mesh's material.
    void ClassifySurfaces();
    // Fills sortedTriangles in mesh order, at most kMaxSortedTriangles slots.
    void BuildTriangleList();

    // Drawing variants. Each draws only the filled slots of sortedTriangles
    // (or the meshes), and a mesh or slot without a material untextured.

    // Material texture on unit 1, cube-map reflection added on unit 0; needs
    // the multitexture entry points (g_hasMultitexture). Leaves the model-view
    // matrix selected, the texture matrix of unit 0 identity, unit 1
    // texturing off and unit 0 texturing on.
    void DrawReflective();
    // The glossy overlay: every filled slot with sphere-mapped texture
    // g_textures[34] and a dark colour, blended when the caller enables
    // blending. Ends with blending off and face culling on.
    void DrawSphereMapped();
    // Every filled slot twice: the mask (next material's texture) multiplied
    // in, then the picture (its own material's texture) added.
    void DrawMasked();
    // The meshes whose material is nearly opaque (transparency > 0.9),
    // sphere-mapped.
    void DrawSphereMappedMeshes();
    // Sets each filled slot's distance to the point, then orders the slots
    // from the farthest to the nearest by the exchange sort of the trees and
    // the places (not stable: at 3, 3, 5 the order P, Q, R ends R, Q, P).
    void SortTrianglesByDistance(float x, float y, float z);
    // Frees the arrays and textures and sets the counts to 0.
    void Release();

    SortedTriangle sortedTriangles[kMaxSortedTriangles];
    int sortedTriangleCount = 0;  // slots filled by BuildTriangleList
    int meshCount = 0;
    ModelMesh* meshes = nullptr;
    int materialCount = 0;
    ModelMaterial* materials = nullptr;
    int triangleCount = 0;
    ModelTriangle* triangles = nullptr;
    int vertexCount = 0;
    ModelVertex* vertices = nullptr;

    // One GL_TRIANGLES block of the mesh's triangles: normal, texture
    // coordinate and position per corner.
    void DrawMeshTriangles(const ModelMesh& mesh) const;

    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
};

class Ms3dModel : public Model {
public:
    // Reads a MilkShape 3D file of version 3 or 4. A file that does not open,
    // has another id or version, ends early or holds an index out of range is
    // refused and leaves the model empty.
    bool Load(const char* fileName) override;
    // Parses a file already in memory, with the same rules.
    bool LoadFromMemory(const unsigned char* bytes, unsigned long long size);
};

// out[4i + j] = m[4j + i]: the transpose of a 4 x 4 GL matrix.
void Transpose4x4(const float m[16], float out[16]);
// Cube-map reflection texture coordinates from the current model-view
// matrix (leaves the texture matrix selected), and back again (model-view
// selected, texture matrix identity).
void BeginCubeReflection();
void EndCubeReflection();

constexpr int kDrawListSize = 16;
extern int g_drawList[kDrawListSize];  // values given to AddToDrawList
extern int g_drawListCount;            // entries of g_drawList in use; cleared by the race set-up

// Appends d to g_drawList and returns its slot; -1 (nothing written) when
// the list is full. a, b and c are not read.
int AddToDrawList(int a, int b, int c, int d);

// A new MilkShape 3D model read from the file, with its textures loaded; a
// file that cannot be read gives an empty model that draws nothing.
Model* NewMs3dModel(const char* fileName);
