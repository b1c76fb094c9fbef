// The race scene's drawings: sky box, rain, tree billboards, checkpoint
// marker, particles and car wheels, checked by reading pixels back and by
// recording the GL calls they make.
#include "tests/support/gl_window.h"
#include "tests/support/scratch_folder.h"

#include "graphics/car_drawing.h"
#include "graphics/car_models.h"
#include "graphics/model.h"
#include "graphics/particles.h"
#include "graphics/rain.h"
#include "graphics/sky.h"
#include "graphics/textures.h"
#include "graphics/vegetation.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

using testsupport::GlWindow;
using testsupport::Pixel;
using testsupport::ReadPixel;

namespace {

// One recorded call: its kind and up to four numbers.
struct Call {
    enum Kind { Begin, Vertex, Bind, Blend, Translate, Rotate, MultMatrix } kind;
    double v[4];
};
std::vector<Call> g_recorded;

template <typename Fn>
Fn Real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Every call below is recorded, then passed on to GL.
extern "C" {
void glBegin(GLenum mode) {
    g_recorded.push_back({Call::Begin, {double(mode)}});
    static auto real = Real<void (*)(GLenum)>("glBegin");
    real(mode);
}
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    g_recorded.push_back({Call::Vertex, {x, y, z}});
    static auto real = Real<void (*)(GLdouble, GLdouble, GLdouble)>("glVertex3d");
    real(x, y, z);
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    g_recorded.push_back({Call::Vertex, {x, y, z}});
    static auto real = Real<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
    real(x, y, z);
}
void glBindTexture(GLenum target, GLuint texture) {
    g_recorded.push_back({Call::Bind, {double(texture)}});
    static auto real = Real<void (*)(GLenum, GLuint)>("glBindTexture");
    real(target, texture);
}
void glBlendFunc(GLenum s, GLenum d) {
    g_recorded.push_back({Call::Blend, {double(s), double(d)}});
    static auto real = Real<void (*)(GLenum, GLenum)>("glBlendFunc");
    real(s, d);
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    g_recorded.push_back({Call::Translate, {x, y, z}});
    static auto real = Real<void (*)(GLfloat, GLfloat, GLfloat)>("glTranslatef");
    real(x, y, z);
}
void glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
    g_recorded.push_back({Call::Rotate, {a, x, y, z}});
    static auto real = Real<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glRotatef");
    real(a, x, y, z);
}
void glMultMatrixf(const GLfloat* m) {
    g_recorded.push_back({Call::MultMatrix, {m[12], m[13], m[14]}});
    static auto real = Real<void (*)(const GLfloat*)>("glMultMatrixf");
    real(m);
}
}

namespace {

std::vector<Call> Recorded(Call::Kind kind) {
    std::vector<Call> out;
    for (const Call& c : g_recorded)
        if (c.kind == kind) out.push_back(c);
    return out;
}

// A 2 x 2 texture of one colour.
GLuint SolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char pixels[16] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}

bool Near(Pixel p, int r, int g, int b, int tolerance = 8) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_FOG);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(1, 1, 1, 1);
        g_recorded.clear();
    }
    void TearDown() override {
        for (unsigned& t : g_textures) t = 0;
        for (TgaTexture& t : g_tgaTextures) t = TgaTexture{};
    }
    // A 90-degree view from the eye toward the centre.
    static void Look(float ex, float ey, float ez, float cx, float cy, float cz, float upZ = 0) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(90, 800.0 / 600.0, 0.5, 20000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(ex, ey, ez, cx, cy, cz, 0, upZ == 0 ? 1 : 0, upZ);
    }
    GlWindow gl;
};

// ---------------------------------------------------------------- sky box

