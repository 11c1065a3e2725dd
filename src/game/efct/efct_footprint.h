// The footprint type (id 55): each start lays one print on the ground under
// a foot of the walker (source 0 of the owning magic control); prints stay,
// fade, and darken the ground where they lie.
#pragma once

#include "src/game/efct/efct_basic.h"

struct EfctFootPrintInitData;
struct EfctCtrl2DObj;

constexpr int EFCT_TYPE_FOOT_PRINT = 55;

enum : u32 {
    EFCT_FOOT_PRINT_FREE = 0,
    EFCT_FOOT_PRINT_LIVE = 1,    // full strength
    EFCT_FOOT_PRINT_AWAY = 2,    // fading
    EFCT_FOOT_PRINT_FORCE = 3,   // the quicker, forced fade
};

struct EfctFootPrintObj {
    u32 flg;      // EFCT_FOOT_PRINT_*
    u32 fr;       // 0 laid under the toe null, 1 under the heel null
    float timer;  // time in the current state
    float size;   // toe-to-heel distance when laid
    zuMat mat;    // side axis, ground normal, forward axis, position
    float force_away_time;
};

struct EfctFootPrintWork {
    EfctHeader header;
    int flg;
    EfctFootPrintInitData* initData;
    EfctCtrl2DObj* texCtrl2D;
    EfctFootPrintObj* footPrintObj;
    int footPrintObjMax;
    int lr;   // 0 right foot, 1 left
};

int EfctFootPrintAttachECW();
EfctHeader* EfctFootPrintCreate(void* initData);
int EfctFootPrintUpdate(EfctHeader* header, float step);
int EfctFootPrintRender(EfctHeader* header);
int EfctFootPrintDestroy(EfctHeader* header);
int EfctFootPrintStart(EfctHeader* header);
int EfctFootPrintStop(EfctHeader* header);
int EfctFootPrintRestart(EfctHeader* header);
void* EfctFootPrintUnserialize(void* initData, int allocFlg);
// The foot the next created footprint work belongs to.
void EfctFootPrintSetLR(int lr);
// Prints that have lived a third of their time start a quick fade.
void EfctFootPrintSetForceFadeOut(EfctHeader* header);
