// Model storage, drawing and surface classes, and the MilkShape 3D reader.
#include "graphics/model.h"

#include "platform/file_bytes.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A bounds-checked little-endian cursor over the file's bytes: every read
// fails (and keeps failing) once it would pass the end.
struct ByteReader {
    const unsigned char* data;
    uint64_t size;
    uint64_t pos = 0;
    bool ok = true;

    bool Has(uint64_t n) {
        // Comparing n with size - pos, instead of pos + n with size, cannot overflow because pos
        // never exceeds size. Once ok is false, every later read returns 0 and Has keeps failing.
        if (!ok || n > size - pos) ok = false;
        return ok;
    }
    void Skip(uint64_t n) {
        if (Has(n)) pos += n;
    }
    uint8_t U8() {
        if (!Has(1)) return 0;
        return data[pos++];
    }
    uint16_t U16() {
        if (!Has(2)) return 0;
        // Low byte first: the bytes 0x34, 0x12 give 0x1234.
        const uint16_t v = uint16_t(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return v;
    }
    int32_t I32() {
        if (!Has(4)) return 0;
        const uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
                           uint32_t(data[pos + 3]) << 24;
        pos += 4;
        return int32_t(v);
    }
    float F32() {
        const int32_t bits = I32();
        float f;
        // The four bytes are reused as the float's bit pattern, copied with memcpy instead of read
        // through a float pointer.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void Floats(float* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = F32();
    }
};

// Record sizes as read below: a vertex is 1 + 12 + 1 + 1 = 15 bytes, and a triangle is 2 + 6 + 36
// + 12 + 12 + 2 = 70.
constexpr uint64_t kVertexBytes = 15;
constexpr uint64_t kTriangleBytes = 70;
// A material is 32 + 64 + 8 + 1 + 128 + 128 = 361 bytes: name, four colours, shininess and
// transparency, one skipped byte, the texture name, then 128 more skipped bytes.
constexpr uint64_t kMaterialBytes = 361;
constexpr int kTextureNameBytes = 128;

}  // namespace

Model::Model() = default;

Model::~Model() { Release(); }

void Model::Release() {
    // Each mesh's index array is freed before the meshes array that holds the pointers to them.
    for (int i = 0; i < meshCount; ++i) delete[] meshes[i].triangleIndices;
    for (int i = 0; i < materialCount; ++i) {
        if (materials[i].textureId != 0) glDeleteTextures(1, &materials[i].textureId);
        delete[] materials[i].textureFile;
        delete[] materials[i].image.pixels;
    }
    delete[] meshes;
    delete[] materials;
    delete[] triangles;
    delete[] vertices;
    meshes = nullptr;
    materials = nullptr;
    triangles = nullptr;
    vertices = nullptr;
    // With null pointers and zero counts, Release can run again, and every drawing loop does
    // nothing on an empty model.
    meshCount = materialCount = triangleCount = vertexCount = 0;
    sortedTriangleCount = 0;
}

bool Ms3dModel::Load(const char* fileName) {
    Release();
    std::vector<unsigned char> bytes;
    if (!PlatReadFileBytes(fileName, &bytes)) return false;
    return LoadFromMemory(bytes.data(), bytes.size());
}