TEST_F(SceneTest, SkyBoxShowsEachFacePictureOfTheWeatherAndHasNoFloor) {
    // Face k of the rain set is (40k, 0, 0), of the dry set (0, 40k, 0).
    for (int k = 1; k <= 5; ++k) {
        g_textures[k] = SolidTexture(uint8_t(40 * k), 0, 0);
        g_textures[33 + k] = SolidTexture(0, uint8_t(40 * k), 0);
    }
    struct View {
        float dx, dy, dz;  // looking from the box's middle along this direction
        float upZ;
        int face;  // 0: no face (the clear colour)
    };
    const View views[] = {
        {0, 0, -1, 0, 1}, {0, 0, 1, 0, 2}, {0, 1, 0, 1, 3}, {-1, 0, 0, 0, 4}, {1, 0, 0, 0, 5}, {0, -1, 0, 1, 0},
    };
    for (int weather : {1, 2}) {
        g_weather = weather;
        for (const View& v : views) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            Look(0, 500, 0, v.dx, 500 + v.dy, v.dz, v.upZ);
            DrawSkyBox(0, -1000, 0, 8000, 3000, 8000);
            const Pixel p = ReadPixel(400, 300);
            const int shade = 40 * v.face;
            if (weather == 1)
                EXPECT_TRUE(Near(p, shade, 0, 0)) << "rain, face " << v.face << ": " << p.r << " " << p.g;
            else
                EXPECT_TRUE(Near(p, 0, shade, 0)) << "dry, face " << v.face << ": " << p.r << " " << p.g;
        }
    }
    // Any other weather binds nothing and keeps the texture bound before.
    g_weather = 3;
    g_recorded.clear();
    DrawSkyBox(0, -1000, 0, 8000, 3000, 8000);
    EXPECT_TRUE(Recorded(Call::Bind).empty());
    EXPECT_EQ(Recorded(Call::Begin).size(), 5u);
    g_weather = 2;
}

// ---------------------------------------------------------------- rain

TEST_F(SceneTest, RainDropsRenewFromTheGeneratorInAFixedOrder) {
    std::srand(11);
    ResetRainDrops();
    // Every drop starts with life 0: one update renews each of them, drawing
    // fade, offset x and z, then position x, y and z.
    std::srand(5);
    float expected[2][6];
    for (auto& e : expected) {
        e[0] = float(std::rand() % 100) / 1000.0f + 0.003f;
        e[1] = float(std::rand() % 100) / 10.0f - 5;
        e[2] = float(std::rand() % 100) / 10.0f - 5;
        e[3] = float(std::rand() % 60 - 32);
        e[4] = float(std::rand() % 60 - 30);
        e[5] = float(std::rand() % 60 - 30);
    }
    std::srand(5);
    UpdateRain(1.0f);
    for (int i = 0; i < 2; ++i) {
        const RainDrop& d = g_rainDrops[i];
        EXPECT_EQ(d.life, 1.0f);
        EXPECT_EQ(d.fade, expected[i][0]);
        EXPECT_EQ(d.offset[0], expected[i][1]);
        EXPECT_EQ(d.offset[1], 0.0f);
        EXPECT_EQ(d.offset[2], expected[i][2]);
        EXPECT_EQ(d.position[0], expected[i][3]);
        EXPECT_EQ(d.position[1], expected[i][4]);
        EXPECT_EQ(d.position[2], expected[i][5]);
        // The renewed drop starts inside the 10 x 10 square, level with the centre.
        EXPECT_GE(d.offset[0], -5);
        EXPECT_LT(d.offset[0], 5);
    }
}

TEST_F(SceneTest, RainDropsFallFadeAndStayPutWhenInactiveOrAtZeroLife) {
    ResetRainDrops();
    RainDrop& falling = g_rainDrops[0];
    falling = RainDrop{1, 0.5f, 0.1f, {1, 2, 3}, {0, -10, 0}, {0, -4, 0}};
    RainDrop& spent = g_rainDrops[1];  // life exactly 0 is not yet renewed
    spent = RainDrop{1, 0.0f, 0.0f, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}};
    RainDrop& idle = g_rainDrops[2];
    idle = RainDrop{0, 0.5f, 0.1f, {1, 2, 3}, {0, -10, 0}, {0, -4, 0}};
    for (int i = 3; i < kRainDropCount; ++i) g_rainDrops[i].active = 0;

    UpdateRain(2.0f);
    EXPECT_FLOAT_EQ(falling.offset[1], 2 + 2.0f * -10 / 500);
    EXPECT_FLOAT_EQ(falling.position[1], -10 + 2.0f * -4 * 0.5f);  // falls faster each frame
    EXPECT_FLOAT_EQ(falling.life, 0.5f - 2.0f * 0.1f * 0.2f);
    EXPECT_EQ(spent.life, 0.0f);
    EXPECT_EQ(spent.offset[0], 1.0f);
    EXPECT_EQ(idle.offset[1], 2.0f);
    EXPECT_EQ(idle.life, 0.5f);
}

