#include "src/game/efct/efct_after3d_render.h"

namespace {

EfctSpecialRenderList list;

}  // namespace

void* EfctAfter3DRenderAdd(EfctHeader* header, int priority) { return EfctSpecialRenderAdd(&list, header, priority); }
void EfctAfter3DRenderDel(EfctHeader* header) { EfctSpecialRenderDel(&list, header); }
void EfctAfter3DRender() { EfctSpecialRender(&list); }
void EfctAfter3DRenderClear() {
    while (list.top_w) EfctSpecialRenderDel(&list, list.top_w->header);
}
