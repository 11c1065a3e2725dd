// Texture scrolls bound to map models and water.
#pragma once
#include "src/map3d/m3_sc.h"

void gTexScrollRelease();
void gTexScrollUpdate();
void gTexScrollBindBinary(SubCharacter* scp, void* scroll_data);
void gTexScrollPreDrawFunction(SubCharacter* scp);
void gTexScrollPostDrawFunction(SubCharacter* scp);
