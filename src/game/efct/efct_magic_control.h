// The magic control: the effect type that plays a spell or an attack as one
// effect tree over the characters taking part, their reactions and the
// reaction effects, with the positions and frames scripts place effects by.
#pragma once

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"

struct EfctHeader;
struct EfctControlData;
struct SubCharacter;

struct EfctFrame;
struct EfctInitData;
struct EfctMagicControlInitData;
struct EMCChildCopyInit;

// Reaction bits of a character (`reaction`).
enum EfctReactionType {
    EMC_NOTHING = 0,
    EMC_ALL = 0,
    EMC_DAMAGE = 1,
    EMC_RECOVER = 2,
    EMC_ALL_REACTION = 1024,
    EMC_STATUS_CHANGE = 2048,
    EMC_REACTION_TYPE_NUMS = 5,
};

// The kinds by which scripts name a character of their magic control.
enum {
    EFCT_INST_CHARA_SOURCE = 0,
    EFCT_INST_CHARA_TARGET = 1,
    EFCT_INST_CHARA_EFCT_MODEL = 2,
    EFCT_INST_CHARA_TARGET_DAMAGE = 3,
    EFCT_INST_CHARA_TARGET_RECOVER = 4,
    EFCT_INST_CHARA_SOURCE_DAMAGE = 5,
    EFCT_INST_CHARA_SOURCE_RECOVER = 6,
    EFCT_INST_CHARA_EXTRA = 7,
    EFCT_INST_CHARA_SOURCE_RIDE_ON = 8,
    EFCT_INST_CHARA_TARGET_RIDE_ON = 9,
    EFCT_INST_CHARA_TARGET_STATUS_CHANGE = 10,
    EFCT_INST_CHARA_SOURCE_STATUS_CHANGE = 11,
    EFCT_INST_CHARA_SIDE_NUMS = 12,
};

// Position types and bone-number kinds of the instructions' operands.
enum { EFCT_INST_CHARA_BONE = 0, EFCT_INST_CHARA_NULL = 1, EFCT_INST_CHARA_POS = 2 };
enum { EFCT_BONE_NO_NULL = 0, EFCT_BONE_NO_MATRIX = 1 };

// Type ids of the magic control proper and of its reaction effects.
constexpr int EFCT_TYPE_MAGIC_CONTROL = 8;
constexpr int EFCT_TYPE_DAMAGE_CONTROL = 48;
constexpr int EFCT_TYPE_RECOVER_CONTROL = 49;
constexpr int EFCT_TYPE_UNITE_ATTACK = 45;
constexpr int EFCT_TYPE_EFCT_MODEL = 36;
// Default capacities for a negative count in the stored record.
constexpr int EMC_SOURCE_MAX_DEFAULT = 12;
constexpr int EMC_TARGET_MAX_DEFAULT = 47;
// Live reaction effects from which the oldest is stopped.
constexpr int EMC_REACTION_EFCT_LIMIT = 4;

// Header flags of a magic control.
enum : u32 {
    EMC_FLG_CHARA_LOCK_END = 0x1,  // the magic's presentation is over (the battle waits for it)
    EMC_FLG_NEXT_STEP = 0x8,       // asked from outside: the script's next step may begin
    EMC_FLG_JUMP = 0x40,          // the script jumps at its next jump-set instruction
    EMC_FLG_REVERSE = 0x80,        // a timed sequence walks its characters backwards
    EMC_FLG_HIT_CHECK = 0x400,    // run the hit test each update
};

// Bits of the stored record's flg.
enum : s32 {
    EMC_INIT_FLG_CHILD_COPY = 0x1,
    EMC_INIT_FLG_EXTRA = 0x2,
    EMC_INIT_FLG_SOURCE_REACTION = 0x4,   // a reaction effect's source-side variant
};

// Bits of a child-copy record's flg.
enum : u8 {
    EMC_CHILD_COPY_BY_SOURCE = 0x1,
    EMC_CHILD_COPY_BY_TARGET = 0x2,
    EMC_CHILD_COPY_DAMAGE = 0x4,
    EMC_CHILD_COPY_RECOVER = 0x8,
    EMC_CHILD_COPY_ONE_SOURCE = 0x10,
    EMC_CHILD_COPY_ONE_TARGET = 0x20,
};

