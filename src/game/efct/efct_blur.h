// The character blur type (40, "bl00"): afterimages of one character of the
// running magic control, captured every frame and stamped with falling
// alpha along its recent positions (normal mode), along a direction on the
// screen (directional) or along a direction in its own frame (local
// directional).
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_blur_epu.h"
#include "zu/zu_vector.h"

struct EfctCtrl2DObj;
struct SubCharacter;

constexpr int EFCT_BLUR_TYPE = 40;
constexpr int EFCT_BLUR_NUMS_MAX = 29;

// Init-data flags.
enum : u16 {
    EFCT_BLUR_FLG_HIDE = 0x2,          // the character hidden while the blur runs
    EFCT_BLUR_FLG_BOX_SIZE = 0x4,      // capture size from the model's bounding box
    EFCT_BLUR_FLG_CTRL_FLG = 0x8,      // control-work flag 0x100 held while running
    EFCT_BLUR_FLG_STAMP_SCALE = 0x10,  // draw scale grows stamp by stamp
    EFCT_BLUR_FLG_Z16 = 0x20,          // 16-bit Z mode while running
    EFCT_BLUR_FLG_Z_WRITE = 0x40,      // stamps write Z
};

enum { EFCT_BLUR_MODE_NORMAL = 0, EFCT_BLUR_MODE_DIR = 1, EFCT_BLUR_MODE_LOCAL_DIR = 2, EFCT_BLUR_MODE_NUMS = 3 };

struct EfctBlurOffsetKey {
    s32 interType;
    float time;
    float x, y, z;
};
static_assert(sizeof(EfctBlurOffsetKey) == 20);
struct EfctBlurCaptureSizeKey {
    s32 interType;
    float time;
    float width, height;
};
static_assert(sizeof(EfctBlurCaptureSizeKey) == 16);
struct EfctBlurTexSizeKey {
    s32 interType;
    float time;
    s32 width, height;
};
static_assert(sizeof(EfctBlurTexSizeKey) == 16);
struct EfctBlurDirKey {
    s32 interType;
    float time;
    float x, y, z;
};
static_assert(sizeof(EfctBlurDirKey) == 20);
struct EfctBlurOverlapTexPosKey {
    s32 interType;
    float time;
    float x, y;
};
static_assert(sizeof(EfctBlurOverlapTexPosKey) == 16);
struct EfctBlurDrawTexScaleKey {
    s32 interType;
    float time;
    float x, y;
};
static_assert(sizeof(EfctBlurDrawTexScaleKey) == 16);
struct EfctBlurAnimFrameKey {
    s32 interType;
    float time;
    s32 frame;
};
static_assert(sizeof(EfctBlurAnimFrameKey) == 12);

struct EfctBlurWork {
    EfctHeader header;
    int flg;
    EfctBlurInitData* initData;
    int kind;
    float timer;           // since the last recorded position
    u8 initialized;        // the position history is filled
    int blurNums;          // the stored count, at most EFCT_BLUR_NUMS_MAX
    zuFVec* posWork;       // blurNums entries, newest first
    zuFVec dir;
    EfctCtrl2DObj* efctCtrl2D;   // the overlap texture's animation, or null
};

void EfctBlurAttachECW();
int EfctBlurEEditParamAttachECW();

EfctHeader* EfctBlurCreate(void* initData);
int EfctBlurUpdate(EfctHeader* header, float dt);
int EfctBlurRender(EfctHeader* header);
int EfctBlurDestroy(EfctHeader* header);
int EfctBlurStart(EfctHeader* header);
int EfctBlurStop(EfctHeader* header);
void* EfctBlurUnserialize(void* initData, int allocFlg);

// The stamps' blend of blend mode 0 normal, 1 add, 2 subtract, 3 (Cs - Cd)
// As; other values the normal one.
void EfctBlurSetAlphaBlend(int blendMode);
// For a capture the caller has begun on scp: 16-bit buffers, the half size
// of the model's bounding box on screen and a texture to match.
void EfctBlurSetCapsizeByBoundingBox(SubCharacter* scp);
