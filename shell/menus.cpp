/*
 * Draws every menu frame over a swinging 3D garage. DrawMenus advances the shared phase, eases the
 * per-item slide-in offsets and draws the garage backdrop in perspective. It then switches to 800
 * x 600 screen space for the current screen's multiplied background, title, items and extras, and
 * finally the pointer. The window procedure fills g_menuItemHover, which the glows read, and calls
 * StartMenuSlideIn after each accepted click, so the items slide in again from the left.
 * UpdateMenuCursor runs inside each menu frame, so g_mouseX and g_mouseY are refreshed only while
 * menus are drawn.
 */
#include "shell/menus.h"

#include "game/career.h"
#include "game/frame_clock.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/car_models.h"
#include "graphics/fonts.h"
#include "graphics/model.h"
#include "graphics/screen_space.h"
#include "graphics/sky.h"
#include "graphics/textures.h"
#include "platform/platform.h"
#include "shell/frame.h"
#include "shell/menu_screens.h"
#include "shell/window_proc.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

float g_menuSlideX[kMenuItemSlots];
float g_menuPhase = 40.0f;
bool g_menuItemHover[kMenuItemSlots];

namespace {

// Numbered textures of the menus.
constexpr int kGlowMaskTexture = 12;
constexpr int kPointerTexture = 14;
constexpr int kMenuBackground = 15;
constexpr int kOptionsBackground = 16;
constexpr int kGlowLightTexture = 17;
constexpr int kShopBackground = 19;
constexpr int kLogoMaskTexture = 21;
constexpr int kLogoLightTexture = 22;
constexpr int kIconMaskTexture = 31;
constexpr int kIconLightTexture = 32;
constexpr int kRatingTexture = 33;

// How one screen looks apart from its items; DrawScreen finds it by state through FindLook, and
// titleSet is the glyph set handed to PrintText2.
struct ScreenLook {
    int state;
    int background;      // numbered texture multiplied over the backdrop
    int titleX, titleY;  // title position (PrintText2); no title when text is null
    int titleSet;
    const char* title;
};

// A state missing here, such as the race, gets no picture, title or items from DrawScreen.
// background indexes g_textures; the shop and info titles use glyph set 0 and the others set 1.
const ScreenLook kLooks[] = {
    {ScreenMainMenu, kMenuBackground, 0, 0, 1, nullptr},
    {ScreenQuitConfirm, kMenuBackground, 400, 300, 1, "Do you really want to quit?"},
    {ScreenCareer, kMenuBackground, 400, 300, 1, "Career"},
    {ScreenGarage, kMenuBackground, 410, 550, 1, "Career"},
    {ScreenPause, kMenuBackground, 400, 300, 1, "  Pause"},
    {ScreenOptions, kOptionsBackground, 450, 470, 1, "Options"},
    {ScreenShop, kShopBackground, 470, 540, 0, "Car shop"},
    {ScreenInfo, kOptionsBackground, 450, 470, 0, "About game"},
};

// The shop and information screens' texts, written in glyph set 0.
const char* const kShopLines[8] = {
    "Welcome to the trader at the edge of the track", "Here your career points buy parts that make a",
    "car of yours lighter, stronger or just faster",  "Pick an offer below and press its button once",
    "The part is fitted before your next race ends",  "Parts stay on the car for the whole career and",
    "come off only when you start a new career run",  "Points spent here are gone, so choose wisely!",
};
const char* const kShopNotice = "Not enough points yet! ";
const char* const kShopButtonLabel = "Buy it >>";
struct ShopOffer {
    const char* name;
    const char* data;
    int nameX, nameY, dataX, dataY, buttonY;
};
// Entries pair by index with kShopButtonY, and each button's glow is centred 8 units above its
// label's baseline. For example, 323 against 315 for the first offer puts the 20-high glow at
// 313..333 around the text.
const ShopOffer kShopOffers[5] = {
    {"Mud tyres", "Better grip on mud and grass, 4 percent faster", 317, 355, 317, 335, 315},
    {"Turbo kit", "More power on every gear, costs 300 points ok", 317, 290, 317, 270, 250},
    {"Roll cage", "A safer cabin when the car lands on its roof!", 317, 225, 317, 205, 185},
    {"Skid plate", "Guards the sump on rocks, costs only 120 point", 305, 160, 305, 140, 120},
    {"Big lamps", "Brighter road at dusk and in rain, 90 points.", 317, 95, 317, 75, 55},
};
const int kShopButtonY[5] = {323, 258, 193, 128, 63};
const char* const kInfoLines[11] = {
    "Tarnvelo, an off-road racer",           "Drive off road against three rivals.",
    "Arrow keys steer, speed up and brake.", "Space puts a stuck car back on its wheels.",
    "Career: place well to earn points.",    "Points open faster cars in the garage.",
    "Quick race: a random track and car.",   "Esc pauses the race at any time.",
    "C changes the camera, F shows frames",  "Settings are kept between runs.",
    "Have fun and drive safely out there!",
};
// Lines are 20 apart inside a group, with a step of 50 where a new group starts (340 to 290, 230
// to 180).
const int kInfoLineY[11] = {400, 380, 360, 340, 290, 270, 250, 230, 180, 160, 140};

// Linear search that returns the first entry for the state, or null when the state has no look.
const ScreenLook* FindLook(int state) {
    for (const ScreenLook& look : kLooks) {
        if (look.state == state) return &look;
    }
    return nullptr;
}

// A masked picture in white light, without lighting.
void DrawMaskedQuad(int maskTexture, int lightTexture, float x0, float y0, float x1, float y1) {
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    DrawMaskedScreenQuad(maskTexture, lightTexture, x0, y0, x1, y1);
}

void DrawGlow(bool hovered, float halfWidthLeft, float halfWidthRight, float below, float above) {
    glPushMatrix();
    // Only a hovered glow pulses: sin swings between -1 and 1, so the width scales between 0.98
    // and 1.02 and the height between 0.92 and 1.08 about the current origin.
    if (hovered) glScalef(1 + 0.02f * std::sin(g_menuPhase), 1 + 0.08f * std::sin(g_menuPhase), 1);
    // Depth testing stays off after this call; DrawMenus turns it back on at the end of the frame.
    glDisable(GL_DEPTH_TEST);
    // The quad spans -halfWidthLeft..halfWidthRight and -below..above. DrawItemGlow's 180, 220,
    // 17, 33 therefore gives a bar 400 wide and 50 high that sits mostly right of and above the
    // origin.
    DrawMaskedQuad(kGlowMaskTexture, kGlowLightTexture, -halfWidthLeft, -below, halfWidthRight, above);
    glPopMatrix();
}

// The garage swinging with the phase, the selected car in it and the clear
// sky around it.
void DrawGarageBackdrop() {
    const float p = g_menuPhase;
    glPushMatrix();
    glTranslatef(2.2f, -1.0f, -17.5f);
    // Both rotations drift slowly with the phase: a tilt of 5 to 15 degrees about x and a turn of
    // -70 to 10 degrees about y.
    glRotatef(10 + 5 * std::sin(0.017f * p), 1, 0, 0);
    glRotatef(-30 - 40 * std::sin(0.01f * p), 0, 1, 0);
    // The garage model sits 0.25 below the car; the second translate undoes the offset so the car
    // is drawn at the pivot.
    glTranslatef(0, -0.25f, 0);
    if (g_garageModel) g_garageModel->Draw();
    glTranslatef(0, 0.25f, 0);
    DrawGarageCar();
    // The clear sky, without touching the weather of a race paused behind
    // the menu: it rains on after "Continue".
    const int raceWeather = g_weather;
    // raceWeather is put back straight after the sky draw, so only this one call sees the value 2.
    g_weather = 2;
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    DrawSkyBox(0, -1000, 0, 8000, 3000, 8000);
    g_weather = raceWeather;
    // Fog density is left at 0, and lighting is switched back on for whatever is drawn next.
    glFogf(GL_FOG_DENSITY, 0);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

// Items without a label are skipped. item.slide picks which g_menuSlideX offset moves both glow
// and label, and item.slot picks the hover flag. The glow origin is 50 right of the offset, so an
// item at rest has its bar from x -130 to 270.
void DrawItems(const MenuScreen& screen) {
    for (int i = 0; i < screen.itemCount; ++i) {
        const MenuItem& item = screen.items[i];
        if (!item.label) continue;
        const int y = MenuItemBaseline(item.rect);
        const float slide = g_menuSlideX[item.slide];
        glPushMatrix();
        glTranslatef(slide + 50, float(y), 0);
        DrawItemGlow(g_menuItemHover[item.slot]);
        glPopMatrix();
        // labelX plus the slide is truncated to int. For example, labelX 300 with slide -812.6
        // prints at -512, off screen to the left.
        PrintText(int(float(item.labelX) + slide), y, item.glyphSet, "%s", item.label);
    }
}

// Values not listed here, such as a resolution outside 1..3 or 24 colour bits, leave their row
// with a label and no value.
void DrawOptionRows() {
    PrintText(380, 350, 1, "Display resolution");
    if (g_optionsResolution == 1) PrintText(605, 350, 1, "640x480");
    if (g_optionsResolution == 2) PrintText(605, 350, 1, "800x600");
    if (g_optionsResolution == 3) PrintText(620, 350, 1, "1024x768");
    PrintText(380, 300, 1, "Color depth");
    if (g_colorBits == 16 || g_colorBits == 32) PrintText(610, 300, 1, "%d bit", g_colorBits);
    PrintText(380, 250, 1, "Depth buffer");
    if (g_depthBits == 16 || g_depthBits == 24) PrintText(610, 250, 1, "%d bit", g_depthBits);
    PrintText(380, 150, 1, "Sound");
    PrintText(610, 150, 1, g_soundOn ? "Yes" : "No");
    PrintText(380, 100, 1, "Music");
    PrintText(610, 100, 1, g_musicOn ? "Yes" : "No");
}

void DrawShop() {
    for (int i = 0; i < 8; ++i) PrintText(320, 490 - 15 * i, 0, "%s", kShopLines[i]);
    // The notice rides on slide offset 0, so it slides in again after each click like the items.
    if (g_shopButtonPressed) PrintText(int(26 + g_menuSlideX[0]), 367, 0, "%s", kShopNotice);
    // Hover slots 1 to 5 belong to the five buttons, top to bottom. Each glow is centred at x 352,
    // 50 to each side, over labels printed from x 303.
    for (int k = 1; k <= 5; ++k) {
        glPushMatrix();
        glTranslatef(352, float(kShopButtonY[k - 1]), 0);
        DrawSmallItemGlow(g_menuItemHover[k]);
        glPopMatrix();
    }
    for (const ShopOffer& offer : kShopOffers) {
        PrintText(offer.nameX, offer.nameY, 0, "%s", offer.name);
        PrintText(offer.dataX, offer.dataY, 0, "%s", offer.data);
        PrintText(303, offer.buttonY, 0, "%s", kShopButtonLabel);
    }
}

void DrawInfo() {
    for (int i = 0; i < 11; ++i) PrintText(300, kInfoLineY[i], 0, "%s", kInfoLines[i]);
}

// The screen's picture multiplied over the backdrop.
void DrawMaskedBackground(int texture) {
    // GL_DST_COLOR with GL_ZERO makes each pixel the backdrop times the texture. The white vertex
    // colour keeps the texture unscaled, and blending is switched off again so later drawing is
    // not multiplied.
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, g_textures[texture]);
    DrawScreenQuad(0, 0, 800, 600);
    glDisable(GL_BLEND);
}

// The title's left end: where the screen puts it, moved left when the title
// would otherwise run past the right edge (font 2 advances 18 per letter).
int TitleX(const ScreenLook& look) {
    // Example: the quit question has 27 letters, 486 units wide, so its left end becomes min(400,
    // 306) = 306. A six-letter title such as Career is 108 wide and stays at 400.
    const int width = 18 * int(std::strlen(look.title));
    return std::min(look.titleX, 800 - 8 - width);
}

void DrawScreen(int state) {
    const ScreenLook* look = FindLook(state);
    const MenuScreen* screen = FindMenuScreen(state);
    // Both tables must know the state, otherwise nothing of the screen is drawn.
    if (!look || !screen) return;
    DrawMaskedBackground(look->background);
    if (state == ScreenMainMenu) {
        // The main menu's logo is a 450 x 225 masked picture whose lower left corner is at (325,
        // 390).
        DrawMaskedQuad(kLogoMaskTexture, kLogoLightTexture, 325, 390, 325 + 450, 390 + 225);
    }
    // The options screen's title goes over its items.
    const bool titleFirst = state != ScreenOptions;
    if (look->title && titleFirst) PrintText2(TitleX(*look), look->titleY, look->titleSet, "%s", look->title);
    if (state == ScreenShop) DrawShop();
    if (state == ScreenInfo) DrawInfo();
    DrawItems(*screen);
    if (state == ScreenOptions) DrawOptionRows();
    if (look->title && !titleFirst) PrintText2(TitleX(*look), look->titleY, look->titleSet, "%s", look->title);
}

void DrawPointer() {
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, g_textures[kPointerTexture]);
    glPushMatrix();
    // The pointer's tip at (0, 20) lands on (g_mouseX, 600 - g_mouseY), turning the downward
    // cursor y into upward screen y. For example, g_mouseY 0 puts the tip on the top edge.
    glTranslatef(float(g_mouseX), float(580 - g_mouseY), 0);
    glBegin(GL_TRIANGLES);
    glTexCoord2f(0.5f, 1);
    glVertex2f(0, 20);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(15, 5);
    glEnd();
    glPopMatrix();
}

}  // namespace

