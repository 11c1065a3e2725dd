#include "src/game/efct/efct_magic_control.h"

#include "src/game/efct/efct_chara_sub.h"

// Filled in with the magic control: no source is kept until then.
int EMCAddSourceChara(EfctHeader*, SubCharacter*) { return -1; }
int EMCDelSourceChara(EfctHeader*, SubCharacter*) { return -1; }
void EmcSlgModelSpecifiFuncExecMain(SubCharacter*, int) {}

// Filled in with the magic control.
void EfctMagicControlSetEfctModelNums(EfctHeader*) {}

// Filled in with the magic control.
void EMCAddSourceBtlCharaID(EfctHeader*, int) {}
void EMCAddTargetBtlCharaID(EfctHeader*, int) {}
void EMCAddTargetOrExtraBtlCharaID(EfctHeader*, int) {}
void EMCSetSourceBtlCharaID(EfctHeader*, int, int) {}
void EMCSetTargetBtlCharaID(EfctHeader*, int, int) {}
void EMC2ndInit(EfctHeader*) {}
void EfctBasicControlDetachAllMagicData(int, int) {}
int EfctMagicEnchantCheckMagicEndMotionTimingBySC(SubCharacter*) { return 0; }
int EMCGetReactionCharaID(EfctHeader*, int, int, int) { return -1; }

int EfctSCGetPos(SubCharacter* sc, int posType, int no, zuFVec* dest) {
    if (!dest) return 0;
    switch (posType) {
    case 0: return sc ? EfctSCGetSkeltonPos(dest, sc, no) : 0;
    case 1: return sc ? EfctSCGetNullPos(dest, sc, no) : 0;
    case 2:
        if (!sc) return 0;
        *dest = sc->pos;
        return 1;
    default:
        *dest = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
        return 0;
    }
}

void EMCSetControlData(EfctHeader* header, EfctControlData* ecd) {
    if (header) reinterpret_cast<EfctMagicControl*>(header)->ecd = ecd;
}

// Filled in with the magic control.
int EMCGetSourceCharaPos(EfctHeader*, int, zuFVec*) { return 0; }
int EMCGetSourceCharaNullPos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetSourceCharaBonePos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetSourceCharaNullMatrix(EfctHeader*, int, int, zuMat*) { return 0; }
int EMCGetSourceCharaBoneMatrix(EfctHeader*, int, int, zuMat*) { return 0; }
EfctFrame* EMCAttachFrameToSourceBone(EfctHeader*, int, int, int) { return nullptr; }
EfctFrame* EMCAttachFrameToSourceNull(EfctHeader*, int, int, int) { return nullptr; }
EfctFrame* EMCAttachFrameToSourcePos(EfctHeader*, int, int) { return nullptr; }
int EMCGetTargetCharaPos(EfctHeader*, int, zuFVec*) { return 0; }
int EMCGetTargetCharaNullPos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetTargetCharaBonePos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetTargetCharaNullMatrix(EfctHeader*, int, int, zuMat*) { return 0; }
int EMCGetTargetCharaBoneMatrix(EfctHeader*, int, int, zuMat*) { return 0; }
EfctFrame* EMCAttachFrameToTargetBone(EfctHeader*, int, int, int) { return nullptr; }
EfctFrame* EMCAttachFrameToTargetNull(EfctHeader*, int, int, int) { return nullptr; }
EfctFrame* EMCAttachFrameToTargetPos(EfctHeader*, int, int) { return nullptr; }
int EMCGetEModelCharaPos(EfctHeader*, int, zuFVec*) { return 0; }
int EMCGetEModelCharaNullPos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetEModelCharaBonePos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetEModelCharaNullMatrix(EfctHeader*, int, int, zuMat*) { return 0; }
int EMCGetEModelCharaBoneMatrix(EfctHeader*, int, int, zuMat*) { return 0; }
EfctFrame* EMCAttachFrameToEModelBone(EfctHeader*, int, int, int) { return nullptr; }
EfctFrame* EMCAttachFrameToEModelNull(EfctHeader*, int, int, int) { return nullptr; }
EfctFrame* EMCAttachFrameToEModelPos(EfctHeader*, int, int) { return nullptr; }
int EMCGetExtraCharaPos(EfctHeader*, int, zuFVec*) { return 0; }
int EMCGetExtraCharaNullPos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetExtraCharaBonePos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetExtraCharaNullMatrix(EfctHeader*, int, int, zuMat*) { return 0; }
int EMCGetExtraCharaBoneMatrix(EfctHeader*, int, int, zuMat*) { return 0; }
EfctFrame* EMCAttachFrameToExtraBone(EfctHeader*, int, int, int) { return nullptr; }
EfctFrame* EMCAttachFrameToExtraNull(EfctHeader*, int, int, int) { return nullptr; }
EfctFrame* EMCAttachFrameToExtraPos(EfctHeader*, int, int) { return nullptr; }
EfctFrame* EMCAddCharaFrame(EMCCharaControl*) { return nullptr; }

