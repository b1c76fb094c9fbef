// The effects that a race frame can add: stencil shadow volumes, the lens
// flare and the reflection cube map, drawn under Xvfb and read back.
#include "fixtures.h"
#include "gl_models.h"
#include "tests/support/gl_window.h"

#include "graphics/car_models.h"
#include "graphics/gl_features.h"
#include "graphics/lens_flare.h"
#include "graphics/model.h"
#include "graphics/reflection.h"
#include "graphics/shadow_volume.h"
#include "graphics/vegetation.h"  // g_sunPosition
#include "tools/basegen/cars.h"
#include "graphics/textures.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace fixtures;
using testsupport::GlWindow;
using testsupport::LoadModel;
using testsupport::Pixel;
using testsupport::ReadPixel;
using testsupport::RedTexels;
using testsupport::ReflectionFace;

namespace {

// Every depth or colour read of a test, in window pixels.
struct Read {
    int x, y, width, height;
};
std::vector<Read> g_reads;

}  // namespace

extern "C" void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                             void* pixels) {
    g_reads.push_back({x, y, width, height});
    static auto real = reinterpret_cast<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
        dlsym(RTLD_NEXT, "glReadPixels"));
    real(x, y, width, height, format, type, pixels);
}

namespace {

// The shadow objects are large: one for the whole test program.
ShadowObject& Scratch() {
    static ShadowObject object;
    return object;
}

bool Dark(Pixel p) { return p.r < 10 && p.g < 10 && p.b < 10; }

int StencilAt(int x, int y) {
    unsigned char s = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    return s;
}

// A closed sphere of radius 1 from latitude rings and longitude segments,
// its seam and poles split into separate vertices at equal positions.
MsModel SplitSphere(int rings, int segments) {
    MsModel m;
    auto index = [&](int r, int s) { return unsigned(r * (segments + 1) + s); };
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const double theta = M_PI * r / rings, phi = 2 * M_PI * (s % segments) / segments;
            float p[3] = {float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                          float(std::sin(theta) * std::sin(phi))};
            if (r == 0 || r == rings) p[0] = 0, p[2] = 0, p[1] = r == 0 ? 1.0f : -1.0f;
            m.vertices.push_back({p[0], p[1], p[2]});
        }
    auto add = [&](unsigned a, unsigned b, unsigned c) {
        MsTriangle t;
        t.v[0] = a, t.v[1] = b, t.v[2] = c;
        m.triangles.push_back(t);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const unsigned a = index(r, s), b = index(r + 1, s), c = index(r + 1, s + 1), d = index(r, s + 1);
            if (r != rings - 1) add(a, c, b);
            if (r != 0) add(a, d, c);
        }
    OneGroup(&m);
    return m;
}

using Position = std::array<float, 3>;
Position At(const ShadowObject& o, unsigned point) {
    return {o.points[point][0], o.points[point][1], o.points[point][2]};
}

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        glViewport(0, 0, 800, 600);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glColor4f(1, 1, 1, 1);
        g_reads.clear();
    }
    GlWindow gl{800, 600, 8};
};

// ---------------------------------------------------------------- shadow volumes

TEST_F(EffectsTest, ShadowMeshJoinsSplitVerticesIntoNeighboursWithOutwardPlanes) {
    auto cube = LoadModel(Box(0.5f, 0.5f, 0.5f));
    ShadowObject& o = Scratch();
    ASSERT_TRUE(FillShadowObject(*cube, &o));
    ASSERT_EQ(o.triangleCount, 12u);
    ASSERT_EQ(o.pointCount, 24u);
    for (unsigned t = 0; t < o.triangleCount; ++t) {
        const ShadowTriangle& tri = o.triangles[t];
        // A unit cube's faces lie 0.5 from its centre, their normals outward.
        const float* p = tri.plane;
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1, 1e-6);
        EXPECT_NEAR(p[3], -0.5f, 1e-6);
        for (int k = 0; k < 3; ++k) {
            // Every edge of the closed box has a neighbour that runs along it backwards.
            const unsigned n = tri.neighbours[k];
            ASSERT_GE(n, 1u) << t << " " << k;
            ASSERT_LE(n, o.triangleCount);
            const ShadowTriangle& other = o.triangles[n - 1];
            const Position from = At(o, tri.pointIndices[k]), to = At(o, tri.pointIndices[(k + 1) % 3]);
            int back = -1;
            for (int e = 0; e < 3; ++e)
                if (At(o, other.pointIndices[e]) == to && At(o, other.pointIndices[(e + 1) % 3]) == from) back = e;
            ASSERT_GE(back, 0);
            EXPECT_EQ(other.neighbours[back], t + 1);
        }
    }
}

