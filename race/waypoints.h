// The track's waypoints (base/maps/N/points/level.ai), which the computer
// drivers steer along and which count laps, progress and places, and the
// track-object file format (whose reader and writer the game keeps but does
// not call).
#pragma once

#include "ne_physics.h"

struct Waypoint {
    float x = 0, y = 0, z = 0;  // position (whole numbers in the file)
    float w = 0;                // loaded and saved, read by nothing
    int flag = 0;               // loaded and saved, read by nothing
};

struct TrackObject {
    int type = 0;                 // 0..7: one of the eight object models
    int x = 0, y = 0, z = 0;      // whole world units
    neRigidBody* body = nullptr;  // set by CreateTrackObjectBody
};

constexpr int kMaxWaypoints = 150;
constexpr int kMaxTrackObjects = 50;

extern Waypoint g_waypoints[kMaxWaypoints];
extern int g_waypointCount;  // entries of g_waypoints in use
extern TrackObject g_trackObjects[kMaxTrackObjects];
extern int g_trackObjectCount;   // objects with physics bodies
extern int g_staticObjectCount;  // objects drawn statically

// A level.ai read into a table of its own; error names the fault when it is refused.
struct WaypointFile {
    Waypoint points[kMaxWaypoints];
    int count = 0;
    const char* error = nullptr;
};

// "base/maps/N/points/level.ai" (N in decimal) into path (at least 64 bytes).
void WaypointPath(int track, char* path, int size);
// Reads a level.ai: a count of 1..150 and that many five-integer records.
// False (with file->error set, the table untouched beyond what was read) for
// a file that does not open, is short, or whose count is out of range.
bool ReadWaypointFile(const char* path, WaypointFile* file);
// Reads the track's level.ai into g_waypoints and g_waypointCount; false (and
// both unchanged) when the file is refused.
bool LoadWaypoints(int track);
// Writes g_waypointCount and the table (values truncated toward zero) to
// "base/maps/13/points/level.ai"; false when the file does not open.
bool SaveWaypoints();
// Reads the track's objects.dat into g_trackObjects (at most 50 records);
// false when the file does not open, is short or holds too many records.
bool LoadTrackObjects(int track);
// Writes g_staticObjectCount records to "base/maps/objects_1.dat"; false when
// the file does not open.
bool SaveTrackObjects();
// A box body of the given full sizes and mass for object `index` at (x, y, z)
// in g_simulator; null when the world has no room.
neRigidBody* CreateTrackObjectBody(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float mass,
                                   int index);
