#include "race/hud.h"

#include "graphics/exchange_sort.h"
#include "graphics/fonts.h"
#include "graphics/textures.h"
#include "race/car.h"
#include "race/race_start.h"

#include <GL/gl.h>

PlaceEntry g_placeTable[kPlaceCount];

namespace {

// A textured quad from (x0, y0) to (x1, y1).
void Quad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y1);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y1);
    glEnd();
}

// A masked picture: the mask darkens what is behind, the picture is added.
void MaskedQuad(int mask, int picture, float x0, float y0, float x1, float y1) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, g_textures[mask]);
    Quad(x0, y0, x1, y1);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, g_textures[picture]);
    Quad(x0, y0, x1, y1);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

// A clock after its label: the label call carries the minutes, then the
// seconds behind "*" and the whole hundredths behind "#".
void PrintClock(int y, const char* label, const RaceTime& t) {
    PrintText(590, y, 1, label, t.minutes);
    PrintText(590, y, 0, "              *%2i", t.seconds);
    PrintText(590, y, 0, "                 #%2i", int(t.hundredths));
}

}  // namespace

void SortPlaceTable() {
    for (int i = 0; i < kPlaceCount; ++i) g_placeTable[i] = {i, g_cars[i].progress};
    SortByKeyDescending(g_placeTable, kPlaceCount, [](const PlaceEntry& e) { return e.progress; });
}

float SpeedNeedleAngle(float speed) {
    float a = speed * 11.5f;
    if (a < 0) a = 0;
    if (a > 315) a = 315;
    return 158 - a;
}

void DrawRaceHud(float playerSpeed) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);

    MaskedQuad(6, 7, 610, 0, 810, 200);  // dashboard
    glPushMatrix();
    glTranslatef(710, 100, 0);
    glRotatef(SpeedNeedleAngle(playerSpeed), 0, 0, 1);
    MaskedQuad(8, 9, -11, -6, 11, 104);  // needle about its pivot
    glPopMatrix();

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, 0.3f);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, g_textures[29]);
    Quad(0, 524, 800, 600);  // top strip
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);

    SortPlaceTable();

    const int laps = g_cars[0].laps;
    PrintText2(0, 565, 1, "Lap   /");
    PrintText2(0, 565, 0, "    %2i", laps < 2 ? 1 : laps);
    PrintText2(0, 565, 0, "      %2i", g_lapCount);
    PrintClock(575, "Race time   %2i", g_raceTime);
    PrintClock(557, "Current lap %2i", g_lapTime);
    PrintClock(539, "Best lap    %2i", g_bestLapTime);
    PrintText2(0, 543, 1, "Place  /");
    PrintText2(0, 543, 0, "     %2i", g_playerPlace);
    PrintText2(0, 543, 0, "       %2i", kPlaceCount);

    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
}
