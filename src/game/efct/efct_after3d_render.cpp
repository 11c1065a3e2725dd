#include "src/game/efct/efct_after3d_render.h"

namespace {

EfctPassRenderList list;

}  // namespace

void* EfctAfter3DRenderAdd(EfctHeader* header, int priority) { return EfctPassRenderAdd(&list, header, priority); }
void EfctAfter3DRenderDel(EfctHeader* header) { EfctPassRenderDel(&list, header); }
void EfctAfter3DRender() { EfctPassRender(&list); }
void EfctAfter3DRenderClear() {
    while (list.top_w) EfctPassRenderDel(&list, list.top_w->header);
}
