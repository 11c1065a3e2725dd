#include "src/game/menu/menu_window_tex.h"

void MenuWindowTexInit() {}
void MenuWindowTexQuit() {}
