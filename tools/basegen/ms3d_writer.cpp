#include "tools/basegen/ms3d_writer.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace basegen {
namespace geo {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalized(Vec3 a) {
    float l = Length(a);
    if (!(l > 1e-12f)) return {0, 1, 0};
    return a * (1.0f / l);
}

int Ms3dModelData::AddMaterial(const Ms3dMaterial& m) {
    materials.push_back(m);
    return int(materials.size()) - 1;
}

int Ms3dModelData::AddGroup(const std::string& name, int material) {
    Ms3dGroup g;
    g.name = name;
    g.material = int8_t(material);
    groups.push_back(g);
    return int(groups.size()) - 1;
}

int Ms3dModelData::AddVertex(Vec3 p) {
    vertices.push_back({p});
    return int(vertices.size()) - 1;
}

int Ms3dModelData::AddTriangle(int group, int a, int b, int c, const Vec3 n[3], const float s[3],
                               const float t[3]) {
    Ms3dTriangle tri;
    tri.vertices[0] = uint16_t(a);
    tri.vertices[1] = uint16_t(b);
    tri.vertices[2] = uint16_t(c);
    for (int k = 0; k < 3; ++k) {
        tri.normals[k] = Normalized(n[k]);
        tri.s[k] = s[k];
        tri.t[k] = t[k];
    }
    tri.group = uint8_t(group);
    triangles.push_back(tri);
    int index = int(triangles.size()) - 1;
    groups[size_t(group)].triangles.push_back(uint16_t(index));
    return index;
}

int Ms3dModelData::AddFlatTriangle(int group, int a, int b, int c, const float s[3], const float t[3]) {
    Vec3 pa = vertices[size_t(a)].position, pb = vertices[size_t(b)].position, pc = vertices[size_t(c)].position;
    Vec3 n = Normalized(Cross(pb - pa, pc - pa));
    Vec3 ns[3] = {n, n, n};
    return AddTriangle(group, a, b, c, ns, s, t);
}

namespace {

struct Writer {
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) {
        out.push_back(uint8_t(v & 0xff));
        out.push_back(uint8_t(v >> 8));
    }
    void I32(int32_t v) {
        uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
    }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
    }
    void Chars(const std::string& s, size_t size) {
        for (size_t i = 0; i < size; ++i) out.push_back(i + 1 < size && i < s.size() ? uint8_t(s[i]) : 0);
    }
};

}  // namespace

std::vector<uint8_t> SerializeMs3d(const Ms3dModelData& m) {
    if (m.vertices.size() > 65535 || m.triangles.size() > 65535 || m.groups.size() > 255 ||
        m.materials.size() > 127)
        return {};
    Writer w;
    w.Chars("MS3D000000", 11);
    w.out.pop_back();  // the id has no terminator
    w.I32(4);
    w.U16(uint16_t(m.vertices.size()));
    for (const Ms3dVertex& v : m.vertices) {
        w.U8(0);
        w.F32(v.position.x);
        w.F32(v.position.y);
        w.F32(v.position.z);
        w.U8(0xff);  // bone id -1: no bone
        w.U8(0);
    }
    w.U16(uint16_t(m.triangles.size()));
    for (const Ms3dTriangle& t : m.triangles) {
        w.U16(0);
        for (int k = 0; k < 3; ++k) w.U16(t.vertices[k]);
        for (int k = 0; k < 3; ++k) {
            w.F32(t.normals[k].x);
            w.F32(t.normals[k].y);
            w.F32(t.normals[k].z);
        }
        for (int k = 0; k < 3; ++k) w.F32(t.s[k]);
        for (int k = 0; k < 3; ++k) w.F32(1.0f - t.t[k]);
        w.U8(1);
        w.U8(t.group);
    }
    w.U16(uint16_t(m.groups.size()));
    for (const Ms3dGroup& g : m.groups) {
        if (g.triangles.size() > 65535) return {};
        w.U8(0);
        w.Chars(g.name, 32);
        w.U16(uint16_t(g.triangles.size()));
        for (uint16_t i : g.triangles) w.U16(i);
        w.U8(uint8_t(g.material));
    }
    w.U16(uint16_t(m.materials.size()));
    for (const Ms3dMaterial& mat : m.materials) {
        if (mat.texture.size() >= 128) return {};
        w.Chars(mat.name, 32);
        for (float f : mat.ambient) w.F32(f);
        for (float f : mat.diffuse) w.F32(f);
        for (float f : mat.specular) w.F32(f);
        for (float f : mat.emissive) w.F32(f);
        w.F32(mat.shininess);
        w.F32(mat.transparency);
        w.U8(0);
        w.Chars(mat.texture, 128);
        w.Chars("", 128);
    }
    // No joints: the format's optional tail starts with a zero joint count
    // block (frame rate, current time, frame count, joint count).
    w.F32(24.0f);
    w.F32(0.0f);
    w.I32(1);
    w.U16(0);
    return w.out;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

bool WriteMs3d(const std::string& path, const Ms3dModelData& model) {
    std::vector<uint8_t> bytes = SerializeMs3d(model);
    if (bytes.empty()) return false;
    return WriteFileBytes(path, bytes);
}

}  // namespace geo
}  // namespace basegen
