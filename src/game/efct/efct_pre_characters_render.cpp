/*
 * Binds one file-local list to the header's preCharactersRender field; add and delete must name
 * the same field, or the node would not be found.
 */
#include "src/game/efct/efct_pre_characters_render.h"

#include "src/game/efct/efct_basic.h"

namespace {

EfctPassRenderList list;

}  // namespace

void* EfctPreCharactersRenderAdd(EfctHeader* header, int priority) {
    return EfctPassRenderAdd(&list, header, priority, &EfctHeader::preCharactersRender);
}
void EfctPreCharactersRenderDel(EfctHeader* header) {
    EfctPassRenderDel(&list, header, &EfctHeader::preCharactersRender);
}
void EfctPreCharactersRender() { EfctPassRender(&list); }
void EfctPreCharactersRenderClear() { EfctPassRenderClear(&list); }
