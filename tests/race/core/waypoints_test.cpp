// The waypoint and track-object files: what they hold reaches the tables,
// broken files are refused without reading past them or past the tables,
// and the writers reproduce what the readers read.
#include "race_test_support.h"

using racetest::RaceFolder;

namespace {

class WaypointFiles : public RaceFolder {};

TEST_F(WaypointFiles, ReadsEveryRecordInOrder) {
    // The count 2 is followed by two records of five integers each: x, y, z, w and flag. Record 0
    // is 10, -2, 300, 7, 1 and record 1 is -40, 5, 6, 0, 9.
    WriteBytes("base/maps/3/points/level.ai", Ints({2, 10, -2, 300, 7, 1, -40, 5, 6, 0, 9}));
    ASSERT_TRUE(LoadWaypoints(3));
    ASSERT_EQ(g_waypointCount, 2);
    EXPECT_EQ(g_waypoints[0].x, 10.0f);
    EXPECT_EQ(g_waypoints[0].y, -2.0f);
    EXPECT_EQ(g_waypoints[0].z, 300.0f);
    EXPECT_EQ(g_waypoints[0].w, 7.0f);
    EXPECT_EQ(g_waypoints[0].flag, 1);
    EXPECT_EQ(g_waypoints[1].x, -40.0f);
    EXPECT_EQ(g_waypoints[1].flag, 9);
}

TEST_F(WaypointFiles, BrokenFilesAreRefusedAndLeaveTheTableAlone) {
    // The count of 150 is followed by exactly 150 five-integer records. This fills the table to
    // its limit, and the "count 150" case expects it to be accepted.
    std::vector<int32_t> full{150};
    for (int i = 0; i < 150 * 5; ++i) full.push_back(i);
    std::vector<int32_t> tooMany{151};
    for (int i = 0; i < 151 * 5; ++i) tooMany.push_back(i);
    // Drops the final integer, so the last record has only four of its five values.
    std::vector<int32_t> shortByOne(full.begin(), full.end() - 1);
    struct Case {
        const char* name;
        bool exists;
        std::vector<int32_t> ints;
        std::vector<uint8_t> tail;  // bytes after the integers
        bool accepted;
    } cases[] = {
        {"missing", false, {}, {}, false},
        {"empty", true, {}, {}, false},
        {"count only", true, {1}, {}, false},
        {"count 0", true, {0}, {}, false},
        {"negative count", true, {-3, 1, 2, 3, 4, 5}, {}, false},
        {"count above the table", true, tooMany, {}, false},
        {"last record one integer short", true, shortByOne, {}, false},
        {"last integer cut to three bytes", true, shortByOne, {1, 2, 3}, false},
        {"count 150", true, full, {}, true},
        {"one record and trailing bytes", true, {1, 4, 5, 6, 7, 8}, {9, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file, so the "missing" case really has no file.
        std::filesystem::remove("base/maps/5/points/level.ai");
        if (c.exists) {
            std::vector<uint8_t> bytes = Ints(c.ints);
            bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
            WriteBytes("base/maps/5/points/level.ai", bytes);
        }
        // Marker values that a refused load must leave untouched.
        g_waypointCount = 7;
        g_waypoints[0] = Waypoint{1, 2, 3, 4, 5};
        EXPECT_EQ(LoadWaypoints(5), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(g_waypointCount, 7);
            EXPECT_EQ(g_waypoints[0].z, 3.0f);
        } else {
            // The first integer is the count, for example 1 in the trailing-bytes case, where the
            // two extra bytes are ignored.
            EXPECT_EQ(g_waypointCount, c.ints[0]);
        }
    }
}

TEST_F(WaypointFiles, SavingWhatWasReadReproducesTheFile) {
    const std::vector<uint8_t> original = Ints({3, 1, 2, 3, 4, 0, -7, 0, 12, -1, 1, 100, 200, -300, 0, 2});
    WriteBytes("base/maps/2/points/level.ai", original);
    ASSERT_TRUE(LoadWaypoints(2));
    // Saving always writes into track 13's folder, whichever track was loaded, and fails if that
    // folder is missing.
    std::filesystem::create_directories("base/maps/13/points");
    ASSERT_TRUE(SaveWaypoints());
    EXPECT_EQ(ReadBytes("base/maps/13/points/level.ai"), original);
}

TEST_F(WaypointFiles, SavingFailsWithoutItsFolder) {
    g_waypointCount = 1;
    EXPECT_FALSE(SaveWaypoints());
    // A failed save leaves no partial file behind.
    EXPECT_FALSE(std::filesystem::exists("base/maps/13/points/level.ai"));
}

TEST_F(WaypointFiles, TrackObjectsRoundTripAndRefuseMoreThanTheTable) {
    // The count 2 is followed by two records of four integers, type first and z last: 3, 10, 0,
    // -20 and 7, -5, 1, 44.
    const std::vector<uint8_t> original = Ints({2, 3, 10, 0, -20, 7, -5, 1, 44});
    WriteBytes("base/maps/4/points/objects.dat", original);
    ASSERT_TRUE(LoadTrackObjects(4));
    EXPECT_EQ(g_trackObjectCount, 2);
    EXPECT_EQ(g_staticObjectCount, 2);
    EXPECT_EQ(g_trackObjects[1].type, 7);
    EXPECT_EQ(g_trackObjects[1].z, 44);
    ASSERT_TRUE(SaveTrackObjects());
    // The track objects are saved to objects_1.dat, not back into track 4's folder.
    EXPECT_EQ(ReadBytes("base/maps/objects_1.dat"), original);

    // 51 records is more than the loader accepts.
    std::vector<int32_t> tooMany{51};
    for (int i = 0; i < 51 * 4; ++i) tooMany.push_back(1);
    WriteBytes("base/maps/4/points/objects.dat", Ints(tooMany));
    EXPECT_FALSE(LoadTrackObjects(4));
    // The header claims two records but only five integers follow, leaving the second record three
    // short.
    WriteBytes("base/maps/4/points/objects.dat", Ints({2, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(LoadTrackObjects(4));
    // Neither refused load changes the count kept from the earlier good load.
    EXPECT_EQ(g_trackObjectCount, 2);
}

}  // namespace

namespace {

// A track object becomes a box body of its sizes and mass where it stands,
// with a second geometry at the defaults; without a world or a slot there is
// no body.
TEST(TrackObjectBody, IsABoxOfItsSizesAndMassAtItsPlace) {
    // Returns no body while g_simulator is null.
    ASSERT_EQ(CreateTrackObjectBody(1, 2, 3, 1, 1, 1, 1, 0), nullptr);  // no race world
    g_simulator = CreateRaceSimulator();
    ASSERT_NE(g_simulator, nullptr);
    // The body is placed at x 10 and z -5, has box sizes 2, 1 and 4, mass 3, and goes into slot 7.
    neRigidBody* body = CreateTrackObjectBody(10, 2, -5, 2, 1, 4, 3, 7);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(g_trackObjects[7].body, body);
    EXPECT_EQ(body->GetPos().x, 10.0f);
    EXPECT_EQ(body->GetPos().z, -5.0f);
    EXPECT_EQ(body->GetMass(), 3.0f);
    EXPECT_EQ(body->GetGeometryCount(), 2);
    EXPECT_EQ(body->GetSleepingThreshold(), 0.01f);
    body->BeginIterateGeometry();
    neV3 size;
    ASSERT_TRUE(body->GetNextGeometry()->GetBoxSize(size));
    EXPECT_EQ(size.x, 2.0f);
    EXPECT_EQ(size.z, 4.0f);
    // kMaxTrackObjects is one past the last slot, so no body is made.
    EXPECT_EQ(CreateTrackObjectBody(0, 0, 0, 1, 1, 1, 1, kMaxTrackObjects), nullptr);
    // Destroys the world and clears slot 7, so later tests start without a race world and
    // RaceStepWithoutARace's null check holds.
    neWorld::DestroyWorld(g_simulator);
    g_simulator = nullptr;
    g_trackObjects[7].body = nullptr;
}

}  // namespace
