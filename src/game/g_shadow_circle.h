// Circle shadows (shadow mode 3): a textured quad on the ground under every
// registered, displayed character, tilted to the map grid's surface there,
// black or pulsing blue, red or green by record. All quads of a frame go out
// as one triangle strip of the GL-like layer.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr u32 SHADOW_CIRCLE_TEXTURE = 320;

void DrawShadowCirclePre();
// Advances the pulse of the shadow work and draws the circles of all records.
void DrawShadowCircle();
void DrawShadowCirclePost();
void DrawShadowCircleSub(SubCharacter* scp, zuFVec* color, int pos_type);
// This frame's circle colours by colour type (0 black, 1 blue, 2 red, 3 green).
const zuFVec* gShadowCircleColors();