void DrawMenus() {
    // The slide eases before drawing, so offsets set by a click in the window procedure move from
    // the first frame on.
    UpdateMenuSlide();
    // With g_frameStep 1 the phase gains 0.2 per frame, so the glow pulse, the sine of the phase,
    // repeats about every 31 frames.
    g_menuPhase += 0.2f * g_frameStep;
    glColor4f(1, 1, 1, 1);
    // The backdrop goes into the perspective projection first. Everything after BeginScreenSpace
    // is flat overlay drawn with depth testing off, so it lies over the garage in draw order.
    DrawGarageBackdrop();

    BeginScreenSpace();
    glDisable(GL_DEPTH_TEST);
    DrawScreen(g_gameScreen);
    // The cursor is read after the screen is drawn and before the pointer. The pointer therefore
    // shows this frame's position, while the items used the hover flags from the last mouse
    // message.
    UpdateMenuCursor();
    DrawPointer();

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    EndScreenSpace();
    // Leaves an identity model-view matrix for the next frame.
    glLoadIdentity();
}

void UpdateMenuCursor() {
    int x = 0, y = 0;
    if (!PlatGetCursorPos(&x, &y)) return;
    // The window's pixels to the 800 x 600 menu space, truncated toward zero:
    // 800 / 640 and 800 / 1024, so the pointer reaches every corner. (A
    // factor of 0.75 at 1024 x 768 would stop it 32 units short of the right
    // edge and 24 short of the bottom.) The cursor is read in the window's
    // own coordinates, so a windowed game's pointer sits under the real one
    // wherever the window stands.
    double scale = 1.0;
    // Index 0 is the 640-wide window and 2 the 1024-wide one; any other index keeps 1. Example: x
    // 639 in a 640-wide window maps to int(798.75) = 798.
    if (g_resolutionIndex == 0) scale = 1.25;
    if (g_resolutionIndex == 2) scale = 0.78125;
    g_mouseX = int(x * scale);
    g_mouseY = int(y * scale);
}

