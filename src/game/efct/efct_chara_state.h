// The character-effect modes that act on the character itself: fade (7),
// monster death (8), swallow (9), spit (10), ninja dodge (11), keyed
// rotation (12) and staying turned with another character's bone (13).
#pragma once
#include "src/game/efct/efct_chara_effect.h"

// Kept in the slot's mode. The dodge init compares it to tell a return from a new start, so two
// modes must not share a value.
enum : u8 {
    EFCT_CHARA_EFFECT_MODE_FADE = 7,
    EFCT_CHARA_EFFECT_MODE_MONSTER_DEAD = 8,
    EFCT_CHARA_EFFECT_MODE_SWALLOW = 9,
    EFCT_CHARA_EFFECT_MODE_SPIT = 10,
    EFCT_CHARA_EFFECT_MODE_NINJA_AVOID = 11,
    EFCT_CHARA_EFFECT_MODE_ROTATE = 12,
    EFCT_CHARA_EFFECT_MODE_ATTACH = 13,
};

constexpr int EFCT_MONSTER_DEAD_KEY_NUMS = 6;

// A flash colour track and an alpha track for a vanishing monster, with times given as fractions
// of the fade (0 to 1).
struct charaMonsterDeadTypeData {
    // Counts the alpha keys too, so both arrays are filled to the same length; more than
    // EFCT_MONSTER_DEAD_KEY_NUMS are cut off.
    int colorKeyNums;
    struct {
        float time;
        zuFVec color;
        int inTan, outTan;
    } colorKey[EFCT_MONSTER_DEAD_KEY_NUMS];
    struct {
        float time;
        float alpha;
        int inTan, outTan;
    } alphaKey[EFCT_MONSTER_DEAD_KEY_NUMS];
    // Any value but 0 lets the update clear the slot when the fade is over.
    int autoDestroy;
};
extern const charaMonsterDeadTypeData monsterDeadTypeData[2];

// The Init functions answer 0 when they get no slot for the character and 1 once the request is
// carried out. A slot already in another mode is set up again for the new one.
int EfctCharaEffectCharaFadeInit(EfctCharaEffectWork* work, SubCharacter* scp, float alpha, float time);
int EfctCharaEffectMonsterDeadInit(EfctCharaEffectWork* work, SubCharacter* scp, float time);
int EfctCharaEffectMonsterDeadInitMain(EfctCharaEffectWork* work, SubCharacter* scp,
                                       const charaMonsterDeadTypeData* data, int blendType, float time);
int EfctCharaEffectCharaSwallowInit(EfctCharaEffectWork* work, SubCharacter* scp, const zuFVec* startPos,
                                    const zuFVec* endPos, float scale, float time);
// A time of 0 or less is valid: the character lands at endPos at once and the answer is 1.
int EfctCharaEffectCharaSpitInit(EfctCharaEffectWork* work, SubCharacter* scp, const zuFVec* startPos,
                                 const zuFVec* endPos, float scale, float time);
// An alpha of exactly 0 starts the dodge and its effect; another value is the return.
int EfctCharaEffectNinjaAvoidInit(EfctCharaEffectWork* work, SubCharacter* scp, float alpha, float time);
int EfctCharaEffectCharaRotateInit(EfctCharaEffectWork* work, SubCharacter* scp, int ecdID, int targetType,
                                   int charaNo, const zuFVec* rotate, float time);
int EfctCharaEffectCharaRotateResetInit(EfctCharaEffectWork* work, SubCharacter* scp, int ecdID, int targetType,
                                        int charaNo, float time);
int EfctCharaEffectCharaAttachInit(EfctCharaEffectWork* work, SubCharacter* scp, SubCharacter* targetScp, int boneID,
                                   int type);

// realTime is the length of the frame. The slot is evaluated at its current timer and realTime is
// added afterwards.
int EfctCharaEffectCharaFadeUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectMonsterDeadUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectMonsterDeadRender(EfctCharaEffect* slot);
int EfctCharaEffectCharaSwallowUpdate(EfctCharaEffect* slot, float realTime);
// Swallow needs this besides its update: the character is scaled and moved here, while the update
// keeps the time and restores the character at the end.
int EfctCharaEffectCharaSwallowRender(EfctCharaEffect* slot);
int EfctCharaEffectCharaSpitUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectNinjaAvoidUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectCharaRotateUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectCharaAttachUpdate(EfctCharaEffect* slot, float realTime);
// Keeps the character upright, turned about the vertical with the heading of
// the bone matrix m; its position is left alone.
void attachXZRotate(SubCharacter* sc, const zuMat* m);

// Entry points; each does nothing without a holder or for a null character.
void EfctCharaEffectCharaFade(SubCharacter* scp, float alpha, float time);
void EfctCharaEffectMonsterDead(SubCharacter* scp, float time);
void EfctCharaEffectNinjaAvoidStart(SubCharacter* scp);
void EfctCharaEffectNinjaAvoidEnd(SubCharacter* scp);
// Does nothing for a time of 0 or less.
void EfctCharaEffectCharaRotate(SubCharacter* scp, int ecdID, int targetType, int charaNo, const zuFVec* rotate,
                                float time);
void EfctCharaEffectCharaRotateReset(SubCharacter* scp, int ecdID, int targetType, int charaNo, float time);
void EfctCharaEffectCharaAttachChara(SubCharacter* scp, SubCharacter* target, int boneID, int type);

// The death and dodge effect data, attached and detached around a battle.
void EfctCharaEffectMonsterDeadPrepare();
void EfctCharaEffectMonsterDeadClear();
void EfctCharaEffectNinjaAvoidPrepare();
void EfctCharaEffectNinjaAvoidClear();