TEST_F(SceneTest, RainDropIsAThinUprightStreakFacingTheEye) {
    g_tgaTextures[4].textureId = SolidTexture(255, 255, 255);
    for (RainDrop& d : g_rainDrops) d = RainDrop{};
    g_rainDrops[0] = RainDrop{1, 1.0f, 0, {0, 0, 0}, {}, {}};
    g_rainDrops[1] = RainDrop{1, 0.0f, 0, {3, 0, 0}, {}, {}};  // life 0: fully transparent
    const float eye[3] = {0, 0, 5};
    Look(0, 0, 5, 0, 0, 0);
    DrawRain(0, 0, 0, eye);
    // At 5 units with a 90-degree view, one unit is 300 / 5 = 60 pixels high.
    EXPECT_GT(ReadPixel(400, 300).r, 200);
    EXPECT_GT(ReadPixel(400, 300 + 30).r, 100);  // 0.5 up, inside the 0.75 half height
    EXPECT_EQ(ReadPixel(400, 300 + 60).r, 0);    // 1.0 up, above it
    EXPECT_EQ(ReadPixel(400 + 12, 300).r, 0);    // 0.2 aside, beyond the 0.04 half width
    EXPECT_EQ(ReadPixel(400 + 180, 300).r, 0);   // the transparent drop
    // The fixed state afterwards.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes);
}

// ---------------------------------------------------------------- billboards

// The four corners of the last quad recorded, as offsets from c.
std::vector<std::array<double, 3>> LastCorners(const double c[3]) {
    std::vector<Call> v = Recorded(Call::Vertex);
    std::vector<std::array<double, 3>> out;
    for (size_t i = v.size() - 4; i < v.size(); ++i)
        out.push_back({v[i].v[0] - c[0], v[i].v[1] - c[1], v[i].v[2] - c[2]});
    return out;
}

TEST_F(SceneTest, BillboardCornersLieInThePlaneFacingTheEye) {
    struct Case {
        float eye[3], c[3];
    };
    const Case cases[] = {
        {{0, 0, 50}, {0, 0, 0}},
        {{30, 40, -20}, {5, 1, 2}},
        {{-100, 3, 7}, {10, -2, 4}},
    };
    for (const Case& k : cases) {
        g_recorded.clear();
        DrawBillboard(k.eye, k.c, 1, 1, 1);
        const double c[3] = {k.c[0], k.c[1], k.c[2]};
        double d[3] = {k.eye[0] - c[0], k.eye[1] - c[1], k.eye[2] - c[2]};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& x : d) x /= len;
        for (const auto& corner : LastCorners(c))
            EXPECT_NEAR(corner[0] * d[0] + corner[1] * d[1] + corner[2] * d[2], 0, 1e-9);
    }
}

TEST_F(SceneTest, TreeStandsUprightWhateverTheEyeHeightMaskFirst) {
    g_textures[80 + 2 * 3] = 803;
    g_textures[81 + 2 * 3] = 813;
    const float c[3] = {10, 5, 10};
    for (float eyeY : {5.0f, 200.0f, -80.0f}) {
        g_recorded.clear();
        const float eye[3] = {60, eyeY, 10};
        DrawMaskedBillboard(eye, c, 12, 14, 12, 3);
        const double cd[3] = {c[0], c[1], c[2]};
        const auto corners = LastCorners(cd);
        // The (1, 0) corner is straight above, the (0, 1) corner straight below.
        EXPECT_NEAR(corners[1][1], 14, 1e-9);
        EXPECT_NEAR(corners[3][1], -14, 1e-9);
        EXPECT_NEAR(corners[1][0], 0, 1e-9);
        EXPECT_NEAR(corners[0][1], 0, 1e-9);
        // Eye along +x: the sideways corners stand 12 apart along z.
        EXPECT_NEAR(std::fabs(corners[0][2]), 12, 1e-9);
        const auto binds = Recorded(Call::Bind);
        const auto blends = Recorded(Call::Blend);
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0].v[0], 813);
        EXPECT_EQ(binds[1].v[0], 803);
        EXPECT_EQ(blends[0].v[0], GL_DST_COLOR);
        EXPECT_EQ(blends[0].v[1], GL_ZERO);
        EXPECT_EQ(blends[1].v[0], GL_ONE);
        EXPECT_EQ(blends[1].v[1], GL_ONE);
    }
    // Types outside 0..8 have no pictures and draw nothing.
    g_recorded.clear();
    const float eye[3] = {60, 5, 10};
    DrawMaskedBillboard(eye, c, 12, 14, 12, 9);
    DrawMaskedBillboard(eye, c, 12, 14, 12, -1);
    EXPECT_TRUE(g_recorded.empty());
}

