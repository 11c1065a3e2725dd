#include "src/game/efct/efct_after_sea_render.h"

// Filled in with the effect render lists.
void* EfctAfterSeaRenderAdd(EfctHeader*, int) { return nullptr; }
void EfctAfterSeaRenderDel(EfctHeader*) {}
