/*
 * Holds its own private pass list, separate from the other passes, and leaves the work to the
 * shared list functions. Add and delete both pass the header member afterSeaRender.
 */
#include "src/game/efct/efct_after_sea_render.h"

#include "src/game/efct/efct_basic.h"

namespace {

EfctPassRenderList list;

}  // namespace

void* EfctAfterSeaRenderAdd(EfctHeader* header, int priority) {
    return EfctPassRenderAdd(&list, header, priority, &EfctHeader::afterSeaRender);
}
void EfctAfterSeaRenderDel(EfctHeader* header) { EfctPassRenderDel(&list, header, &EfctHeader::afterSeaRender); }
void EfctAfterSeaRender() { EfctPassRender(&list); }
void EfctAfterSeaRenderClear() { EfctPassRenderClear(&list); }
