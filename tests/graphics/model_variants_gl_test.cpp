// The model drawing variants under Xvfb: which slots the overlays draw, the
// masked passes read back as pixels, the reflective draw's closing state,
// the slot sort and the draw list's bound.
#include "fixtures.h"
#include "gl_models.h"
#include "tests/support/gl_window.h"

#include "graphics/gl_features.h"
#include "graphics/model.h"
#include "graphics/textures.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace fixtures;
using testsupport::GlWindow;
using testsupport::LoadModel;
using testsupport::ReadPixel;
using testsupport::SolidRgbTexture;

namespace {

// A model of upright quads (two triangles each) spanning x0..x1 of the
// clip space and all of its height; quad q goes into mesh q with the given
// material (-1: none).
MsModel Quads(const std::vector<std::pair<float, float>>& spans, const std::vector<int>& materials, int materialCount) {
    MsModel m;
    for (size_t q = 0; q < spans.size(); ++q) {
        const float x0 = spans[q].first, x1 = spans[q].second;
        const unsigned base = unsigned(m.vertices.size());
        m.vertices.push_back({x0, -1, 0});
        m.vertices.push_back({x1, -1, 0});
        m.vertices.push_back({x1, 1, 0});
        m.vertices.push_back({x0, 1, 0});
        MsTriangle a, b;
        a.v[0] = base, a.v[1] = base + 1, a.v[2] = base + 2;
        b.v[0] = base, b.v[1] = base + 2, b.v[2] = base + 3;
        const unsigned t = unsigned(m.triangles.size());
        m.triangles.push_back(a);
        m.triangles.push_back(b);
        m.groups.push_back({{t, t + 1}, materials[q]});
    }
    m.materials.resize(materialCount);
    return m;
}

// Polygons that a drawing hands to the rasteriser, counted in feedback mode.
template <typename Draw>
int CountPolygons(Draw draw) {
    std::vector<GLfloat> buffer(200000);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer too small";
    int polygons = 0;
    for (int i = 0; i < used;) {
        const GLenum token = GLenum(buffer[i]);
        if (token == GL_POLYGON_TOKEN) {
            ++polygons;
            i += 2 + 3 * int(buffer[i + 1]);
        } else {
            ++i;
        }
    }
    return polygons;
}

class ModelVariants : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    GlWindow gl;
};

int GetInt(GLenum name) {
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

}  // namespace

TEST_F(ModelVariants, TheOverlayDrawsEachFilledSlotOnceAndNeverPastTheTable) {
    const struct {
        std::vector<int> meshReferences;  // triangle references per mesh
        int slots;
    } cases[] = {
        {{70, 50}, 120},  // two meshes: slots 0 to 119
        {{1}, 1},
        {{4000, 2000}, kMaxSortedTriangles},  // more references than the table holds
    };
    for (const auto& c : cases) {
        MsModel source = Quads({{-0.5f, 0.5f}}, {0}, 1);
        source.groups.clear();
        for (int n : c.meshReferences) source.groups.push_back({std::vector<unsigned>(size_t(n), 1u), 0});
        auto model = LoadModel(source);
        model->BuildTriangleList();
        EXPECT_EQ(model->sortedTriangleCount, c.slots);
        EXPECT_EQ(CountPolygons([&] { model->DrawSphereMapped(); }), c.slots);
        // A count beyond the table (set by hand) still draws only the table.
        model->sortedTriangleCount = kMaxSortedTriangles + 100;
        EXPECT_LE(CountPolygons([&] { model->DrawSphereMapped(); }), kMaxSortedTriangles);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelVariants, TheSphereMappedOverlayEndsWithItsFixedState) {
    auto model = LoadModel(Quads({{-0.5f, 0.5f}}, {-1}, 0));  // a slot without a material
    model->BuildTriangleList();
    GLint depthBefore = GetInt(GL_MODELVIEW_STACK_DEPTH);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(CountPolygons([&] { model->DrawSphereMapped(); }), 2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));  // as the caller left it
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(GetInt(GL_MODELVIEW_STACK_DEPTH), depthBefore);
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelVariants, MaskedSlotsMultiplyTheMaskThenAddThePicture) {
    // Left: picture red with a black mask after it; middle: the last
    // material, green, has no mask after it; right: no material at all.
    auto model = LoadModel(Quads({{-1, -0.4f}, {-0.2f, 0.2f}, {0.4f, 1}}, {0, 2, -1}, 3));
    model->materials[0].textureId = SolidRgbTexture(255, 0, 0);
    model->materials[1].textureId = SolidRgbTexture(0, 0, 0);
    model->materials[2].textureId = SolidRgbTexture(0, 255, 0);
    model->BuildTriangleList();
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    model->DrawMasked();
    const auto left = ReadPixel(100, 300), middle = ReadPixel(400, 300), right = ReadPixel(700, 300);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(left.b, 0);
    EXPECT_NEAR(middle.r, 128, 2);
    EXPECT_EQ(middle.g, 255);
    EXPECT_EQ(right.r + right.g + right.b, 3 * 255);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glClearColor(0, 0, 0, 0);
}

