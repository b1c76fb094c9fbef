/*
 * Checks the generator's MilkShape writer in four ways. It pins the byte offset of every record in
 * a one-triangle model. It checks that flat triangles get their normal from their winding. It
 * checks that models beyond the format's 16-bit counts or 128-byte names are refused. It checks
 * that the box and cylinder helpers wind every face outward. The last three go through Reparse and
 * ExpectWellFormed, which read the bytes back with the independent parser.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/basegen/geo/model_checks.h"
#include "tools/basegen/ms3d_writer.h"

using namespace basegen::geo;

namespace {

// memcpy reads a float at any offset in host byte order without an unaligned access.
float F32At(const std::vector<uint8_t>& b, size_t at) {
    float f;
    std::memcpy(&f, &b[at], 4);
    return f;
}
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

// One material and one group, three vertices and one flat triangle. The given t of 0.25 on corner
// 0 is what the offset test later finds stored as 0.75.
Ms3dModelData OneTriangle() {
    Ms3dModelData m;
    Ms3dMaterial mat;
    mat.name = "paint";
    mat.texture = "base/textures/x.bmp";
    mat.transparency = 0.5f;
    int g = m.AddGroup("body", m.AddMaterial(mat));
    int a = m.AddVertex({1, 2, 3}), b = m.AddVertex({4, 2, 3}), c = m.AddVertex({1, 2, 0});
    float s[3] = {0, 1, 0.5f}, t[3] = {0.25f, 0, 1};
    m.AddFlatTriangle(g, a, b, c, s, t);
    return m;
}

}  // namespace

TEST(Ms3dWriter, RecordsLieAtTheOffsetsTheReaderUses) {
    std::vector<uint8_t> b = SerializeMs3d(OneTriangle());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(std::memcmp(b.data(), "MS3D000000", 10), 0);
    // The version is the 32-bit little-endian value 4 in bytes 10 to 13.
    EXPECT_EQ(b[10], 4);
    EXPECT_EQ(b[11] | b[12] | b[13], 0);
    EXPECT_EQ(U16At(b, 14), 3);
    // Vertex 0 at 16: flags, then the position.
    EXPECT_EQ(F32At(b, 16 + 1), 1.0f);
    EXPECT_EQ(F32At(b, 16 + 5), 2.0f);
    EXPECT_EQ(F32At(b, 16 + 9), 3.0f);
    // Three 15-byte vertex records after the count at 14 put the triangle count at 16 + 45 = 61.
    size_t tris = 16 + 3 * 15;
    EXPECT_EQ(U16At(b, tris), 1);
    size_t t0 = tris + 2;
    // The indices follow the triangle's 2-byte flags and come back as 0, 1 and 2 in the order they
    // were added.
    EXPECT_EQ(U16At(b, t0 + 2), 0);
    EXPECT_EQ(U16At(b, t0 + 4), 1);
    EXPECT_EQ(U16At(b, t0 + 6), 2);
    // s at 44, t at 56 stored as 1 - t: 0.25 in the model is 0.75 in the file.
    EXPECT_EQ(F32At(b, t0 + 44 + 4), 1.0f);
    EXPECT_FLOAT_EQ(F32At(b, t0 + 56), 0.75f);
    // Byte 69 is the last of the 70-byte triangle record.
    EXPECT_EQ(b[t0 + 69], 0);  // group index
    size_t groups = t0 + 70;
    EXPECT_EQ(U16At(b, groups), 1);
    size_t g0 = groups + 2;
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[g0 + 1]), "body");
    // Past the flags byte and the 32-byte name come the count at 33, triangle 0 at 35 and the
    // material byte at 37, making this group record 38 bytes.
    EXPECT_EQ(U16At(b, g0 + 33), 1);
    EXPECT_EQ(U16At(b, g0 + 35), 0);
    EXPECT_EQ(int8_t(b[g0 + 37]), 0);  // material index
    size_t mats = g0 + 38;
    EXPECT_EQ(U16At(b, mats), 1);
    size_t m0 = mats + 2;
    // Transparency lies at 100: a 32-byte name plus 17 skipped floats (68 bytes). The texture name
    // is at 105, after transparency and one more byte, and the record ends at 361.
    EXPECT_EQ(F32At(b, m0 + 100), 0.5f);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[m0 + 105]), "base/textures/x.bmp");
    EXPECT_GE(b.size(), m0 + 361);
}

TEST(Ms3dWriter, FlatTrianglesFaceTheWayTheyAreWound) {
    testgeo::ParsedMs3d p = testgeo::Reparse(OneTriangle());
    testgeo::ExpectWellFormed(p, "one triangle");
    // Corners (1,2,3), (4,2,3), (1,2,0): counter-clockwise seen from above.
    EXPECT_NEAR(p.triangles[0].normals[0][1], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.triangles[0].t[0], 0.25f);
}

TEST(Ms3dWriter, ModelsTooBigForSixteenBitCountsAreRefused) {
    Ms3dModelData m = OneTriangle();
    // 3 + 65535 vertices is 65538, more than a 16-bit count holds.
    for (int i = 0; i < 65535; ++i) m.AddVertex({0, 0, 0});
    EXPECT_TRUE(SerializeMs3d(m).empty());
    Ms3dModelData longName = OneTriangle();
    // A 128-character texture name leaves no room for the terminating NUL in its 128-byte field.
    longName.materials[0].texture = std::string(128, 'a');
    EXPECT_TRUE(SerializeMs3d(longName).empty());
}

TEST(Ms3dWriter, ShapeHelpersWindFacesOutwards) {
    Ms3dModelData m;
    Ms3dMaterial mat;
    mat.texture = "base/textures/x.bmp";
    int g = m.AddGroup("box", m.AddMaterial(mat));
    AddBox(m, g, {-1, -2, -3}, {1, 2, 3}, 1.0f);
    int c = m.AddGroup("cyl", 0);
    AddCylinderZ(m, c, c, 5, 0, 0.45f, -0.2f, 0.25f, 12);
    testgeo::ParsedMs3d p = testgeo::Reparse(m);
    testgeo::ExpectWellFormed(p, "shapes");
    for (size_t i = 0; i < p.triangles.size(); ++i) {
        // Winding normal against the solid's centre.
        std::array<float, 3> centre = i < 12 ? std::array<float, 3>{0, 0, 0} : std::array<float, 3>{5, 0, 0.025f};
        EXPECT_GT(testgeo::FacingAwayFrom(p, p.triangles[i], centre), 0.0f) << "triangle " << i;
    }
}
