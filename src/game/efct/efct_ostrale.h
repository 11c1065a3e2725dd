// The ribbon work: the recent pairs of a moving blade root and tip (or an
// arrow's two edges) kept in a ring, coloured along a gradient from head to
// tail, faded in and out, and drawn each frame as one ribbon strip in a
// packet of its own.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_key.h"
#include "src/game/g_bezier.h"
#include "zu/zu_vector.h"

enum : int {
    EFCT_OSTRALE_FLG_TEX = static_cast<int>(0x80000000u),   // a texture animation object is held
    EFCT_OSTRALE_FLG_RUN = 0x40000000,                     // the trail accepts new pairs
    EFCT_OSTRALE_FLG_DISP = 0x20000000,
    EFCT_OSTRALE_FLG_FADE_OUT = 0x10000000,
    EFCT_OSTRALE_FLG_CURVE = 0x08000000,
    EFCT_OSTRALE_FLG_FADE_IN = 0x04000000,
    EFCT_OSTRALE_FLG_STOP_MASK = 0x74000000,
    EFCT_OSTRALE_FLG_FADE_MASK = 0x14000000,
};

// Bits of EfctOstraleInitData::flg.
enum : int {
    EFCT_OSTRALE_INIT_DAR_ID = 0x1,       // the texture is given by archive id
    EFCT_OSTRALE_INIT_DISTORTION = 0x2,   // samples the captured screen
    EFCT_OSTRALE_INIT_TOP_FADE = 0x4,     // edge 1 drawn transparent (distortion)
    EFCT_OSTRALE_INIT_BOTTOM_FADE = 0x8,  // edge 2 likewise
};

// The 2D animation drawn: by name, or by archive data id when the init
// data's EFCT_OSTRALE_INIT_DAR_ID is set. Neither set: untextured.
struct EfctOstraleTexName {
    const char* name;
    u32 darId;
};

// Compiled into the effects that own a trail; never read from files.
struct EfctOstraleInitData {
    int flg;
    u_char pointNums;      // ring size, at least 1
    u_char maxInterNums;   // pairs inserted per segment in curve mode
    u_char interType;      // 1: curve mode
    u_char objNo;          // object of the 2D animation drawn
    EfctOstraleTexName texDataName;
    EfctColorVector topColor;      // at the head
    EfctColorVector bottomColor;   // at the tail
    u_char alpha;                  // full alpha, 0x80 = 1.0
    u_char blendMode;
    u_short pad;
    int reserve[4];
};

struct EfctOstraleWork {
    int flg;
    float timer;                 // seconds since start: the texture animation's time
    u_char currentPointNums;
    u_char objNo;
    u_char alpha;                // current fade alpha, 0x80 = 1.0
    u_char blendMode;
    EfctOstraleInitData* initData;
    EfctCtrl2DObj* efctCtrl2D;       // owned
    EfctCtrl2DObj* fakeEfctCtrl2D;   // the animation drawn
    u_short startNo;                 // slot of the newest pair
    u_char nextPointNums;            // the count the next update adopts
    u_char pad;
    zuFVec* point1;
    zuFVec* point2;
    zuFVec newPoint1, newPoint2;
    gKeyControl* point1Inter;    // curve mode only, owned
    gKeyControl* point2Inter;
    zuFVec* st;                  // per slot: S, T of edge 1, S, T of edge 2
    float fadeRate;              // alpha per second of the running fade
    EfctColorVector topColor, bottomColor;
    u_int* rgba;
    void* tex;
    void* anim;
};

EfctOstraleWork* EfctOstraleCreate(EfctOstraleInitData* initData);
void EfctOstraleDestroy(EfctOstraleWork* work);
void EfctOstraleStart(EfctOstraleWork* work);
void EfctOstraleSetPointDirect(EfctOstraleWork* work, zuFVec* point1, zuFVec* point2);
void EfctOstraleUpdate(EfctOstraleWork* work, float realTime);
void EfctOstraleRender(EfctOstraleWork* work);
void EfctOstraleFadeOut(EfctOstraleWork* work, float time);
void EfctOstraleFadeIn(EfctOstraleWork* work, float time, int currentStart);
void EfctOstraleResetFade(EfctOstraleWork* work);
// Point no (1: edge 2, else edge 1) of strip position pNo (0 = newest); a
// pNo outside the ring reads the head.
zuFVec* EfctOstraleGetPos(EfctOstraleWork* work, int no, int pNo);
zuFVec* EfctOstraleGetNewPos(EfctOstraleWork* work, int pNo);
void EfctOstraleSetFlg(EfctOstraleWork* work, int flg, int mode);
int EfctOstraleCheckFlg(EfctOstraleWork* work, int flg);

void EfctOstraleModuleInit();
void EfctOstraleModuleQuit();
