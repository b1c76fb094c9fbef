// The two overlays that frame a race, both driven by g_overlayTimer: the
// start countdown that releases the cars, and the race end with the place,
// the career award and the return to the menus.
#pragma once

#include "game/career.h"

constexpr int kCareerFinalTrack = 15;  // the career's last track

// Fade-in from black, "3", "2", "1" and the start picture; the cars are
// released 6 seconds in and the countdown is over at 10. The timer pauses
// while the frame step is 9.5 or more.
void DrawStartCountdown();
// From 1 second after the finish the place (and once, in a career race, the
// award), from 7 seconds the fade to black, at 10 seconds back to the menus
// (the garage or the main menu) with the race unloaded and the click heard;
// the frame function then starts the menu's slide-in. This timer does not
// pause.
void DrawRaceEnd();
// The award of finishing `place` (1..4) on the current career track, when
// the track was never placed or stored a fourth place: points 125 - 25 place,
// the stored place, every car opened by a 100-point threshold passed, and
// the next career track. The career file is written at once; when it cannot
// be, a box (and stderr) says so. Returns whether anything was awarded.
bool AwardCareerPlace(int place, const char* careerPath = kCareerPath);
