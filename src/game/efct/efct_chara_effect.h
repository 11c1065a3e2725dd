// Character effects bound to one scene character. Only the entry points the
// battle's unit moves start are here so far.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_vector.h"

// The protect leap from `startPos` to `endPos` over `time` seconds.
void EfctCharaEffectStartProtect(SubCharacter* scp, const zuFVec* startPos, const zuFVec* endPos, float time);
// The warp out towards `startPos` and the warp in at `startPos`.
void EfctCharaEffectStartWarp2(SubCharacter* scp, const zuFVec* startPos, float time);
void EfctCharaEffectReturnWarp1(SubCharacter* scp, const zuFVec* startPos, float time);
