/*
 * Keeps one private list of effects and hands it to the shared pass-list functions. Add and delete
 * also pass the header member after3DRender, and must name the same one.
 */
#include "src/game/efct/efct_after3d_render.h"

#include "src/game/efct/efct_basic.h"

namespace {

EfctPassRenderList list;

}  // namespace

void* EfctAfter3DRenderAdd(EfctHeader* header, int priority) {
    return EfctPassRenderAdd(&list, header, priority, &EfctHeader::after3DRender);
}
void EfctAfter3DRenderDel(EfctHeader* header) { EfctPassRenderDel(&list, header, &EfctHeader::after3DRender); }
void EfctAfter3DRender() { EfctPassRender(&list); }
void EfctAfter3DRenderClear() { EfctPassRenderClear(&list); }
