#include "src/game/efct/efct_foot.h"

// Footstep effects come with the effect types: none is made yet.
void EfctFootInit() {}
int EfctFootCreate(EfctInitData*, int, const MapEfctElem*) { return 0; }
int EfctFootSetUp(int) { return 0; }
int EfctFootDestroy(int) { return 1; }
void EfctFootSetDispFlag(int, int) {}
void EfctFootStop(int) {}
void EfctFootUpdate(int) {}
