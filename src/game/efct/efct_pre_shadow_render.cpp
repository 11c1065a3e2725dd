#include "src/game/efct/efct_pre_shadow_render.h"

namespace {

EfctPassRenderList list;

}  // namespace

void* EfctPreShadowRenderAdd(EfctHeader* header, int priority) { return EfctPassRenderAdd(&list, header, priority); }
void EfctPreShadowRenderDel(EfctHeader* header) { EfctPassRenderDel(&list, header); }
void EfctPreShadowRender() { EfctPassRender(&list); }
void EfctPreShadowRenderClear() {
    while (list.top_w) EfctPassRenderDel(&list, list.top_w->header);
}
