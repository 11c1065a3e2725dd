// Effects drawn before the character shadows.
#pragma once
#include "src/game/efct/efct_pass_render_list.h"

using PreShadowRenderWork = EfctPassRenderWork;

// A node of the effect tree in the list, sorted by priority; removing it.
void* EfctPreShadowRenderAdd(EfctHeader* header, int priority);
void EfctPreShadowRenderDel(EfctHeader* header);
void EfctPreShadowRender();
// Empties the list, freeing its nodes.
void EfctPreShadowRenderClear();
