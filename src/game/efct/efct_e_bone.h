// Emitters on a character's bones and on its weapon.
#pragma once
#include "src/game/efct/efct_bone_info.h"
#include "src/game/efct/efct_emitter.h"

struct SubCharacter;
struct EfctSwordImage;

struct EfctBoneEmitterKey {
    s32 interType;
    float time;
    float rate;     // factor on every entry's radius
    u32 rand;       // not read: the draws take 65535 steps
};
static_assert(sizeof(EfctBoneEmitterKey) == 16);

struct EfctArmsEmitterKey {
    s32 interType;
    float time;
    float radius;   // cylinder radius around the blade
    u32 rand;       // not read
};
static_assert(sizeof(EfctArmsEmitterKey) == 16);

struct EfctBoneEmitterWork {
    SubCharacter* subChara;
    EfctBoneInfoHeader* efctBoneInfo;   // not owned; nothing is emitted without it
    void* boneEmitterAnimData;
    char parentBoneNums;
    char childBoneNums;                 // entries in the three tables
    char index, cPad2;
    float timer;
    float waitTime;
    short parentBoneNo[EFCT_BONE_INFO_MAX];
    short childBoneNo[EFCT_BONE_INFO_MAX];
    short boneInfoNo[EFCT_BONE_INFO_MAX];
};

struct EfctArmsEmitterWork {
    EfctSwordImage* si;   // not owned
};

void* EfctBoneEmitterInit(EfctEmitterWork* emitterWork);
void EfctBoneEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctBoneEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void EfctBoneEmitterRestart(EfctEmitterWork* emitterWork);
void EfctBoneEmitterSetChara(EfctEmitterWork* emitterWork, int charaID, SubCharacter* scp);
void EfctBoneEmitterSetSCP(EfctEmitterWork* emitterWork, EfctBoneInfoHeader* boneInfo, SubCharacter* scp);
int EfctBoneEmitterGetChildLTM(EfctBoneEmitterWork* work, int i, zuMat* out);
int EfctBoneEmitterGetParentLTM(EfctBoneEmitterWork* work, int i, zuMat* out);
void EfctBoneEmitterGetCulcMat(zuMat* dest, SubCharacter* scp);
// Stores the character and the record; rebuilds the entries from the record
// unless charaType is 0 for a character with an id. 0 when either is missing
// or the character has no model.
int _efctBoneEmitterSetCharaMain(EfctBoneEmitterWork* work, int charaType, int id, EfctBoneInfoHeader* boneInfo,
                                 SubCharacter* scp);
void* EfctArmsEmitterInit(EfctEmitterWork* emitterWork);
void EfctArmsEmitterDestroy(EfctEmitterWork* emitterWork);
void EfctArmsEmitterSetSwordImage(EfctEmitterWork* emitterWork, EfctSwordImage* si);
int EfctArmsEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
