// The second-form ribbon: the trail of one moving point. Its owner hands it
// the point and a height each frame; the work makes the second edge itself
// (or a direction for the billboard form), keeps the history newest first,
// colours it from key-framed head and tail colours and draws it as one strip.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_ostrale2_epu.h"
#include "src/game/g_bezier.h"
#include "zu/zu_vector.h"

// State bits of EfctOstrale2Work::flg: those of the first-form ribbon.
enum : int {
    EFCT_OSTRALE2_FLG_TEX = static_cast<int>(0x80000000u),
    EFCT_OSTRALE2_FLG_RUN = 0x40000000,
    EFCT_OSTRALE2_FLG_DISP = 0x20000000,
    EFCT_OSTRALE2_FLG_FADE_OUT = 0x10000000,
    EFCT_OSTRALE2_FLG_CURVE = 0x08000000,
    EFCT_OSTRALE2_FLG_FADE_IN = 0x04000000,
    EFCT_OSTRALE2_FLG_STOP_MASK = 0x74000000,
};

// Bits of EfctOstrale2InitData::flg.
enum : u32 {
    EFCT_OSTRALE2_INIT_MIN_LENGTH = 0x1,   // short segments stretched to minLength x 50
    EFCT_OSTRALE2_INIT_BILLBOARD = 0x4,    // one point line turned toward the camera
};

struct EfctOstrale2Work {
    int flg;
    float timer;                 // seconds since start: texture and colour key time
    u_char currentPointNums;
    u_char objNo;
    u_char alpha;                // fade alpha, 0x80 = 1.0
    u_char blendMode;
    EfctOstrale2InitData* initData;
    EfctCtrl2DObj* efctCtrl2D;   // owned
    zuFVec* point1;              // newest first; the point block starts here
    zuFVec* point2;              // billboard form: unit directions
    zuFVec newPoint1, newPoint2;
    gKeyControl* point1Inter;    // curve mode only, owned
    gKeyControl* point2Inter;
    zuFVec* st;
    float fadeRate;
    EfctColorVector topColor, bottomColor;
    zuFVec lastVec;              // smoothed unit normal of the path
    float h;
    u_int* rgba;
    void* tex;
    void* anim;
};

EfctOstrale2Work* EfctOstrale2Create(EfctOstrale2InitData* initData);
// The point pairs one trail of the record may hold and draw a frame (its
// points, with the curve steps between them as one packet holds them); 0
// for a record that makes no trail.
int EfctOstrale2PairsMax(const EfctOstrale2InitData* initData);
// Refuses a trail of fewer than 2 points: the work is left without arrays.
EfctOstrale2Work* EfctOstrale2Init(EfctOstrale2Work* work, EfctOstrale2InitData* initData);
void EfctOstrale2Clear(EfctOstrale2Work* work);
void EfctOstrale2Destroy(EfctOstrale2Work* work);
void EfctOstrale2Start(EfctOstrale2Work* work);
// The newest pair of edge points, given or made from one point and a height.
void EfctOstrale2SetPointDirect(EfctOstrale2Work* work, const zuFVec* point1, const zuFVec* point2);
void EfctOstrale2CulcPos(EfctOstrale2Work* work, const zuFVec* newPos, float h);
void EfctOstrale2Update(EfctOstrale2Work* work, float realTime);
void EfctOstrale2Render(EfctOstrale2Work* work);

// Trails drawn into shared packets: each trail writes what EfctOstrale2Render
// would, in order, and a packet is sent only when the next trail does not
// fit it or at the end, so many trails cost one send. Begin takes the bytes
// of the trails to come (the sum of their EfctOstrale2RenderBytes), which
// sizes the packets (at most 32 KiB each).
struct EfctOstrale2Batch {
    EfctGifPacket pk;
    bool open;
    int rest;   // bytes still to come
};
// What a draw of the trail asks the pool for; 0 when it draws nothing.
int EfctOstrale2RenderBytes(const EfctOstrale2Work* work);
void EfctOstrale2BatchBegin(EfctOstrale2Batch* batch, int bytes);
void EfctOstrale2BatchRender(EfctOstrale2Batch* batch, EfctOstrale2Work* work);
void EfctOstrale2BatchEnd(EfctOstrale2Batch* batch);
void EfctOstrale2FadeOut(EfctOstrale2Work* work, float time);
// Point no (1: edge 2, else edge 1) of position pNo (0 = newest); a pNo
// outside the trail reads the newest.
zuFVec* EfctOstrale2GetPos(EfctOstrale2Work* work, int no, int pNo);
zuFVec* EfctOstrale2GetNewPos(EfctOstrale2Work* work, int pNo);
void EfctOstrale2SetFlg(EfctOstrale2Work* work, int flg, int mode);
int EfctOstrale2CheckFlg(EfctOstrale2Work* work, int flg);

void EfctOstrale2ModuleInit();
void EfctOstrale2ModuleQuit();