TEST_F(ModelVariants, CubeReflectionUsesTheTransposedModelViewAndEndsOnTheModelView) {
    const float modelView[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    glLoadMatrixf(modelView);
    BeginCubeReflection();
    EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_TEXTURE);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    GLint mode = 0;
    glGetTexGeniv(GL_R, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_REFLECTION_MAP);
    float texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(texture[4 * i + j], modelView[4 * j + i]) << i << j;
    EndCubeReflection();
    EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(texture[i], i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelVariants, TheReflectiveDrawLeavesUnitZeroTexturedAndTheStacksBalanced) {
    g_glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(PlatGetProcAddress("glActiveTextureARB"));
    g_glMultiTexCoord2fARB = reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(PlatGetProcAddress("glMultiTexCoord2fARB"));
    ASSERT_NE(g_glActiveTextureARB, nullptr);
    ASSERT_NE(g_glMultiTexCoord2fARB, nullptr);
    // Meshes: untextured material, then more textured meshes than the
    // texture stack is deep, then one without a material.
    const int textured = GetInt(GL_MAX_TEXTURE_STACK_DEPTH) + 2;
    std::vector<std::pair<float, float>> spans(size_t(textured + 2), {-0.5f, 0.5f});
    std::vector<int> materials(spans.size(), 1);
    materials.front() = 0;
    materials.back() = -1;
    auto model = LoadModel(Quads(spans, materials, 2));
    model->materials[1].textureId = SolidRgbTexture(200, 100, 50);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(CountPolygons([&] { model->DrawReflective(); }), 2 * int(spans.size()));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(GetInt(GL_TEXTURE_STACK_DEPTH), 1);
    float texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(texture[i], i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    g_glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    g_glActiveTextureARB(GL_TEXTURE0_ARB);

    // A model with no textured mesh closes as balanced.
    auto plain = LoadModel(Quads({{-0.5f, 0.5f}}, {0}, 1));
    plain->DrawReflective();
    EXPECT_EQ(GetInt(GL_TEXTURE_STACK_DEPTH), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(ModelSlots, SortingOrdersTheFilledSlotsFromFarthestToNearest) {
    struct Case {
        std::vector<float> xs;   // centroid x of slot i, seen from the origin
        std::vector<int> order;  // the slots in sorted order
    };
    const Case cases[] = {
        {{5, -20, 1, 12, -3}, {1, 3, 0, 4, 2}},
        // P, Q, R at 3, 3 and 5: R exchanges past P, which moves behind Q.
        // The exchange sort is not stable, and the order is R, Q, P.
        {{3, -3, 5}, {2, 1, 0}},
        {{2, 2, 2}, {0, 1, 2}},  // all level: no exchange at all
    };
    auto owned = std::make_unique<Ms3dModel>();  // the slot table is large for the stack
    Ms3dModel& model = *owned;
    for (const Case& c : cases) {
        const int n = int(c.xs.size());
        for (int i = 0; i < n; ++i) {
            model.sortedTriangles[i] = SortedTriangle{};
            model.sortedTriangles[i].centroid[0] = c.xs[size_t(i)];
            model.sortedTriangles[i].materialIndex = i;
        }
        model.sortedTriangles[n] = SortedTriangle{};
        model.sortedTriangles[n].centroid[0] = 1000;  // not filled: stays where it is
        model.sortedTriangles[n].materialIndex = n;
        model.sortedTriangleCount = n;
        model.SortTrianglesByDistance(0, 0, 0);
        for (int i = 0; i < n; ++i) {
            const int slot = c.order[size_t(i)];
            EXPECT_EQ(model.sortedTriangles[i].materialIndex, slot) << n << " slots, entry " << i;
            EXPECT_FLOAT_EQ(model.sortedTriangles[i].distance, std::fabs(c.xs[size_t(slot)])) << i;
        }
        EXPECT_EQ(model.sortedTriangles[n].materialIndex, n);
    }
}

TEST(ModelSlots, TheDrawListTakesSixteenEntriesAndRefusesMore) {
    g_drawListCount = 0;
    for (int i = 0; i < kDrawListSize; ++i) EXPECT_EQ(AddToDrawList(9, 9, 9, 100 + i), i);
    EXPECT_EQ(AddToDrawList(0, 0, 0, 7), -1);
    EXPECT_EQ(g_drawListCount, kDrawListSize);
    EXPECT_EQ(g_drawList[kDrawListSize - 1], 100 + kDrawListSize - 1);
    g_drawListCount = 0;
}