void DrawItemGlow(bool hovered) { DrawGlow(hovered, 180, 220, 17, 33); }

void DrawSmallItemGlow(bool hovered) { DrawGlow(hovered, 50, 50, 10, 10); }

void DrawGarageCar() {
    const int type = g_playerCarModel;
    // Out-of-range types draw nothing. Each model part is drawn only when it is loaded, and
    // without a wheel model the car is shown without wheels.
    if (type < 0 || type >= kCarTypeCount) return;
    Model* const* models = g_carModels[type];
    if (models[kCarBody]) models[kCarBody]->Draw();
    if (models[kCarBlend]) models[kCarBlend]->DrawSphereMapped();
    if (!models[kCarWheel]) return;
    // The garage shows the car at 0.77 / 1.67 of its axle offsets.
    const float front = g_carTypes[type].frontAxle * 0.77f / 1.67f;
    const float rear = g_carTypes[type].rearAxle * 0.77f / 1.67f;
    const struct {
        float x, z;
        bool turned;  // the wheels on the -z side face outward
    } wheels[4] = {{-rear, 0.95f, false}, {-rear, -0.95f, true}, {front, 0.95f, false}, {front, -0.95f, true}};
    for (const auto& w : wheels) {
        glPushMatrix();
        glTranslatef(w.x, -0.45f, w.z);
        if (w.turned) glRotatef(-180, 1, 0, 0);
        models[kCarWheel]->Draw();
        glPopMatrix();
    }
}

