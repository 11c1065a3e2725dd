// The grid emitter: particles born on listed cells of the battle grid.
#pragma once
#include "src/game/efct/efct_emitter.h"

struct EfctGridEmitterKey {
    s32 interType;      // 0 holds y; others interpolate it
    float time;
    float y;            // lift along the cell's normal
    s16 maxNums;        // births per cell between two updates; 0 or below: no cap
    s16 spad;
    s32 reserve[4];
};
static_assert(sizeof(EfctGridEmitterKey) == 32);

struct EfctGridEmitterGridData {
    EfctGridEmitterGridData* prev;
    EfctGridEmitterGridData* next;
    u16 grid_x, grid_y;     // the cell's v and h
    u16 nums;               // births since the last update
    u8 full;
    u16 uspad;
};

struct EfctGridEmitterWork {
    EfctGridEmitterGridData* top;
    u16 gridNums;
    u16 fullGridNums;
};

void* EfctGridEmitterInit(EfctEmitterWork* emitterWork);
void EfctGridEmitterDestroy(EfctEmitterWork* emitterWork);
void EfctGridEmitterRestart(EfctEmitterWork* emitterWork);
EfctGridEmitterGridData* EfctGridEmitterAddGrid(EfctEmitterWork* emitterWork, short grid_x, short grid_y);
int EfctGridEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void EfctGridEEmitterUpdate(EfctEmitterWork* emitterWork, float time);
short efctGridEmitterGetParam(const EfctGridEmitterKey* keys, int keyNums, float* y, short* maxNums, float time);
