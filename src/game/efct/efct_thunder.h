// The lightning work: one branched bolt generated once from a start point, an
// end point and its stored parameters, kept as a depth-first list of
// polylines, and drawn as camera-facing bands.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_thunder_epu.h"
#include "zu/zu_vector.h"

// Bits of EfctThunderInitData::flg and EfctThunder::flg.
enum : u16 {
    EFCT_THUNDER_GROUND_STRIKE = 0x20,   // branches strike down to the ground
    EFCT_THUNDER_END_FADE = 0x200,       // every bolt's end drawn transparent
    EFCT_THUNDER_START_FADE = 0x400,     // the main bolt's start drawn transparent
};

// Generator forms.
enum {
    EFCT_THUNDER_PLANE = 0,    // flat, in the xy plane
    EFCT_THUNDER_EVEN = 1,     // even steps with a small jitter
    EFCT_THUNDER_SHRINK = 2,   // each step a random part of the rest
};

constexpr int EFCT_THUNDER_LEVEL_MAX = 4;
// The most nodes a bolt holds (its count is 16 bits).
constexpr int EFCT_THUNDER_NODE_MAX = 65535;
// The most nodes of all the bolts of one work. Long branches of long
// branches multiply (a stored branch-length rate far above 1 makes every
// branch longer than its parent): a branch that would pass this count is not
// made, as a branch whose record could not be had. A main bolt has at most
// 255 nodes and its branches some dozens each.
constexpr int EFCT_THUNDER_WORK_NODE_MAX = 8192;

struct EfctThunderNode {
    zuFVec pos;        // world position after generation, w 1
    float pow;         // width at the node
    EfctThunderNode* next;
    u_char use, node;
    u_char fusi;       // 1 on the end nodes of forms 1 and 2
    u_char pad1;
};

struct EfctThunder {
    u_short num_v;       // nodes
    u_short k_num_v;
    EfctThunderNode* node;
    float pow;           // width
    char level;          // branching depth left
    char generation;     // 0 for a main bolt not treated as a branch
    char idx;
    u_char use;
    u_short flg;
    u_short sPad;
    EfctThunder* next;
};

struct EfctThunderWork {
    EfctThunderInitData* initData;   // not owned
    u_short flg;
    u_char use, objNums;
    EfctThunder* top;                // the main bolt, head of the list, owned
    EfctThunder* end;                // last record of the list
    EfctFrame* frame;
    EfctColorVector col;
    EfctCtrl2DObj* efctCtrl2D;       // the owner's, not owned
    zuMat* mat;                      // local to world, set by the owner before drawing
    int nodeNums;                    // nodes of every bolt of the list, at most nodeMax
    int nodeMax;                     // at most EFCT_THUNDER_WORK_NODE_MAX
};

EfctThunderWork* EfctThunderWorkCreate(zuFVec* start, zuFVec* end, EfctThunderInitData* initData,
                                       EfctCtrl2DObj* efctCtrl2D, int thunderType, float powRate);
// As EfctThunderWorkCreate, its bolts holding at most nodeMax nodes in all
// (cut to EFCT_THUNDER_WORK_NODE_MAX): an owner of many works shares its
// budget among them.
EfctThunderWork* EfctThunderWorkCreateWithin(zuFVec* start, zuFVec* end, EfctThunderInitData* initData,
                                             EfctCtrl2DObj* efctCtrl2D, int thunderType, float powRate, int nodeMax);
void EfctThunderWorkDestroy(EfctThunderWork* thunderWork);
EfctThunder* EfctThunderInit(EfctThunderWork* thunderWork, zuFVec* start, zuFVec* end, int nodeNums, int level,
                             float pow, int generation, int thunderType, int flg);
EfctThunderNode* EfctThunderNodeCreate(int nums);
int EfctThunderNodeFree(EfctThunderNode** topNode);
void EfctThunderFree(EfctThunder* thunder);
void EfctThunderFreeMain(EfctThunder* thunder);
// Forms 1 and 2 over the points pos[0] (start) and pos[p_num - 1] (end): 0
// for a bolt of fewer than 3 nodes.
int EfctThunderPointInit1(EfctThunder* thunder, zuFVec* pos, int* num_v, int p_num, EfctThunderWork* thunderWork);
int EfctThunderPointInit2(EfctThunder* thunder, zuFVec* pos, int* num_v, int p_num, EfctThunderWork* thunderWork);
// Form 0: 0 for a bolt of fewer than 2 nodes.
int EfctPlaneThunderPointInit(EfctThunder* thunder, zuFVec* start, zuFVec* end, EfctThunderWork* thunderWork);
int EfctThunderCulcEndPoint(zuMat* m, zuFVec* start, float dist, zuFVec* end, float rot, int idx);
char* EfctThunderInitDataUnserialize(void* thisData, int allocFlg);

// Draws the work in one colour (alpha 0x80 = 1.0) through a scratchpad
// packet; st holds animNums texture rectangles stepped through per segment.
void EfctThunderDisp1(EfctThunderWork* thunderWork, u_int rgba, int texFlg, u_long* texTransTag, zuFVec* st,
                      int animNums, int zWrite, int blendMode, int testMode);
