// Texture uploads, checked by reading the textures back from GL.
#include "fixtures.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch_folder.h"

#include "graphics/model.h"
#include "graphics/textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace fixtures;
using testsupport::GlWindow;
using testsupport::ScratchFolder;

namespace {

// Each test runs in its own scratch folder with a fresh GL window. Members are built in
// declaration order, so the folder becomes the working folder before the window opens. They are
// destroyed in reverse, so the window closes before the folder is removed.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp stops gtest from running the test body, so no test touches GL
        // without a working context.
        ASSERT_TRUE(gl.ok());
        // These paths are relative, so they land in the scratch folder. Numbered textures go under
        // base/textures, and sky faces such as textures/top.bmp go under textures.
        ScratchFolder::MakeDirs("base/textures");
        ScratchFolder::MakeDirs("textures");
    }
    ScratchFolder folder;
    GlWindow gl;
};

// GL reports width 0 for a level that was never specified. A positive width at level 1 therefore
// shows that mipmaps were built.
int LevelWidth(GLenum target, int level) {
    GLint w = -1;
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
    return w;
}

// The buffer is sized from the larger of the reported and expected sizes, at 4 bytes per pixel, so
// a size mismatch or an RGBA read cannot overrun it. Pack alignment 1 keeps RGB rows tight: a
// 2-pixel row is 6 bytes, matching the (y*2+x)*3 index below.
std::vector<unsigned char> ReadTexture(GLenum target, GLenum format, int width, int height) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    std::vector<unsigned char> pixels(size_t(std::max(w, width)) * std::max(h, height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The number is padded to at least two digits: 7 gives tex07.bmp and 100 gives tex100.bmp. An
// ASSERT failure here returns only from this helper, not from the test.
void WriteNumbered(int k, const Bytes& b) {
    char name[64];
    std::snprintf(name, sizeof name, "base/textures/tex%02d.bmp", k);
    ASSERT_TRUE(WriteFile(name, b));
}

}  // namespace

TEST_F(TextureTest, BmpTextureWithUnalignedRowsUploadsEveryPixel) {
    // Rows of 2 RGB pixels are 6 bytes: not a multiple of GL's default 4.
    ASSERT_TRUE(WriteFile("odd.bmp", Bmp24(2, 2)));
    // Under alignment 4, 6-byte rows would be read as if padded to 8. The second row would shift
    // unless the loader sets its own alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // GL's default: the loader must not rely on it
    const unsigned name = CreateBmpTexture("odd.bmp");
    ASSERT_NE(name, 0u);
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_GT(LevelWidth(GL_TEXTURE_2D, 1), 0);  // mipmapped
    const auto pixels = ReadTexture(GL_TEXTURE_2D, GL_RGB, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const Rgb c = PixelColour(x, y);
            const unsigned char* p = &pixels[(y * 2 + x) * 3];
            EXPECT_EQ(p[0], c.r) << x << "," << y;
            EXPECT_EQ(p[1], c.g) << x << "," << y;
            EXPECT_EQ(p[2], c.b) << x << "," << y;
        }
    // A missing file gives name 0 and must leave no GL error behind.
    EXPECT_EQ(CreateBmpTexture("absent.bmp"), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, NumberedTexturesAllLoadAndSkyFacesHaveNoMipmaps) {
    // The red channel carries k, so the first byte read back shows which file landed in which
    // slot. 100 still fits in a byte.
    for (int k = 0; k <= 100; ++k) WriteNumbered(k, BmpSolid(4, 4, {uint8_t(k), 0, 0}));
    ASSERT_TRUE(LoadNumberedTextures());
    for (int k = 0; k <= 100; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(glIsTexture(g_textures[k]));
        glBindTexture(GL_TEXTURE_2D, g_textures[k]);
        // Slots 1 to 5 and 34 to 38 are expected to use nearest filtering with no mipmaps. Every
        // other slot is expected to use mipmapped filtering.
        const bool sky = (k >= 1 && k <= 5) || (k >= 34 && k <= 38);
        GLint minFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, sky ? GL_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
        EXPECT_EQ(LevelWidth(GL_TEXTURE_2D, 1) > 0, !sky);
        EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, GL_RGB, 4, 4)[0], k);  // tex<k> in slot k
    }
}

