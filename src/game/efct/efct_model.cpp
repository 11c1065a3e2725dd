#include "src/game/efct/efct_model.h"

#include <cstdio>

char* EfctModelGetModelDataFileFullPassName(const char* name, char* file) {
    std::snprintf(file, 128, "works/conv/dar/%s.dar", name ? name : "");
    return file;
}

char* EfctModelGetMotionDataFileFullPassName(const char* motionName, char* file) {
    std::snprintf(file, 128, "works/conv/chara/%s.bin2", motionName ? motionName : "");
    return file;
}

// Filled in with the effect types.
void EfctModelDataInit(EfctModelData*, EfctModelInitData*) {}
void EfctModelDataClear(EfctModelData*, EfctModelInitData*) {}
SubCharacter* EfctModelDataCreateSubCharacter(EfctModelData*) { return nullptr; }
void EfctModelDataDeleteChara(EfctModelData*, SubCharacter*) {}
int EfctModelDataGetAnimFrame(EfctModelData*, int) { return 0; }
int EfctModelDataStartMotion(SubCharacter*, EfctModelData*, int, int, int) { return 0; }
EfctModelInitData* EfctModelUnserialize(EfctModelInitData*, int) { return nullptr; }
