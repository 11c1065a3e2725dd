#include "src/game/g_shadow_circle.h"

void DrawShadowCirclePre() {}
void DrawShadowCircle() {}
void DrawShadowCirclePost() {}
