#include "src/game/menu/menu_window.h"

void MenuWindowSystemInit() {}
void MenuWindowSystemQuit() {}