// A model with the given counts and no geometry worth drawing.
struct CountedModel : Model {
    CountedModel(int points, int triangleTotal) {
        vertexCount = points;
        vertices = new ModelVertex[points];
        triangleCount = triangleTotal;
        triangles = new ModelTriangle[triangleTotal];
        for (int t = 0; t < triangleTotal; ++t)
            for (int k = 0; k < 3; ++k) triangles[t].vertexIndices[k] = k;
    }
    bool Load(const char*) override { return false; }
};

TEST_F(EffectsTest, ShadowMeshLargerThanTheTablesIsRefusedAndLeftEmpty) {
    struct Case {
        int points, triangles;
        bool fits;
    };
    const Case cases[] = {
        {5000, 1, true},
        {5001, 1, false},
        {3, 10000, true},
        {3, 10001, false},
    };
    ShadowObject& o = Scratch();
    for (const Case& c : cases) {
        const CountedModel model(c.points, c.triangles);
        o.pointCount = o.triangleCount = 7;
        EXPECT_EQ(FillShadowObject(model, &o), c.fits) << c.points << " " << c.triangles;
        EXPECT_EQ(o.pointCount, c.fits ? unsigned(c.points) : 0u);
        EXPECT_EQ(o.triangleCount, c.fits ? unsigned(c.triangles) : 0u);
    }
}

// The silhouette of a closed mesh, found by brute force over every pair of
// triangles: the edges of lit triangles whose triangle across is unlit.
std::set<std::pair<unsigned, int>> BruteForceSilhouette(const ShadowObject& o, const float light[4]) {
    std::vector<bool> lit(o.triangleCount);
    for (unsigned t = 0; t < o.triangleCount; ++t) {
        const Position a = At(o, o.triangles[t].pointIndices[0]), b = At(o, o.triangles[t].pointIndices[1]),
                       c = At(o, o.triangles[t].pointIndices[2]);
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        double side = 0;
        for (int i = 0; i < 3; ++i) side += n[i] * (light[i] - a[i] * light[3]);
        lit[t] = side > 1e-9;
    }
    std::set<std::pair<unsigned, int>> edges;
    for (unsigned t = 0; t < o.triangleCount; ++t) {
        if (!lit[t]) continue;
        for (int k = 0; k < 3; ++k) {
            const Position from = At(o, o.triangles[t].pointIndices[k]);
            const Position to = At(o, o.triangles[t].pointIndices[(k + 1) % 3]);
            for (unsigned u = 0; u < o.triangleCount; ++u)
                for (int e = 0; e < 3; ++e)
                    if (u != t && At(o, o.triangles[u].pointIndices[e]) == to &&
                        At(o, o.triangles[u].pointIndices[(e + 1) % 3]) == from && !lit[u])
                        edges.insert({t, k});
        }
    }
    return edges;
}

