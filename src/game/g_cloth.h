// Cloth simulation of scene characters. Only the game update's calls are here
// so far.
#pragma once

void gClothInit();
void gClothQuit();
void gClothExec();
