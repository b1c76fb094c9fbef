// Race start and teardown: checks the track's files, builds the race world
// with the four cars and the terrain, and releases it all again.
#include "race/race_start.h"

#include "game/career.h"
#include "game/game_sounds.h"
#include "game/game_window.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/model.h"
#include "graphics/vegetation.h"
#include "platform/platform.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/waypoints.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

neWorld* g_simulator;
Model* g_trackModel;
Model* g_forestModel;
int g_raceTrack;
float g_overlayTimer;
int g_lapCount;
int g_playerPlace;
RaceTime g_raceTime;
RaceTime g_lapTime;
RaceTime g_bestLapTime;
bool g_newCarOpened;
neWorld* (*g_raceWorldMaker)() = CreateRaceSimulator;

namespace {

// The five start positions and which one each track 1..15 uses.
const neV3 kStartPositions[5] = {
    {-150.0f, 4.4f, -489.0f, 0}, {-350.0f, 1.0f, 544.0f, 0}, {-440.0f, 2.0f, -345.0f, 0},
    {110.0f, 2.0f, 472.5f, 0},   {50.0f, 1.5f, -162.0f, 0},
};
constexpr int kTrackStart[kLastRaceTrack] = {0, 1, 2, 3, 4, 0, 0, 1, 3, 4, 2, 1, 3, 2, 4};
constexpr float kGridSpacing = 4.5f;  // along +z between cars

constexpr int kCarTypesInRace = 12;

// Shows why a track was refused; the caller stays where it was.
void RefuseTrack(int track, const char* reason) {
    char text[160];
    std::snprintf(text, sizeof text, "Could not load track %d: %s.", track, reason);
    PlatMessageBox(g_hWnd, text, "Error", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
}

// Releases the world and the models of a loaded race, nothing else.
void ReleaseRaceWorld() {
    neWorld::DestroyWorld(g_simulator);
    g_simulator = nullptr;
    // The world freed the bodies; no car keeps pointing at one.
    for (Car& car : g_cars) car.body = nullptr;
    delete g_trackModel;
    g_trackModel = nullptr;
    delete g_forestModel;
    g_forestModel = nullptr;
    g_raceTrack = 0;
}

// Picks a car type different from the first `taken` entries of `types`.
int DrawOtherCarType(const int* types, int taken) {
    while (true) {
        const int type = std::rand() % kCarTypesInRace;
        bool used = false;
        for (int k = 0; k < taken; ++k) used = used || types[k] == type;
        if (!used) return type;
    }
}

}  // namespace

neV3 GridStartPosition(int track) {
    if (track < kFirstRaceTrack || track > kLastRaceTrack) return kStartPositions[0];
    return kStartPositions[kTrackStart[track - 1]];
}

bool LoadRace(int track) {
    // Everything is checked before anything changes: a refused track leaves
    // the loaded race (if any), the career and the menus as they were.
    if (track < kFirstRaceTrack || track > kLastRaceTrack) {
        RefuseTrack(track, "there is no such race track");
        return false;
    }
    char path[64];
    WaypointPath(track, path, sizeof path);
    static WaypointFile waypoints;
    if (!ReadWaypointFile(path, &waypoints)) {
        char reason[128];
        std::snprintf(reason, sizeof reason, "%s (%s)", path, waypoints.error);
        RefuseTrack(track, reason);
        return false;
    }
    std::snprintf(path, sizeof path, "base/maps/%d/map.ms3d", track);
    Ms3dModel* trackModel = new Ms3dModel;
    if (!trackModel->Load(path) || trackModel->triangleCount < 1) {
        delete trackModel;
        char reason[128];
        std::snprintf(reason, sizeof reason, "%s holds no usable track model", path);
        RefuseTrack(track, reason);
        return false;
    }

    // The new race's world with its four cars is made before a loaded race
    // (a restart) is let go: a world that cannot be made refuses the track
    // and leaves that race as it was.
    neRigidBody* bodies[kCarCount] = {};
    neWorld* world = BuildRaceWorld(track, bodies);
    if (!world) {
        delete trackModel;
        RefuseTrack(track, "there is no room for its race world");
        return false;
    }
    if (g_simulator || g_trackModel || g_forestModel) UnloadRace();

    for (int i = 0; i < waypoints.count; ++i) g_waypoints[i] = waypoints.points[i];
    g_waypointCount = waypoints.count;
    g_raceTrack = track;
    g_trackModel = trackModel;
    g_trackModel->LoadTextures();
    std::snprintf(path, sizeof path, "base/maps/%d/forest.ms3d", track);
    Ms3dModel* forest = new Ms3dModel;
    forest->Load(path);  // a missing vegetation model leaves the track bare
    g_forestModel = forest;
    g_weather = std::rand() % 2 + 1;
    g_forestModel->LoadTextures();
    ExtractVegetationPoints(*g_forestModel);
    CreateRaceWorld(world, bodies);

    if (g_musicOn) g_menuMusic.Rewind();
    g_raceMusicIndex = std::rand() % 4;
    if (g_musicOn) g_raceMusic[g_raceMusicIndex].Play();

    g_raceStarting = true;
    g_raceFinished = false;
    g_overlayTimer = 0;
    g_lapCount = 4;
    g_playerPlace = 4;
    ResetChaseCamera();
    g_raceTime = g_lapTime = g_bestLapTime = RaceTime{};
    g_newCarOpened = false;
    return true;
}

neWorld* CreateRaceSimulator() {
    neWorldLimits limits;
    limits.rigidBodiesCount = 16;
    limits.animatedBodiesCount = 1;
    limits.rigidParticleCount = 0;
    const int n = limits.rigidBodiesCount + limits.animatedBodiesCount + limits.rigidParticleCount;
    limits.overlapPairsCount = n * (n - 1) / 2;
    limits.geometriesCount = 25;
    limits.terrainNodesInitialCount = 400;
    const neV3 gravity = neMakeV3(0, -8.0f, 0);
    neWorld* world = neWorld::CreateWorld(&limits, nullptr, &gravity);
    if (world)
        for (int m = 0; m < 5; ++m) world->SetMaterial(m, 0.2f, 0.2f);
    return world;
}

neWorld* BuildRaceWorld(int track, neRigidBody* bodies[kCarCount]) {
    neWorld* world = g_raceWorldMaker ? g_raceWorldMaker() : nullptr;
    if (!world) return nullptr;
    neV3 p = GridStartPosition(track);
    for (int i = 0; i < kCarCount; ++i) {
        bodies[i] = g_cars[i].BuildBody(world, p);
        if (!bodies[i]) {
            neWorld::DestroyWorld(world);  // with the bodies made so far
            return nullptr;
        }
        p.z += kGridSpacing;
    }
    return world;
}

void CreateRaceWorld(neWorld* world, neRigidBody* const bodies[kCarCount]) {
    g_simulator = world;
    for (int& entry : g_drawList) entry = 0;
    g_drawListCount = 0;
    int types[kCarCount];
    for (int i = 0; i < kCarCount; ++i) {
        Car& car = g_cars[i];
        types[i] = i == 0 ? g_playerCarModel : DrawOtherCarType(types, i);
        car.model = types[i];
        car.index = i;
        car.body = bodies[i];
        car.startRotation = car.body->GetRotationM3();
        car.aiTarget = car.progress = car.nextWaypoint = car.laps = 0;
        car.drive = car.steer = 0;
        // A car that was backing out or stuck when the last race was left
        // starts this one afresh.
        car.aiReverseTimer = car.aiStuckTimer = 0;
        car.aiReversing = false;
        if (g_soundOn) g_sndEngine[i].Play();
    }
    if (g_soundOn) {
        g_sndSkid.Play();
        g_sndSkid.SetGain(0);
    }
    BuildTerrainMesh(g_simulator);
}

void BuildTerrainMesh(neWorld* world) {
    g_trackModel->ClassifySurfaces();
    std::vector<neV3> vertices(size_t(g_trackModel->vertexCount));
    for (int i = 0; i < g_trackModel->vertexCount; ++i) {
        const float* v = g_trackModel->vertices[i].position;
        vertices[size_t(i)] = neMakeV3(v[0], v[1], v[2]);
    }
    std::vector<neTerrainTriangle> triangles(size_t(g_trackModel->triangleCount));
    for (int i = 0; i < g_trackModel->triangleCount; ++i) {
        const ModelTriangle& t = g_trackModel->triangles[i];
        neTerrainTriangle& out = triangles[size_t(i)];
        for (int k = 0; k < 3; ++k) out.indices[k] = t.vertexIndices[k];
        out.materialID = t.surfaceClass;
        out.flag = 0;
        out.userData = 0;
    }
    neTerrainMesh mesh;
    mesh.vertices = vertices.data();
    mesh.vertexCount = int32_t(vertices.size());
    mesh.triangles = triangles.data();
    mesh.triangleCount = int32_t(triangles.size());
    world->SetTerrain(&mesh);  // the world keeps copies
}

void UnloadRace() {
    ReleaseRaceWorld();
    if (g_musicOn) {
        g_raceMusic[g_raceMusicIndex].Rewind();
        if (g_gameScreen > 0) g_menuMusicPending = true;
    }
    if (g_sndRain.IsPlaying()) g_sndRain.Stop();
    g_overlayTimer = 0;
    g_raceStarting = true;
    g_raceFinished = false;
}

namespace {

// Calls act on each of the race's looping sounds.
template <class Act>
void ForEachRaceLoop(Act act) {
    act(g_sndSkid);
    act(g_sndRain);
    act(g_sndEnginePass);
    for (SoundSource& engine : g_sndEngine) act(engine);
}

}  // namespace

void StopRaceSounds() {
    ForEachRaceLoop([](SoundSource& s) { s.Stop(); });
}

void PauseRaceSounds() {
    ForEachRaceLoop([](SoundSource& s) { s.Pause(); });
}

void ResumeRaceSounds() {
    ForEachRaceLoop([](SoundSource& s) { s.Resume(); });
}
