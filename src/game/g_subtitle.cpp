#include "src/game/g_subtitle.h"

void gMessageSetNamePlayer(const char*, int) {}
void gMessageSetNameBaseShip(const char*, int) {}
void gMessageSetNamePlayerForces(const char*, int) {}
