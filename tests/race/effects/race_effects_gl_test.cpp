// The race's effects drawn from the race state: track objects from their
// bodies and their file positions, the cars' shadows, and the reflection
// faces turned with the player's car.
#include "tests/graphics/fixtures.h"
#include "tests/graphics/gl_models.h"
#include "tests/support/gl_window.h"

#include "graphics/gl_features.h"
#include "graphics/model.h"
#include "graphics/reflection.h"
#include "graphics/shadow_volume.h"
#include "graphics/textures.h"
#include "race/car.h"
#include "race/race_effects.h"
#include "race/race_start.h"
#include "race/waypoints.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace fixtures;
using testsupport::GlWindow;
using testsupport::LoadModel;
using testsupport::Pixel;
using testsupport::ReadPixel;
using testsupport::SolidRgbTexture;
using testsupport::TexturedBox;

namespace {

enum Colour { kNone, kRed, kGreen };
Colour ColourAt(Pixel p) {
    if (p.r > 200 && p.g < 50) return kRed;
    if (p.g > 200 && p.r < 50) return kGreen;
    if (p.r < 20 && p.g < 20 && p.b < 20) return kNone;
    return Colour(-1);
}

class RaceEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        glViewport(0, 0, 800, 600);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glColor4f(1, 1, 1, 1);
        neWorldLimits limits;
        const neV3 gravity = neMakeV3(0, -10, 0);
        g_simulator = neWorld::CreateWorld(&limits, nullptr, &gravity);
        ASSERT_NE(g_simulator, nullptr);
    }
    void TearDown() override {
        for (Car& car : g_cars) car.body = nullptr;
        for (TrackObject& o : g_trackObjects) o = TrackObject{};
        g_trackObjectCount = g_staticObjectCount = 0;
        g_trackModel = nullptr;
        neWorld::DestroyWorld(g_simulator);
        g_simulator = nullptr;
    }
    // Looking down -z over x -10..10 and y -7.5..7.5: 40 pixels per unit.
    static void LookAtObjectPlane() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -7.5, 7.5, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static Pixel At(float x, float y) { return ReadPixel(int(400 + 40 * x), int(300 + 40 * y)); }
    GlWindow gl{800, 600, 8};
};

TEST_F(RaceEffectsTest, TrackObjectsDrawFromTheirBodiesAndFromTheirFilePositions) {
    // Type 0 is a red bar along x, type 5 a green square; slot 3 is empty.
    auto bar = TexturedBox(0.8f, 0.2f, 0.2f, SolidRgbTexture(255, 0, 0));
    auto square = TexturedBox(0.4f, 0.4f, 0.2f, SolidRgbTexture(0, 255, 0));
    Model* models[kTrackObjectTypes] = {bar.get(), nullptr, nullptr, nullptr, nullptr, square.get(), nullptr, nullptr};

    struct Object {
        int type;
        int file[2];  // x, y of the file position
        bool hasBody;
        float body[2];  // x, y of the body
        bool turned;    // the body turned a quarter about z
    };
    std::vector<Object> objects;
    for (int i = 0; i < 8; ++i)
        objects.push_back({i % 2 == 0 ? 0 : 5, {-7 + 2 * i, 3}, true, {-7.0f + 2 * i, -3}, i == 2});
    objects.push_back({0, {3, 6}, false, {}, false});        // 8: no body
    objects.push_back({9, {5, 6}, true, {5, -6}, false});    // 9: no such type
    objects.push_back({3, {7, 6}, true, {7, -6}, false});    // 10: empty model slot
    objects.push_back({0, {-3, 6}, true, {-3, -6}, false});  // 11: beyond the counts
    for (size_t i = 0; i < objects.size(); ++i) {
        const Object& o = objects[i];
        g_trackObjects[i].type = o.type;
        g_trackObjects[i].x = o.file[0];
        g_trackObjects[i].y = o.file[1];
        g_trackObjects[i].z = 0;
        if (!o.hasBody) continue;
        neRigidBody* body = CreateTrackObjectBody(o.body[0], o.body[1], 0, 1, 1, 1, 1, int(i));
        ASSERT_NE(body, nullptr);
        if (o.turned) {
            neM3 quarter;
            quarter.M[0] = neMakeV3(0, 1, 0);
            quarter.M[1] = neMakeV3(-1, 0, 0);
            quarter.M[2] = neMakeV3(0, 0, 1);
            body->SetRotation(quarter);
        }
    }
    g_trackObjectCount = 11;
    g_staticObjectCount = 11;
    LookAtObjectPlane();
    glEnable(GL_TEXTURE_2D);
    DrawDynamicObjects(models);
    glLoadIdentity();
    DrawStaticObjects(models);
    // The static drawing translates back: the model-view is as it was.
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_NEAR(modelview[12], 0, 1e-5);
    EXPECT_NEAR(modelview[13], 0, 1e-5);

    auto expectObject = [](const char* how, size_t i, int type, float x, float y, bool turned) {
        const Colour colour = type == 0 ? kRed : kGreen;
        EXPECT_EQ(ColourAt(At(x, y)), colour) << how << " " << i;
        if (type != 0) return;
        // The bar's far ends show its turn.
        EXPECT_EQ(ColourAt(At(x + 0.6f, y)), turned ? kNone : kRed) << how << " " << i;
        EXPECT_EQ(ColourAt(At(x, y + 0.6f)), turned ? kRed : kNone) << how << " " << i;
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        const Object& o = objects[i];
        const bool drawable = i < 11 && (o.type == 0 || o.type == 5);
        if (drawable && o.hasBody) {
            expectObject("body", i, o.type, o.body[0], o.body[1], o.turned);
        } else if (o.hasBody) {
            EXPECT_EQ(ColourAt(At(o.body[0], o.body[1])), kNone) << "body " << i;
        }
        if (drawable) {
            expectObject("file", i, o.type, float(o.file[0]), float(o.file[1]), false);
        } else {
            EXPECT_EQ(ColourAt(At(float(o.file[0]), float(o.file[1]))), kNone) << "file " << i;
        }
    }

    // Each drawing has its own count.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_staticObjectCount = 8;
    g_trackObjectCount = 0;
    DrawDynamicObjects(models);
    DrawStaticObjects(models);
    EXPECT_EQ(ColourAt(At(-7, -3)), kNone);
    EXPECT_EQ(ColourAt(At(-7, 3)), kRed);
    EXPECT_EQ(ColourAt(At(3, 6)), kNone);  // object 8 is past the static count
}