int EMCGetCommonBoneID(EfctHeader* header, int no) {
    if (!header || !EfctCheckMagicControlType(header->core.id) || no < 0 || no >= 4) return 0;
    return reinterpret_cast<EfctMagicControl*>(header)->commonBoneID[no];
}

// Filled in with the magic control.
int EMCGetCharaPos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetCharaNullPos(EfctHeader*, int, int, int, zuFVec*) { return 0; }
int EMCGetCharaBonePos(EfctHeader*, int, int, int, zuFVec*) { return 0; }
void EMCLookStart(EfctHeader*, int, int) {}
void EMCLookEnd(EfctHeader*, int, int) {}
void EMCLookStartAll(EfctHeader*, int) {}
void EMCLookEndAll(EfctHeader*, int) {}

// Filled in with the magic control.
int EMCGetCharaDmgPos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetCharaCenterPos(EfctHeader*, int, zuFVec*) { return 0; }
int EMCGetCharaMagicDamagePos(EfctHeader*, int, int, zuFVec*) { return 0; }
int EMCGetSourceDamageCharaCenterPos(EfctHeader*, zuFVec*) { return 0; }
int EMCGetTargetDamageCharaCenterPos(EfctHeader*, zuFVec*) { return 0; }
int EMCGetRotateGradToChara(EfctHeader*, int, int, const zuFVec*, zuFVec*) { return 0; }
int EMCSlgGetGridPos(EfctHeader*, int, zuFVec*) { return 0; }
int EMCSlgGetTargetCenterGridPos(EfctHeader*, zuFVec*) { return 0; }
void EMCSetSlgCharaMotion(EfctHeader*, int, int, int, int, int, int, int) {}
void EMCSetSlgRideOnCharaMotion(EfctHeader*, int, int, int, int, int, int) {}
void EMCSetMotionSpeed(EfctHeader*, int, int, float) {}
int EMCCheckAnimBtlMotion(EfctHeader*, int, int) { return 0; }
int EMCSlgCheckAnimMotion(EfctHeader*, int, int) { return 0; }
int EmcSlgCheckRideOnMotionEnd(EfctHeader*, int, int) { return 1; }
void EMCSetTargetLastDamageAndDamageEfct(EfctHeader*, int) {}
void EMCSetSourceLastDamageAndDamageEfct(EfctHeader*, int) {}
void EMCStartSwordImage(EfctHeader*, int, int) {}
void EMCEndSwordImage(EfctHeader*, int, int) {}
void EMCTargetFade(EfctHeader*, int, float, float) {}
void EMCSourceFade(EfctHeader*, int, float, float) {}
void EmcSlgCharaAttacRideOnBoneRot(EfctHeader*, int, int, int) {}
void EMCSlgSetSlgCharaMat(EfctHeader*, int, int, int, zuMat*) {}
void EMCSlgSetSlgRideOnPosAdjustSwitch(EfctHeader*, int, int, int) {}
void EMCSlgCallSourceCharaCommonVoice(EfctHeader*, int, int) {}
void EMCSlgLookTargetCenterGrid(EfctHeader*) {}
void EMCSlgLookTargetCenterGridByTime(EfctHeader*, float) {}
