#include "src/game/efct/efct_pre_shadow_render.h"

namespace {

EfctSpecialRenderList list;

}  // namespace

void* EfctPreShadowRenderAdd(EfctHeader* header, int priority) { return EfctSpecialRenderAdd(&list, header, priority); }
void EfctPreShadowRenderDel(EfctHeader* header) { EfctSpecialRenderDel(&list, header); }
void EfctPreShadowRender() { EfctSpecialRender(&list); }
void EfctPreShadowRenderClear() {
    while (list.top_w) EfctSpecialRenderDel(&list, list.top_w->header);
}
