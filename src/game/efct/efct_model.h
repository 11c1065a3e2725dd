// Effect models and their motions: their file names.
#pragma once
#include "zu/zu_types.h"

// Write the full file name into file (at most 128 bytes with the terminator,
// cut short beyond) and return file: "works/conv/dar/NAME.dar" for a model,
// "works/conv/chara/NAME.bin2" for a motion.
char* EfctModelGetModelDataFileFullPassName(const char* name, char* file);
char* EfctModelGetMotionDataFileFullPassName(const char* motionName, char* file);

struct EfctModelInitData;
struct SubCharacter;

// A loaded effect model: the model, its scene-character setting and up to
// 16 loaded motions.
struct EfctModelData {
    int modelID;
    u8 motionNums;
    u8 motionNo;        // the current motion
    u8 sceneCharaFlg;   // 0: the model gets no scene character
    s8 edgeID;
    void* modelData;
    void* animBinTable[16];
};

void EfctModelDataInit(EfctModelData* modelData, EfctModelInitData* modelInitData);
void EfctModelDataClear(EfctModelData* modelData, EfctModelInitData* modelInitData);
SubCharacter* EfctModelDataCreateSubCharacter(EfctModelData* modelData);
void EfctModelDataDeleteChara(EfctModelData* modelData, SubCharacter* sc);
int EfctModelDataGetAnimFrame(EfctModelData* modelData, int no);
int EfctModelDataStartMotion(SubCharacter* sc, EfctModelData* modelData, int no, int restart, int unused);
EfctModelInitData* EfctModelUnserialize(EfctModelInitData* stored, int allocFlg);
