// Race start and teardown: the track's files, the race's physics world (the
// four car bodies on the grid and the terrain from the track model), the
// race state that the step, the drivers, the HUD and the overlays share.
#pragma once

#include "graphics/sky.h"     // g_weather
#include "race/car.h"         // kCarCount
#include "race/race_state.h"  // g_raceStarting, g_raceFinished
#include "ne_physics.h"

class Model;

// A race clock: the hundredths grow by the frame step and wrap at 100.
struct RaceTime {
    int minutes = 0;
    int seconds = 0;
    float hundredths = 0;
};

constexpr int kFirstRaceTrack = 1;
constexpr int kLastRaceTrack = 15;  // tracks 16..20 have no start position

extern neWorld* g_simulator;    // the race world; null while no race is loaded
extern Model* g_trackModel;     // the track (drawn and collided)
extern Model* g_forestModel;    // the track's vegetation
extern int g_raceTrack;         // the loaded track, 1..15 (0: none)
extern float g_overlayTimer;    // seconds of the countdown or the race-end overlay
extern int g_lapCount;          // laps of a race (4)
extern int g_playerPlace;       // 1..4
extern RaceTime g_raceTime;     // since the cars were released
extern RaceTime g_lapTime;      // the player's current lap
extern RaceTime g_bestLapTime;  // the player's best lap
extern bool g_newCarOpened;     // this race's award opened a car

// Starts a race on track 1..15: reads its waypoints and models, builds the
// world with the four cars on the grid, starts the race music and resets the
// race state so the countdown begins. A race already loaded is released
// first. False, after one message box and with nothing changed, when the
// track number or its files are refused.
bool LoadRace(int track);
// A new world with the race's pool sizes, gravity (0, -8, 0) and materials
// 0..4 at friction and restitution 0.2; null when it cannot be made.
neWorld* CreateRaceSimulator();
// Makes each race's world (CreateRaceSimulator); tests put a failing one here.
extern neWorld* (*g_raceWorldMaker)();
// A world from g_raceWorldMaker with a body for each car on the track's
// grid (car i's in bodies[i], 4.5 apart along +z); null, with nothing left
// behind, when the world or a car's body cannot be made. The cars and the
// loaded race are not touched.
neWorld* BuildRaceWorld(int track, neRigidBody* bodies[kCarCount]);
// Makes the built world g_simulator: the four cars take their types (the
// player's, then three others all different), their bodies and a fresh
// start, their engines start, and g_trackModel becomes the terrain.
void CreateRaceWorld(neWorld* world, neRigidBody* const bodies[kCarCount]);
// Hands g_trackModel's triangles to the world as its terrain.
void BuildTerrainMesh(neWorld* world);
// Releases the race world and the track models, rewinds the race music and
// stops the rain; nothing when no race is loaded.
void UnloadRace();
// Stops the tyre, rain, off-throttle and four engine sounds.
void StopRaceSounds();
// Pauses those of them that play, so that none goes on under the pause menu.
void PauseRaceSounds();
// Plays the paused ones on from where they were paused.
void ResumeRaceSounds();
// The grid position of car 0 on a track 1..15 (cars 1..3 stand 4.5 apart along +z).
neV3 GridStartPosition(int track);
