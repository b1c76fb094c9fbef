#include "race/hud.h"

#include "graphics/exchange_sort.h"
#include "graphics/fonts.h"
#include "graphics/screen_space.h"
#include "graphics/textures.h"
#include "race/car.h"
#include "race/race_start.h"

#include <GL/gl.h>

PlaceEntry g_placeTable[kPlaceCount];

namespace {

// A masked picture: the mask darkens what is behind, the picture is added.
void MaskedQuad(int mask, int picture, float x0, float y0, float x1, float y1) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    DrawMaskedScreenQuad(mask, picture, x0, y0, x1, y1);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

// A clock after its label: the label call carries the minutes, then the
// seconds behind "*" and the whole hundredths behind "#", each two digits
// with a leading zero ("0:10.04"): a blank there would read as a gap.
void PrintClock(int y, const char* label, const RaceTime& t) {
    PrintText(590, y, 1, label, t.minutes);
    PrintText(590, y, 0, "              *%02i", t.seconds);
    PrintText(590, y, 0, "                 #%02i", int(t.hundredths));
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
    BeginScreenSpace();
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
    DrawScreenQuad(0, 524, 800, 600);  // top strip
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);

    EndScreenSpace();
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
