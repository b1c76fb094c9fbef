// Race flags that the shell's hotkeys and the frame read.
#pragma once

extern bool g_raceStarting;  // the start countdown is running
extern bool g_raceFinished;  // the player's race is over (the end screen shows)
extern int g_cameraMode;     // chase camera: 0 or 1