TEST_F(EffectsTest, SilhouetteEdgesEachJoinOneLitAndOneUnlitTriangleAndCloseIntoLoops) {
    auto sphere = LoadModel(SplitSphere(7, 11));
    ShadowObject& o = Scratch();
    ASSERT_TRUE(FillShadowObject(*sphere, &o));
    const float lights[][4] = {
        {0, 5, 0, 1}, {3, 0.5f, 2, 1}, {0.2f, -4, 0.1f, 1}, {1, 1, 0, 0}, {0, 0, 0, 1},
    };
    for (const auto& light : lights) {
        MarkLitTriangles(&o, light);
        std::set<std::pair<unsigned, int>> found;
        std::map<Position, int> ends;  // +1 per edge leaving a position, -1 per edge arriving
        ForEachSilhouetteEdge(o, [&](unsigned t, int k) {
            found.insert({t, k});
            const ShadowTriangle& tri = o.triangles[t];
            ASSERT_NE(tri.neighbours[k], 0u);  // the sphere is closed
            EXPECT_TRUE(tri.visible);
            EXPECT_FALSE(o.triangles[tri.neighbours[k] - 1].visible);
            ++ends[At(o, tri.pointIndices[k])];
            --ends[At(o, tri.pointIndices[(k + 1) % 3])];
        });
        EXPECT_EQ(found, BruteForceSilhouette(o, light)) << light[0] << " " << light[1] << " " << light[2];
        for (const auto& [position, balance] : ends) EXPECT_EQ(balance, 0);
        if (light[0] == 0 && light[1] == 0 && light[2] == 0)
            EXPECT_TRUE(found.empty());  // a light inside lights nothing
        else
            EXPECT_FALSE(found.empty());
    }
    // A face whose plane holds the light does not face it.
    auto cube = LoadModel(Box(0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(FillShadowObject(*cube, &o));
    const float onPlane[4] = {0.5f, 3, 0, 1};
    MarkLitTriangles(&o, onPlane);
    for (unsigned t = 0; t < o.triangleCount; ++t) {
        if (o.triangles[t].plane[0] == 1) {
            EXPECT_FALSE(o.triangles[t].visible);
        }
        if (o.triangles[t].plane[1] == 1) {
            EXPECT_TRUE(o.triangles[t].visible);
        }
    }
}

// Ground (y = 0, light grey) around the origin and a unit cube floating
// from y = 0.5 to 1.5 (blue), lit by a point 10 above the origin: the top
// face's edges cast a square of half size 0.5 x 10 / 8.5 on the ground.
class CubeShadowTest : public EffectsTest {
protected:
    void DrawScene() {
        testsupport::DrawGroundSquare(4);
        glColor3f(0, 0, 1);
        glPushMatrix();
        glTranslatef(0, 1, 0);
        DrawShadowObject(o);
        const float light[4] = {0, 9, 0, 1};  // in the cube's own frame
        CastShadow(&o, light);
        glPopMatrix();
        glDisable(GL_LIGHTING);
    }
    void SetUp() override {
        EffectsTest::SetUp();
        cube = LoadModel(Box(0.5f, 0.5f, 0.5f));
        ASSERT_TRUE(FillShadowObject(*cube, &o));
    }
    static constexpr double kHalfShadow = 0.5 * 10 / 8.5;
    std::unique_ptr<Ms3dModel> cube;
    ShadowObject& o = Scratch();
};

TEST_F(CubeShadowTest, CubeLitFromAboveCastsASquareShadowOfTheExpectedSize) {
    // Straight down, 200 pixels per unit; screen right is +x, screen up -z.
    testsupport::LookStraightDown(2);
    DrawScene();
    const int edge = int(std::lround(kHalfShadow * 200));  // 118 pixels from the centre
    for (int sign : {1, -1}) {
        // Along both axes: the cube's top, the dark band of shadow, then lit ground.
        EXPECT_EQ(ReadPixel(400 + sign * 90, 300).b, 255);
        EXPECT_EQ(ReadPixel(400, 300 + sign * 90).b, 255);
        for (int d = 102; d <= edge - 2; d += 4) {
            EXPECT_TRUE(Dark(ReadPixel(400 + sign * d, 300))) << d;
            EXPECT_TRUE(Dark(ReadPixel(400, 300 + sign * d))) << d;
        }
        for (int d = edge + 2; d <= 390; d += 20) {
            EXPECT_EQ(ReadPixel(400 + sign * d, 300).r, 204) << d;
            if (d < 290) {
                EXPECT_EQ(ReadPixel(400, 300 + sign * d).r, 204) << d;
            }
        }
        // The corners are square.
        EXPECT_TRUE(Dark(ReadPixel(400 + sign * (edge - 3), 300 + edge - 3)));
        EXPECT_FALSE(Dark(ReadPixel(400 + sign * (edge + 3), 300 + edge + 3)));
    }
    // The fixed state afterwards.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes);
}

TEST_F(CubeShadowTest, FrontAndBackFacesCancelOnGroundSeenThroughTheVolume) {
    // From the side and above, many rays to the ground behind the cube pass
    // through its shadow volume on their way.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 800.0 / 600.0, 0.5, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(3, 2.2, 3.5, -0.5, 0.3, -0.6, 0, 1, 0);
    DrawScene();
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    int shadowed = 0, lit = 0;
    for (int y = 5; y < 600; y += 10)
        for (int x = 5; x < 800; x += 10) {
            float depth = 1;
            glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            if (depth >= 1) continue;
            double p[3];
            gluUnProject(x, y, depth, modelview, projection, viewport, &p[0], &p[1], &p[2]);
            if (std::fabs(p[1]) > 0.01) continue;  // the cube, not the ground
            const double reach = std::max(std::fabs(p[0]), std::fabs(p[2]));
            if (reach < kHalfShadow - 0.03) {
                EXPECT_NE(StencilAt(x, y), 0) << x << " " << y;
                EXPECT_TRUE(Dark(ReadPixel(x, y)));
                ++shadowed;
            } else if (reach > kHalfShadow + 0.03) {
                EXPECT_EQ(StencilAt(x, y), 0) << x << " " << y;
                EXPECT_EQ(ReadPixel(x, y).r, 204) << x << " " << y;
                ++lit;
            }
        }
    EXPECT_GT(shadowed, 20);
    EXPECT_GT(lit, 500);
}

TEST_F(EffectsTest, VehicleShadowFallsAwayFromTheSunHoweverTheCarIsTurned) {
    // A 4 x 2 x 2 body shape, drawn at 0.6 and 1.1 below the body's origin:
    // standing on the ground with the body at height 1.7.
    auto body = LoadModel(Box(2, 1, 1));
    ASSERT_TRUE(FillShadowObject(*body, &g_shadowObjects[0]));
    g_shadowObjects[4] = g_shadowObjects[0];
    struct Case {
        float yaw;  // degrees about y
        int type;
        bool behindDark, besideDark;  // ground 4 toward -x from the car, and 1 aside of that
    };
    const Case cases[] = {
        {0, 0, true, false}, {90, 0, true, true}, {30, 4, true, true}, {0, 5, false, false}, {0, -1, false, false},
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        testsupport::LookStraightDown(8);  // 50 pixels per unit
        testsupport::DrawGroundSquare(8);
        Matrix4 frame;
        frame.SetRotationY(c.yaw);
        frame.m[13] = 1.7f;
        CastVehicleShadow(frame, c.type);
        glDisable(GL_LIGHTING);
        // The sun stands at +x, low: the shadow runs about 5 toward -x.
        EXPECT_EQ(Dark(ReadPixel(400 - 4 * 50, 300)), c.behindDark) << c.yaw << " " << c.type;
        EXPECT_EQ(Dark(ReadPixel(400 - 4 * 50, 300 + 50)), c.besideDark) << c.yaw << " " << c.type;
        EXPECT_FALSE(Dark(ReadPixel(400 + 4 * 50, 300)));
    }
}

TEST_F(EffectsTest, GeneratedCarBodiesFillTheShadowMeshesAndCastAShadow) {
    // The body models of car types 1..5 as the content generator writes them.
    std::vector<std::unique_ptr<Ms3dModel>> bodies;
    for (int type = 0; type < kShadowObjectCount; ++type) {
        const std::vector<uint8_t> bytes = basegen::geo::SerializeMs3d(basegen::geo::BuildCar(type + 1).body);
        bodies.push_back(std::make_unique<Ms3dModel>());
        ASSERT_TRUE(bodies.back()->LoadFromMemory(bytes.data(), bytes.size()));
        g_carModels[type][kCarBody] = bodies.back().get();
    }
    g_carModels[3][kCarBody] = nullptr;  // a type without a body model keeps an empty mesh
    EXPECT_EQ(FillCarShadowObjects(), kShadowObjectCount - 1);
    EXPECT_EQ(g_shadowObjects[3].triangleCount, 0u);
    for (int type : {0, 1, 2, 4}) {
        const ShadowObject& o = g_shadowObjects[type];
        EXPECT_EQ(o.triangleCount, unsigned(bodies[type]->triangleCount));
        // Most edges join a neighbour: the bodies are built of closed parts.
        int open = 0;
        for (unsigned t = 0; t < o.triangleCount; ++t)
            for (unsigned n : o.triangles[t].neighbours) open += n == 0;
        EXPECT_LT(open, int(o.triangleCount)) << type;
    }
    for (auto& slot : g_carModels) slot[kCarBody] = nullptr;

    // Seen from above, the car (about 3.6 long) standing at the origin darkens
    // the ground beyond its tail, away from the sun, and not beyond its nose.
    testsupport::LookStraightDown(8);
    testsupport::DrawGroundSquare(8);
    Matrix4 frame;
    frame.m[13] = 1.1f;
    CastVehicleShadow(frame, 0);
    int behind = 0, ahead = 0;
    for (int x = 110; x < 240; ++x) {
        behind += Dark(ReadPixel(400 - x, 300));
        ahead += Dark(ReadPixel(400 + x, 300));
    }
    EXPECT_GT(behind, 100);
    EXPECT_EQ(ahead, 0);
}

TEST_F(EffectsTest, MatrixInverseUndoesTurnsWithZerosOnTheDiagonalAndRefusesASingularOne) {
    // A quarter turn about y, exactly: zeros where the elimination first divides.
    const Matrix4 turn(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1);
    Matrix4 move;
    move.SetTranslation(Vector3(3, -2, 7));
    const Matrix4 m = move * turn;
    ASSERT_TRUE(InvertMatrix4(m.m));
    float v[4] = {1, 2, 3, 1};
    const float original[4] = {1, 2, 3, 1};
    TransformVec4(m.m, v);
    TransformVec4(g_inverseMatrix, v);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i], original[i], 1e-5);
        EXPECT_EQ(g_transformedLight[i], v[i]);
    }
    float inverse[16];
    std::copy(g_inverseMatrix, g_inverseMatrix + 16, inverse);
    Matrix4 flat;
    flat.SetScale(Vector3(1, 0, 1));
    EXPECT_FALSE(InvertMatrix4(flat.m));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_inverseMatrix[i], inverse[i]);
}

