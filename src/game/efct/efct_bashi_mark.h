// Hit marks (type 10): up to 16 short effects placed where a blow lands and
// turned to face it, made from eight loaded descriptions.
#pragma once
#include "src/game/efct/efct_basic.h"

struct EfctInitData;

constexpr int EFCT_BASHI_MARK_MAX = 16;
constexpr int EFCT_BASHI_MARK_DATA_NUMS = 8;
// Indices from this one on are the critical forms of the four hit kinds.
constexpr int EFCT_BASHI_MARK_CRITICAL = 4;

struct EfctBashiMark {
    s8 armsType;          // description index used, 0 to 7
    s16 siNo;             // weapon-trail slot of the hit, -1 when none
    zuFVec pos;           // hit point (w = 1)
    EfctHeader* bashiEfct;
};

struct EfctBashiMarkWork {
    EfctHeader header;
    int nums;             // live marks, kept packed at the front
    EfctInitData* efctBashiMarkInitDataTable[EFCT_BASHI_MARK_DATA_NUMS];
    EfctBashiMark* bashiMark[EFCT_BASHI_MARK_MAX];
    // The control-data slot of the marks' non-magic effect data (id 0) until
    // the data are taken, -1 while none is held; then whether they were taken.
    int normalBashiEcdID;
    u8 normalBashiTaken;
};

extern const int efctBashimarkDarIDTable[EFCT_BASHI_MARK_DATA_NUMS];

void EfctBashiMarkAttachECW();
EfctHeader* EfctBashiMarkWorkCreate(void* initData);
int EfctBashiMarkWorkUpdate(EfctHeader* header, float realTime);
int EfctBashiMarkWorkRender(EfctHeader* header);
int EfctBashiMarkWorkDestroy(EfctHeader* header);
int EfctBashiMarkWorkStart(EfctHeader* header);
int EfctBashiMarkWorkStop(EfctHeader* header);
int EfctBashiMarkWorkRestart(EfctHeader* header);
void* EfctBashiMarkInitDataUnserialize(void* initData, int allocFlg);

// The mark's number (0 to 15), or -1 with 16 live marks or no work.
int EfctBashiMarkWorkStartBashiMark(EfctBashiMarkWork* work, int siNo, int armsNo, const zuFVec* pos,
                                    const zuFVec* vec, int critical);
int EfctBashiMarkWorkAddBashiMark(EfctBashiMarkWork* work);
void EfctBashiMarkWorkDeleteBashiMark(EfctBashiMarkWork* work, int no);
void EfctBashiMarkStart(EfctBashiMarkWork* work, EfctBashiMark* mark, int kind, const zuFVec* pos, const zuFVec* at,
                        const zuFVec* damageVec, int critical);
void EfctBashiMarkDestroy(EfctBashiMark* mark);
