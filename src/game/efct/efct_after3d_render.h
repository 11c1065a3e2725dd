// Effects drawn after the 3D pass and its filters, before the frame capture and the 2D pass.
#pragma once
#include "src/game/efct/efct_pass_render_list.h"

using After3DRenderWork = EfctPassRenderWork;

// A node of the effect tree in the list, sorted by priority; removing it.
void* EfctAfter3DRenderAdd(EfctHeader* header, int priority);
void EfctAfter3DRenderDel(EfctHeader* header);
void EfctAfter3DRender();
// Empties the list, freeing its nodes.
void EfctAfter3DRenderClear();
