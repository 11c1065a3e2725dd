// Ship waves (53, "sw00"): bow waves left on the sea by a moving ship. Marks
// are emitted on an ellipse around the ship, one at a time at random points
// or as a ring of 30, lie flat at the sea height, move with the ship, grow
// outward, widen and fade. The ship-wave control (54, "swefct") is a magic
// control drawn from the pre-shadow list, so its waves lie under shadows and
// characters; the map-effect loader hands it the map's sea height.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "zu/zu_vector.h"

struct EfctShipWaveInitData;
struct EfctCtrl2DObj;

constexpr int EFCT_TYPE_SHIP_WAVE = 53;
constexpr int EFCT_TYPE_SHIP_WAVE_CONTROL = 54;
constexpr int EFCT_SHIP_WAVE_OBJ_MIN = 32;
// The marks one wave keeps and draws a frame: a stored maxNum past it (up to
// 65,535) is held to it.
constexpr int EFCT_SHIP_WAVE_OBJ_MAX = 4096;
constexpr int EFCT_SHIP_WAVE_RING_NUMS = 30;

// Bits of the stored flg.
enum : u16 { EFCT_SHIP_WAVE_COLOR_KEY = 0x1, EFCT_SHIP_WAVE_RING = 0x2 };

struct EfctShipWaveObj {
    u32 flg;      // nonzero: alive (single mode)
    float timer;  // age
    zuFVec pos;   // centre on the sea
    zuFVec vel;   // unit outward normal of the ellipse
    zuFVec vt;    // unit tangent (single mode)
};

struct EfctShipWaveWork {
    EfctHeader header;
    int flg;
    EfctShipWaveInitData* initData;
    EfctCtrl2DObj* texCtrl2D;
    EfctShipWaveObj* shipWaveObj;
    int shipWaveObjMax;
    zuFVec pos;         // ship position last seen, y 0
    float rotate;       // heading last seen, radians
    float dt;           // last frame step
    float time;         // since the last emission
    float createTime;   // what the next emission waits for
    int mode;           // 0 single, 1 ring
    int allWaveFlg;     // a ring is alive
    float allWaveTimer;
    float sea_height;
};

EfctHeader* EfctShipWaveCreate(void* initData);
int EfctShipWaveUpdate(EfctHeader* header, float step);
int EfctShipWaveRender(EfctHeader* header);
int EfctShipWaveDestroy(EfctHeader* header);
int EfctShipWaveStart(EfctHeader* header);
int EfctShipWaveStop(EfctHeader* header);
int EfctShipWaveRestart(EfctHeader* header);
int EfctShipWaveWarp(EfctHeader* header);
void* EfctShipWaveUnserialize(void* initData, int allocFlg);
int EfctShipWaveAttachECW();
int EfctShipWaveEEditParamAttachECW();
// Gives every ship-wave child of the instance the sea height.
void EfctShipWaveSetSeaHeight(EfctHeader* header, float height);

EfctHeader* EfctShipWaveControlCreate(void* initData);
int EfctShipWaveControlStart(EfctHeader* header);
int EfctShipWaveControlAttachECW();
int EfctShipWaveControlEEditParamAttachECW();

// Emission and the colour at a time (0 to 1 per channel).
void _efctShipWaveMakeSingle(EfctShipWaveWork* work);
void _efctShipWaveMakeAll(EfctShipWaveWork* work);
zuFVec _efctShipWaveGetColor(const EfctShipWaveWork* work, float t);