// An attachment frame of a character; the list is pushed at the head.
struct EMCCharaFrame {
    EfctFrame frame;
    EMCCharaFrame* next;
};

// One character of a magic control.
struct EMCCharaControl {
    char btlCharaID;          // battle character id; 0 for characters registered by scene character
    s8 unitSide;              // 0 source, 1 target, -1 effect model
    u8 currentMotionID;
    s8 swImID;                // weapon-trail slot, -1 none
    u16 flg;                  // bit 0: already hit by the hit test
    u16 charFrameNums;
    u16 reaction;             // EfctReactionType bits
    SubCharacter* subChara;
    EfctFrame* charaFrame;    // made when the character was registered
    EMCCharaFrame* charaFrameTop;
};

// One slot of a reaction table.
struct EMCReactionEfctWork {
    EfctHeader* efct;   // the live reaction effect, or null
    u16 flg;
    u8 no;              // its sequence number
};

// The head of every magic-control family instance.
struct EfctMagicControl {
    EfctHeader header;
    u8 sourceMaxNums, targetMaxNums;
    u8 sourceNums, targetNums;
    float endTime;
    u_short commonFlg;   // enchant emblem: 0x0001 start motion over, 0x0010 chant ended
    u8 type;
    u8 commonBoneIDNums;
    u16 commonBoneID[4];
    s8 ecdID;
    u8 sourceDamageNums, targetDamageNums, sourceRecoverNums, targetRecoverNums;
    u8 childNums, createdNums;
    u8 eModelNums, eModelMaxNums;
    u8 extraMaxNums, extraNums;
    u8 tmpNo;
    EfctControlData* ecd;              // the running-magic slot, or null
    u8 reactionEfctNums;               // sequence number of the next reaction effect
    u8 reactionEfctNo;                 // oldest not yet stopped by the limit
    // The reaction tables' own split, as sized at the second initialisation:
    // source slots, then target slots (sources may be added later).
    u8 reactionSourceSlots, reactionSlots;
    EfctHeader* hitTargetEfct;         // centre of the hit test, or null
    float hitTargetRange;
    EMCCharaControl* charaControl;     // sources, then targets, then extras
    EMCCharaControl* eModelControl;    // effect-model characters
    EfctInitData* damageEffectInitData[2];    // [0] targets, [1] sources
    EfctInitData* recoverEffectInitData[2];
    EMCReactionEfctWork* damageEffectWorkTable;
    EMCReactionEfctWork* recoverEffectWorkTable;
    zuFVec offsetPos;
    int slg_index;       // 0x10000 | rune work number when the battle casts it; -1 otherwise
};

// The instance as a magic control when its type is of the family, else null.
EfctMagicControl* EfctMagicControlOf(EfctHeader* header);

// ---- the type ----
EfctHeader* EfctMagicControlCreate(void* initData);
// Initialises a magic control (also the first part of a variant's larger work).
void EfctMagicControlInit(EfctMagicControl* work, EfctMagicControlInitData* initData);
int EfctMagicControlUpdate(EfctHeader* header, float realTime);
int EfctMagicControlRender(EfctHeader* header);
int EfctMagicControlPreDestroy(EfctHeader* header, int atOnce);
int EfctMagicControlDestroy(EfctHeader* efct);
int EfctMagicControlStart(EfctHeader* efct);
int EfctMagicControlStop(EfctHeader* efct);
int EfctMagicControlRestart(EfctHeader* efct);
void* EfctMagicControlUnserialize(void* initData, int allocFlg);
// Frees a heap copy made by the unserialize with allocFlg: the child-copy
// records, their table and the record.
void EfctMagicControlInitDataDestroy(EfctMagicControlInitData* initData);
// Staged removal of the reaction effects: null while some are still being
// destroyed (call again on a later frame), else the instance.
EfctHeader* EfctMagicControlPreClear(EfctMagicControl* work, int atOnce);
// Releases the characters and the reaction tables.
void EfctMagicControlClear(EfctMagicControl* mc);
int EfctMagicControlAttachECW();
const EfctBasicFunc* EfctMagicControlGetBasicFunc();

