// An independent byte-by-byte reader of MilkShape 3D files for the content
// checks: it reads the layout the game reads and reports every deviation.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testgeo {

// One 70-byte triangle record as parsed: three vertex indices, a normal for each corner, s and t
// for each corner, and the byte naming its group.
struct ParsedTriangle {
    uint16_t v[3];
    float normals[3][3];
    float s[3], t[3];  // t as the game sees it (1 - stored)
    uint8_t groupIndex;
};
// material is the stored byte read as signed, so a stored 255 becomes -1.
struct ParsedGroup {
    std::string name;
    std::vector<uint16_t> triangles;
    int material;
};
struct ParsedMaterial {
    std::string name;
    float transparency;
    std::string texture;
    bool textureTerminated;
};
struct ParsedMs3d {
    std::string error;  // empty when the file is well formed
    int32_t version = 0;
    std::vector<std::array<float, 3>> vertices;
    std::vector<ParsedTriangle> triangles;
    std::vector<ParsedGroup> groups;
    std::vector<ParsedMaterial> materials;
    // Offset where parsing stopped. On a good file this is the end of the last material.
    size_t bytesRead = 0;
};

// Reads the header, vertices, triangles, groups and materials in that order, each section preceded
// by a little-endian 16-bit count. On the first short read the error is recorded, later reads
// return zero or empty without moving, and the section loops stop.
inline ParsedMs3d ParseMs3d(const std::vector<uint8_t>& b) {
    ParsedMs3d m;
    size_t p = 0;
    // The error is set only once, so it names the offset of the first read that ran past the end.
    auto need = [&](size_t n) {
        if (p + n > b.size()) {
            if (m.error.empty()) m.error = "file ends early at byte " + std::to_string(p);
            return false;
        }
        return true;
    };
    auto u8 = [&]() -> uint8_t { return need(1) ? b[p++] : 0; };
    auto u16 = [&]() -> uint16_t {
        if (!need(2)) return 0;
        uint16_t v = uint16_t(b[p] | (b[p + 1] << 8));
        p += 2;
        return v;
    };
    auto f32 = [&]() -> float {
        if (!need(4)) return 0;
        float f;
        std::memcpy(&f, &b[p], 4);
        p += 4;
        return f;
    };
    // Reads a fixed n-byte field up to its first NUL and always advances by n. A 128-byte field of
    // all 'a' gives terminated false, while "body" in a 32-byte field gives true.
    auto chars = [&](size_t n, bool* terminated = nullptr) -> std::string {
        if (!need(n)) return {};
        std::string s;
        size_t i = 0;
        for (; i < n && b[p + i]; ++i) s.push_back(char(b[p + i]));
        if (terminated) *terminated = i < n;
        p += n;
        return s;
    };
    // 14 bytes are needed: the 10-byte id followed by the 4-byte version.
    if (!need(14) || std::memcmp(b.data(), "MS3D000000", 10) != 0) {
        m.error = "bad id";
        return m;
    }
    p = 10;
    // The version is copied with memcpy in host byte order, unlike the counts, which are assembled
    // little-endian.
    std::memcpy(&m.version, &b[p], 4);
    p += 4;
    uint16_t nv = u16();
    // Each vertex record is 15 bytes: a skipped flags byte, three floats, then two skipped bytes.
    for (int i = 0; i < nv && m.error.empty(); ++i) {
        u8();
        float x = f32(), y = f32(), z = f32();
        u8();
        u8();
        m.vertices.push_back({x, y, z});
    }
    uint16_t nt = u16();
    for (int i = 0; i < nt && m.error.empty(); ++i) {
        ParsedTriangle t{};
        u16();
        for (auto& v : t.v) v = u16();
        for (auto& n : t.normals)
            for (float& c : n) c = f32();
        for (float& s : t.s) s = f32();
        // The file stores 1 - t, so a stored 0.75 comes back as 0.25.
        for (float& tt : t.t) tt = 1.0f - f32();
        u8();
        t.groupIndex = u8();
        m.triangles.push_back(t);
    }
    uint16_t ng = u16();
    for (int i = 0; i < ng && m.error.empty(); ++i) {
        ParsedGroup g;
        // Group record: a flags byte, a 32-byte name, the triangle count with its indices, then
        // the material byte.
        u8();
        g.name = chars(32);
        uint16_t n = u16();
        for (int k = 0; k < n; ++k) g.triangles.push_back(u16());
        g.material = int8_t(u8());
        m.groups.push_back(g);
    }
    uint16_t nm = u16();
    for (int i = 0; i < nm && m.error.empty(); ++i) {
        ParsedMaterial mat;
        mat.name = chars(32);
        // The 16 floats and the one after them are skipped. With the 32-byte name, transparency, a
        // skipped byte and two 128-byte names, each material is 361 bytes.
        for (int k = 0; k < 16; ++k) f32();
        f32();
        mat.transparency = f32();
        u8();
        mat.texture = chars(128, &mat.textureTerminated);
        chars(128);
        m.materials.push_back(mat);
    }
    m.bytesRead = p;
    return m;
}

}  // namespace testgeo
