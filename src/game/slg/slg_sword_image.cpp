#include "src/game/slg/slg_sword_image.h"

// Filled in with the weapon trails.
void SlgSword_Init() {}
void SlgSword_Quit() {}