void StartMenuSlideIn() {
    // Every hover flag is cleared, so no item of the new screen starts lit until the mouse moves
    // over it.
    for (bool& hover : g_menuItemHover) hover = false;
    RandomizeMenuSlide();
}

void RandomizeMenuSlide() {
    // The generator is reseeded from the clock on each call, so the offsets depend on the second
    // in which the call happens.
    std::srand(unsigned(std::time(nullptr)));
    // rand() % 1800 is 0..1799, so each offset lies between -2500 and -701 and every item starts
    // left of its place.
    for (float& x : g_menuSlideX) x = float(std::rand() % 1800 - 900 - 1600);
}

void UpdateMenuSlide() {
    for (float& x : g_menuSlideX) {
        // Example with g_frameStep 1: -1000 moves by 70 to -930. Near rest the 0.05 floor keeps
        // the step from vanishing, and an overshoot past 0, such as -0.03 + 0.05, is clamped to
        // exactly 0.
        float d = std::fabs(0.07f * x) * g_frameStep;
        if (d < 0.05f) d = 0.05f;
        if (x < 0) x += d;
        if (x > 0) x = 0;
    }
}

void DrawRatingBar(float value) {
    // Example: a value of 1.0 gives length 0.6 and a bar 360 wide; values at or below 0.4 give no
    // width.
    const float length = value - 0.4f;
    glBindTexture(GL_TEXTURE_2D, g_textures[kRatingTexture]);
    DrawScreenQuad(0, 0, length * 600, 10, length * 1.65f, 1);
}

void DrawListIcon(int row) {
    glDisable(GL_DEPTH_TEST);
    // Rows step down 31 units from y 295, so row 0 is at 295 and row 2 at 233. The icon turns
    // depth testing back on itself before returning.
    const float x = 430, y = float(295 - 31 * row);
    DrawMaskedQuad(kIconMaskTexture, kIconLightTexture, x, y, x + 28, y + 28);
    glEnable(GL_DEPTH_TEST);
}