TEST_F(TextureTest, FontPicturesAreAllOrNothing) {
    for (int k : {98, 41, 0}) WriteNumbered(k, Bmp24(2, 2));
    // Zeroing first means names left over from earlier loads cannot make the all-zero check pass.
    std::fill(std::begin(g_screenTextures), std::end(g_screenTextures), 0u);
    // Files 0, 41 and 98 exist but 40 does not. The load must fail and publish no names at all.
    EXPECT_FALSE(LoadFontTextures());
    for (unsigned name : g_screenTextures) EXPECT_EQ(name, 0u);
    WriteNumbered(40, Bmp24(2, 2));
    EXPECT_TRUE(LoadFontTextures());
    for (unsigned name : g_screenTextures) EXPECT_TRUE(glIsTexture(name));
}

// Face 2 is left out. The load reports failure, yet the other five faces are expected to be
// uploaded at 8 by 8 with no mipmaps. Afterwards, cube-map texturing is off and 2D texturing is
// back on.
TEST_F(TextureTest, MissingSkyFaceStillUploadsTheOtherFive) {
    for (int i = 0; i < 6; ++i) {
        if (i == 2) continue;  // top.bmp
        ASSERT_TRUE(WriteFile(g_skyFaceFiles[i], BmpSolid(8, 8, {uint8_t(i * 40), 1, 2})));
    }
    EXPECT_FALSE(LoadSkyCubeMap());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_cubeMapTexture);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LevelWidth(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0), i == 2 ? 0 : 8);
        EXPECT_EQ(LevelWidth(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 1), 0);
        if (i != 2) {
            // The red byte i * 40 tells the faces apart: face 5 reads 200.
            EXPECT_EQ(ReadTexture(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, GL_RGB, 8, 8)[0], i * 40);
        }
    }
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, wrap, &value);
        EXPECT_EQ(value, GL_REPEAT) << wrap;
    }

    // Supplying the missing face makes the next load succeed.
    ASSERT_TRUE(WriteFile("textures/top.bmp", Bmp24(8, 8)));
    EXPECT_TRUE(LoadSkyCubeMap());
}

TEST_F(TextureTest, TgaSpritesBecomeFourComponentTexturesAndKeepTheirPixels) {
    // Both depths are expected to become four-component textures. A 24-bit file reads back with
    // alpha 255.
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        Bytes file = TgaUncompressed(2, 2, bits);
        if (bits == 32) file[17] = 0x28;  // rows marked as stored from the top: still taken in file order
        ASSERT_TRUE(WriteFile("sprite.tga", file));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        TgaTexture sprite;
        ASSERT_TRUE(LoadTgaTexture(&sprite, "sprite.tga"));
        ASSERT_NE(sprite.pixels, nullptr);
        EXPECT_EQ(sprite.width, 2u);
        EXPECT_EQ(sprite.bitsPerPixel, unsigned(bits));
        glBindTexture(GL_TEXTURE_2D, sprite.textureId);
        GLint internal = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        // Drivers may report an RGBA internal format as GL_RGBA, as 4 or as GL_RGBA8, so all three
        // are accepted.
        EXPECT_TRUE(internal == GL_RGBA || internal == 4 || internal == GL_RGBA8) << internal;
        const auto pixels = ReadTexture(GL_TEXTURE_2D, GL_RGBA, 2, 2);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pixels[i * 4 + 0], uint8_t(250 - i)) << i;
            EXPECT_EQ(pixels[i * 4 + 1], uint8_t(100 + i)) << i;
            EXPECT_EQ(pixels[i * 4 + 2], uint8_t(i * 3)) << i;
            EXPECT_EQ(pixels[i * 4 + 3], bits == 32 ? uint8_t(i * 7) : 255) << i;
        }
        // Loading the slot again replaces its pixels.
        ASSERT_TRUE(LoadTgaTexture(&sprite, "sprite.tga"));
        // The sprite is a local owned by the test, so its last pixel buffer is freed here before
        // the next pass.
        delete[] sprite.pixels;
    }
}

