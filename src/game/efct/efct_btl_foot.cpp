/*
 * Empty entry points: calls for the foot dust return without effect.
 */
#include "src/game/efct/efct_btl_foot.h"

void EfctBtlFootWorkupdate(float) {}
void EfctBtlFootWorkRender() {}
void EfctBtlFootWorkEmitSwitch(SubCharacter*, int) {}
