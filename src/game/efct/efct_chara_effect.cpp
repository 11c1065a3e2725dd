#include "src/game/efct/efct_chara_effect.h"

// The character-effect type comes with the effect types; until then these
// show nothing.
void EfctCharaEffectStartProtect(SubCharacter*, const zuFVec*, const zuFVec*, float) {}
void EfctCharaEffectStartWarp2(SubCharacter*, const zuFVec*, float) {}
void EfctCharaEffectReturnWarp1(SubCharacter*, const zuFVec*, float) {}
