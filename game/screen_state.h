// The screen the game shows: a race or one of the menus.
#pragma once

enum ScreenState : int {
    ScreenRace = 0,  // a race is running
    ScreenMainMenu = 1,
    ScreenGarage = 2,  // career garage
    ScreenPause = 4,   // pause menu over a race
    ScreenOptions = 5,
    ScreenCareer = 20,  // career menu
    ScreenShop = 29,    // drawn and hit-tested; nothing leads to it
    ScreenInfo = 50,    // drawn and hit-tested; nothing leads to it
    ScreenQuitConfirm = 90,
};

extern int g_gameScreen;  // a ScreenState; every new window starts on ScreenMainMenu
