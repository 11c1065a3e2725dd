#include "src/game/efct/efct_chara_sub.h"

int EfctSCGetNullMat(zuMat*, SubCharacter*, int) { return 0; }
