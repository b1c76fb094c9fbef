// The menu screens drawn over the swinging garage: the backdrop, each
// screen's picture, title and items with their slide-in, the option rows and
// the mouse pointer.
#pragma once

constexpr int kMenuItemSlots = 10;

extern float g_menuSlideX[kMenuItemSlots];    // slide-in offset of item i: negative while sliding in, 0 at rest
extern float g_menuPhase;                     // animation phase; 40 with every new window, grows with the frames
extern bool g_menuItemHover[kMenuItemSlots];  // highlight flag per item slot of the current screen

// One menu frame: eases the slide-in, advances the phase, draws the garage
// backdrop, the current screen and the pointer, and converts the cursor into
// g_mouseX, g_mouseY.
void DrawMenus();
// Sets g_mouseX, g_mouseY from the cursor's client position, scaled from the
// window size (g_resolutionIndex) to the 800 x 600 menu space.
void UpdateMenuCursor();
// The 400 x 50 glowing bar of one item at the current origin; a hovered bar
// pulses with the phase.
void DrawItemGlow(bool hovered);
// The same at 100 x 20 (the shop's buttons).
void DrawSmallItemGlow(bool hovered);
// The selected car type (body, glossy overlay, four wheels) in the garage.
void DrawGarageCar();
// Clears the highlights and starts the items' slide-in again.
void StartMenuSlideIn();
// New slide-in offsets, each between -2500 and -701.
void RandomizeMenuSlide();
// Eases each offset toward 0 by 7% of its distance per hundredth of a second
// (at least 0.05), stopping exactly at 0.
void UpdateMenuSlide();
// A rating bar (value - 0.4) x 600 wide and 10 high at the current origin.
void DrawRatingBar(float value);
// A 28 x 28 list icon at (430, 295 - 31 row).
void DrawListIcon(int row);
