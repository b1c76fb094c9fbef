// The designed layouts and moods of the twenty tracks (internal to tracks.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace basegen {
namespace geo {

// A corner of a track's polygon, in the grid's frame: x forward from the
// grid's middle (world +x), z across (world +z). The road runs straight
// between corners and turns through each on an arc of radius r.
struct LayoutCorner {
    float x, z, r;
};

struct Mood {
    const char* road;           // road texture
    const char* verge;          // the strip beside the road
    const char* groundA;        // main ground
    const char* groundB;        // patches
    const char* rock;           // steep slopes
    float groundBTransparency;  // surface class of the patches (dirt and sand are class 2)
    int treeTypes[4];           // tree types 0..8 used, -1 for unused slots
    float treeWeights[4];       // relative share of each type
};

// A broad hill the course climbs over, in the grid's frame like the
// corners: the ground rises by `height` at (x, z) and falls away to nothing
// `radius` from it.
struct Rise {
    float x, z, radius, height;
};

struct TrackLayout {
    int startIndex;                     // 1..5: the grid position
    std::vector<LayoutCorner> corners;  // the last corner lies on z = 0 behind the grid, the first ahead of it
    int mood;                           // index into the moods
    float halfWidth;                    // of the road
    float relief;                       // height of the rolling ground (+- units)
    float hills;                        // height of the hills away from the road
    float treeDensity;                  // 0..1
    uint32_t seed;
    std::vector<Rise> rises = {};  // the course's designed climbs
};

const TrackLayout& LayoutOf(int track);  // track 1..20
const Mood& MoodOf(int mood);

}  // namespace geo
}  // namespace basegen
