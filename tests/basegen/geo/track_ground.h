// A generated track's ground as the physics engine's terrain: the map's
// vertices and triangles, each triangle with the surface class the game
// derives from its group's material.
#pragma once

#include "tests/physics/physics_test_support.h"
#include "tools/basegen/tracks.h"

namespace testgeo {

inline physics_test::TerrainMesh GroundOf(const basegen::geo::TrackBuild& t) {
    physics_test::TerrainMesh ground;
    for (const basegen::geo::Ms3dVertex& v : t.map.vertices) ground.AddVertex(v.position.x, v.position.y, v.position.z);
    ground.triangles.resize(t.map.triangles.size());
    for (const basegen::geo::Ms3dGroup& g : t.map.groups) {
        int surface = basegen::geo::SurfaceClassOf(t.map.materials[size_t(g.material)].transparency);
        for (uint16_t i : g.triangles) {
            for (int k = 0; k < 3; ++k) ground.triangles[i].indices[k] = t.map.triangles[i].vertices[k];
            ground.triangles[i].materialID = surface;
        }
    }
    return ground;
}

}  // namespace testgeo
