// Effects drawn after the sea surface.
#pragma once

struct EfctHeader;
// A node of the instance in the list, sorted by priority; removing it.
void* EfctAfterSeaRenderAdd(EfctHeader* header, int priority);
void EfctAfterSeaRenderDel(EfctHeader* header);
