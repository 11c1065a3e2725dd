// The tutorial pages of the stage command, the pre-battle setup and the
// camp: the unlocked tutorial topics, each playing its tutorial event, and
// the two reference pages of the beneficial and harmful status effects.
#pragma once
#include "src/game/menu/menu_window.h"

enum {
    SLGMENU_TUTORIAL_STEP_INIT = 0,
    SLGMENU_TUTORIAL_STEP_OPEN = 1,
    SLGMENU_TUTORIAL_STEP_SELECT = 2,
    SLGMENU_TUTORIAL_STEP_EVENT = 3,
    SLGMENU_TUTORIAL_STEP_STATUS_IJOU = 4,
    SLGMENU_TUTORIAL_STEP_STATUS_IJOU2 = 5,
    SLGMENU_TUTORIAL_STEP_CLOSE = 6,
    SLGMENU_TUTORIAL_STEP_END = 7,
};

struct SlgMenu_Tutorial_Data {
    MenuWindowData* menu_item;   // the topic list
    int return_id;               // -1, returned when the menu ends
    short step;
    short cursor_no;
    MenuWindowData* sp_menu;     // the status-effect page while shown
};

// Builds the list; 1.
int SlgMenu_Tutorial_Init();
// One frame: 0 running, -1 on the frame it has ended.
int SlgMenu_Tutorial();
MenuWindowData* SlgWmap_TutorialInit();
void SlgWmap_TutorialRemake(MenuWindowData* menu_command);
// The topics listed by the last build: count and the event of an entry (0
// for a status-effect page, -1 beyond the list).
int SlgWmap_TutorialGetNum();
int SlgWmap_TutorialGetEvent(int no);
MenuWindowData* SlgWmap_GoodStatusIjouInit();
MenuWindowData* SlgWmap_BadStatusIjouInit();
