#include "src/game/efct/efct_chara_effect.h"

// Filled in with the effect types: no character effect is shown until then.
void EfctCharaEffectStartProtect(SubCharacter*, const zuFVec*, const zuFVec*, float) {}
void EfctCharaEffectStartWarp2(SubCharacter*, const zuFVec*, float) {}
void EfctCharaEffectReturnWarp1(SubCharacter*, const zuFVec*, float) {}
