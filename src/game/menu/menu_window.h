// Menu window framework. Only what the game framework asks of it is here so
// far: the system's start and end around play.
#pragma once

void MenuWindowSystemInit();
void MenuWindowSystemQuit();
