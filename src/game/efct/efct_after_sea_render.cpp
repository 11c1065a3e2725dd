#include "src/game/efct/efct_after_sea_render.h"

namespace {

EfctPassRenderList list;

}  // namespace

void* EfctAfterSeaRenderAdd(EfctHeader* header, int priority) { return EfctPassRenderAdd(&list, header, priority); }
void EfctAfterSeaRenderDel(EfctHeader* header) { EfctPassRenderDel(&list, header); }
void EfctAfterSeaRender() { EfctPassRender(&list); }
void EfctAfterSeaRenderClear() {
    while (list.top_w) EfctPassRenderDel(&list, list.top_w->header);
}