// ---------------------------------------------------------------- lens flare

class LensFlareTest : public EffectsTest {
protected:
    // An 80-degree view from the origin toward a point.
    static void LookFromOrigin(float x, float y, float z) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(80, 800.0 / 600.0, 0.1, 8000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 0, 0, x, y, z, 0, 1, 0);
    }
    // A red rectangle just in front of the eye over window pixels x0..x1, y0..y1.
    static void Cover(float x0, float y0, float x1, float y1) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1, 0, 0);
        glRectf(x0 / 400 - 1, y0 / 300 - 1, x1 / 400 - 1, y1 / 300 - 1);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    static bool Inside(const Read& r, int width, int height) {
        return r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height;
    }
};

TEST_F(LensFlareTest, FlareShowsForAFreeSunAndHidesBehindACoveringQuad) {
    LookFromOrigin(g_sunPosition[0], g_sunPosition[1], g_sunPosition[2]);
    EXPECT_NEAR(SunVisibility(800, 600), 1, 1e-5);
    DrawLensFlare(800, 600);
    // The glow's white centre on the sun, the streak's yellow along it, and
    // the matrices back as they were.
    const Pixel centre = ReadPixel(400, 300);
    EXPECT_GT(centre.r, 240);
    EXPECT_GT(centre.b, 240);
    // The thin streak reaches past the glow along the horizontal only.
    const Pixel streak = ReadPixel(400 + 250, 300), beside = ReadPixel(400 + 250, 330);
    EXPECT_GT(streak.g, beside.g + 4);
    EXPECT_LT(streak.b, streak.g);
    EXPECT_EQ(ReadPixel(400, 300 + 200).r, ReadPixel(400, 300 + 200).b);  // only white glow above
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NE(projection[0], 1.0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // A quad covering the sun and its surroundings hides it all.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Cover(300, 200, 500, 400);
    EXPECT_EQ(SunVisibility(800, 600), 0);
    DrawLensFlare(800, 600);
    const Pixel hidden = ReadPixel(400, 300);
    EXPECT_EQ(hidden.r, 255);
    EXPECT_EQ(hidden.g, 0);
    EXPECT_EQ(ReadPixel(400 + 250, 300).r, 0);

    // Covering the sample columns left of the sun leaves 5 of 9 columns.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Cover(0, 0, 398.5f, 600);
    EXPECT_NEAR(SunVisibility(800, 600), 45.0f / 81, 1e-5);
    // Its own pixel covered: nothing shows, whatever the samples say.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Cover(399, 299, 401, 301);
    EXPECT_EQ(SunVisibility(800, 600), 0);
}

TEST_F(LensFlareTest, NoDepthIsReadOutsideTheWindowWhereverTheSunStands) {
    struct Case {
        const char* what;
        float shift;  // the view moved sideways, in view widths / 2
        bool behind;  // looking away from the sun
        int viewport[4];
        float visibility;
    };
    // At the window's right edge (pixel 796) the sample columns +2..+4 fall
    // outside; a viewport larger than the window puts the sun at pixel 870,
    // beyond the window though inside the viewport.
    const Case cases[] = {
        {"centre", 0, false, {0, 0, 800, 600}, 1},
        {"edge", 0.99f, false, {0, 0, 800, 600}, 54.0f / 81},
        {"behind", 0, true, {0, 0, 800, 600}, 0},
        {"large viewport", 0.7f, false, {0, 0, 1024, 768}, 0},
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        const float sign = c.behind ? -1 : 1;
        LookFromOrigin(sign * g_sunPosition[0], sign * g_sunPosition[1], sign * g_sunPosition[2]);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glTranslatef(c.shift, 0, 0);
        gluPerspective(80, 800.0 / 600.0, 0.1, 8000);
        glMatrixMode(GL_MODELVIEW);
        g_reads.clear();
        EXPECT_NEAR(SunVisibility(800, 600), c.visibility, 1e-5) << c.what;
        DrawLensFlare(800, 600);
        EXPECT_FALSE(g_reads.empty() && c.visibility > 0);
        for (const Read& r : g_reads) EXPECT_TRUE(Inside(r, 800, 600)) << c.what << ": " << r.x << " " << r.y;
        if (c.visibility == 0) {
            glViewport(0, 0, 800, 600);
            // Every shape drawn with alpha 0: the frame stays black.
            for (int x = 5; x < 800; x += 50)
                for (int y = 5; y < 600; y += 50) EXPECT_EQ(ReadPixel(x, y).r, 0) << c.what;
        }
    }
    glViewport(0, 0, 800, 600);
}

// ---------------------------------------------------------------- reflection

TEST_F(EffectsTest, QuaternionGivesAxisAndAngle) {
    struct Case {
        float q[4];
        float axis[3];
        float angle;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, 0, 1}, {1, 0, 0}, 0},                // identity: only the face turn applies
        {{0, h, 0, h}, {0, 1, 0}, float(M_PI / 2)},  // a quarter turn about y
        {{0, 0, 0.5f, 0.8660254f}, {0, 0, 1}, float(M_PI / 3)},
        {{1e-4f, 0, 0, 1}, {1, 0, 0}, 0},  // vector part counted as zero
    };
    for (const Case& c : cases) {
        neV3 axis;
        float angle = -1;
        QuatToAxisAngle(c.q[0], c.q[1], c.q[2], c.q[3], &axis, &angle);
        EXPECT_NEAR(axis.x, c.axis[0], 1e-5);
        EXPECT_NEAR(axis.y, c.axis[1], 1e-5);
        EXPECT_NEAR(axis.z, c.axis[2], 1e-5);
        EXPECT_NEAR(angle, c.angle, 1e-5);
    }
}

class ReflectionTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        testsupport::MakeGreyReflectionCubeMap();
    }
    void TearDown() override {
        glDeleteTextures(1, &g_reflectionCubeMap);
        g_reflectionCubeMap = 0;
    }
    // The red-textured box of half size 1 at (x, y, z).
    static std::unique_ptr<Ms3dModel> RedBox(float x, float y, float z) {
        return testsupport::TexturedBox(1, 1, 1, testsupport::SolidRgbTexture(255, 0, 0), x, y, z);
    }
};

TEST_F(ReflectionTest, BoxAheadOfTheTurnedPointShowsInThePlusXFaceOnly) {
    struct Case {
        float yaw;     // the orientation undone, about y
        float box[3];  // where the box stands relative to the point
    };
    // Turned a quarter about y, the point's forward x looks along world -z.
    const Case cases[] = {{0, {5, 0, 0}}, {float(M_PI / 2), {0, 0, -5}}, {float(M_PI), {-5, 0, 0}}};
    const float at[3] = {10, 2, -3};
    for (const Case& c : cases) {
        auto box = RedBox(at[0] + c.box[0], at[1] + c.box[1], at[2] + c.box[2]);
        ReflectionView view;
        view.x = at[0], view.y = at[1], view.z = at[2];
        view.axis = neMakeV3(0, 1, 0);
        view.angle = c.yaw;
        RenderReflectionFaces(view, 0, kCubeFaceCount - 1, box.get());
        for (int f = 0; f < kCubeFaceCount; ++f) {
            const std::vector<unsigned char> face = ReflectionFace(f);
            if (f == 0) {
                const size_t centre = (64 * kReflectionFaceSize + 64) * 3;
                EXPECT_EQ(face[centre], 255) << c.yaw;
                EXPECT_EQ(face[centre + 1], 0) << c.yaw;
                // Half size 1 at distance 4 of a 90-degree face: a quarter of its width.
                EXPECT_NEAR(RedTexels(face), 32 * 32, 8 * 32 + 8) << c.yaw;
            } else {
                EXPECT_EQ(RedTexels(face), 0) << "face " << f << " yaw " << c.yaw;
            }
        }
    }
}

