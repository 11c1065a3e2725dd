#include "src/game/efct/efct_pre_characters_render.h"

void EfctPreCharactersRender() {}
