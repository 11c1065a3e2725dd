#include "src/game/efct/efct_foot.h"

// Filled in with the effect types: no footstep effect is made until then.
void EfctFootInit() {}
int EfctFootCreate(EfctInitData*, int, const MapEfctElem*) { return 0; }
int EfctFootSetUp(int) { return 0; }
int EfctFootDestroy(int) { return 1; }
void EfctFootSetDispFlag(int, int) {}
void EfctFootStop(int) {}
void EfctFootUpdate(int) {}