// ---- Model drawing -----------------------------------------------------------

namespace {

// This maps x from -4 to 4 and y from -3 to 3. Model x = -3 lands at column 100, and y = 0 at row
// 300. The clear to black makes undrawn pixels read 0. With lighting, depth test and culling off,
// every square shows regardless of winding. White current colour makes untextured faces read 255.
void OrthoView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -3, 3, -1, 1);  // 100 pixels per unit in an 800 x 600 window
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Group g is a square centred at x = -3 + 2g (-3, -1 and 1 for three groups), split into two
// triangles fanned from its first vertex. A material index of -1 gives a group no material. Every
// material shares the same texture file. The model goes through Ms3d bytes and LoadFromMemory, so
// the real parser builds it.
std::unique_ptr<Ms3dModel> LoadSquares(const std::vector<float>& transparencies, std::vector<int> materials,
                                       const std::string& texture) {
    // One unit square per group, side by side from x = -3 (2 units apart).
    MsModel m;
    // Starting from an empty vertex list makes v0 count only the squares' vertices.
    m.vertices.clear();
    for (size_t g = 0; g < materials.size(); ++g) {
        const float x = -3.0f + 2.0f * g;
        const unsigned v0 = unsigned(m.vertices.size());
        m.vertices.push_back({x - 0.5f, -0.5f, 0});
        m.vertices.push_back({x + 0.5f, -0.5f, 0});
        m.vertices.push_back({x + 0.5f, 0.5f, 0});
        m.vertices.push_back({x - 0.5f, 0.5f, 0});
        MsTriangle a, b;
        a.v[0] = v0, a.v[1] = v0 + 1, a.v[2] = v0 + 2;
        b.v[0] = v0, b.v[1] = v0 + 2, b.v[2] = v0 + 3;
        const unsigned t0 = unsigned(m.triangles.size());
        m.triangles.push_back(a);
        m.triangles.push_back(b);
        m.groups.push_back({{t0, t0 + 1}, materials[g]});
    }
    for (float t : transparencies) {
        MsMaterial mat;
        mat.transparency = t;
        mat.texture = texture;
        m.materials.push_back(mat);
    }
    const Bytes file = Ms3d(m);
    auto model = std::make_unique<Ms3dModel>();
    EXPECT_TRUE(model->LoadFromMemory(file.data(), file.size()));
    return model;
}

}  // namespace

TEST_F(TextureTest, DrawShowsVisibleMeshesTexturedAndRestoresTexturing) {
    ASSERT_TRUE(WriteFile("paint.bmp", BmpSolid(4, 4, {0, 200, 0})));
    // Groups at x = -3, -1, 1: material 0 (visible), material 1 (transparency 0.1),
    // no material (untextured, drawn in the current colour).
    auto model = LoadSquares({1.0f, 0.1f}, {0, 1, -1}, "paint.bmp");
    model->LoadTextures();
    ASSERT_NE(model->materials[0].textureId, 0u);
    OrthoView();
    glEnable(GL_TEXTURE_2D);
    model->Draw();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // This converts model x to a window column: x = -1 gives column 300.
    const auto px = [](float x) { return testsupport::ReadPixel(int((x + 4) * 100), 300); };
    EXPECT_EQ(px(-3).g, 200);
    EXPECT_EQ(px(-3).r, 0);
    EXPECT_EQ(px(-1).g, 0);   // transparency 0.1 is not drawn
    EXPECT_EQ(px(1).r, 255);  // no material: untextured white
    EXPECT_EQ(px(1).g, 255);

    // Draw is expected to leave GL_TEXTURE_2D as it found it, whether it was on or off.
    glDisable(GL_TEXTURE_2D);
    model->Draw();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    const unsigned texture = model->materials[0].textureId;
    // Destroying the model must delete the textures it loaded.
    model.reset();
    EXPECT_FALSE(glIsTexture(texture));  // the model's textures go with it
}
