// The waypoint file level.ai and the track-object file objects.dat: counts
// and records of little-endian 32-bit integers.
#include "race/waypoints.h"

#include "game/int_file.h"
#include "race/race_start.h"

#include <cstdio>
#include <vector>

// Only the first g_waypointCount entries are meaningful; LoadWaypoints and LoadRace copy into
// them.
Waypoint g_waypoints[kMaxWaypoints];
int g_waypointCount;
TrackObject g_trackObjects[kMaxTrackObjects];
int g_trackObjectCount;
// How many of g_trackObjects came from the file; SaveTrackObjects cuts g_trackObjectCount back to
// it.
int g_staticObjectCount;

namespace {

constexpr int kWaypointFields = 5;     // x, y, z, w, flag
constexpr int kTrackObjectFields = 4;  // type, x, y, z
// Saves go to these fixed paths, not to the loaded track's files.
constexpr const char* kWaypointSavePath = "base/maps/13/points/level.ai";
constexpr const char* kTrackObjectSavePath = "base/maps/objects_1.dat";

// Reads a count of at most `capacity` records of `fields` integers each.
// Returns the count, or -1 with *error set when the file is refused.
int ReadRecords(const char* path, int fields, int capacity, std::vector<int>* values, const char** error) {
    // Sized for the count plus a full table, so ReadIntFile cannot fill more than capacity
    // records; entries it does not read stay 0.
    values->assign(size_t(1 + fields * capacity), 0);
    const int got = ReadIntFile(path, values->data(), int(values->size()));
    if (got == 0) {
        *error = "the file is missing or empty";
        return -1;
    }
    const int count = (*values)[0];
    if (count < 1 || count > capacity) {
        *error = "the record count is out of range";
        return -1;
    }
    // Every record up to the count must have been read: 3 waypoints need 1 + 5 * 3 = 16 integers.
    if (got < 1 + fields * count) {
        *error = "the file ends before its last record";
        return -1;
    }
    return count;
}

}  // namespace

void WaypointPath(int track, char* path, int size) {
    std::snprintf(path, size_t(size), "base/maps/%d/points/level.ai", track);
}

bool ReadWaypointFile(const char* path, WaypointFile* file) {
    std::vector<int> values;
    // Cleared first so that a success leaves no reason from an earlier call.
    file->error = nullptr;
    const int count = ReadRecords(path, kWaypointFields, kMaxWaypoints, &values, &file->error);
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        const int* r = &values[size_t(1 + kWaypointFields * i)];
        file->points[i] = Waypoint{float(r[0]), float(r[1]), float(r[2]), float(r[3]), r[4]};
    }
    file->count = count;
    return true;
}

bool LoadWaypoints(int track) {
    char path[64];
    WaypointPath(track, path, sizeof path);
    // Static, so all calls share the read buffer, and g_waypoints changes only after a whole file
    // has been accepted.
    static WaypointFile file;
    if (!ReadWaypointFile(path, &file)) return false;
    for (int i = 0; i < file.count; ++i) g_waypoints[i] = file.points[i];
    g_waypointCount = file.count;
    return true;
}

bool SaveWaypoints() {
    // The count comes first, then five integers for each waypoint, in the layout ReadWaypointFile
    // expects.
    std::vector<int> values{g_waypointCount};
    for (int i = 0; i < g_waypointCount && i < kMaxWaypoints; ++i) {
        const Waypoint& w = g_waypoints[i];
        // Coordinates are cut toward zero, so 12.7 is stored as 12 and -3.9 as -3.
        values.insert(values.end(), {int(w.x), int(w.y), int(w.z), int(w.w), w.flag});
    }
    return WriteIntFile(kWaypointSavePath, values.data(), int(values.size()));
}

bool LoadTrackObjects(int track) {
    char path[64];
    std::snprintf(path, sizeof path, "base/maps/%d/points/objects.dat", track);
    std::vector<int> values;
    const char* error = nullptr;
    const int count = ReadRecords(path, kTrackObjectFields, kMaxTrackObjects, &values, &error);
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        const int* r = &values[size_t(1 + kTrackObjectFields * i)];
        TrackObject& o = g_trackObjects[i];
        o.type = r[0];
        o.x = r[1];
        o.y = r[2];
        o.z = r[3];
    }
    g_trackObjectCount = count;
    g_staticObjectCount = count;
    return true;
}

bool SaveTrackObjects() {
    // Objects past the file's count are dropped from the count before saving.
    g_trackObjectCount = g_staticObjectCount;
    std::vector<int> values{g_trackObjectCount};
    for (int i = 0; i < g_trackObjectCount && i < kMaxTrackObjects; ++i) {
        const TrackObject& o = g_trackObjects[i];
        values.insert(values.end(), {o.type, o.x, o.y, o.z});
    }
    return WriteIntFile(kTrackObjectSavePath, values.data(), int(values.size()));
}

neRigidBody* CreateTrackObjectBody(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float mass,
                                   int index) {
    // Null without a world or for an index outside the table, so the table write below stays in
    // range.
    if (!g_simulator || index < 0 || index >= kMaxTrackObjects) return nullptr;
    neRigidBody* body = g_simulator->CreateRigidBody();
    if (!body) return nullptr;
    body->SetSleepingThreshold(0.01f);
    body->SetCollideConnected(true);
    // If AddGeometry returns null the box size is skipped, but the body is still made.
    neGeometry* box = body->AddGeometry();
    if (box) box->SetBoxSize(sizeX, sizeY, sizeZ);
    // The second geometry keeps the defaults of a new geometry.
    body->AddGeometry();
    body->UpdateBoundingInfo();
    // The inertia tensor comes from the box size and the mass before the mass itself is set.
    body->SetInertiaTensor(neBoxInertiaTensor(neMakeV3(sizeX, sizeY, sizeZ), mass));
    body->SetMass(mass);
    // The body is stored on its object so that DrawDynamicObjects draws the object in the body's
    // frame.
    g_trackObjects[index].body = body;
    body->SetPos(neMakeV3(x, y, z));
    return body;
}
