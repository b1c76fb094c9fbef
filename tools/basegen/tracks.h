// The twenty tracks: for each, the terrain model map.ms3d (one height field
// with the road as its own group), the vegetation points forest.ms3d and the
// waypoint loop points/level.ai.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/basegen/ms3d_writer.h"

namespace basegen {
namespace geo {

constexpr int kTrackCount = 20;
// Steepest gradient (rise over run) allowed along the road. A car's two
// driven wheels push with at most 2 x 0.8 x 1.6 = 2.56 against gravity 8 x
// mass 1, so a standing start works up to a gradient of about 0.33; in the
// higher gears (drive 2 x 0.7 x 1.2 = 1.68 less drag) a car still gains
// speed up to about 0.15. The roads stay below this limit with a margin.
constexpr float kMaxRoadGradient = 0.12f;
constexpr float kSharpRadius = 60.0f;      // bends tighter than this are sharp corners and hairpins
constexpr float kMinCornerRadius = 26.0f;  // the tightest hairpin
// Waypoints are checkpoints. The computer drivers run at up to speed 30,
// where their tyres turn them on a radius of some 220, and brake hard only
// while their target lies more than 0.5 rad off their path; within 15 of
// it they take the next waypoint as their target. They cut a bend of
// kFollowRadius or wider at speed through waypoints kSweepStep rad apart,
// and a tighter one that turns by kGentleTurn at most through one in its
// middle. Any other bend has one waypoint in its middle, or one in each of
// equal parts of up to kSharpStep, with the next at least kBrakeLeg on:
// room to brake and turn where the course turns there by more than 0.5, and
// room to turn at speed where it turns by less. A waypoint where the course
// turns by just under 0.5 with the next close behind lets them arrive at
// speed without braking: they pass the next outside the 15 and turn back
// for it. Straights get one at least every kMaxWaypointGap, and none lie
// closer than kMinWaypointGap.
constexpr double kFollowRadius = 150.0;
constexpr double kSweepStep = 0.3;
constexpr double kGentleTurn = 0.4;
constexpr double kSharpStep = 1.65;
constexpr double kBrakeLeg = 55.0;
constexpr double kMaxWaypointGap = 115.0;
constexpr double kMinWaypointGap = 30.0;
constexpr double kFirstWaypointAhead = 20.0;  // waypoint 0, ahead of the grid's middle
constexpr int kMaxTrackTriangles = 20000;
constexpr int kMaxTrees = 800;

struct Waypoint {
    int32_t x, y, z, w, flag;  // as stored in level.ai
};

// A track's start position: car 0 stands here, cars 1 to 3 at z + 4.5, 9, 13.5.
Vec3 TrackStartPosition(int track);

// Surface classes the game derives from a material's transparency.
int SurfaceClassOf(float transparency);

struct TrackBuild {
    Ms3dModelData map;     // terrain, road, verge, walls
    Ms3dModelData forest;  // one small triangle per tree; group material = tree type
    std::vector<Waypoint> waypoints;

    // Facts the checks use.
    std::vector<Vec3> centre;  // road centre line every ~1 unit from the grid's middle, y = road surface
    float length = 0;          // of the centre line
    float roadHalfWidth = 0;
    float cellSize = 0;
    int roadGroup = -1;              // group index of the road in `map`
    int startLineGroup = -1;         // the chequered line, also road
    int wallGroup = -1;              // invisible walls
    int gantryGroups[2] = {-1, -1};  // the start gantry's posts and banner (not ground)
};

// Builds track 1..20 in memory (deterministic).
TrackBuild BuildTrack(int track);
// The bytes of a level.ai file.
std::vector<uint8_t> SerializeLevelAi(const std::vector<Waypoint>& waypoints);
// Writes base/maps/N/{map.ms3d, forest.ms3d, points/level.ai} for one track N.
bool WriteTrack(const std::string& runDir, int track);
// The same for N = 1..20.
bool WriteTracks(const std::string& runDir);

}  // namespace geo
}  // namespace basegen
