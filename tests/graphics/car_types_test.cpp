// The car types: each type's three models come from its own folder, and the
// type table holds the axle and light positions the drawing reads.
#include "fixtures.h"
#include "tests/support/scratch_folder.h"

#include "graphics/car_models.h"
#include "graphics/model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace fixtures;
using testsupport::ScratchFolder;

namespace {

void ExpectRow(const CarTypeParams& row, std::array<float, 14> wanted) {
    const float got[14] = {row.ratings[0],   row.ratings[1],   row.ratings[2],   row.ratings[3],   row.ratings[4],
                           row.frontAxle,    row.rearAxle,     row.factor,       row.headLight[0], row.headLight[1],
                           row.headLight[2], row.rearLight[0], row.rearLight[1], row.rearLight[2]};
    for (int k = 0; k < 14; ++k) EXPECT_FLOAT_EQ(got[k], wanted[k]) << "field " << k;
}

const char* const kParts[3] = {"car", "blend", "wheel"};  // in slot order

}  // namespace

TEST(CarTypes, EachTypeLoadsItsOwnThreeModelsAndOnlyTheBlendGetsATriangleList) {
    ScratchFolder folder;
    for (int type = 1; type <= kLoadedCarTypeCount; ++type) {
        const std::string dir = "base/cars/" + std::to_string(type);
        ScratchFolder::MakeDirs(dir);
        for (int part = 0; part < 3; ++part) {
            MsModel model = Square();
            model.vertices[0].x = float(type * 10 + part);  // marks the file
            ASSERT_TRUE(WriteFile(dir + "/" + kParts[part] + ".ms3d", Ms3d(model)));
        }
    }
    LoadCarModels();
    for (int type = 1; type <= kLoadedCarTypeCount; ++type) {
        for (int part = 0; part < 3; ++part) {
            SCOPED_TRACE(std::to_string(type) + kParts[part]);
            const Model* model = g_carModels[type - 1][part];
            ASSERT_NE(model, nullptr);
            ASSERT_EQ(model->vertexCount, 4);
            EXPECT_FLOAT_EQ(model->vertices[0].position[0], float(type * 10 + part));
            EXPECT_EQ(model->sortedTriangleCount, part == kCarBlend ? 2 : 0);
        }
    }
    for (int row = kLoadedCarTypeCount; row < kCarTypeCount; ++row)
        for (const Model* model : g_carModels[row]) EXPECT_EQ(model, nullptr);
    ReleaseCarModels();
    for (const auto& slots : g_carModels)
        for (const Model* model : slots) EXPECT_EQ(model, nullptr);
}

TEST(CarTypes, TableHoldsTheAxlesAndLightsOfEachType) {
    ScratchFolder folder;  // no files: every model stays empty
    LoadCarModels();
    ExpectRow(g_carTypes[0],
              {0.75f, 0.7f, 0.65f, 0.6f, 0.65f, 4.04f, 3.73f, 1.5f, 2.79f, -0.12f, 0.58f, -2.67f, 0.12f, 0.83f});
    ExpectRow(g_carTypes[9],
              {1.0f, 1.0f, 0.9f, 0.7f, 0.7f, 4.02f, 3.82f, 1.5f, 2.76f, 0.145f, 0.585f, -2.795f, 0.37f, 0.81f});
    // Types 13 to 15 have only their three ratings.
    ExpectRow(g_carTypes[12], {0.93f, 0.96f, 0.94f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ExpectRow(g_carTypes[13], {0.97f, 0.96f, 0.93f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ExpectRow(g_carTypes[14], {1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    // The axle pairs repeat every four types; every loaded type has factor 1.5
    // and its head light ahead of its rear light.
    const float axles[4][2] = {{4.04f, 3.73f}, {4.02f, 3.82f}, {3.85f, 3.56f}, {3.95f, 3.49f}};
    for (int row = 0; row < kLoadedCarTypeCount; ++row) {
        SCOPED_TRACE(row + 1);
        EXPECT_FLOAT_EQ(g_carTypes[row].frontAxle, axles[row % 4][0]);
        EXPECT_FLOAT_EQ(g_carTypes[row].rearAxle, axles[row % 4][1]);
        EXPECT_FLOAT_EQ(g_carTypes[row].factor, 1.5f);
        EXPECT_GT(g_carTypes[row].headLight[0], 0);
        EXPECT_LT(g_carTypes[row].rearLight[0], 0);
        for (const Model* model : g_carModels[row]) {
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->meshCount, 0);  // a missing file leaves an empty model
        }
    }
    ReleaseCarModels();
}
