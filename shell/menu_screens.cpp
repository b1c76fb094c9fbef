/*
 * Holds the fixed menu tables shared by hit tests and drawing: one bounds rectangle per MenuRect,
 * each screen's items, and a lookup from screen state to its item list. An item names its
 * rectangle by enum, and MenuRectHolds turns that into a bounds test. MenuItemBaseline gives
 * left-column labels their height in the overlay.
 */
#include "shell/menu_screens.h"

#include "game/screen_state.h"

// The order must match MenuRect. Left rows start at y 68 and step 100 down. Option rows are 50
// apart, with a 100 gap before the fourth. Shop buttons are 65 apart.
const MenuRectBounds kMenuRects[kMenuRectCount] = {
    {1, 249, 68, 116},    {1, 249, 168, 216},   {1, 249, 268, 316},   {1, 249, 368, 416},   {1, 249, 468, 516},
    {381, 699, 231, 259}, {381, 699, 281, 309}, {381, 699, 331, 359}, {381, 699, 431, 459}, {381, 699, 481, 509},
    {303, 401, 268, 286}, {303, 401, 333, 351}, {303, 401, 398, 416}, {303, 401, 463, 481}, {303, 401, 528, 546},
};

namespace {

const MenuItem kMainMenu[] = {
    {RectLeft1, 0, ActCareerMenu, ClickSound, "Career", 65, 0, 1},
    {RectLeft2, 1, ActQuickRace, ClickSound, "Quick race", 65, 1, 1},
    {RectLeft3, 2, ActOptionsMenu, ClickSound, "Options", 85, 2, 1},
    {RectLeft4, 3, ActQuitMenu, ClickSound, "Quit", 85, 3, 1},
    {RectLeft5, 4, ActNone, NoSound, nullptr, 0, 0, 1},
};
const MenuItem kQuitConfirm[] = {
    {RectLeft3, 3, ActQuit, ClickSound, "   Yes", 104, 0, 1},
    {RectLeft4, 4, ActMainMenu, ClickSound, "    No", 98, 1, 1},
};
const MenuItem kCareer[] = {
    {RectLeft2, 2, ActNewCareer, ClickSound, "New game", 88, 0, 1},
    {RectLeft3, 3, ActContinueCareer, ClickSound, "Continue game", 70, 1, 1},
    {RectLeft4, 4, ActMainMenu, ClickSound, "Back", 88, 2, 1},
};
const MenuItem kGarage[] = {
    {RectLeft1, 0, ActNone, NoSound, nullptr, 0, 0, 1},
    {RectLeft2, 1, ActNextCar, ClickSound, "Car >>", 50, 3, 1},
    {RectLeft3, 2, ActPreviousCar, ClickSound, "<< car", 50, 2, 1},
    {RectLeft4, 3, ActCareerRace, ClickSound, "Race", 90, 1, 1},
    {RectLeft5, 4, ActGarageBack, ClickSound, "Back", 95, 0, 1},
};
const MenuItem kPause[] = {
    {RectLeft2, 0, ActContinueRace, ClickSound, "Continue", 90, 0, 1},
    {RectLeft3, 1, ActRestartRace, ClickSound, "Restart", 95, 1, 1},
    {RectLeft4, 2, ActLeaveRace, ClickSound, "Exit", 95, 2, 1},
};
const MenuItem kOptions[] = {
    {RectLeft3, 0, ActAcceptOptions, ClickSound, "Accept", 87, 0, 1},
    {RectLeft4, 1, ActMainMenu, ClickSound, "Back", 87, 1, 1},
    {RectRight1, -1, ActCycleResolution, HoverSound, nullptr, 0, 0, 1},
    {RectRight2, -1, ActToggleColorBits, HoverSound, nullptr, 0, 0, 1},
    {RectRight3, -1, ActToggleDepthBits, HoverSound, nullptr, 0, 0, 1},
    {RectRight4, -1, ActToggleSound, NoSound, nullptr, 0, 0, 1},
    {RectRight5, -1, ActToggleMusic, NoSound, nullptr, 0, 0, 1},
};
// The shop and information screens write in glyph set 0.
const MenuItem kShop[] = {
    {RectLeft3, 0, ActGarage, ClickSound, " Back", 95, 0, 0},
    {RectShop1, 1, ActShopButton, ClickSound, nullptr, 0, 0, 0},
    {RectShop2, 2, ActShopButton, ClickSound, nullptr, 0, 0, 0},
    {RectShop3, 3, ActShopButton, ClickSound, nullptr, 0, 0, 0},
    {RectShop4, 4, ActShopButton, ClickSound, nullptr, 0, 0, 0},
    {RectShop5, 5, ActShopButton, ClickSound, nullptr, 0, 0, 0},
};
const MenuItem kInfo[] = {
    {RectLeft3, 0, ActMainMenu, ClickSound, "   Back", 85, 0, 0},
};

// The item count comes from the array's type, so adding an item to a table needs no count edited
// by hand.
template <int N>
constexpr MenuScreen Screen(int state, const MenuItem (&items)[N]) {
    return {state, items, N};
}

// FindMenuScreen searches this list linearly. If a state were listed twice, only its first entry
// would ever be found.
const MenuScreen kScreens[] = {
    Screen(ScreenMainMenu, kMainMenu), Screen(ScreenQuitConfirm, kQuitConfirm),
    Screen(ScreenCareer, kCareer),     Screen(ScreenGarage, kGarage),
    Screen(ScreenPause, kPause),       Screen(ScreenOptions, kOptions),
    Screen(ScreenShop, kShop),         Screen(ScreenInfo, kInfo),
};

}  // namespace

const MenuScreen* FindMenuScreen(int state) {
    for (const MenuScreen& screen : kScreens) {
        if (screen.state == state) return &screen;
    }
    return nullptr;
}

bool MenuRectHolds(MenuRect rect, int x, int y) {
    // The rect indexes the table without a check, so it must be below kMenuRectCount.
    const MenuRectBounds& r = kMenuRects[rect];
    // Every side is inclusive: for RectLeft1, x 1 and x 249 both hit and x 250 misses.
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

// Rows count from RectLeft1: RectLeft3 gives 500 - 100 * 2 = 300. Rects outside the left column
// give values outside 100..500; for example, RectRight1 gives 0.
int MenuItemBaseline(MenuRect rect) { return 500 - 100 * (rect - RectLeft1); }
