#include "src/game/efct/efct_inst_chara_effect.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_effect.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/map3d/m3_sc.h"

namespace {

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// The blurs and warps act on the character the damage lookup finds, and
// only when there is one. Operand 1 role, 2 number, `t` the time.
SubCharacter* damage_chara(EfctHeader* h) {
    return EfctBasicGetDamageChara(h->magicControl, EfctInstArg(h, 1).i, EfctInstArg(h, 2).i);
}

int end_effect(EfctHeader* h, void (*f)(SubCharacter*, float)) {
    if (!h->magicControl) return finish(h);
    if (SubCharacter* sc = damage_chara(h)) f(sc, EfctInstArg(h, 3).f);
    return finish(h);
}

int start_blur(EfctHeader* h, void (*f)(SubCharacter*, int, float), int blend) {
    if (!h->magicControl) return finish(h);
    if (SubCharacter* sc = damage_chara(h)) f(sc, blend, EfctInstArg(h, 4).f);
    return finish(h);
}

// The warp reads the character's position at the moment of the call.
int warp(EfctHeader* h, void (*f)(SubCharacter*, const zuFVec*, float)) {
    if (!h->magicControl) return finish(h);
    if (SubCharacter* sc = damage_chara(h)) f(sc, &sc->pos, EfctInstArg(h, 3).f);
    return finish(h);
}

}  // namespace

// The shining is handed on also when no character is found.
int EfctBasicInstStartCharaShining(EfctHeader* thisEfct) {
    if (!thisEfct->magicControl) return finish(thisEfct);
    SubCharacter* sc = EfctBasicGetChara(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i);
    EfctCharaEffectStartShining(sc, EfctInstArg(thisEfct, 3).i, EfctInstArg(thisEfct, 4).f);
    return finish(thisEfct);
}

int EfctBasicInstEndCharaShining(EfctHeader* thisEfct) {
    if (!thisEfct->magicControl) return finish(thisEfct);
    SubCharacter* sc = EfctBasicGetChara(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i);
    EfctCharaEffectEndShining(sc, EfctInstArg(thisEfct, 3).f);
    return finish(thisEfct);
}

// The first blur is always a normal one; its third operand is not read.
int EfctBasicInstStartCharaBlur1(EfctHeader* thisEfct) { return start_blur(thisEfct, EfctCharaEffectStartBlur1, 0); }
int EfctBasicInstEndCharaBlur1(EfctHeader* thisEfct) { return end_effect(thisEfct, EfctCharaEffectEndBlur1); }
int EfctBasicInstStartCharaBlur2(EfctHeader* thisEfct) {
    return start_blur(thisEfct, EfctCharaEffectStartBlur2, EfctInstArg(thisEfct, 3).i == 1 ? 1 : 0);
}
int EfctBasicInstEndCharaBlur2(EfctHeader* thisEfct) { return end_effect(thisEfct, EfctCharaEffectEndBlur2); }

int EfctBasicInstStartCharaMagicianWarp(EfctHeader* thisEfct) { return warp(thisEfct, EfctCharaEffectStartWarp1); }
int EfctBasicInstEndCharaMagicianWarp(EfctHeader* thisEfct) { return warp(thisEfct, EfctCharaEffectReturnWarp1); }
int EfctBasicInstStartCharaNinjaWarp(EfctHeader* thisEfct) { return warp(thisEfct, EfctCharaEffectStartWarp2); }
int EfctBasicInstEndCharaNinjaWarp(EfctHeader* thisEfct) { return warp(thisEfct, EfctCharaEffectReturnWarp2); }
