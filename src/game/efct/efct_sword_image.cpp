#include "src/game/efct/efct_sword_image.h"

// Filled in with the effect types.
void EfctSwordImageGetBladePos(EfctSwordImage*, zuFVec*) {}
