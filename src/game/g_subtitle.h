// Talk windows, choices and name slots. Only what the game-state block asks
// of it is here so far: the name slots' setters.
#pragma once

void gMessageSetNamePlayer(const char* str, int type);
void gMessageSetNameBaseShip(const char* str, int type);
void gMessageSetNamePlayerForces(const char* str, int type);
