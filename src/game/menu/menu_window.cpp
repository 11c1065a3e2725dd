#include "src/game/menu/menu_window.h"

// Filled in with the menu windows.
void MenuWindowSystemInit() {}
void MenuWindowSystemQuit() {}
void MenuWindowSystemSet() {}
void MenuWindowDispFrame(int, int, int, int, int, int, int, u32) {}
void MenuWindowDispCursor(int, int, int, int, int, int, u32) {}
