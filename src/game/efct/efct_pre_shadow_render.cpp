/*
 * Pairs its own file-local list with the preShadowRender field, so a header can sit in this list
 * and the pre-characters list at once.
 */
#include "src/game/efct/efct_pre_shadow_render.h"

#include "src/game/efct/efct_basic.h"

namespace {

EfctPassRenderList list;

}  // namespace

void* EfctPreShadowRenderAdd(EfctHeader* header, int priority) {
    return EfctPassRenderAdd(&list, header, priority, &EfctHeader::preShadowRender);
}
void EfctPreShadowRenderDel(EfctHeader* header) { EfctPassRenderDel(&list, header, &EfctHeader::preShadowRender); }
void EfctPreShadowRender() { EfctPassRender(&list); }
void EfctPreShadowRenderClear() { EfctPassRenderClear(&list); }
