/*
 * Builds MilkShape 3D models in memory and turns them into file bytes. The shape helpers (AddTri,
 * AddQuad, AddBox, AddCylinderZ, AppendTurned) create fresh vertices through AddVertex and add
 * triangles through AddTriangle. AddTriangle also records each triangle's index in its group's
 * list, which keeps the triangle list and the groups' lists in step. PruneEmptyGroups renumbers
 * the triangles' group bytes once building is done. SerializeMs3d writes vertices, triangles,
 * groups, materials and a joint-free tail, and returns nothing when a count overflows its field.
 * WriteMs3d passes only a non-empty result to WriteFile.
 */
#include "tools/basegen/ms3d_writer.h"

#include <cmath>
#include <utility>

#include "tools/basegen/bytes.h"

namespace basegen {
namespace geo {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed cross product: Cross((1,0,0), (0,1,0)) = (0,0,1). Normals built from it point
// towards the side from which the corners run counter-clockwise.
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// The negated test also sends a NaN length to the (0,1,0) fallback, not only a zero or tiny one.
Vec3 Normalized(Vec3 a) {
    float l = Length(a);
    if (!(l > 1e-12f)) return {0, 1, 0};
    return a * (1.0f / l);
}

int Ms3dModelData::AddMaterial(const Ms3dMaterial& m) {
    materials.push_back(m);
    return int(materials.size()) - 1;
}

// The material index is kept in one signed byte, so -1 (no material) survives and is written as
// 0xff.
int Ms3dModelData::AddGroup(const std::string& name, int material) {
    Ms3dGroup g;
    g.name = name;
    g.material = int8_t(material);
    groups.push_back(g);
    return int(groups.size()) - 1;
}

// Vertices are never merged: each call appends one, even at a position already in the list.
int Ms3dModelData::AddVertex(Vec3 p) {
    vertices.push_back({p});
    return int(vertices.size()) - 1;
}

// The group must already exist, because groups[group] is indexed directly. Normals are normalised
// here, so callers may pass raw directions (turned or summed ones). Indices are narrowed to 16
// bits, the width the file stores.
int Ms3dModelData::AddTriangle(int group, int a, int b, int c, const Vec3 n[3], const float s[3], const float t[3]) {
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

// The face normal is (b-a)×(c-a), so it points to the side from which a, b, c run
// counter-clockwise. A degenerate triangle gets (0,1,0) through Normalized.
int Ms3dModelData::AddFlatTriangle(int group, int a, int b, int c, const float s[3], const float t[3]) {
    Vec3 pa = vertices[size_t(a)].position, pb = vertices[size_t(b)].position, pc = vertices[size_t(c)].position;
    Vec3 n = Normalized(Cross(pb - pa, pc - pa));
    Vec3 ns[3] = {n, n, n};
    return AddTriangle(group, a, b, c, ns, s, t);
}

// Example: a=(0,0,0), b=(1,0,0), c=(0,1,0) gives n=(0,0,1). With inside=(0,0,1), (centre-inside)·n
// = -1, so b and c swap with their UVs and the face points to -z, away from inside. Each call adds
// three new vertices.
void AddTri(Ms3dModelData& m, int group, Vec3 a, Vec3 b, Vec3 c, Uv ua, Uv ub, Uv uc, Vec3 inside) {
    Vec3 n = Cross(b - a, c - a);
    if (Length(n) < 1e-9f) return;  // degenerate: nothing to draw
    Vec3 centre = (a + b + c) * (1.0f / 3.0f);
    if (Dot(n, centre - inside) < 0) {
        std::swap(b, c);
        std::swap(ub, uc);
    }
    int ia = m.AddVertex(a), ib = m.AddVertex(b), ic = m.AddVertex(c);
    float s[3] = {ua.s, ub.s, uc.s}, t[3] = {ua.t, ub.t, uc.t};
    m.AddFlatTriangle(group, ia, ib, ic, s, t);
}

// The split runs along diagonal a-c. Each half is oriented on its own, so the input winding does
// not matter, and a collapsed half (for example a == b) is dropped by AddTri.
void AddQuad(Ms3dModelData& m, int group, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Uv ua, Uv ub, Uv uc, Uv ud, Vec3 inside) {
    AddTri(m, group, a, b, c, ua, ub, uc, inside);
    AddTri(m, group, a, c, d, ua, uc, ud, inside);
}

// Six faces of two triangles, each triangle with its own three vertices: 36 vertices and 12
// triangles. A face 4 by 2 units with tile 2 gets s from 0 to 2 and t from 0 to 1. tile must not
// be zero.
void AddBox(Ms3dModelData& m, int group, Vec3 lo, Vec3 hi, float tile) {
    Vec3 in = (lo + hi) * 0.5f;
    auto P = [&](int x, int y, int z) { return Vec3{x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z}; };
    float sx = (hi.x - lo.x) / tile, sy = (hi.y - lo.y) / tile, sz = (hi.z - lo.z) / tile;
    // +x and -x faces (s along z, t along y)
    for (int x = 0; x < 2; ++x)
        AddQuad(m, group, P(x, 0, 0), P(x, 0, 1), P(x, 1, 1), P(x, 1, 0), {0, 0}, {sz, 0}, {sz, sy}, {0, sy}, in);
    // The ±z faces take s along x and t along y.
    for (int z = 0; z < 2; ++z)
        AddQuad(m, group, P(0, 0, z), P(1, 0, z), P(1, 1, z), P(0, 1, z), {0, 0}, {sx, 0}, {sx, sy}, {0, sy}, in);
    // The ±y faces take s along x and t along z.
    for (int y = 0; y < 2; ++y)
        AddQuad(m, group, P(0, y, 0), P(1, y, 0), P(1, y, 1), P(0, y, 1), {0, 0}, {sx, 0}, {sx, sz}, {0, sz}, in);
}

// Each segment adds four side vertices shared by two smoothly shaded triangles, plus two cap
// triangles of three vertices each through AddTri. With segments = 8 that is 80 vertices and 32
// triangles.
void AddCylinderZ(Ms3dModelData& m, int group, int capGroup, float cx, float cy, float radius, float z0, float z1,
                  int segments) {
    const float kTwoPi = 6.28318530718f;
    Vec3 middle{cx, cy, (z0 + z1) / 2};
    for (int i = 0; i < segments; ++i) {
        float a0 = kTwoPi * i / segments, a1 = kTwoPi * (i + 1) / segments;
        Vec3 n0{std::cos(a0), std::sin(a0), 0}, n1{std::cos(a1), std::sin(a1), 0};
        Vec3 p0{cx + radius * n0.x, cy + radius * n0.y, z0}, p1{cx + radius * n1.x, cy + radius * n1.y, z0};
        Vec3 q0{p0.x, p0.y, z1}, q1{p1.x, p1.y, z1};
        float s0 = float(i) / segments, s1 = float(i + 1) / segments;
        // Smooth side: corner normals point straight out from the axis.
        int ip0 = m.AddVertex(p0), ip1 = m.AddVertex(p1), iq0 = m.AddVertex(q0), iq1 = m.AddVertex(q1);
        // For z1 > z0 the order p0, p1, q1 faces outward. Near angle 0, (p1-p0)×(q1-p0) ≈
        // (+y)×(+y,+z), which points to +x. For z1 < z0 the other branch reverses the order and
        // keeps the same corner normals and UVs.
        bool outward = Dot(Cross(p1 - p0, q1 - p0), n0 + n1) >= 0;
        if (outward) {
            Vec3 na[3] = {n0, n1, n1}, nb[3] = {n0, n1, n0};
            // t is 0 at z0 and 1 at z1; s runs from i/segments to (i+1)/segments round the
            // circumference.
            float sa[3] = {s0, s1, s1}, ta[3] = {0, 0, 1}, sb[3] = {s0, s1, s0}, tb[3] = {0, 1, 1};
            m.AddTriangle(group, ip0, ip1, iq1, na, sa, ta);
            m.AddTriangle(group, ip0, iq1, iq0, nb, sb, tb);
        } else {
            Vec3 na[3] = {n0, n1, n1}, nb[3] = {n0, n0, n1};
            float sa[3] = {s0, s1, s1}, ta[3] = {0, 1, 0}, sb[3] = {s0, s0, s1}, tb[3] = {0, 1, 1};
            m.AddTriangle(group, ip0, iq1, ip1, na, sa, ta);
            m.AddTriangle(group, ip0, iq0, iq1, nb, sb, tb);
        }
        // Each cap triangle's normal is ±z, so only its height relative to middle decides the
        // flip. The z0 cap faces away from z1 and the reverse. The disc UVs put the axis at (0.5,
        // 0.5) and the rim on a circle of radius 0.5.
        for (int c = 0; c < 2; ++c) {
            float z = c ? z1 : z0;
            Uv uc{0.5f, 0.5f}, ua{0.5f + 0.5f * n0.x, 0.5f + 0.5f * n0.y}, ub{0.5f + 0.5f * n1.x, 0.5f + 0.5f * n1.y};
            AddTri(m, capGroup, {cx, cy, z}, {p0.x, p0.y, z}, {p1.x, p1.y, z}, uc, ua, ub, middle);
        }
    }
}

// The rows ax, ay, az form the turning matrix, applied to positions and normals alike. Example:
// ax=(0,1,0), ay=(-1,0,0), az=(0,0,1) turns a quarter round z and maps part's (1,0,0) to (0,1,0).
// groups needs an entry for every group index used by part's triangles.
void AppendTurned(Ms3dModelData& m, const Ms3dModelData& part, Vec3 ax, Vec3 ay, Vec3 az, Vec3 offset,
                  const std::vector<int>& groups) {
    auto turn = [&](Vec3 v) { return ax * v.x + ay * v.y + az * v.z; };
    for (const Ms3dTriangle& tri : part.triangles) {
        int idx[3];
        Vec3 ns[3];
        for (int c = 0; c < 3; ++c) {
            idx[c] = m.AddVertex(turn(part.vertices[tri.vertices[c]].position) + offset);
            ns[c] = turn(tri.normals[c]);
        }
        m.AddTriangle(groups[tri.group], idx[0], idx[1], idx[2], ns, tri.s, tri.t);
    }
}

// Kept groups stay in order. Example: groups [A with 3 triangles, B empty, C with 2] give remap
// [0, -1, 1], and C's triangles now say group 1. A triangle added through AddTriangle is listed in
// its group, so its group is never remapped to -1.
void Ms3dModelData::PruneEmptyGroups() {
    std::vector<int> remap(groups.size(), -1);
    std::vector<Ms3dGroup> kept;
    for (size_t i = 0; i < groups.size(); ++i)
        if (!groups[i].triangles.empty()) {
            remap[i] = int(kept.size());
            kept.push_back(groups[i]);
        }
    for (Ms3dTriangle& t : triangles) t.group = uint8_t(remap[t.group]);
    groups.swap(kept);
}

namespace {

// Appends s in a field of `size` bytes, cut to leave room for the
// terminating zero and padded with zeros.
void PutChars(std::vector<uint8_t>& out, const std::string& s, size_t size) {
    // Always writes exactly `size` bytes. "wheel" in 32 becomes 5 characters and 27 zeros. A
    // 40-character name keeps its first 31 characters and one zero.
    for (size_t i = 0; i < size; ++i) out.push_back(i + 1 < size && i < s.size() ? uint8_t(s[i]) : 0);
}

}  // namespace

// The limits match the fields: 16-bit vertex and triangle counts and indices, a one-byte group
// number in each triangle, and a signed-byte material index.
std::vector<uint8_t> SerializeMs3d(const Ms3dModelData& m) {
    if (m.vertices.size() > 65535 || m.triangles.size() > 65535 || m.groups.size() > 255 || m.materials.size() > 127)
        return {};
    std::vector<uint8_t> out;
    const char id[] = "MS3D000000";  // the id has no terminator
    out.insert(out.end(), id, id + 10);
    // The format version, 4, as a 32-bit number right after the 10-byte id.
    Put32(out, 4);
    Put16(out, uint16_t(m.vertices.size()));
    for (const Ms3dVertex& v : m.vertices) {
        // Each vertex record is a zero flags byte, the position, the bone byte and a trailing zero
        // byte.
        out.push_back(0);
        PutF32(out, v.position.x);
        PutF32(out, v.position.y);
        PutF32(out, v.position.z);
        out.push_back(0xff);  // bone id -1: no bone
        out.push_back(0);
    }
    Put16(out, uint16_t(m.triangles.size()));
    for (const Ms3dTriangle& t : m.triangles) {
        // Each triangle record is a 16-bit zero flags field, three indices, three normals, three
        // s, three stored t, smoothing group 1 and the group number.
        Put16(out, 0);
        for (int k = 0; k < 3; ++k) Put16(out, t.vertices[k]);
        for (int k = 0; k < 3; ++k) {
            PutF32(out, t.normals[k].x);
            PutF32(out, t.normals[k].y);
            PutF32(out, t.normals[k].z);
        }
        for (int k = 0; k < 3; ++k) PutF32(out, t.s[k]);
        for (int k = 0; k < 3; ++k) PutF32(out, 1.0f - t.t[k]);
        out.push_back(1);
        out.push_back(t.group);
    }
    Put16(out, uint16_t(m.groups.size()));
    for (const Ms3dGroup& g : m.groups) {
        // A failure here discards the bytes already built; the caller sees only an empty vector.
        if (g.triangles.size() > 65535) return {};
        out.push_back(0);
        PutChars(out, g.name, 32);
        Put16(out, uint16_t(g.triangles.size()));
        for (uint16_t i : g.triangles) Put16(out, i);
        out.push_back(uint8_t(g.material));
    }
    Put16(out, uint16_t(m.materials.size()));
    for (const Ms3dMaterial& mat : m.materials) {
        // A texture path under 128 characters fits PutChars whole with its terminator; a group or
        // material name is cut to 31 characters without failing.
        if (mat.texture.size() >= 128) return {};
        PutChars(out, mat.name, 32);
        for (float f : mat.ambient) PutF32(out, f);
        for (float f : mat.diffuse) PutF32(out, f);
        for (float f : mat.specular) PutF32(out, f);
        for (float f : mat.emissive) PutF32(out, f);
        PutF32(out, mat.shininess);
        PutF32(out, mat.transparency);
        out.push_back(0);
        PutChars(out, mat.texture, 128);
        // The second 128-byte path field is left empty.
        PutChars(out, "", 128);
    }
    // No joints: the format's optional tail starts with a zero joint count
    // block (frame rate, current time, frame count, joint count).
    PutF32(out, 24.0f);
    PutF32(out, 0.0f);
    Put32(out, 1);
    Put16(out, 0);
    return out;
}

// An empty serialisation means a limit was exceeded; in that case no file is written at all.
bool WriteMs3d(const std::string& path, const Ms3dModelData& model) {
    std::vector<uint8_t> bytes = SerializeMs3d(model);
    if (bytes.empty()) return false;
    return WriteFile(path, bytes);
}

}  // namespace geo
}  // namespace basegen
