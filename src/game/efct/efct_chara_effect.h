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
// Shining (type 0 to 3), the two afterimage blurs (blend 0 normal, 1
// additive) and the first warp out and the second warp in, started or ended
// over time seconds.
void EfctCharaEffectStartShining(SubCharacter* scp, int type, float time);
void EfctCharaEffectEndShining(SubCharacter* scp, float time);
void EfctCharaEffectStartBlur1(SubCharacter* scp, int blendType, float time);
void EfctCharaEffectEndBlur1(SubCharacter* scp, float time);
void EfctCharaEffectStartBlur2(SubCharacter* scp, int blendType, float time);
void EfctCharaEffectEndBlur2(SubCharacter* scp, float time);
void EfctCharaEffectStartWarp1(SubCharacter* scp, const zuFVec* startPos, float time);
void EfctCharaEffectReturnWarp2(SubCharacter* scp, const zuFVec* startPos, float time);
// The victim drawn from startPos into endPos, or thrown from startPos to
// endPos, over time seconds at the given scale.
void EfctCharaEffectCharaSwallow(SubCharacter* scp, float scale, const zuFVec* startPos, const zuFVec* endPos,
                                 float time);
void EfctCharaEffectCharaSpit(SubCharacter* scp, float scale, const zuFVec* startPos, const zuFVec* endPos,
                              float time);
