// The menu screens' items, shared by the window procedure's hit tests and
// the menu drawing: where each item lies, which highlight slot it uses, what
// it shows and what a click on it does.
#pragma once

// Item rectangles in the 800 x 600 menu space, y downward, bounds inclusive.
enum MenuRect : int {
    RectLeft1,
    RectLeft2,
    RectLeft3,
    RectLeft4,
    RectLeft5,  // the item column
    RectRight1,
    RectRight2,
    RectRight3,
    RectRight4,
    RectRight5,  // the option rows
    RectShop1,
    RectShop2,
    RectShop3,
    RectShop4,
    RectShop5,  // the shop's buttons
    kMenuRectCount
};

struct MenuRectBounds {
    int x0, x1, y0, y1;
};
extern const MenuRectBounds kMenuRects[kMenuRectCount];

// What a click on an item does.
enum MenuAction : int {
    ActNone,            // highlights only
    ActCareerMenu,      // to the career menu
    ActQuickRace,       // a quick race on a random track
    ActOptionsMenu,     // to the options, showing the current window size
    ActQuitMenu,        // to the quit confirmation
    ActQuit,            // ends the program
    ActMainMenu,        // back to the main menu
    ActNewCareer,       // to the garage with a new career
    ActContinueCareer,  // to the garage
    ActNextCar,
    ActPreviousCar,
    ActCareerRace,  // the next career race; only with an open car selected
    ActGarageBack,  // to the career menu, dropping a car that is not open
    ActContinueRace,
    ActRestartRace,
    ActLeaveRace,
    ActAcceptOptions,  // re-creates the window at the chosen size
    ActCycleResolution,
    ActToggleColorBits,
    ActToggleDepthBits,
    ActToggleSound,
    ActToggleMusic,
    ActGarage,  // to the garage
    ActShopButton,
};

// The sound an acting click plays (when sound is on).
enum MenuClickSound : int { ClickSound, HoverSound, NoSound };

struct MenuItem {
    MenuRect rect;
    int slot;  // highlight slot in g_menuItemHover; -1: does not highlight
    MenuAction action;
    MenuClickSound sound;
    const char* label;  // null: nothing drawn for the item
    int labelX;         // label's left end in the overlay space
    int slide;          // index of its slide-in offset in g_menuSlideX
    int glyphSet;       // the label's glyph set
};

struct MenuScreen {
    int state;              // the ScreenState
    const MenuItem* items;  // in hit-test order
    int itemCount;
};

// The items of a screen state; null for a state without menu items (a race).
const MenuScreen* FindMenuScreen(int state);

// True when the point of the menu space lies in the rectangle.
bool MenuRectHolds(MenuRect rect, int x, int y);

// The overlay height (y upward) at which an item of the left column is
// drawn: 500 for the first row down to 100 for the fifth.
int MenuItemBaseline(MenuRect rect);
