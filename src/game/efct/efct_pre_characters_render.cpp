#include "src/game/efct/efct_pre_characters_render.h"

namespace {

EfctPassRenderList list;

}  // namespace

void* EfctPreCharactersRenderAdd(EfctHeader* header, int priority) { return EfctPassRenderAdd(&list, header, priority); }
void EfctPreCharactersRenderDel(EfctHeader* header) { EfctPassRenderDel(&list, header); }
void EfctPreCharactersRender() { EfctPassRender(&list); }
void EfctPreCharactersRenderClear() {
    while (list.top_w) EfctPassRenderDel(&list, list.top_w->header);
}
