// Render-priority lists of the effect draw and the depth sort inside each
// level.
#pragma once

struct EfctHeader;
struct EfctRenderPriority;

// Empties the lists and the node pool; each update starts with it.
void EfctControlWorkClearRender();
// A node in the lists for the header; null while drawing is off or the pool
// is exhausted.
EfctRenderPriority* EfctControlWorkAddRender(EfctHeader* header);
// Takes the header's node out of the lists.
void EfctControlWorkDelRender(EfctHeader* header);
