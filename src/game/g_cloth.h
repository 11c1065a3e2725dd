// Cloth simulation of scene characters. Only the calls of the game update and
// of the map scene are here so far.
#pragma once
#include "src/map3d/m3_sc.h"

enum { CS_SUCCESS = 0, CS_ERROR = -1 };

void gClothInit();
void gClothQuit();
void gClothExec();
int gClothDelCharacter(SubCharacter* scp);
// The frame draw's debug view of the cloth.
void gClothDebug();