// ---- characters ----
// By scene character: the slot used, -1 when the side is full (the effect
// model form gives the new count).
int EMCAddSourceChara(EfctHeader* header, SubCharacter* sc);
int EMCAddTargetChara(EfctHeader* header, SubCharacter* sc);
int EMCAddEModelChara(EfctHeader* header, SubCharacter* sc);
// The new count; -1 outside the family, for an empty side or an unknown sc.
int EMCDelSourceChara(EfctHeader* header, SubCharacter* sc);
int EMCDelEModelChara(EfctHeader* header, SubCharacter* sc);
// Runs model-specific function funcNo on a scene character (the battle camera's).
void EmcSlgModelSpecifiFuncExecMain(SubCharacter* sc, int funcNo);
// Counts the effect-model descriptions below the instance and gives each a
// character control.
void EfctMagicControlSetEfctModelNums(EfctHeader* header);
// Weapon trail of one character: its slot (-1 without a scene character).
int EMCCharaControlStartSwordImage(EMCCharaControl* charaControl);
void EMCCharaControlEndSwordImage(EMCCharaControl* charaControl);
int EMCBtlCharaUnlock(EfctHeader* header, int charaNo);
int EMCSetBtlMotion(EfctHeader* header, int side, int id, int motionID, int loop, int hokan);

// ---- reactions ----
int EMCGetSourceDamageCharaNums(EfctHeader* header);
int EMCGetTargetDamageCharaNums(EfctHeader* header);
int EMCGetSourceRecoverCharaNums(EfctHeader* header);
int EMCGetTargetRecoverCharaNums(EfctHeader* header);
// The number of the n-th qualifying character of the side, -1 when fewer.
int EMCGetSourceDamageCharaNo(EfctHeader* header, int n);
int EMCGetTargetDamageCharaNo(EfctHeader* header, int n);
int EMCGetSourceRecoverCharaNo(EfctHeader* header, int n);
int EMCGetTargetRecoverCharaNo(EfctHeader* header, int n);
int EMCGetSourceStatusChangeCharaNo(EfctHeader* header, int n);
int EMCGetTargetStatusChangeCharaNo(EfctHeader* header, int n);
int EMCCheckDamage(EfctHeader* header, int kind, int no);
// The reaction number of character charaNo of a side among the characters
// with that reaction (EMC_DAMAGE, EMC_RECOVER), -1 when it has none.
int EMCGetReactionNoOfChara(EfctHeader* header, int charaSide, int reaction, int charaNo);
// Reaction effects of the no-th damage (recover) character of side 0
// (sources) or 1 (targets).
void EMCDamageEfctStart(EfctHeader* header, int side, int no);
void EMCRecoverEfctStart(EfctHeader* header, int side, int no);
int EMCCheckDamageEfctEnd(EfctHeader* header, int side, int no);
int EMCCheckRecoverEfctEnd(EfctHeader* header, int side, int no);
// Table slots: n for sources, after the source slots for targets; null or
// -1 outside the table.
EfctHeader* EMCGetDamageEfct(EfctHeader* header, int side, int no);
int EMCSetDamgeEfct(EfctHeader* header, int side, int no, EfctHeader* efct);
EfctHeader* EMCGetRecoverEfct(EfctHeader* header, int side, int no);
int EMCSetRecoverEfct(EfctHeader* header, int side, int no, EfctHeader* efct);
// Starts the damage reaction of every registered target not hit yet.
void EfctMagicControlDamageHitEfctTargetRest(EfctHeader* header);
// Per-character copies of children (the second initialisation's last step).
void EMCCopyChildEfct(EfctMagicControl* work, EfctHeader* header, EfctMagicControlInitData* emcInitData,
                      EePtr32<EfctInitData>* childInitDataTable, int childNums);
