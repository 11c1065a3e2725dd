// Sources of magic-control effects.
#pragma once

#include "src/game/efct/efct_basic.h"

struct EfctHeader;
struct EfctControlData;
struct SubCharacter;

// The index of sc added as a source; -1 when the list is full.
int EMCAddSourceChara(EfctHeader* header, SubCharacter* sc);
// The new number of sources; -1 when sc is not a source.
int EMCDelSourceChara(EfctHeader* header, SubCharacter* sc);
// Runs model-specific look function 0 or 1 on a scene character (none yet).
void EmcSlgModelSpecifiFuncExecMain(SubCharacter* sc, int funcNo);
// Counts the effect-model children of a magic control and gives each a
// character control.
void EfctMagicControlSetEfctModelNums(EfctHeader* header);

// One character of a magic control.
struct EMCCharaControl {
    char btlCharaID;          // battle character id
    SubCharacter* subChara;
};

// The head of every magic-control instance (only the fields the battle and
// the effect runtime read and set so far).
struct EfctMagicControl {
    EfctHeader header;
    int slg_index;       // 0x10000 | rune work number when the battle casts it; -1 otherwise
    u_short commonFlg;   // enchant emblem: 0x0001 start motion over, 0x0010 chant ended
    u8 sourceMaxNums, targetMaxNums, extraMaxNums, eModelMaxNums;
    u8 sourceNums, targetNums;
    u16 commonBoneID[4];
    EfctControlData* ecd;              // the running-magic slot, or null
    EMCCharaControl* charaControl;     // sources, then targets, then extras
    EMCCharaControl* eModelControl;    // effect-model characters
};

// The character number of the no-th character of side 0 (sources) or 1
// (targets) with reaction 1 (damage) or 2 (recovery); -1 when none.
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
int EfctMagicEnchantCheckMagicEndMotionTimingBySC(SubCharacter* sc);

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
int EMCGetCharaNullPos(EfctHeader* emc, int targetType, int charaNo, int nullNo, zuFVec* pos);
int EMCGetCharaBonePos(EfctHeader* emc, int targetType, int charaNo, int boneNo, zuFVec* pos);
// One character of a role starts or stops looking at the spell; the All
// forms act on every target of the running-magic slot.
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
void EMCSetSlgCharaMotion(EfctHeader* header, int target, int no, int motion_id, int interFrames, int rideOn,
                          int toNeutral, int loop);
void EMCSetSlgRideOnCharaMotion(EfctHeader* header, int target, int no, int motion_id, int interFrames,
                                int toNeutral, int loop);
void EMCSetMotionSpeed(EfctHeader* emc, int targetType, int charaNo, float speed);
// Nonzero while the character still plays a motion that does not loop.
int EMCCheckAnimBtlMotion(EfctHeader* header, int side, int btlCharaID);
int EMCSlgCheckAnimMotion(EfctHeader* header, int side, int id);
// Nonzero once the character's ride-on motion has ended.
int EmcSlgCheckRideOnMotionEnd(EfctHeader* emc, int targetType, int charaNo);
void EMCSetTargetLastDamageAndDamageEfct(EfctHeader* header, int targetNo);
void EMCSetSourceLastDamageAndDamageEfct(EfctHeader* header, int sourceNo);
void EMCStartSwordImage(EfctHeader* emc, int targetType, int charaNo);
void EMCEndSwordImage(EfctHeader* emc, int targetType, int charaNo);
void EMCTargetFade(EfctHeader* emc, int no, float alpha, float time);
void EMCSourceFade(EfctHeader* emc, int no, float alpha, float time);
void EmcSlgCharaAttacRideOnBoneRot(EfctHeader* emc, int targetType, int charaNo, int mode);
void EMCSlgSetSlgCharaMat(EfctHeader* emc, int targetType, int no, int rideOn, zuMat* mat);
void EMCSlgSetSlgRideOnPosAdjustSwitch(EfctHeader* emc, int targetType, int no, int onoff);
void EMCSlgCallSourceCharaCommonVoice(EfctHeader* emc, int no, int sbVoiceType);
void EMCSlgLookTargetCenterGrid(EfctHeader* header);
void EMCSlgLookTargetCenterGridByTime(EfctHeader* header, float time);
