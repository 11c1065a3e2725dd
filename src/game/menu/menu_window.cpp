#include "src/game/menu/menu_window.h"

void MenuWindowSystemInit() {}
void MenuWindowSystemQuit() {}
void MenuWindowSystemSet() {}
void MenuWindowDispCursor(int, int, int, int) {}
