#include "src/game/efct/efct_btl_foot.h"

// Filled in with the effect types.
void EfctBtlFootWorkupdate(float) {}
void EfctBtlFootWorkRender() {}
