// The frame function: the loading sequence and the race and menu frames.
#include "shell/frame.h"

#include "game/frame_clock.h"
#include "game/game_sounds.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/car_models.h"
#include "graphics/fonts.h"
#include "graphics/model.h"
#include "graphics/particles.h"
#include "graphics/sky.h"
#include "graphics/textures.h"
#include "race/awards.h"
#include "race/camera.h"
#include "race/hud.h"
#include "race/player.h"
#include "race/race_scene.h"
#include "race/race_step.h"
#include "shell/game_main.h"
#include "shell/menus.h"
#include "shell/window.h"

#include <GL/gl.h>

bool g_loading = true;
float g_loadingTimer;
Model* g_garageModel;

void DrawSplash(int mode) {
    glColor4f(1, 1, 1, 1);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    if (mode == 0 || mode == 1) {
        glBindTexture(GL_TEXTURE_2D, g_screenTextures[mode]);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(800, 0);
        glTexCoord2f(1, 1);
        glVertex2f(800, 600);
        glTexCoord2f(0, 1);
        glVertex2f(0, 600);
        glEnd();
    }
    if (mode == 1) {
        glEnable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        PrintText(680, 10, 1, "Loading...");
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void LoadWindowResources() {
    // The loaders report their own failures; a missing picture or model
    // leaves its texture or model empty.
    LoadNumberedTextures();
    LoadSkyCubeMap();
    g_garageModel = NewMs3dModel("base/garage/garage.ms3d");
    LoadCarModels();
}

void ReleaseWindowModels() {
    delete g_garageModel;
    g_garageModel = nullptr;
    ReleaseCarModels();
}

namespace {

void LoadingFrame() {
    g_loadingTimer += 0.01f * g_frameStep;
    DrawSplash(g_loadingTimer < 7.0f ? 0 : 1);
    if (g_loadingTimer > 8.0f) {
        // The loading picture just drawn stays on screen while this runs.
        g_loading = false;
        LoadWindowResources();
        ResetQuadParticleAlphas();
        if (g_musicOn) g_menuMusic.Play();
        g_menuMusicPending = true;
        RandomizeMenuSlide();
    }
}

void RaceFrame() {
    ResizeView(g_windowWidth, g_windowHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    g_raceMusic[g_raceMusicIndex].Update();
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    // Slower frames freeze the race.
    if (g_frameStep < kRaceStepLimit) RaceStep();
    UpdateChaseCamera(0);
    const GLfloat lightPosition[4] = {200, 600, 0, 1};
    glLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    if (g_trackModel) g_trackModel->Draw();
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    DrawSkyBox(0, -1000, 0, 8000, 3000, 8000);
    glFogf(GL_FOG_DENSITY, 0);
    glEnable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    DrawCars();
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    DrawRaceVegetation();
    glDisable(GL_FOG);
    DrawRaceCheckpointMarker();
    glEnable(GL_FOG);
    if (g_weather == 1) DrawRaceRain();
    glEnable(GL_LIGHTING);
    DrawRaceHud(g_playerSpeed);
    if ((g_raceStarting || (g_overlayTimer > 0 && g_overlayTimer < 10)) && !g_raceFinished) DrawStartCountdown();
    if (g_raceFinished) DrawRaceEnd();
}

void MenuFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    ResizeView(g_windowWidth, g_windowHeight);
    const GLfloat lightPosition[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
    // The menu sounds are heard from just above the last camera position.
    g_sndMenuClick.SetPositionVelocity(g_viewerPos[0], g_viewerPos[1] + 2, g_viewerPos[2], 0, 0, 0);
    g_sndMenuHover.SetPositionVelocity(g_viewerPos[0], g_viewerPos[1] + 2, g_viewerPos[2], 0, 0, 0);
    if (g_musicOn && g_menuMusicPending && g_fps > 15) {
        g_menuMusicPending = false;
        g_menuMusic.Play();
    }
    g_menuMusic.Update();
    DrawMenus();
}

}  // namespace

bool RenderFrame() {
    UpdateFrameTiming();
    if (g_loading) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        LoadingFrame();
        return true;
    }
    // The race and menu frames clear the buffers and load the identity
    // themselves before drawing anything: clearing here as well would fill
    // the whole window twice every frame.
    if (g_gameScreen == ScreenRace) {
        RaceFrame();
        // The race end switches to a menu from inside the race frame: the
        // menu's items start sliding in, and the menu frame runs, in this
        // same frame.
        if (g_gameScreen != ScreenRace) StartMenuSlideIn();
    }
    if (g_gameScreen != ScreenRace) MenuFrame();
    if (g_showFps && g_gameScreen == ScreenRace) {
        glEnable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glColor4f(1, 0, 0, 1);
        PrintText(670, 520, 1, "FPS:%2i", int(g_fps));
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
    }
    glEnable(GL_LIGHTING);
    return true;
}
