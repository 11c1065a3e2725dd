#include "src/game/efct/efct_pre_characters_render.h"

// Filled in with the effect render lists.
void EfctPreCharactersRender() {}

// Filled in with the effect render lists.
void* EfctPreCharactersRenderAdd(EfctHeader*, int) { return nullptr; }
void EfctPreCharactersRenderDel(EfctHeader*) {}