// The sources (targets) copy number copyNo of a child gets by its child-copy
// record: the magic control's source (target) copyNo alone, or its first
// sourceNums (targetNums) of them, a negative count meaning all registered.
void EMCAddChildSourceChara(EfctMagicControl* work, EfctHeader* copy, const EMCChildCopyInit* copyInit, int copyNo);
void EMCAddChildTargetChara(EfctMagicControl* work, EfctHeader* copy, const EMCChildCopyInit* copyInit, int copyNo);

// ---- positions and frames ----
int EMCGetCharaNullMat(EfctHeader* emc, int targetType, int charaNo, int nullNo, zuMat* mat);
int EMCGetCharaBoneMat(EfctHeader* emc, int targetType, int charaNo, int boneNo, zuMat* mat);
int EMCGetSourceCharaDmgPos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetTargetCharaDmgPos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetEModelCharaDmgPos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetExtraCharaDmgPos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetSourceCharaMagicDamagePos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetTargetCharaMagicDamagePos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetEModelCharaMagicDamagePos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetExtraCharaMagicDamagePos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetSourceCharaCenterPos(EfctHeader* header, int reactionType, zuFVec* pos);
int EMCGetTargetCharaCenterPos(EfctHeader* header, int reactionType, zuFVec* pos);
int EMCGetEModelCharaCenterPos(EfctHeader* header, zuFVec* pos);
int EMCGetExtraCharaCenterPos(EfctHeader* header, zuFVec* pos);
// The hit test of one character (kinds 0 to 7): 1 once per character.
int EMCCylinderHitCheckChara(EfctHeader* emc, int target, int no);

// The character number of the no-th character of side 0 (sources) or 1
// (targets) showing reaction EMC_DAMAGE, EMC_RECOVER or EMC_STATUS_CHANGE
// (-1 when none); any other reaction gives no unchanged, any other side -1.
int EMCGetReactionCharaID(EfctHeader* parent, int charaSide, int reaction, int no);
// posType 0 the world position of skeleton node no, 1 of null no, 2 the
// character's pos; another posType writes the zero vector and gives 0.
int EfctSCGetPos(SubCharacter* sc, int posType, int no, zuFVec* dest);

// Type id of the battle-map magic.
constexpr int EFCT_TYPE_SLG_MAGIC = 62;
// Type id of the event magic, whose trees leave the lights alone.
constexpr int EFCT_TYPE_EVENT_MAGIC = 14;

// Casters and targets of a running-magic slot handed to its magic control.
void EMCAddSourceBtlCharaID(EfctHeader* header, int no);
void EMCAddTargetBtlCharaID(EfctHeader* header, int no);
void EMCAddTargetOrExtraBtlCharaID(EfctHeader* header, int no);
void EMCSetSourceBtlCharaID(EfctHeader* header, int index, int no);
void EMCSetTargetBtlCharaID(EfctHeader* header, int index, int no);
void EMC2ndInit(EfctHeader* header);
// Keeps the running-magic slot that made the magic control.
void EMCSetControlData(EfctHeader* header, EfctControlData* ecd);
void EfctBasicControlDetachAllMagicData(int magicID, int cameraType);

