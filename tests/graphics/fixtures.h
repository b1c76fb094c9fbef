// Small picture and model files built in memory by the graphics tests.
#pragma once

#include "tests/support/file_bytes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
inline void PutF(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}
inline void PutZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }

// Colour of pixel (x, y), y counted from the bottom row.
struct Rgb {
    unsigned char r, g, b;
};
inline Rgb PixelColour(int x, int y) { return {uint8_t(10 + x * 20), uint8_t(5 + y * 30), uint8_t(200 - x - y)}; }

// A 24-bit BMP whose pixel (x, y) has PixelColour(x, y); rows stored
// bottom-up, or top-down (negative height) when asked.
inline Bytes Bmp24(int width, int height, bool topDown = false) {
    const int stride = (width * 3 + 3) / 4 * 4;
    Bytes b = {'B', 'M'};
    Put32(b, 54 + stride * height);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, width);
    Put32(b, uint32_t(topDown ? -height : height));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, stride * height);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? height - 1 - row : row;
        for (int x = 0; x < width; ++x) {
            const Rgb c = PixelColour(x, y);
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
        }
        PutZeros(b, stride - width * 3);
    }
    return b;
}

// An 8-bit BMP with a palette of `colours` entries; pixel (x, y) has index
// (x + y) % colours and palette entry i is (i * 40, 255 - i * 40, i).
inline Bytes Bmp8(int width, int height, int colours) {
    const int stride = (width + 3) / 4 * 4;
    const int offset = 54 + colours * 4;
    Bytes b = {'B', 'M'};
    Put32(b, offset + stride * height);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, width);
    Put32(b, height);
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);
    Put32(b, stride * height);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colours);
    Put32(b, 0);
    for (int i = 0; i < colours; ++i) {
        b.push_back(uint8_t(i));
        b.push_back(uint8_t(255 - i * 40));
        b.push_back(uint8_t(i * 40));
        b.push_back(0);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) b.push_back(uint8_t((x + y) % colours));
        PutZeros(b, stride - width);
    }
    return b;
}

// A one-colour 24-bit BMP.
inline Bytes BmpSolid(int width, int height, Rgb c) {
    Bytes b = Bmp24(width, height);
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &b[54 + y * stride + x * 3];
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    return b;
}

// TGA headers: the 12 fixed bytes then width, height, depth, descriptor.
inline Bytes TgaHeader(unsigned char type, int width, int height, int bits) {
    Bytes b = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, width);
    Put16(b, height);
    b.push_back(uint8_t(bits));
    b.push_back(0);
    return b;
}

// File pixel i (BGR or BGRA as stored) of the TGA fixtures.
inline void PutTgaPixel(Bytes& b, int i, int bits) {
    b.push_back(uint8_t(i * 3));                  // blue
    b.push_back(uint8_t(100 + i));                // green
    b.push_back(uint8_t(250 - i));                // red
    if (bits == 32) b.push_back(uint8_t(i * 7));  // alpha
}

inline Bytes TgaUncompressed(int width, int height, int bits) {
    Bytes b = TgaHeader(2, width, height, bits);
    for (int i = 0; i < width * height; ++i) PutTgaPixel(b, i, bits);
    return b;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) { return testsupport::WriteBytes(path, bytes); }

// --- MilkShape 3D -----------------------------------------------------------

struct MsVertex {
    float x, y, z;
    signed char bone = -1;
};
struct MsTriangle {
    unsigned v[3];
    float s[3] = {0, 1, 0};
    float t[3] = {0, 0, 1};
    float normal[3] = {0, 0, 1};
};
struct MsGroup {
    std::vector<unsigned> triangles;
    int material = -1;
};
struct MsMaterial {
    float transparency = 1.0f;
    std::string texture;  // at most 128 bytes; exactly 128 leaves no terminator
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
};
struct MsModel {
    int version = 4;
    std::vector<MsVertex> vertices;
    std::vector<MsTriangle> triangles;
    std::vector<MsGroup> groups;
    std::vector<MsMaterial> materials;
    bool trailer = true;  // the sections after the materials that the reader skips
};

