// The options menu: nine settings (grid display, unit shadows, computer
// speed, vibration, screen position, sound output and three volumes), each
// stored and applied the moment it changes, and the screen-position screen
// with its test pattern.
#pragma once
#include "src/game/menu/menu_window.h"

enum {
    MENU_OPTION_INIT = 0,
    MENU_OPTION_LOAD_WAIT = 1,
    MENU_OPTION_OPEN = 2,
    MENU_OPTION_OPTION = 3,
    MENU_OPTION_SCREEN_ADJUST_INIT = 4,
    MENU_OPTION_SCREEN_ADJUST_OPEN = 5,
    MENU_OPTION_SCREEN_ADJUST = 6,
    MENU_OPTION_SCREEN_ADJUST_CLOSE = 7,
    MENU_OPTION_CLOSE = 8,
    MENU_OPTION_END = 9,
};

struct SlgMenu_Option_Data {
    int item_id;
    int chara_id;
    int return_id;
    short step;
    short cursor_no;
    MenuWindowData* menu_titlebar;   // the title bar this menu made, else null
    int type;                        // 0 battle and camp, 1 new game, 2 pre-battle setup
};

// 1; the type back to 0.
int SlgMenu_Option_Init();
// 1: opened from a new game, 2: from the pre-battle setup.
void SlgMenu_Option_SetType(int type);
// One frame; 1 on the frame the menu has ended.
int SlgMenu_Option();
MenuWindowData* SlgMenu_OptionInit();
void SlgMenu_OptionRemake(MenuWindowData* wd);
