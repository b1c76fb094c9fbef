/*
 * Draws the two overlays around a race and records career results. Both draw functions read and
 * advance the shared g_overlayTimer by 0.01 per unit of g_frameStep, drawing faded pictures
 * between BeginOverlay and EndOverlay. The race end calls AwardCareerPlace once, then LeaveRace
 * picks the next screen, unloads the race and stops its sounds. AwardCareerPlace changes points,
 * the track record, opened cars and the current track, then writes the career file.
 */
#include "race/awards.h"

#include "game/career.h"
#include "game/frame_clock.h"
#include "game/game_sounds.h"
#include "game/game_window.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/fonts.h"
#include "graphics/screen_space.h"
#include "graphics/textures.h"
#include "platform/platform.h"
#include "race/race_start.h"

#include <GL/gl.h>

#include <string>

namespace {

constexpr float kReleaseSeconds = 6;
constexpr float kOverlaySeconds = 10;
constexpr float kFrozenFrameStep = 9.5f;

// The 800 x 600 frame with y up, lighting and depth test off.
void BeginOverlay() {
    BeginScreenSpace();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

// Leaves blending off and depth test and lighting on for the 3D scene, whatever they were before
// BeginOverlay.
void EndOverlay() {
    EndScreenSpace();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void Picture(int texture, float x, float y, float width, float height, float alpha) {
    glBindTexture(GL_TEXTURE_2D, g_textures[texture]);
    glColor4f(1, 1, 1, alpha);
    DrawScreenQuad(x, y, x + width, y + height);
}

// The whole screen darkened by the black picture as alpha grows.
void BlackFade(float alpha) {
    // The destination is kept scaled by 1 - alpha, so alpha 0 leaves the screen as it is.
    glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    Picture(28, 0, 0, 800, 600, alpha);
}

void AdditivePicture(int texture, float x, float y, float width, float height, float alpha) {
    // Adds the picture, scaled by alpha, onto the screen, so its black parts leave the scene
    // unchanged.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    Picture(texture, x, y, width, height, alpha);
}

void LeaveRace() {
    // A career race goes back to the garage, unless the track has advanced past the final one,
    // which ends and resets the career.
    if (g_careerSession) {
        g_gameScreen = ScreenGarage;
        g_careerSession = false;
        if (g_careerTrack > kCareerFinalTrack) {
            g_gameScreen = ScreenMainMenu;
            ResetCareer();
        }
    } else {
        g_gameScreen = ScreenMainMenu;
        g_playerCarModel = 0;
        g_careerTrackGroup = 0;
        g_careerTrack = 1;
    }
    UnloadRace();
    StopRaceSounds();
    if (g_soundOn) g_sndMenuClick.Play();
}

}  // namespace

void DrawStartCountdown() {
    BeginOverlay();
    float& t = g_overlayTimer;
    // Alpha runs from 1.5 at t = 0 down to 0 at t = 1.5.
    if (t < 1.5f) BlackFade(1.5f - t);
    // "3", "2" and "1", each fading in over its second.
    const int numbers[3] = {76, 75, 74};
    // For i = 0, picture 76 shows while 3 < t < 4 with alpha t - 3.
    for (int i = 0; i < 3; ++i)
        if (t > 3 + i && t < 4 + i) AdditivePicture(numbers[i], 336, 236, 128, 128, t - (3 + i));
    // Alpha rises as t - 6 until t = 9, then falls as 10 - t: t = 9.5 gives 0.5.
    if (t > kReleaseSeconds && t < kOverlaySeconds) AdditivePicture(73, 272, 236, 256, 128, t < 9 ? t - 6 : 10 - t);
    if (g_frameStep < kFrozenFrameStep) t += 0.01f * g_frameStep;
    if (t > kReleaseSeconds) g_raceStarting = false;
    // Back to 0 so the next overlay starts its timer from the beginning.
    if (t > kOverlaySeconds) t = 0;
    EndOverlay();
}

bool AwardCareerPlace(int place, const char* careerPath) {
    // Keeps the index into g_careerTracks in range.
    if (g_careerTrack < 1 || g_careerTrack > kCareerTrackRecords) return false;
    if (place < 1 || place > 4) return false;
    CareerTrackRecord& record = g_careerTracks[g_careerTrack - 1];
    // A better place already stored blocks the award and the advance.
    if (record.place != 0 && record.place != 4) return false;
    // Place 1 gives 100 points and place 4 gives 25.
    g_careerPoints += 125 - 25 * place;
    record.place = place;
    // Car k + 3 opens at 100 k points: 250 points opens cars 4 and 5; the flag is set only for a
    // car not open before.
    for (int k = 1; k <= 9; ++k) {
        bool& open = g_carOpen[k + 2];  // car type k + 3
        if (g_careerPoints >= 100 * k && !open) {
            open = true;
            g_newCarOpened = true;
        }
    }
    // Stops at kCareerFinalTrack + 1, the value LeaveRace takes as the career's end.
    if (g_careerTrack <= kCareerFinalTrack) g_careerTrack += 1;
    g_careerStage = g_careerTrack;
    // Written now rather than at exit: a crash after the race keeps the
    // award. A career that cannot be kept is shown, not only printed.
    std::string failure;
    if (!WriteCareer(careerPath, &failure))
        PlatFailureBox(g_hWnd, failure.c_str(), "Error", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
    return true;
}

void DrawRaceEnd() {
    BeginOverlay();
    float& t = g_overlayTimer;
    if (t > 7) BlackFade(t - 7);
    if (t > 1) {
        if (g_careerMode) {
            AwardCareerPlace(g_playerPlace);
            // Cleared even when nothing was awarded, so no later frame retries.
            g_careerMode = false;  // the award happens once
        }
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        PrintText2(220, 290, 1, "You take %1i place!", g_playerPlace);
        // Hidden once the career is past its final track.
        if (g_newCarOpened && g_careerTrack <= kCareerFinalTrack) PrintText2(175, 250, 1, "New car is open!");
    }
    t += 0.01f * g_frameStep;
    EndOverlay();
    if (t > kOverlaySeconds) LeaveRace();
}