// Per-role getters and frame makers of the magic control (header: the magic
// control). Getters give 0 and write nothing when the character is missing.
struct EfctFrame;
int EMCGetSourceCharaPos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetSourceCharaNullPos(EfctHeader* header, int charaNo, int nullNo, zuFVec* pos);
int EMCGetSourceCharaBonePos(EfctHeader* header, int charaNo, int boneNo, zuFVec* pos);
int EMCGetSourceCharaNullMatrix(EfctHeader* header, int charaNo, int nullNo, zuMat* mat);
int EMCGetSourceCharaBoneMatrix(EfctHeader* header, int charaNo, int boneNo, zuMat* mat);
EfctFrame* EMCAttachFrameToSourceBone(EfctHeader* header, int charaNo, int boneNo, int posOnly);
EfctFrame* EMCAttachFrameToSourceNull(EfctHeader* header, int charaNo, int nullNo, int posOnly);
EfctFrame* EMCAttachFrameToSourcePos(EfctHeader* header, int charaNo, int posOnly);
int EMCGetTargetCharaPos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetTargetCharaNullPos(EfctHeader* header, int charaNo, int nullNo, zuFVec* pos);
int EMCGetTargetCharaBonePos(EfctHeader* header, int charaNo, int boneNo, zuFVec* pos);
int EMCGetTargetCharaNullMatrix(EfctHeader* header, int charaNo, int nullNo, zuMat* mat);
int EMCGetTargetCharaBoneMatrix(EfctHeader* header, int charaNo, int boneNo, zuMat* mat);
EfctFrame* EMCAttachFrameToTargetBone(EfctHeader* header, int charaNo, int boneNo, int posOnly);
EfctFrame* EMCAttachFrameToTargetNull(EfctHeader* header, int charaNo, int nullNo, int posOnly);
EfctFrame* EMCAttachFrameToTargetPos(EfctHeader* header, int charaNo, int posOnly);
int EMCGetEModelCharaPos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetEModelCharaNullPos(EfctHeader* header, int charaNo, int nullNo, zuFVec* pos);
int EMCGetEModelCharaBonePos(EfctHeader* header, int charaNo, int boneNo, zuFVec* pos);
int EMCGetEModelCharaNullMatrix(EfctHeader* header, int charaNo, int nullNo, zuMat* mat);
int EMCGetEModelCharaBoneMatrix(EfctHeader* header, int charaNo, int boneNo, zuMat* mat);
EfctFrame* EMCAttachFrameToEModelBone(EfctHeader* header, int charaNo, int boneNo, int posOnly);
EfctFrame* EMCAttachFrameToEModelNull(EfctHeader* header, int charaNo, int nullNo, int posOnly);
EfctFrame* EMCAttachFrameToEModelPos(EfctHeader* header, int charaNo, int posOnly);
int EMCGetExtraCharaPos(EfctHeader* header, int charaNo, zuFVec* pos);
int EMCGetExtraCharaNullPos(EfctHeader* header, int charaNo, int nullNo, zuFVec* pos);
int EMCGetExtraCharaBonePos(EfctHeader* header, int charaNo, int boneNo, zuFVec* pos);
int EMCGetExtraCharaNullMatrix(EfctHeader* header, int charaNo, int nullNo, zuMat* mat);
int EMCGetExtraCharaBoneMatrix(EfctHeader* header, int charaNo, int boneNo, zuMat* mat);
EfctFrame* EMCAttachFrameToExtraBone(EfctHeader* header, int charaNo, int boneNo, int posOnly);
EfctFrame* EMCAttachFrameToExtraNull(EfctHeader* header, int charaNo, int nullNo, int posOnly);
EfctFrame* EMCAttachFrameToExtraPos(EfctHeader* header, int charaNo, int posOnly);
// A new frame linked into the character record's frame list.
EfctFrame* EMCAddCharaFrame(EMCCharaControl* charaControl);
// A character's position, null or skeleton node position by role code (0 to
// 7 as the effect roles, 10 and 11 the no-th target or source with a status
// change): 1 when found; 0 and nothing written otherwise.
int EMCGetCharaPos(EfctHeader* emc, int targetType, int charaNo, zuFVec* pos);
// The scene character of kind targetType (0 to 7) and number charaNo, or null.
SubCharacter* EMCGetKindSubChara(EfctHeader* emc, int targetType, int charaNo);
int EMCGetCharaNullPos(EfctHeader* emc, int targetType, int charaNo, int nullNo, zuFVec* pos);
int EMCGetCharaBonePos(EfctHeader* emc, int targetType, int charaNo, int boneNo, zuFVec* pos);
// The battle-map camera aims at one character, or closes one aim; the All
// forms do nothing.
void EMCLookStart(EfctHeader* emc, int targetType, int charaNo);
void EMCLookEnd(EfctHeader* emc, int targetType, int charaNo);
void EMCLookStartAll(EfctHeader* emc, int targetType);
void EMCLookEndAll(EfctHeader* emc, int targetType);
// commonBoneID[no] of a magic-control based header, else 0.
int EMCGetCommonBoneID(EfctHeader* header, int no);

