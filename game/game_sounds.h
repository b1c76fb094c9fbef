// The game's sound effects and music objects, loaded once at start-up and
// released at exit. They outlive window re-creation.
#pragma once

#include "audio/snd_public.h"

extern SoundSource g_sndEngine[4];   // looping engine of car 0 to 3
extern SoundSource g_sndRain;        // looping rain
extern SoundSource g_sndCrash[4];    // impacts of the player's car, softest first
extern SoundSource g_sndSkid;        // looping tyre skid
extern SoundSource g_sndWaypoint;    // a waypoint reached
extern SoundSource g_sndEnginePass;  // looping player's engine while braking
extern SoundSource g_sndGear;        // gear change
extern SoundSource g_sndMenuClick;   // menu click
extern SoundSource g_sndMenuHover;   // the cursor enters a menu item

extern Sound g_menuMusic;        // "base/music/menu.ogg"
extern Sound g_raceMusic[11];    // [0..3]: "base/music/1.ogg" to "4.ogg"; the rest never open
extern int g_raceMusicIndex;     // 0..3: the race music that plays
extern bool g_menuMusicPending;  // the next menu frame above 15 fps starts the menu music

// Loads the fifteen effects from base/sound/ and opens the five music streams
// (looping) from base/music/; needs a current OpenAL context. Plays nothing.
void LoadGameSounds();
// Releases the effects and the music objects; call before the context closes.
void ReleaseGameSounds();
