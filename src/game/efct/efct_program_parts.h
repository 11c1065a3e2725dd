// Program parts (type 52): a node whose behaviour is a small compiled program
// chosen by the kind in its data.
#pragma once

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_program_parts_epu.h"

struct SubCharacter;
struct EfctInitData;

// Sizes the seven operation tables and is the upper bound in kind_of. A new kind needs this raised
// and its functions placed at the matching index.
constexpr int EFCT_PROGRAM_PARTS_KIND_NUMS = 25;
// Slots for each smoke size, so a node with both children holds up to six clones.
constexpr int EFCT_PROGRAM_PARTS_SMOKE_MAX = 3;

// One smoke clone and its display state. A slot whose smkHeader is null is never chosen for
// emission.
struct EfctProgramPartsSmkEfctWork {
    int state;  // 1 while shown
    // Real time since the puff appeared; set back to 0 when it runs out.
    float timer;
    // Created from a child's data by the smoke start and destroyed with the node.
    EfctHeader* smkHeader;
    int pad;
};

// The state of one node, shared by all kinds, each using the fields it needs. header must stay
// first, because the entry points receive an EfctHeader pointer and cast it to this type.
struct EfctProgramPartsWork {
    EfctHeader header;
    int flg;  // the splash kinds' state
    // The pointer given to create, kept without a copy, so the data has to outlive the node.
    EfctProgramPartsInitData* initData;
    // Running state of kinds 2 and 3: 1 after a successful start, 0 after a stop.
    int stat;
    void* data;
    // Handle of kind 3's weapon trail, -1 when there is none.
    int swordID;
    // The character that kinds 7, 8 and 23 act on, looked up at start. It may be null, so test it
    // before use.
    SubCharacter* scp;
    // Either entry may be null; the emit instruction skips those.
    EfctHeader* ballHeader[2];
    EfctHeader* leafHeader;
    int count, count2;
    // In kind 19, the script time of the last splash; a script instruction can also set it
    // directly.
    float step_time;
    void* debug_data[2];
    EfctHeader* burstHeader[18];
    EfctInitData* burstInitData[2];
    // Clones of the node's first child; the array below holds those of the second.
    EfctProgramPartsSmkEfctWork sSmkEfctWork[EFCT_PROGRAM_PARTS_SMOKE_MAX];
    EfctProgramPartsSmkEfctWork lSmkEfctWork[EFCT_PROGRAM_PARTS_SMOKE_MAX];
    // Script time that has to be passed before the next puff of each size.
    float sSmkTimer, lSmkTimer;
    // Puffs shown now, raised on emission and lowered when one runs out, so it must match the
    // slots whose state is 1.
    int sSmkNum, lSmkNum;
    // 1 while the smoke clones exist; it guards against creating them twice and tells destroy
    // whether to free them.
    int be_clone;
};

typedef int (*EfctProgramPartsFunc)(EfctProgramPartsWork* work);
// realTime is the elapsed time of this update; script time is read from the header instead.
typedef int (*EfctProgramPartsUpdateFunc)(EfctProgramPartsWork* work, float realTime);

// Value key k (1 to 4) of the work's data at time t; 0 without keys.
float EfctProgramPartsValue(const EfctProgramPartsWork* work, int k, float t);

// Has to run before nodes of this type are created through the control work, since it registers
// their functions.
int EfctProgramPartsAttachECW();
int EfctProgramPartsEEditParamAttachECW();
const EfctFunc* EfctProgramPartsGetFuncTable();
EfctHeader* EfctProgramPartsCreate(void* initData);
int EfctProgramPartsUpdate(EfctHeader* header, float realTime);
int EfctProgramPartsRender(EfctHeader* header);
// Frees the work itself, so the header must not be used afterwards; null returns 0.
int EfctProgramPartsDestroy(EfctHeader* header);
int EfctProgramPartsStart(EfctHeader* header);
int EfctProgramPartsStop(EfctHeader* header);
int EfctProgramPartsRestart(EfctHeader* header);
// Null data gives null; otherwise the unserialized data is returned.
void* EfctProgramPartsUnserialize(void* initData, int allocFlg);

