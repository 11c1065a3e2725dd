// The camp's system menu: save, load, the options menu and the tutorial
// pages.
#pragma once
#include "src/game/menu/menu_window.h"

MenuWindowData* SlgWmap_CampSystemInit();
void SlgWmap_CampSystemRemake(MenuWindowData* menu);
// One frame: 0 while running, 1 when left by cancel, 3 after a save was
// loaded.
int SlgWmap_CampSystem();
