#include "src/game/efct/efct_render_list.h"

// Filled in with the effect runtime.
void EfctControlWorkClearRender() {}
EfctRenderPriority* EfctControlWorkAddRender(EfctHeader*) { return nullptr; }
void EfctControlWorkDelRender(EfctHeader*) {}
