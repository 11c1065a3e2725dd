#include "src/game/g_cloth.h"

// No character has cloth yet.
int gClothDelCharacter(SubCharacter*) { return CS_ERROR; }
