#include "src/game/efct/efct_chara_effect.h"

// Filled in with the effect types: no character effect is shown until then.
void EfctCharaEffectStartProtect(SubCharacter*, const zuFVec*, const zuFVec*, float) {}
void EfctCharaEffectStartWarp2(SubCharacter*, const zuFVec*, float) {}
void EfctCharaEffectReturnWarp1(SubCharacter*, const zuFVec*, float) {}

// Filled in with the effect types.
void EfctCharaEffectStartShining(SubCharacter*, int, float) {}
void EfctCharaEffectEndShining(SubCharacter*, float) {}
void EfctCharaEffectStartBlur1(SubCharacter*, int, float) {}
void EfctCharaEffectEndBlur1(SubCharacter*, float) {}
void EfctCharaEffectStartBlur2(SubCharacter*, int, float) {}
void EfctCharaEffectEndBlur2(SubCharacter*, float) {}
void EfctCharaEffectStartWarp1(SubCharacter*, const zuFVec*, float) {}
void EfctCharaEffectReturnWarp2(SubCharacter*, const zuFVec*, float) {}

// Filled in with the effect types.
void EfctCharaEffectCharaSwallow(SubCharacter*, float, const zuFVec*, const zuFVec*, float) {}
void EfctCharaEffectCharaSpit(SubCharacter*, float, const zuFVec*, const zuFVec*, float) {}
