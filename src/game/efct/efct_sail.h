// The sail wake type (id 30) and the sail control (id 35, a magic control).
// The wake type keeps its line data and bookkeeping, but no line is ever
// brought into being: data using it loads, runs and ends without a picture.
#pragma once

#include "src/game/efct/efct_basic.h"

struct EfctSailInitData;
struct EfctCtrl2DObj;

constexpr int EFCT_TYPE_SAIL = 30;
constexpr int EFCT_TYPE_SAIL_CONTROL = 35;

// Bits of the stored flg.
enum : u16 {
    EFCT_SAIL_COLOR_KEY = 0x1,
    EFCT_SAIL_INITIAL_LINE = 0x2,
    EFCT_SAIL_INITIAL_LINE_UNROTATED = 0x4,
};
// Bits of the work's flag.
enum { EFCT_SAIL_WORK_NO_INITIAL_LINE = 0x1 };

struct EfctSailWork {
    EfctHeader header;
    int flag;
    EfctSailInitData* initData;
    int lineID;   // -1: no line
    EfctCtrl2DObj* lineTexCtrl2D;
    EfctCtrl2DObj* splashTexCtrl2D;
    float offset_angle;   // radians
    int makeInitialLine;
};

int EfctSailAttachECW();
EfctHeader* EfctSailCreate(void* initData);
int EfctSailUpdate(EfctHeader* header, float realTime);
int EfctSailDestroy(EfctHeader* header);
int EfctSailStart(EfctHeader* header);
int EfctSailStop(EfctHeader* header);
int EfctSailRestart(EfctHeader* header);
void* EfctSailUnserialize(void* initData, int allocFlg);
void EfctSailSetWorkFlag(EfctSailWork* work, int bits, int on);
// The heading of the effect frame plus the stored offset, in -pi..pi.
float _efctSailGetAngle(EfctSailWork* work);

int EfctSailControlAttachECW();
int EfctSailControlEEditParamAttachECW();
EfctHeader* EfctSailControlCreate(void* initData);
