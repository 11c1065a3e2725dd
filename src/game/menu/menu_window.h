// Menu window framework. Only what the game framework asks of it is here so
// far: the system's start and end around play.
#pragma once
#include "zu/zu_types.h"

void MenuWindowSystemInit();
void MenuWindowSystemQuit();
// Sets the window system up for play (nothing to set yet).
void MenuWindowSystemSet();
// A menu window frame and a menu cursor bar (colour as R, G, B, A in the low
// to high bytes). Until the menu windows are built a frame draws only its
// plain light backing and a cursor nothing.
void MenuWindowDispFrame(int tex_type, int pattern, int x, int y, int z, int w, int h, u32 color);
void MenuWindowDispCursor(int tex_type, int x, int y, int z, int w, int h, u32 color);