TEST_F(ReflectionTest, RenderingLeavesTheFrameItsStateAndOtherFacesAsTheyWere) {
    // A frame in progress: a green wall at depth 0.5 over the whole window.
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, 0.25f);
    glColor3f(0, 1, 0);
    glRectf(-1, -1, 1, 1);
    glColor3f(1, 1, 1);
    glEnable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    GLdouble projectionBefore[16], modelviewBefore[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projectionBefore);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelviewBefore);
    float depthBefore = 0;
    glReadPixels(100, 100, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depthBefore);

    auto box = RedBox(5, 0, 0);
    ReflectionView view;
    // Face numbers outside 0..5 render nothing.
    RenderReflectionFaces(view, -3, -1, box.get());
    RenderReflectionFaces(view, 6, 9, box.get());
    EXPECT_EQ(RedTexels(ReflectionFace(0)), 0);
    EXPECT_EQ(ReflectionFace(0)[0], 77);
    // One face renders only itself, and leaves the pixel storage as the
    // frame had it for reading and for writing.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    RenderReflectionFaces(view, 0, 0, box.get());
    GLint pack = 0, unpack = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(pack, 8);
    EXPECT_EQ(unpack, 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_GT(RedTexels(ReflectionFace(0)), 500);
    EXPECT_EQ(ReflectionFace(1)[0], 77);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projection[i], projectionBefore[i]);
        EXPECT_EQ(modelview[i], modelviewBefore[i]);
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    // The square the faces were drawn in shows the frame again, colour and depth.
    for (int p : {61, 100, 150, 187}) {
        const Pixel px = ReadPixel(p, p);
        EXPECT_EQ(px.g, 255) << p;
        EXPECT_EQ(px.r, 0) << p;
        float depth = 0;
        glReadPixels(p, p, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, depthBefore, 1e-6) << p;
    }
}

}  // namespace
