// The game's sound effects and music objects.
#include "game/game_sounds.h"

#include <string>

// Four engine sources: index i loads en(i + 1).wav, so g_sndEngine[0] comes from
// base/sound/en1.wav.
SoundSource g_sndEngine[4];
SoundSource g_sndRain;
SoundSource g_sndCrash[4];
SoundSource g_sndSkid;
SoundSource g_sndWaypoint;
SoundSource g_sndEnginePass;
SoundSource g_sndGear;
SoundSource g_sndMenuClick;
SoundSource g_sndMenuHover;

Sound g_menuMusic;
Sound g_raceMusic[11];
int g_raceMusicIndex = 0;
// Static storage makes this start false, so no menu music is pending until other code sets it.
bool g_menuMusicPending;

void LoadGameSounds() {
    for (int i = 0; i < 4; ++i) {
        const std::string name = "base/sound/en" + std::to_string(i + 1) + ".wav";
        // The second argument is true for the engine, rain, skid and engine-pass sources, the ones
        // the header lists as looping.
        g_sndEngine[i].LoadWav(name.c_str(), true);
    }
    g_sndRain.LoadWav("base/sound/rain.wav", true);
    for (int i = 0; i < 4; ++i) {
        // Crash files are numbered from 0, unlike the engine files: i = 0 loads
        // base/sound/cr0.wav.
        const std::string name = "base/sound/cr" + std::to_string(i) + ".wav";
        g_sndCrash[i].LoadWav(name.c_str(), false);
    }
    g_sndSkid.LoadWav("base/sound/st1.wav", true);
    g_sndWaypoint.LoadWav("base/sound/point.wav", false);
    g_sndEnginePass.LoadWav("base/sound/en_pass.wav", true);
    g_sndGear.LoadWav("base/sound/gear.wav", false);
    g_sndMenuClick.LoadWav("base/sound/menu1.wav", false);
    g_sndMenuHover.LoadWav("base/sound/menu2.wav", false);

    g_menuMusic.Open("base/music/menu.ogg", true, true);
    for (int i = 0; i < 4; ++i) {
        // Only slots 0..3 are opened here (1.ogg to 4.ogg); the other seven Sound objects are
        // never opened.
        g_raceMusic[i].Open("base/music/" + std::to_string(i + 1) + ".ogg", true, true);
    }
}

void ReleaseGameSounds() {
    for (SoundSource& engine : g_sndEngine) engine.Release();
    for (SoundSource& crash : g_sndCrash) crash.Release();
    g_sndSkid.Release();
    g_sndWaypoint.Release();
    g_sndEnginePass.Release();
    g_sndGear.Release();
    g_sndMenuClick.Release();
    g_sndMenuHover.Release();
    g_sndRain.Release();

    g_menuMusic.Release();
    // Releases the same four music slots that LoadGameSounds opened.
    for (int i = 0; i < 4; ++i) g_raceMusic[i].Release();
}
