/*
 * Defines the race flags: no countdown, no finish and camera mode 0 until they are set.
 */
#include "race/race_state.h"

bool g_raceStarting = false;
bool g_raceFinished = false;
int g_cameraMode = 0;
