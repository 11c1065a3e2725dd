// Circle shadows (shadow mode 3): a textured quad on the ground under every
// registered, displayed character, tilted to the map grid's surface there,
// black or pulsing blue, red or green by record. All quads of a frame go out
// as one triangle strip of the GL-like layer.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int SHADOW_RECORD_NUM = 68;
constexpr u32 SHADOW_CIRCLE_TEXTURE = 320;

// What circle mode reads of one shadow record.
struct ShadowCircleRecord {
    SubCharacter* scp;
    s32 draw_flag;
    s32 color_type;   // 0 black, 1 blue, 2 red, 3 green
    s32 pos_type;     // 1: under the root bone at battle-grid height
};

// What circle mode reads and keeps of the shadow work: the global density
// (the quads' alpha), the pulse period and its timer, and the records. The
// shadow pass fills the records and clears the timer at its init and quit.
struct ShadowCircleWork {
    float density;
    float color_change_time;
    float color_timer;
    ShadowCircleRecord records[SHADOW_RECORD_NUM];
    zuFVec color[4];   // this frame's colours by color_type
};

ShadowCircleWork* gShadowCircleGetWork();

void DrawShadowCirclePre();
// Advances the pulse and draws the circles of all records.
void DrawShadowCircle();
void DrawShadowCirclePost();
void DrawShadowCircleSub(SubCharacter* scp, zuFVec* color, int pos_type);