void SetPoints(const std::vector<std::array<float, 4>>& points) {
    g_vegetationPointCount = int(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        g_vegetationPoints[i] = {points[i][0], points[i][1], points[i][2], int(points[i][3]), 0};
}

TEST_F(SceneTest, VegetationSortsFarToNearAndEqualDistancesDoNotSwap) {
    const float centre[3] = {0, 0, 0};
    // P and Q at squared distance 3, R at 5: R, Q, P.
    SetPoints({{1, 1, 1, 0}, {-1, 1, -1, 1}, {2, 1, 0, 2}});
    SortVegetationPoints(centre);
    EXPECT_EQ(g_vegetationPoints[0].type, 2);
    EXPECT_EQ(g_vegetationPoints[1].type, 1);
    EXPECT_EQ(g_vegetationPoints[2].type, 0);
    EXPECT_EQ(g_vegetationPoints[2].distance, 3.0f);
    // Nothing to sort.
    g_vegetationPointCount = 0;
    SortVegetationPoints(centre);
}

TEST_F(SceneTest, VegetationDrawsTheNearest150WithinReachFromFarToNear) {
    for (int t = 0; t < kTreeTypeCount; ++t) {
        g_textures[80 + 2 * t] = 500 + t;
        g_textures[81 + 2 * t] = 600 + t;
    }
    // 200 points along x at 1, 2, ... 200 (type i % 9), and one at the reach
    // limit, which is among the farthest and so not drawn anyway; then a
    // case with few points where the limit matters.
    std::vector<std::array<float, 4>> points;
    for (int i = 1; i <= 200; ++i) points.push_back({float(i), 0, 0, float(i % 9)});
    SetPoints(points);
    const float eye[3] = {0, 10, -30};
    const float centre[3] = {0, 0, 0};
    DrawVegetation(eye, centre);
    std::vector<Call> binds = Recorded(Call::Bind);
    ASSERT_EQ(binds.size(), 300u);  // two pictures per tree
    // The first tree drawn is the 150th nearest, the last the nearest.
    EXPECT_EQ(binds[0].v[0], 600 + 150 % 9);
    EXPECT_EQ(binds[299].v[0], 500 + 1 % 9);

    // With few points the reach decides: squared distance exactly 300000 is out.
    g_recorded.clear();
    SetPoints({{500, 200, 100, 1}, {499, 200, 100, 2}, {0, 0, 3, 3}});
    DrawVegetation(eye, centre);
    binds = Recorded(Call::Bind);
    ASSERT_EQ(binds.size(), 4u);
    EXPECT_EQ(binds[1].v[0], 502);
    EXPECT_EQ(binds[3].v[0], 503);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// A model of two meshes with the given materials, each listing `perMesh`
// triangles of a fixed triangle whose centroid is (1, 2, 3).
struct TestModel : Model {
    TestModel(std::vector<int> materialsOfMeshes, int perMesh) {
        vertexCount = 3;
        vertices = new ModelVertex[3];
        const float corners[3][3] = {{0, 0, 0}, {3, 0, 9}, {0, 6, 0}};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) vertices[i].position[k] = corners[i][k];
        triangleCount = 1;
        triangles = new ModelTriangle[1];
        triangles[0].vertexIndices[0] = 0;
        triangles[0].vertexIndices[1] = 1;
        triangles[0].vertexIndices[2] = 2;
        meshCount = int(materialsOfMeshes.size());
        meshes = new ModelMesh[meshCount];
        for (int m = 0; m < meshCount; ++m) {
            meshes[m].materialIndex = materialsOfMeshes[m];
            meshes[m].triangleCount = perMesh;
            meshes[m].triangleIndices = new int[perMesh]();
        }
    }
    bool Load(const char*) override { return false; }
};

TEST_F(SceneTest, VegetationPointsAreTriangleCentroidsCutAtTheCapacity) {
    {
        TestModel model({4, 9, 0, -1}, 2);
        ExtractVegetationPoints(model);
        ASSERT_EQ(g_vegetationPointCount, 4);  // the type 9 and unmaterialed meshes are skipped
        EXPECT_EQ(g_vegetationPoints[0].type, 4);
        EXPECT_EQ(g_vegetationPoints[3].type, 0);
        EXPECT_FLOAT_EQ(g_vegetationPoints[0].x, 1);
        EXPECT_FLOAT_EQ(g_vegetationPoints[0].y, 2);
        EXPECT_FLOAT_EQ(g_vegetationPoints[0].z, 3);
    }
    {
        TestModel model({1, 2}, 2600);
        testing::internal::CaptureStderr();
        ExtractVegetationPoints(model);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_vegetationPointCount, kMaxVegetationPoints);
        EXPECT_EQ(g_vegetationPoints[kMaxVegetationPoints - 1].type, 2);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(SceneTest, CheckpointMarkerStandsBelowItsWaypointOnlyWhenGiven) {
    g_textures[23] = 723;
    const float eye[3] = {0, 0, 100};
    const float waypoint[3] = {5, 10, 0};
    DrawCheckpointMarker(eye, waypoint);
    const auto vertices = Recorded(Call::Vertex);
    ASSERT_EQ(vertices.size(), 4u);
    double sum[3] = {0, 0, 0};
    for (const Call& v : vertices)
        for (int k = 0; k < 3; ++k) sum[k] += v.v[k] / 4;
    EXPECT_NEAR(sum[0], 5, 1e-9);
    EXPECT_NEAR(sum[1], 6, 1e-9);  // 4 below the waypoint
    EXPECT_EQ(Recorded(Call::Bind)[0].v[0], 723);
    EXPECT_EQ(Recorded(Call::Blend)[0].v[1], GL_ONE);  // additive
    g_recorded.clear();
    DrawCheckpointMarker(eye, nullptr);
    EXPECT_TRUE(Recorded(Call::Vertex).empty());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

// ---------------------------------------------------------------- particles

TEST_F(SceneTest, QuadParticlesFadeAndMoveTheirFirstPointOnlyWhileVisible) {
    for (QuadParticle& p : g_quadParticles) p = QuadParticle{};
    g_quadParticles[0] = QuadParticle{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}}, {100, 200, 300}, 0.5f};
    g_quadParticles[1] = QuadParticle{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}}, {100, 200, 300}, 0.0f};
    const float eye[3] = {0, 0, 50};
    DrawQuadParticles(eye, 2.0f);
    EXPECT_EQ(Recorded(Call::Begin).size(), 4u);  // four pictures of the visible particle
    const QuadParticle& moved = g_quadParticles[0];
    EXPECT_FLOAT_EQ(moved.alpha, 0.5f - 0.01f);
    EXPECT_FLOAT_EQ(moved.points[0][0], 1 + 100 * 0.01f * 2);
    EXPECT_FLOAT_EQ(moved.points[0][1], 2 - 200 * 0.0001f * 2);
    EXPECT_FLOAT_EQ(moved.points[0][2], 3 + 300 * 0.01f * 2);
    EXPECT_EQ(moved.points[1][0], 4.0f);
    EXPECT_EQ(g_quadParticles[1].points[0][0], 1.0f);  // alpha 0: untouched
}