bool Ms3dModel::LoadFromMemory(const unsigned char* bytes, unsigned long long size) {
    Release();
    // A refused file leaves the model empty, whatever was made before.
    const auto refuse = [this] {
        Release();
        return false;
    };
    // 14 bytes is the minimum: the 10-byte id plus the 4-byte version.
    if (!bytes || size < 14 || std::memcmp(bytes, "MS3D000000", 10) != 0) return false;
    ByteReader in{bytes, size};
    in.Skip(10);
    const int32_t version = in.I32();
    // Nothing has been allocated yet, and Release ran above, so a plain false already leaves the
    // model empty.
    if (version < 3 || version > 4) return false;

    // Each count is checked against the bytes left before its array is made.
    const int nVertices = in.U16();
    // A U16 count is at most 65535, so 65535 * 15 cannot overflow the 64-bit check.
    if (!in.Has(nVertices * kVertexBytes)) return false;
    vertices = new ModelVertex[nVertices];
    vertexCount = nVertices;
    for (int i = 0; i < nVertices; ++i) {
        in.Skip(1);
        in.Floats(vertices[i].position, 3);
        vertices[i].boneId = static_cast<signed char>(in.U8());
        in.Skip(1);
    }

    const int nTriangles = in.U16();
    if (!in.Has(nTriangles * kTriangleBytes)) return refuse();
    triangles = new ModelTriangle[nTriangles];
    triangleCount = nTriangles;
    for (int i = 0; i < nTriangles; ++i) {
        ModelTriangle& tri = triangles[i];
        in.Skip(2);
        for (int k = 0; k < 3; ++k) tri.vertexIndices[k] = in.U16();
        for (int k = 0; k < 3; ++k) in.Floats(tri.normals[k], 3);
        in.Floats(tri.s, 3);
        // The file's t is flipped: a stored 0.25 becomes 0.75.
        for (int k = 0; k < 3; ++k) tri.t[k] = 1.0f - in.F32();
        in.Skip(2);
        for (int k = 0; k < 3; ++k) {
            // An out-of-range corner index only clears ok here; the check after the mesh count
            // turns it into a refusal.
            if (tri.vertexIndices[k] >= nVertices) in.ok = false;
        }
    }

    const int nMeshes = in.U16();
    if (!in.ok) return refuse();
    meshes = new ModelMesh[nMeshes];
    meshCount = nMeshes;
    for (int i = 0; i < nMeshes && in.ok; ++i) {
        ModelMesh& mesh = meshes[i];
        in.Skip(1 + 32);
        const int n = in.U16();
        // The check covers n two-byte indices plus the one material byte. On a shortfall ok is
        // already false, so the Has for the materials refuses the file.
        if (!in.Has(uint64_t(n) * 2 + 1)) break;
        mesh.triangleIndices = new int[n];
        mesh.triangleCount = n;
        for (int k = 0; k < n; ++k) {
            mesh.triangleIndices[k] = in.U16();
            if (mesh.triangleIndices[k] >= nTriangles) in.ok = false;
        }
        mesh.materialIndex = static_cast<signed char>(in.U8());
        // Every negative byte collapses to -1, the 'no material' value that Draw and the variants
        // test with >= 0.
        if (mesh.materialIndex < 0) mesh.materialIndex = -1;
    }

    const int nMaterials = in.U16();
    if (!in.Has(nMaterials * kMaterialBytes)) return refuse();
    // Every mesh's index is checked against the count before the materials array exists; meshes
    // left after an early break keep -1.
    for (int i = 0; i < nMeshes; ++i) {
        if (meshes[i].materialIndex >= nMaterials) return refuse();
    }
    materials = new ModelMaterial[nMaterials];
    materialCount = nMaterials;
    for (int i = 0; i < nMaterials; ++i) {
        ModelMaterial& m = materials[i];
        in.Skip(32);
        in.Floats(m.ambient, 4);
        in.Floats(m.diffuse, 4);
        in.Floats(m.specular, 4);
        in.Floats(m.emissive, 4);
        m.shininess = in.F32();
        m.transparency = in.F32();
        in.Skip(1);
        // The name field need not hold its terminator; never read past it.
        const char* name = reinterpret_cast<const char*>(bytes + in.pos);
        const size_t length = strnlen(name, kTextureNameBytes);
        m.textureFile = new char[length + 1];
        std::memcpy(m.textureFile, name, length);
        m.textureFile[length] = '\0';
        // Skips the whole 128-byte name field whatever the name's length, plus the 128 bytes after
        // it.
        in.Skip(kTextureNameBytes + 128);
    }
    if (!in.ok) return refuse();
    return true;
}

void Model::LoadTextures() {
    for (int i = 0; i < materialCount; ++i) {
        ModelMaterial& m = materials[i];
        if (m.textureId != 0) glDeleteTextures(1, &m.textureId);
        // An empty or missing name gives 0, which Draw treats as untextured.
        m.textureId = m.textureFile && m.textureFile[0] ? CreateBmpTexture(m.textureFile) : 0;
    }
}

void Model::LoadTgaTextures() {
    for (int i = 0; i < materialCount; ++i) {
        ModelMaterial& m = materials[i];
        if (m.textureId != 0) glDeleteTextures(1, &m.textureId);
        m.textureId = 0;
        if (!m.textureFile || !m.textureFile[0]) continue;
        delete[] m.image.pixels;
        m.image = TgaImage{};
        // A picture that does not read has had its box; the material stays untextured.
        if (!LoadTga(&m.image, m.textureFile)) continue;
        glGenTextures(1, &m.image.textureId);
        m.textureId = m.image.textureId;
        glBindTexture(GL_TEXTURE_2D, m.textureId);
        // Alignment 1 makes GL read the rows back to back with no padding, whatever the width.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, m.image.width, m.image.height, m.image.format, GL_UNSIGNED_BYTE,
                          m.image.pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Once the mipmaps are in GL the CPU copy is freed; pixels becomes null so Release does
        // not free it a second time.
        delete[] m.image.pixels;
        m.image.pixels = nullptr;
    }
}

