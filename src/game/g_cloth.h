// Cloth simulation of scene characters.
#pragma once
#include "src/map3d/m3_sc.h"

enum { CS_SUCCESS = 0, CS_ERROR = -1 };

int gClothDelCharacter(SubCharacter* scp);