TEST_F(SceneTest, DustSizeFactorAndPictureCountFollowTheCarSpeed) {
    struct Case {
        float speed;
        float factor;
        size_t strips;
    };
    const Case cases[] = {{7.9f, 10, 4}, {8.0f, 12, 2}, {12.0f, 16, 2}};
    const float eye[3] = {0, 50, 50};
    for (const Case& c : cases) {
        for (DustPuff& p : g_dustPuffs) p = DustPuff{};
        DustPuff& puff = g_dustPuffs[0];
        puff.active = 1;
        puff.life = 0.8f;
        puff.size = 1;
        puff.pointY[0] = 0.2f;
        puff.drawSize = 1;
        DustPuff& big = g_dustPuffs[1];
        big = puff;
        big.drawSize = 3;  // at 3 and above the size is kept
        g_recorded.clear();
        const float velocity[3] = {0, 0, c.speed};
        DrawDust(eye, velocity, 0.0f);
        EXPECT_FLOAT_EQ(puff.drawSize, 0.2f * c.factor) << c.speed;
        EXPECT_EQ(big.drawSize, 3.0f);
        // Every puff is drawn, active or not.
        EXPECT_EQ(Recorded(Call::Begin).size(), kDustPuffCount * c.strips) << c.speed;
    }
}