// Points, motions, fades and battle-map services of the magic control that
// the script instructions call (header: the magic control). The getters give
// 1 and write the point when they find it, 0 and write nothing otherwise.
int EMCGetCharaDmgPos(EfctHeader* emc, int targetType, int charaNo, zuFVec* pos);
int EMCGetCharaCenterPos(EfctHeader* emc, int targetType, zuFVec* pos);
int EMCGetCharaMagicDamagePos(EfctHeader* emc, int targetType, int charaNo, zuFVec* pos);
int EMCGetSourceDamageCharaCenterPos(EfctHeader* header, zuFVec* pos);
int EMCGetTargetDamageCharaCenterPos(EfctHeader* header, zuFVec* pos);
// The angles (0, yaw, 0) that turn an object at sourcePos toward the character.
int EMCGetRotateGradToChara(EfctHeader* emc, int targetType, int charaNo, const zuFVec* sourcePos, zuFVec* destRot);
// The world centre of a battle grid cell, or of the target area's centre cell.
int EMCSlgGetGridPos(EfctHeader* header, int gridNo, zuFVec* pos);
int EMCSlgGetTargetCenterGridPos(EfctHeader* header, zuFVec* pos);
// Battle-map magic only: the battle camera turns to the target centre cell; 1 when it did.
int EMCSlgLookTargetCenterGrid(EfctHeader* header);
int EMCSlgLookTargetCenterGridByTime(EfctHeader* header, float time);
// Nonzero while the character still plays a motion that does not loop.
int EMCCheckAnimBtlMotion(EfctHeader* header, int side, int btlCharaID);
int EMCSlgCheckAnimMotion(EfctHeader* header, int side, int id);

// ---- character operations ----
// Characters are named by kind (0 to 7) and number; a negative number means
// every character of the kind where an operation says so. Characters
// without a scene character are skipped.
// Fades of one side's characters (no: one, negative: every registered one).
void EMCTargetFade(EfctHeader* emc, int no, float alpha, float time);
void EMCSourceFade(EfctHeader* emc, int no, float alpha, float time);
// Whole-side and "every other character" fades change no alpha; battle-map
// magic hands the fade-out and fade-in of the others to the battle.
void EMCAllTargetFade(EfctHeader* emc, float alpha, float time);
void EMCAllSourceFade(EfctHeader* emc, float alpha, float time);
void EMCAllOtherTargetFade(EfctHeader* emc, float alpha, float time);
void EMCAllOtherSourceFade(EfctHeader* emc, float alpha, float time);
void EMCAllOtherTargetFadeOut(EfctHeader* emc, float time);
void EMCAllOtherSourceFadeOut(EfctHeader* emc, float time);
void EMCAllOtherTargetFadeIn(EfctHeader* emc, float time);
void EMCAllOtherSourceFadeIn(EfctHeader* emc, float time);
// The battle-map camera aims at a character (mode nonzero) or closes an aim.
void EmcSlgLockChara(EfctHeader* emc, int targetType, int charaNo, int mode);
void emcSlgLockCharaMain(SubCharacter* sc, int mode);
// Turns a character toward another's point, or the mean of a kind's points.
void EMCCharaRotateToChara(EfctHeader* emc, int rotCharaType, int rotCharaNo, int targetCharaType, int targetCharaNo,
                           int posType, int posNo, float time);
void EMCCharaRotateToCharaCenter(EfctHeader* emc, int rotCharaType, int rotCharaNo, int targetCharaType, int posType,
                                 int posNo, float time);
