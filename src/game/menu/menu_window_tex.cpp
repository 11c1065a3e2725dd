#include "src/game/menu/menu_window_tex.h"

// Filled in with the menu windows.
void MenuWindowTexInit() {}
void MenuWindowTexQuit() {}