// ---------------------------------------------------------------- cars

TEST_F(SceneTest, WheelsArePlacedByAxlesSuspensionSteeringAndSpin) {
    {
        testsupport::ScratchFolder empty;  // no model files: the table alone is filled
        LoadCarModels();
        ReleaseCarModels();
    }
    CarPose car;
    car.type = 0;  // type 1
    for (float& s : car.suspension) s = 0.9f;
    car.suspension[0] = 0.7f;
    car.steer = 0.6f;
    car.wheelSpin = 33;
    const float front = 4.04f / 1.67f * 0.77f, rear = -3.73f / 1.67f * 0.77f;
    struct Expected {
        float x, y, z, steer, flip;
    };
    const Expected table[4] = {
        {rear, -0.45f, 0.95f, 0, 0},
        {rear, -0.45f, -0.95f, 0, -180},
        {front, -0.25f, 0.95f, 0.6f * 57.324f, 0},
        {front, -0.45f, -0.95f, 0.6f * 57.324f, -180},
    };
    for (int i = 0; i < 4; ++i) {
        const WheelPlacement p = PlaceWheel(car, i);
        EXPECT_FLOAT_EQ(p.x, table[i].x) << i;
        EXPECT_FLOAT_EQ(p.y, table[i].y) << i;
        EXPECT_FLOAT_EQ(p.z, table[i].z) << i;
        EXPECT_FLOAT_EQ(p.steerDegrees, table[i].steer) << i;
        EXPECT_FLOAT_EQ(p.spinDegrees, 33) << i;
        EXPECT_FLOAT_EQ(p.flipDegrees, table[i].flip) << i;
    }
    // Type 6 shares type 2's axles.
    car.type = 5;
    EXPECT_FLOAT_EQ(PlaceWheel(car, 2).x, 4.02f / 1.67f * 0.77f);
}

TEST_F(SceneTest, CarDrawsEachWheelThenTheBodyInTheBodyFrame) {
    CarPose car;
    car.type = 11;  // no models loaded: the frames are still set up
    car.frame.SetTranslation({7, 8, 9});
    car.steer = -0.3f;
    car.wheelSpin = 10;
    DrawCar(car);
    const auto frames = Recorded(Call::MultMatrix);
    ASSERT_EQ(frames.size(), 5u);  // four wheels and the body
    for (const Call& f : frames) EXPECT_EQ(f.v[0], 7);
    const auto rotations = Recorded(Call::Rotate);
    // Rear +z: spin; rear -z: spin, flip; front +z: steer, spin; front -z: steer, spin, flip.
    const double expected[][4] = {
        {10, 0, 0, 1},   {10, 0, 0, 1},
        {-180, 1, 0, 0}, {-0.3 * 57.324, 0, 1, 0},
        {10, 0, 0, 1},   {-0.3 * 57.324, 0, 1, 0},
        {10, 0, 0, 1},   {-180, 1, 0, 0},
    };
    ASSERT_EQ(rotations.size(), 8u);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(rotations[i].v[k], expected[i][k], 1e-4) << i;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

}  // namespace