inline Bytes Ms3d(const MsModel& m) {
    Bytes b = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};
    Put32(b, uint32_t(m.version));
    Put16(b, unsigned(m.vertices.size()));
    for (const MsVertex& v : m.vertices) {
        b.push_back(0);
        PutF(b, v.x);
        PutF(b, v.y);
        PutF(b, v.z);
        b.push_back(uint8_t(v.bone));
        b.push_back(1);
    }
    Put16(b, unsigned(m.triangles.size()));
    for (const MsTriangle& t : m.triangles) {
        Put16(b, 0);
        for (unsigned v : t.v) Put16(b, v);
        for (int k = 0; k < 3; ++k)
            for (float n : t.normal) PutF(b, n);
        for (float s : t.s) PutF(b, s);
        for (float tt : t.t) PutF(b, tt);
        b.push_back(1);
        b.push_back(0);
    }
    Put16(b, unsigned(m.groups.size()));
    for (const MsGroup& g : m.groups) {
        b.push_back(0);
        char name[32] = "group";
        b.insert(b.end(), name, name + 32);
        Put16(b, unsigned(g.triangles.size()));
        for (unsigned t : g.triangles) Put16(b, t);
        b.push_back(uint8_t(int8_t(g.material)));
    }
    Put16(b, unsigned(m.materials.size()));
    for (const MsMaterial& mat : m.materials) {
        char name[32] = "material";
        b.insert(b.end(), name, name + 32);
        for (int i = 0; i < 4; ++i) PutF(b, 0.2f);
        for (float d : mat.diffuse) PutF(b, d);
        for (int i = 0; i < 4; ++i) PutF(b, 0.0f);
        for (int i = 0; i < 4; ++i) PutF(b, 0.0f);
        PutF(b, 10.0f);
        PutF(b, mat.transparency);
        b.push_back(0);
        char texture[128] = {};
        std::memcpy(texture, mat.texture.data(), mat.texture.size() < 128 ? mat.texture.size() : 128);
        b.insert(b.end(), texture, texture + 128);
        PutZeros(b, 128);
    }
    if (m.trailer) {
        PutF(b, 24.0f);  // animation fps, current time, frame count, joint count
        PutF(b, 0.0f);
        Put32(b, 30);
        Put16(b, 0);
    }
    return b;
}

// One textured square (two triangles) in one group with one material.
inline MsModel Square(float transparency = 1.0f, const std::string& texture = "") {
    MsModel m;
    m.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    MsTriangle a;
    a.v[0] = 0, a.v[1] = 1, a.v[2] = 2;
    a.s[0] = 0, a.s[1] = 1, a.s[2] = 1;
    a.t[0] = 1, a.t[1] = 1, a.t[2] = 0;
    MsTriangle c;
    c.v[0] = 0, c.v[1] = 2, c.v[2] = 3;
    c.s[0] = 0, c.s[1] = 1, c.s[2] = 0;
    c.t[0] = 1, c.t[1] = 0, c.t[2] = 0;
    m.triangles = {a, c};
    m.groups = {{{0, 1}, 0}};
    MsMaterial mat;
    mat.transparency = transparency;
    mat.texture = texture;
    m.materials = {mat};
    return m;
}

// Puts every triangle into one group with one plain material.
inline void OneGroup(MsModel* m) {
    MsGroup group;
    for (unsigned t = 0; t < m->triangles.size(); ++t) group.triangles.push_back(t);
    group.material = 0;
    m->groups = {group};
    m->materials = {MsMaterial{}};
}

// A closed box of half sizes (hx, hy, hz) around (cx, cy, cz): each face its
// own four vertices (as a modeller splits them for flat normals), two
// triangles wound counter-clockwise seen from outside, one group with one
// material.
inline MsModel Box(float hx, float hy, float hz, float cx = 0, float cy = 0, float cz = 0) {
    MsModel m;
    // Per face: the outward axis (0 x, 1 y, 2 z) and its sign.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {1, -1}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;  // u x v points along +axis
            const float half[3] = {hx, hy, hz};
            const float centre[3] = {cx, cy, cz};
            const unsigned base = unsigned(m.vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                float p[3];
                p[axis] = centre[axis] + sign * half[axis];
                // Mirrored faces run the other way round to stay outward.
                p[u] = centre[u] + c[0] * sign * half[u];
                p[v] = centre[v] + c[1] * half[v];
                m.vertices.push_back({p[0], p[1], p[2]});
            }
            for (const auto& tri : {std::array<unsigned, 3>{0, 1, 2}, std::array<unsigned, 3>{0, 2, 3}}) {
                MsTriangle t;
                for (int k = 0; k < 3; ++k) t.v[k] = base + tri[k];
                for (float& n : t.normal) n = 0;
                t.normal[axis] = float(sign);
                m.triangles.push_back(t);
            }
        }
    OneGroup(&m);
    return m;
}

}  // namespace fixtures
