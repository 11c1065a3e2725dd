#include "src/game/efct/efct_after_sea_render.h"

namespace {

EfctSpecialRenderList list;

}  // namespace

void* EfctAfterSeaRenderAdd(EfctHeader* header, int priority) { return EfctSpecialRenderAdd(&list, header, priority); }
void EfctAfterSeaRenderDel(EfctHeader* header) { EfctSpecialRenderDel(&list, header); }
void EfctAfterSeaRender() { EfctSpecialRender(&list); }
void EfctAfterSeaRenderClear() {
    while (list.top_w) EfctSpecialRenderDel(&list, list.top_w->header);
}