void EMCCharaResetRotate(EfctHeader* emc, int targetCharaType, int targetCharaNo, float time);
// Weapon trail of a character: its slot, -1 without a scene character.
int EMCStartSwordImage(EfctHeader* emc, int targetType, int charaNo);
void EMCEndSwordImage(EfctHeader* emc, int targetType, int charaNo);
void EMCSetMotionSpeed(EfctHeader* emc, int targetType, int charaNo, float speed);
void EMCSetAnimeSpeed(EfctHeader* emc, int side, int no, float animSpeed);
// Children startNo to startNo + count of the kind (inclusive), up to the
// first missing one: their scripts restart at instNo, or they are given
// source 0 and a source as their characters.
void EMCSetInstToChildMC(EfctHeader* thisEfct, int startNo, int targetType, int instNo);
void EMCAddBtlCharaIDToChildMC(EfctHeader* thisEfct, int startNo, int targetType);
// Hit marks at mid height between a source's and each named target's damage point.
void EMCStartBashi(EfctHeader* thisEfct, int sourceNo, int armsNo, int targetNo, const zuFVec* offset);
void EMCSetHitTarget(EfctHeader* thisEfct, EfctHeader* targetEfct, float radius);

// ---- battle reactions and motions ----
// Damage and recovery at the script's moment: the battle is told for the
// character each reaction number stands for, and the reaction effect starts.
void EMCSetTargetLastDamageAndDamageEfct(EfctHeader* header, int targetNo);
void EMCSetSourceLastDamageAndDamageEfct(EfctHeader* header, int sourceNo);
void EMCSetTargetRecoverStart(EfctHeader* header, int targetNo);
void EMCSetSourceRecoverStart(EfctHeader* header, int sourceNo);
void EMCSetTargetRecoverEnd(EfctHeader* header, int targetNo);
void EMCSetSourceRecoverEnd(EfctHeader* header, int sourceNo);
void emcSetSlgCharaMotionMain(SubCharacter* sc, int motion_id, int interFrames, int rideOn, int toNeutral, int loop);
void emcSetSlgRideOnCharaMotionMain(SubCharacter* sc, int motion_id, int interFrames, int toNeutral, int loop);
// What the battle is told for one character (index: the magic's battle access index).
void emcSetSlgCharaSpecialMoveMain(int index, SubCharacter* sc, float time);
void emcSetSlgNormalAttackMain(int index, SubCharacter* sc, int attack_count);
void emcSetSlgAddDamageMain(int index, SubCharacter* sc);
void emcSetSlgBashiTypeMain(int index, SubCharacter* sc, int bashi_type);
void emcSetSlgStatusChangeMain(int index, SubCharacter* sc);
int emcCheckSlgNormalAttackEndMain(int index, SubCharacter* sc);
void EMCSetSlgCharaMotion(EfctHeader* header, int target, int no, int motion_id, int interFrames, int rideOn,
                          int toNeutral, int loop);
void EMCSetSlgRideOnCharaMotion(EfctHeader* header, int target, int no, int motion_id, int interFrames,
                                int toNeutral, int loop);
void EMCSetSlgCharaSpecialMove(EfctHeader* header, int target, int no, float time);
void EMCSetSlgNormalAttack(EfctHeader* header, int target, int no, int attack_count);
void EMCSetSlgAddDamage(EfctHeader* header, int target, int no);
void EMCSetSlgBashiType(EfctHeader* header, int target, int no, int bashi_type);
void EMCSetSlgStatusChange(EfctHeader* header, int target, int no);
// 1 once every selected character with a scene character reports the end.
int EMCCheckSlgNormalAttackEnd(EfctHeader* header, int targetType, int no);
// Nonzero once the character's ride-on motion has ended.
int EmcSlgCheckRideOnMotionEnd(EfctHeader* emc, int targetType, int charaNo);
void EmcSlgCharaAttacRideOnBoneRot(EfctHeader* emc, int targetType, int charaNo, int mode);
void EmcSlgModelSpecifiFuncExec(EfctHeader* emc, int targetType, int charaNo, int funcNo);
void EMCSlgCallSourceCharaCommonVoice(EfctHeader* emc, int no, int sbVoiceType);
// Places a character by a matrix: its rotation at the character's scale, its
// row 3 handed to the battle as the position.
void EMCSlgSetSlgCharaMat(EfctHeader* emc, int targetType, int no, int rideOn, zuMat* mat);
void EMCSlgSetSlgRideOnPosAdjustSwitch(EfctHeader* emc, int targetType, int no, int onoff);
