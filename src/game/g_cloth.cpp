#include "src/game/g_cloth.h"

void gClothInit() {}
void gClothQuit() {}
void gClothExec() {}

// No character has cloth yet.
int gClothDelCharacter(SubCharacter*) { return CS_ERROR; }

void gClothDebug() {}
