#include "src/game/efct/efct_chara_sub.h"

// Filled in with the effect runtime.
int EfctSCGetNullMat(zuMat*, SubCharacter*, int) { return 0; }
