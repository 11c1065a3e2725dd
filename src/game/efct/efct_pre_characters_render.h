// Effects drawn after the shadows, before the map water and the characters.
#pragma once
#include "src/game/efct/efct_pass_render_list.h"

using PreCharactersRenderWork = EfctPassRenderWork;

// A node of the effect tree in the list, sorted by priority; removing it.
void* EfctPreCharactersRenderAdd(EfctHeader* header, int priority);
void EfctPreCharactersRenderDel(EfctHeader* header);
void EfctPreCharactersRender();
// Empties the list, freeing its nodes.
void EfctPreCharactersRenderClear();
