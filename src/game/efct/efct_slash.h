// The slash screen effect (56, "sh00"): a finishing blow's full-screen cut.
// At its start the frame is copied into a 16-bit texture; the picture
// freezes, a stroke is drawn across it, the picture parts along the stroke
// into two pieces that slide apart, and the pieces burst into 7000 fragments
// that fly off and fade while a black cover fades to show the live scene.
// Everything is drawn in screen space.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "zu/zu_vector.h"

struct EfctSlashInitData;
struct EfctCtrl2DObj;

constexpr int EFCT_TYPE_SLASH = 56;
constexpr int EFCT_SLASH_BURST_ROWS = 70;
constexpr int EFCT_SLASH_BURST_COLUMNS = 100;
constexpr int EFCT_SLASH_BURST_NUMS = EFCT_SLASH_BURST_ROWS * EFCT_SLASH_BURST_COLUMNS;
// Capture kinds.
enum { EFCT_SLASH_CAP_TMP16 = 0, EFCT_SLASH_CAP_Z16 = 1 };

struct EfctSlashBurstObj {
    zuFVec v;     // pixels per update
    zuFVec pos;   // top-left corner on the screen, pixels
    zuFVec uv;    // texel in the capture
    zuFVec av;    // added to v as av × frame time
};

struct EfctSlashWork {
    EfctHeader header;
    int flg;                     // 0 created, 1 running, 2 finished
    EfctSlashInitData* initData;
    int slashStep;               // 0 none, 1 drawing, 2 fading, 3 done
    int divideStep;              // 0 frozen picture, 1 dividing, 2 done
    int burstStep;               // 0 not yet, 1 bursting, 2 done
    float timer;
    EfctSlashBurstObj* burstObj;
    EfctCtrl2DObj* texCtrl2D;
    u32 fno;                     // captured texture, 0 for none
};

EfctHeader* EfctSlashCreate(void* initData);
int EfctSlashStart(EfctHeader* header);
int EfctSlashStop(EfctHeader* header);
int EfctSlashRestart(EfctHeader* header);
int EfctSlashUpdate(EfctHeader* header, float realTime);
int EfctSlashRender(EfctHeader* header);
int EfctSlashDestroy(EfctHeader* header);
void* EfctSlashUnserialize(void* initData, int allocFlg);
int EfctSlashAttachECW();
int EfctSlashEEditParamAttachECW();
void EfctSlashSetCaptureBuffer(int kind);
int EfctSlashGetCaptureBuffer();
// Makes the fragments where the pieces ended; returns the burst type used.
int _efctSlashMakeBurstObj(EfctSlashWork* work);
