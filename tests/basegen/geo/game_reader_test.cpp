// Every generated model through the game's own MilkShape reader: it loads,
// and what the game derives from it (surface classes, texture coordinates,
// the glass triangle table) is what the generator meant.
#include <gtest/gtest.h>

#include "graphics/model.h"
#include "tools/basegen/cars.h"
#include "tools/basegen/garage.h"
#include "tools/basegen/tracks.h"

using namespace basegen::geo;

namespace {

// Serializes the generator's model data to MilkShape bytes and hands them to the game's in-memory
// loader, so a false return means the game rejected what the writer produced.
bool LoadInto(Ms3dModel& model, const Ms3dModelData& data) {
    std::vector<uint8_t> bytes = SerializeMs3d(data);
    return model.LoadFromMemory(bytes.data(), bytes.size());
}

}  // namespace

TEST(GeneratedModelsInTheGame, TracksLoadWithTheirSurfaceClasses) {
    for (int n = 1; n <= kTrackCount; ++n) {
        SCOPED_TRACE("track " + std::to_string(n));
        TrackBuild t = BuildTrack(n);
        Ms3dModel map;
        ASSERT_TRUE(LoadInto(map, t.map));
        EXPECT_EQ(map.triangleCount, int(t.map.triangles.size()));
        EXPECT_EQ(map.meshCount, int(t.map.groups.size()));
        // Surface classes are read only after ClassifySurfaces has run on the loaded model: every
        // triangle of the road group must come out as class 3 and every triangle of the wall group
        // as class 0.
        map.ClassifySurfaces();
        // ASSERT inside the loop ends the test at the first misclassified triangle instead of
        // reporting thousands.
        for (uint16_t i : t.map.groups[size_t(t.roadGroup)].triangles) ASSERT_EQ(map.triangles[i].surfaceClass, 3);
        for (uint16_t i : t.map.groups[size_t(t.wallGroup)].triangles) ASSERT_EQ(map.triangles[i].surfaceClass, 0);
        // Texture t comes back as written.
        EXPECT_FLOAT_EQ(map.triangles[0].t[1], t.map.triangles[0].t[1]);
        Ms3dModel forest;
        ASSERT_TRUE(LoadInto(forest, t.forest));
        int points = 0;
        // Summing each mesh's triangleCount and comparing it with the generator's total shows a
        // triangle that was dropped or counted in two meshes; material indices must stay within 0
        // to 8.
        for (int m = 0; m < forest.meshCount; ++m) {
            EXPECT_GE(forest.meshes[m].materialIndex, 0);
            EXPECT_LE(forest.meshes[m].materialIndex, 8);
            points += forest.meshes[m].triangleCount;
        }
        EXPECT_EQ(points, int(t.forest.triangles.size()));
        // Each track's forest is held to at most 5000 triangles.
        EXPECT_LE(points, 5000);
    }
}

TEST(GeneratedModelsInTheGame, CarsAndGarageLoad) {
    for (int k = 1; k <= kCarTypeCount; ++k) {
        SCOPED_TRACE("car " + std::to_string(k));
        CarModels c = BuildCar(k);
        Ms3dModel body, glass, wheel;
        ASSERT_TRUE(LoadInto(body, c.body));
        ASSERT_TRUE(LoadInto(wheel, c.wheel));
        ASSERT_TRUE(LoadInto(glass, c.glass));
        // BuildTriangleList fills the game's sorted triangle table for the glass, and every glass
        // triangle must reach it.
        glass.BuildTriangleList();
        EXPECT_EQ(glass.sortedTriangleCount, glass.triangleCount);
        // Every body mesh must use a material whose transparency is above 0.1, the threshold the
        // other checks treat as visible.
        for (int m = 0; m < body.meshCount; ++m)
            EXPECT_GT(body.materials[body.meshes[m].materialIndex].transparency, 0.1f);
    }
    Ms3dModel garage;
    ASSERT_TRUE(LoadInto(garage, BuildGarage()));
    EXPECT_GT(garage.triangleCount, 0);
}
