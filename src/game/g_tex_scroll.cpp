#include "src/game/g_tex_scroll.h"

// Texture scrolls are not run yet.
void gTexScrollRelease() {}
void gTexScrollUpdate() {}
void gTexScrollBindBinary(SubCharacter*, void*) {}
void gTexScrollPreDrawFunction(SubCharacter*) {}
void gTexScrollPostDrawFunction(SubCharacter*) {}