void Model::Draw() {
    // The caller's texturing state is saved here and restored after the loop, because each mesh
    // switches it.
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    for (int i = 0; i < meshCount; ++i) {
        const ModelMesh& mesh = meshes[i];
        const ModelMaterial* material = mesh.materialIndex >= 0 ? &materials[mesh.materialIndex] : nullptr;
        if (!material) {
            glDisable(GL_TEXTURE_2D);
        } else if (material->textureId != 0) {
            glBindTexture(GL_TEXTURE_2D, material->textureId);
            glEnable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        // A mesh without a material has no transparency to hide it.
        if (material && !(material->transparency > 0.1f)) continue;
        DrawMeshTriangles(mesh);
    }
    if (textured)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void Model::DrawMeshTriangles(const ModelMesh& mesh) const {
    glBegin(GL_TRIANGLES);
    for (int j = 0; j < mesh.triangleCount; ++j) {
        // For an Ms3dModel the loader checked both kinds of index against their arrays.
        const ModelTriangle& tri = triangles[mesh.triangleIndices[j]];
        for (int k = 0; k < 3; ++k) {
            glNormal3fv(tri.normals[k]);
            glTexCoord2f(tri.s[k], tri.t[k]);
            glVertex3fv(vertices[tri.vertexIndices[k]].position);
        }
    }
    glEnd();
}

void Model::ClassifySurfaces() {
    for (int i = 0; i < meshCount; ++i) {
        const ModelMesh& mesh = meshes[i];
        int surfaceClass = 0;
        if (mesh.materialIndex >= 0) {
            const float t = materials[mesh.materialIndex].transparency;
            // Example: 0.05 gives class 0, 0.2 class 1, 0.5 class 2 and 0.8 class 3; a value above
            // 1 matches no branch and keeps 0.
            if (t < 0.1f)
                surfaceClass = 0;
            else if (t < 0.333f)
                surfaceClass = 1;
            else if (t < 0.666f)
                surfaceClass = 2;
            else if (t <= 1.0f)
                surfaceClass = 3;
        }
        // A triangle listed by two meshes ends with the class of the later mesh.
        for (int j = 0; j < mesh.triangleCount; ++j) triangles[mesh.triangleIndices[j]].surfaceClass = surfaceClass;
    }
}

void Model::BuildTriangleList() {
    int slot = 0;
    // Both loops stop at kMaxSortedTriangles: meshes of 3000 and 2500 triangles fill 5000 slots
    // and drop the last 500.
    for (int i = 0; i < meshCount && slot < kMaxSortedTriangles; ++i) {
        const ModelMesh& mesh = meshes[i];
        for (int j = 0; j < mesh.triangleCount && slot < kMaxSortedTriangles; ++j, ++slot) {
            const ModelTriangle& tri = triangles[mesh.triangleIndices[j]];
            SortedTriangle& out = sortedTriangles[slot];
            out.materialIndex = mesh.materialIndex;
            // Slots are reused from call to call, and the centroid is summed in place, so it is
            // cleared first.
            for (int c = 0; c < 3; ++c) out.centroid[c] = 0;
            for (int k = 0; k < 3; ++k) {
                const float* p = vertices[tri.vertexIndices[k]].position;
                std::memcpy(out.corners[k].position, p, sizeof out.corners[k].position);
                out.corners[k].s = tri.s[k];
                out.corners[k].t = tri.t[k];
                std::memcpy(out.corners[k].normal, tri.normals[k], sizeof out.corners[k].normal);
                for (int c = 0; c < 3; ++c) out.centroid[c] += p[c];
            }
            for (int c = 0; c < 3; ++c) out.centroid[c] /= 3.0f;
        }
    }
    // Slots past this count keep data from earlier calls; the variants read only the first
    // sortedTriangleCount.
    sortedTriangleCount = slot;
}

Model* NewMs3dModel(const char* fileName) {
    Model* model = new Ms3dModel;
    // Load's result is not checked: a failed load leaves zero materials, so LoadTextures does
    // nothing and the caller still gets a model to delete.
    model->Load(fileName);
    model->LoadTextures();
    return model;
}
