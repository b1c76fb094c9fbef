// Structural checks every generated MilkShape file must pass.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/basegen/geo/ms3d_parse.h"
#include "tools/basegen/ms3d_writer.h"

namespace testgeo {

inline ParsedMs3d Reparse(const basegen::geo::Ms3dModelData& m) { return ParseMs3d(basegen::geo::SerializeMs3d(m)); }

// Every triangle in exactly one group (and that group's index byte), indices
// in range, unit normals, a material for every group, texture names short,
// relative and terminated, and a texture on every visible material.
inline void ExpectWellFormed(const ParsedMs3d& m, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.version, 4);
    EXPECT_FALSE(m.vertices.empty());
    EXPECT_FALSE(m.triangles.empty());
    std::vector<int> owner(m.triangles.size(), -1);
    for (size_t g = 0; g < m.groups.size(); ++g) {
        const ParsedGroup& grp = m.groups[g];
        EXPECT_GE(grp.material, 0) << "group " << grp.name << " has no material";
        EXPECT_LT(grp.material, int(m.materials.size())) << "group " << grp.name;
        for (uint16_t t : grp.triangles) {
            ASSERT_LT(t, m.triangles.size());
            EXPECT_EQ(owner[t], -1) << "triangle " << t << " listed twice";
            owner[t] = int(g);
            EXPECT_EQ(m.triangles[t].groupIndex, g) << "triangle " << t;
        }
    }
    int unowned = 0, badNormals = 0, badIndices = 0, degenerate = 0;
    for (size_t t = 0; t < m.triangles.size(); ++t) {
        if (owner[t] < 0) ++unowned;
        const ParsedTriangle& tri = m.triangles[t];
        for (int k = 0; k < 3; ++k) {
            if (tri.v[k] >= m.vertices.size()) ++badIndices;
            float l = std::sqrt(tri.normals[k][0] * tri.normals[k][0] + tri.normals[k][1] * tri.normals[k][1] +
                                tri.normals[k][2] * tri.normals[k][2]);
            if (!(std::fabs(l - 1.0f) < 1e-3f)) ++badNormals;
        }
        if (tri.v[0] == tri.v[1] || tri.v[1] == tri.v[2] || tri.v[0] == tri.v[2]) ++degenerate;
    }
    EXPECT_EQ(unowned, 0);
    EXPECT_EQ(badNormals, 0);
    EXPECT_EQ(badIndices, 0);
    EXPECT_EQ(degenerate, 0);
    for (const ParsedMaterial& mat : m.materials) {
        EXPECT_TRUE(mat.textureTerminated) << mat.name;
        EXPECT_LT(mat.texture.size(), 128u) << mat.name;
        EXPECT_EQ(mat.texture.find('\\'), std::string::npos) << mat.texture;
        if (!mat.texture.empty()) {
            EXPECT_NE(mat.texture[0], '/') << mat.texture;
            EXPECT_EQ(mat.texture.rfind("base/textures/", 0), 0u) << mat.texture;
            EXPECT_EQ(mat.texture.substr(mat.texture.size() - 4), ".bmp") << mat.texture;
        }
    }
    for (const ParsedGroup& grp : m.groups) {
        if (grp.material < 0 || grp.material >= int(m.materials.size())) continue;
        const ParsedMaterial& mat = m.materials[size_t(grp.material)];
        if (mat.transparency > 0.1f) {
            EXPECT_FALSE(mat.texture.empty()) << "visible group " << grp.name << " untextured";
        }
    }
}

// How far triangle t faces away from `from`: its winding normal
// (b - a) x (c - a) dotted with the direction from `from` to its centroid.
// Positive when the triangle is wound counter-clockwise seen from outside.
inline float FacingAwayFrom(const ParsedMs3d& m, const ParsedTriangle& t, std::array<float, 3> from) {
    const auto& a = m.vertices[t.v[0]];
    const auto& b = m.vertices[t.v[1]];
    const auto& c = m.vertices[t.v[2]];
    float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    float ox = (a[0] + b[0] + c[0]) / 3 - from[0], oy = (a[1] + b[1] + c[1]) / 3 - from[1],
          oz = (a[2] + b[2] + c[2]) / 3 - from[2];
    return nx * ox + ny * oy + nz * oz;
}

}  // namespace testgeo
