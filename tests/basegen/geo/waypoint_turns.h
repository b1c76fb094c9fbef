// How the generated waypoint loop turns: the computer drivers brake at a
// waypoint where it turns by more than 0.5 rad.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "tools/basegen/tracks.h"

namespace testgeo {

// The turn of the course at waypoint i, from the way in to the way out;
// positive to the left.
inline float TurnAt(const std::vector<basegen::geo::Waypoint>& w, size_t i) {
    const basegen::geo::Waypoint& a = w[(i + w.size() - 1) % w.size()];
    const basegen::geo::Waypoint& b = w[i];
    const basegen::geo::Waypoint& d = w[(i + 1) % w.size()];
    float ix = float(b.x - a.x), iz = float(b.z - a.z), ox = float(d.x - b.x), oz = float(d.z - b.z);
    return std::atan2(ix * oz - iz * ox, ix * ox + iz * oz);
}

// The number of waypoints where the course turns by more than 0.5 rad.
inline int SharpBends(const std::vector<basegen::geo::Waypoint>& w) {
    int sharp = 0;
    for (size_t i = 0; i < w.size(); ++i) sharp += std::fabs(TurnAt(w, i)) > 0.5f ? 1 : 0;
    return sharp;
}

}  // namespace testgeo
