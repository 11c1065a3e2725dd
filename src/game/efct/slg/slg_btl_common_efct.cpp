#include "src/game/efct/slg/slg_btl_common_efct.h"

// Filled in with the battle effects.
int SlgBtlCommonEfctStartEfct(int) { return -1; }
void SlgBtlCommonEfctSetSourceChara(int, SubCharacter*) {}
void SlgBtlCommonEfctSetTargetChara(int, SubCharacter*) {}
void SlgBtlCommonEfctSetWorldPos(int, const zuFVec*) {}
void SlgBtlCommonEfctSetGridPos(int, int, int) {}
void SlgBtlCommonEfctStopEfct(int) {}
int SlgBtlCommonEfctCheckEnd(int) { return 1; }
