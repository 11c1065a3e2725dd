// Menu window framework. Only what the game framework asks of it is here so
// far: the system's start and end around play.
#pragma once

void MenuWindowSystemInit();
void MenuWindowSystemQuit();
// Sets the window system up for play (nothing to set yet).
void MenuWindowSystemSet();
// A menu cursor bar of the given size centred on x, y (not drawn yet).
void MenuWindowDispCursor(int x, int y, int w, int h);
