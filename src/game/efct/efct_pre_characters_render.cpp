#include "src/game/efct/efct_pre_characters_render.h"

namespace {

EfctSpecialRenderList list;

}  // namespace

void* EfctPreCharactersRenderAdd(EfctHeader* header, int priority) { return EfctSpecialRenderAdd(&list, header, priority); }
void EfctPreCharactersRenderDel(EfctHeader* header) { EfctSpecialRenderDel(&list, header); }
void EfctPreCharactersRender() { EfctSpecialRender(&list); }
void EfctPreCharactersRenderClear() {
    while (list.top_w) EfctSpecialRenderDel(&list, list.top_w->header);
}
