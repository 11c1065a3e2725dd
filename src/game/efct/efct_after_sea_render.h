// Effects meant to be drawn after the sea surface. The frame draw does not call this list's render: effects put on it are not drawn.
#pragma once
#include "src/game/efct/efct_pass_render_list.h"

using AfterSeaRenderWork = EfctPassRenderWork;

// A node of the effect tree in the list, sorted by priority; removing it.
void* EfctAfterSeaRenderAdd(EfctHeader* header, int priority);
void EfctAfterSeaRenderDel(EfctHeader* header);
void EfctAfterSeaRender();
// Empties the list, freeing its nodes.
void EfctAfterSeaRenderClear();
