// Circle shadows: a textured quad on the ground under each character that
// casts a shadow (shadow mode 3). Named empty forms until the circles are
// built.
#pragma once

void DrawShadowCirclePre();
void DrawShadowCircle();
void DrawShadowCirclePost();
