// The twelve car types: their three models each (body, glass blend overlay,
// wheel) and the table of axle and light positions used to draw them.
#pragma once

class Model;

struct CarTypeParams {
    float ratings[5];    // shown by nothing
    float frontAxle;     // distance used to place the front wheels
    float rearAxle;      // distance used to place the rear wheels
    float factor;        // read by nothing
    float headLight[3];  // car frame: x forward, y up, z across
    float rearLight[3];
};

constexpr int kCarTypeCount = 15;  // rows of g_carTypes; types 13..15 have no models
constexpr int kLoadedCarTypeCount = 12;

enum CarModelSlot { kCarBody = 0, kCarBlend = 1, kCarWheel = 2 };

extern CarTypeParams g_carTypes[kCarTypeCount];  // row 0 is car type 1
extern Model* g_carModels[kCarTypeCount][3];     // body, blend and wheel per type

// Loads the 36 models of types 1..12 into g_carModels and fills g_carTypes.
void LoadCarModels();
// Deletes every car model; the GL context that loaded them must be current.
void ReleaseCarModels();