bool Dark(Pixel p) { return p.r < 10 && p.g < 10 && p.b < 10; }

TEST_F(RaceEffectsTest, CarsWithABodyAndAShadowMeshCastTheirShadowsAwayFromTheSun) {
    auto shape = LoadModel(Box(2, 1, 1));
    ASSERT_TRUE(FillShadowObject(*shape, &g_shadowObjects[1]));
    struct Case {
        int car, type;
        float z;  // where the car stands across the view
        bool shadow;
    };
    const Case cases[] = {{0, 1, -3, true}, {2, 1, 3, true}, {3, 7, 0, false}};
    for (const Case& c : cases) {
        g_cars[c.car].CreateBody(g_simulator, neMakeV3(0, 1.7f, c.z));
        g_cars[c.car].model = c.type;
    }
    testsupport::LookStraightDown(8);  // 50 pixels per unit
    testsupport::DrawGroundSquare(8);
    DrawVehicleShadows();
    glDisable(GL_LIGHTING);
    for (const Case& c : cases) {
        // 4 toward -x from the car, beyond its body, inside its shadow.
        EXPECT_EQ(Dark(ReadPixel(400 - 4 * 50, int(300 - c.z * 50))), c.shadow) << c.car;
        EXPECT_FALSE(Dark(ReadPixel(400 + 4 * 50, int(300 - c.z * 50)))) << c.car;
    }
}

TEST_F(RaceEffectsTest, ReflectionFacesTurnWithThePlayersCar) {
    testsupport::MakeGreyReflectionCubeMap();

    // The car turned a quarter about y looks along world -z; the box stands
    // 5 ahead of it.
    const neV3 position = neMakeV3(20, 3, -8);
    g_cars[0].CreateBody(g_simulator, position);
    neQuaternion quarter;
    quarter.x = 0, quarter.y = std::sqrt(0.5f), quarter.z = 0, quarter.w = std::sqrt(0.5f);
    g_cars[0].body->SetRotation(quarter);
    auto box = TexturedBox(1, 1, 1, SolidRgbTexture(255, 0, 0), position.x, position.y, position.z - 5);
    g_trackModel = box.get();

    auto redTexels = [](int face) { return testsupport::RedTexels(testsupport::ReflectionFace(face)); };
    // Face numbers outside 0..5 do nothing; one face renders only itself.
    UpdateReflectionCubeMapFace(position.x, position.y, position.z, 6);
    UpdateReflectionCubeMapFace(position.x, position.y, position.z, -1);
    EXPECT_EQ(redTexels(0), 0);
    UpdateReflectionCubeMapFace(position.x, position.y, position.z, 0);
    EXPECT_GT(redTexels(0), 500);

    UpdateReflectionCubeMap(position.x, position.y, position.z);
    EXPECT_GT(redTexels(0), 500);
    for (int f = 1; f < kCubeFaceCount; ++f) EXPECT_EQ(redTexels(f), 0) << f;
    glDeleteTextures(1, &g_reflectionCubeMap);
    g_reflectionCubeMap = 0;
}

}  // namespace