// The general kinds.
int EfctPosYUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctWaveChangeStartFunc(EfctProgramPartsWork* work);
int EfctWaveChangeStopFunc(EfctProgramPartsWork* work);
int EfctSwordImageCreateFunc(EfctProgramPartsWork* work);
int EfctSwordImageDestroyFunc(EfctProgramPartsWork* work);
int EfctSwordImageStartFunc(EfctProgramPartsWork* work);
int EfctSwordImageStopFunc(EfctProgramPartsWork* work);
int EfctModelScaleUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctModelScaleStartFunc(EfctProgramPartsWork* work);
int EfctModelScaleStopFunc(EfctProgramPartsWork* work);
int EfctModelGroupStartFunc(EfctProgramPartsWork* work);
int EfctModelGroupStopFunc(EfctProgramPartsWork* work);
int EfctCameraQuakeStopFunc(EfctProgramPartsWork* work);
int EfctWaterDropStartFunc(EfctProgramPartsWork* work);
int EfctTexScrollUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctRandomSmokeUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctRandomSmokeDestroyFunc(EfctProgramPartsWork* work);
int EfctRandomSmokeStartFunc(EfctProgramPartsWork* work);
int EfctWeatherChangeUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctWeatherChangeDestroyFunc(EfctProgramPartsWork* work);
int EfctWeatherChangeStartFunc(EfctProgramPartsWork* work);
int EfctFogFadeUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctFogChangeUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctSplashUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctSplashStartFunc(EfctProgramPartsWork* work);
int EfctSplashFinishUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctSplashFinishStartFunc(EfctProgramPartsWork* work);
int EfctSeaMeshSetStartFunc(EfctProgramPartsWork* work);
int EfctSECallStartFunc(EfctProgramPartsWork* work);
int Efct3DSECallStartFunc(EfctProgramPartsWork* work);
int EfctTexFakeStartFunc(EfctProgramPartsWork* work);
int EfctTexFakeDestroyFunc(EfctProgramPartsWork* work);

// The enemy kinds.
int EfctLbsaCreateFunc(EfctProgramPartsWork* work);
int EfctLbsaUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctLbsaDestroyFunc(EfctProgramPartsWork* work);
int EfctLbsaStartFunc(EfctProgramPartsWork* work);
int EfctLbsaStopFunc(EfctProgramPartsWork* work);
int EfctLbscTexFakeCreateFunc(EfctProgramPartsWork* work);
int EfctLbscTexFakeUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctLbscTexFakeDestroyFunc(EfctProgramPartsWork* work);
int EfctLbscTexFakeStartFunc(EfctProgramPartsWork* work);
int EfctLbsbDeadCreateFunc(EfctProgramPartsWork* work);
int EfctLbsbDeadUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctLbsbDeadDestroyFunc(EfctProgramPartsWork* work);
int EfctLbsbDeadStartFunc(EfctProgramPartsWork* work);
int EfctLbsbDeadStopFunc(EfctProgramPartsWork* work);
int EfctLbscDeadTexFakeCreateFunc(EfctProgramPartsWork* work);
int EfctLbscDeadTexFakeUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctLbscDeadTexFakeDestroyFunc(EfctProgramPartsWork* work);
int EfctLbscDeadTexFakeStartFunc(EfctProgramPartsWork* work);
int EfctLbscDeadTexFakeStopFunc(EfctProgramPartsWork* work);
void EfctLbscDeadTexFakePreDrawFunc(SubCharacter* scp);
void EfctLbscDeadTexFakeSetStep(int step);
int EfctLbsaTexFakeCreateFunc(EfctProgramPartsWork* work);
int EfctLbsaTexFakeUpdateFunc(EfctProgramPartsWork* work, float realTime);
int EfctLbsaTexFakeDestroyFunc(EfctProgramPartsWork* work);
int EfctLbsaTexFakeStartFunc(EfctProgramPartsWork* work);
int EfctLbscSetUpStartFunc(EfctProgramPartsWork* work);
int EfctLbscSetUpStopFunc(EfctProgramPartsWork* work);
