// Effect models (type 36): a scene character playing the node's motions, and
// the model-and-motion services the particle model renderer shares.
#pragma once
#include "zu/zu_types.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_model_epu.h"

struct SubCharacter;
struct gKeyControl;

constexpr int EFCT_MODEL_MOTION_MAX = 16;
constexpr int EFCT_MODEL_NEXT_MOTION_MAX = 5;

// Bits of the header's flg this type uses.
enum : u32 {
    EFCT_MODEL_FLG_MOTION = 0x1,  // a motion is playing
    EFCT_MODEL_FLG_ALPHA = 0x2,   // the alpha follows its key
};

struct EfctModelWork {
    EfctHeader header;
    int modelID;
    u8 motionNums;
    u8 motionNo;
    u8 nextMotionNo[EFCT_MODEL_NEXT_MOTION_MAX];
    u8 nextLoopNums[EFCT_MODEL_NEXT_MOTION_MAX];
    signed char loopNums;  // > 0 passes left, 0 go on to the next, < 0 until one is queued
    char cPad1;
    u16 motionStartFrame;
    u16 motionJointFrame;
    u16 nextMotionStartFrame[EFCT_MODEL_NEXT_MOTION_MAX];
    u16 nextMotionJointFrame[EFCT_MODEL_NEXT_MOTION_MAX];
    u8 nextMotionNums;
    u8 cPad[3];
    void* modelData;
    void* sModelData;
    SubCharacter* scp;
    void* animBinTable[EFCT_MODEL_MOTION_MAX];
    gKeyControl* alphaKeyControl;
    float alpha;
    EfctModelInitData* initData;
    void* preRenderList;
    void* postRenderList;
};

// The model services the particle model renderer keeps per model.
struct EfctModelData {
    int modelID;
    u8 motionNums;
    u8 motionNo;
    u8 createChara;
    char edgeID;
    char cPads;
    void* modelData;
    void* animBinTable[EFCT_MODEL_MOTION_MAX];
};

int EfctModelAttachECW();
int EfctModelEEditParamAttachECW();
EfctHeader* EfctModelCreate(void* initData);
int EfctModelUpdate(EfctHeader* header, float realTime);
int EfctModelRender(EfctHeader* header);
int EfctModelDestroy(EfctHeader* header);
int EfctModelRestart(EfctHeader* header);
void* EfctModelUnserialize(void* initData, int allocFlg);
EfctModelMotionData** EfctModelMotionDataTableUnserialize(u32 tableOffset, void* base, int allocFlg);
int EfctModelPreRender(EfctHeader* work);
int EfctModelPostRender(EfctHeader* work);

// 0 for a motion number out of range or without a character.
int EfctModelStartMotion(EfctModelWork* work, int no, int restart, int loop, int jointFrame);
void EfctModelRestartMotion(EfctModelWork* work);
// 0 for a number out of range or a full queue.
int EfctModelSetNextMotion(EfctModelWork* work, int no, int jointFrame, int loop);
void EfctModelStartNextMotion(EfctModelWork* work);
void EfctModelSetAlpha(EfctModelWork* work, float alpha, float time);
void EfctModelSetMotionSpeed(EfctModelWork* work, float rate);
int EfctModelEntryToEMC(EfctHeader* header, EfctHeader* emc);
int EfctModelDelFromEMC(EfctHeader* header);
void EfctModelForceUpdate(EfctHeader* header);

// Write the full file name into file (at most 128 bytes with the terminator,
// cut short beyond) and return file: "works/conv/dar/NAME.dar" for a model;
// "works/conv/chara/FOLDER/NAME.bin2" for a motion and ".clani" for a
// cluster, FOLDER being the name before its first '-'. A motion or cluster
// name without '-' has no file: null.
char* EfctModelGetModelDataFileFullPassName(const char* name, char* file);
char* EfctModelGetMotionDataFileFullPassName(const char* motionName, char* file);
char* EfctModelGetClusterDataFileFullPassName(const char* clusterName, char* file);

void EfctModelDataInit(EfctModelData* work, EfctModelInitData* initData);
SubCharacter* EfctModelDataCreateSubCharacter(EfctModelData* work);
void EfctModelDataDeleteChara(EfctModelData* work, SubCharacter* scp);
void EfctModelDataClear(EfctModelData* work, EfctModelInitData* initData);
int EfctModelDataStartMotion(SubCharacter* sc, EfctModelData* work, int no, int restart);
int EfctModelDataGetAnimFrame(EfctModelData* work, int no);
