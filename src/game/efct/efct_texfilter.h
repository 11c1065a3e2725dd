// The texture filter effect type (42, "tf00"): a frame of a 2D animation, or
// a plain colour, laid over the screen around its centre, moved, scaled,
// turned and tinted by keys over the instance time. Layouts: one rectangle,
// four mirrored quadrants of a quarter image, a turned rectangle as a fan,
// and the turned mirrored fan.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_key.h"

struct gKeyControl;
struct EfctCtrl2DObj;
struct EfctTexFilterInitData;

constexpr int EFCT_TYPE_TEX_FILTER = 42;
constexpr int EFCT_TEX_FILTER_PACKET_SIZE = 0x400;

// Bits of the stored flg.
enum : u16 {
    EFCT_TEX_FILTER_MIRROR = 0x1,
    EFCT_TEX_FILTER_DRAW = 0x2,
    EFCT_TEX_FILTER_ROTATE = 0x4,
    EFCT_TEX_FILTER_NO_TEX = 0x8,
};

struct EfctTexFilterPosKey {
    s16 inTanType;
    s16 outTanType;
    float time;
    float x, y, z;
};
static_assert(sizeof(EfctTexFilterPosKey) == 20);

struct EfctTexFilterScaleKey {
    s16 inTanType;
    s16 outTanType;
    float time;
    float width, height;
};
static_assert(sizeof(EfctTexFilterScaleKey) == 16);

struct EfctTexFilterWork {
    EfctHeader header;
    int flg;
    EfctTexFilterInitData* initData;
    EfctCtrl2DObj* efctCtrl2D;
    gKeyControl* posKeyWork;     // x, y, z
    gKeyControl* scaleKeyWork;   // width, height
    EfctColorVector color;       // tint of the current frame
    float angle;
};

EfctHeader* EfctTexFilterCreate(void* initData);
int EfctTexFilterRender(EfctHeader* header);
int EfctTexFilterDestroy(EfctHeader* header);
int EfctTexFilterStop(EfctHeader* header);
void* EfctTexFilterUnserialize(void* initData, int allocFlg);
int EfctTexFilterAttachECW();
int EfctTexFilterEEditParamAttachECW();
gKeyControl* EfctTexFilterPosKeyInit(const EfctTexFilterPosKey* keys, int keyNums);
gKeyControl* EfctTexFilterScaleKeyInit(const EfctTexFilterScaleKey* keys, int keyNums);
// GS ALPHA of a blend mode; unknown modes blend as 0.
u_long EfctTexFilterAlphaOf(int blendMode);
// The passes, textured and plain: each queues one packet.
int _efctTexFilterAddFunc(void* data);
int _efctTexFilterNoTexAddFunc(void* data);
