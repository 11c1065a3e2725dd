// The shock-wave ring renderers (render types 3 and 9): every particle a band
// between two keyed circles, each with its own radius and height, textured
// from a 2D animation or plain, optionally wavy. Type 9 adds arcs with a
// random start, full per-band matrices and two modes drawing the band with
// the captured screen.
#pragma once
#include "src/game/efct/efct_p_r_sonic_b_epu.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctCtrl2DObj;
struct EfctParticle;
struct EfctParticleRenderWork;
struct gKeyControl;

// flg bits.
enum : u16 {
    EFCT_P_R_SONIC_SIDE_FADE = 0x0040,
    EFCT_P_R_SONIC_OWN_CAPTURE = 0x0080,
    EFCT_P_R_SONIC_ARC = 0x0100,
    EFCT_P_R_SONIC_WAVE = 0x0400,
    EFCT_P_R_SONIC_LAP = 0x0800,
    EFCT_P_R_SONIC_FADE_A = 0x1000,
    EFCT_P_R_SONIC_FADE_B = 0x2000,
    EFCT_P_R_SONIC_NO_TEX = 0x4000,
    EFCT_P_R_SONIC_Z_WRITE = 0x8000,
};

enum {
    EFCT_TEX_MAP_NORMAL = 0,
    EFCT_TEX_MAP_UV_TWIST = 1,
    EFCT_TEX_MAP_UV_SCROLL = 2,
    EFCT_TEX_DIST_SCALING = 3,
    EFCT_TEX_DIST_TWIST = 4,
    EFCT_TEX_MAP_TYPE_NUMS = 5,
};

// Type 3: bands a batch before the 128 KiB packet limit, the limit, and the
// largest band taken at all.
constexpr int EFCT_SONIC_B_BATCH = 45;
constexpr u64 EFCT_SONIC_B_PACKET_MAX = 0x20000;
constexpr u64 EFCT_SONIC_B_BAND_MAX = 0x100000;
// Type 9: bands a batch.
constexpr int EFCT_SONIC_B2_BATCH = 48;

struct EfctSonicBoomWork {
    s32 type;
    u8 objNo;
    u8 alpha;
    u8 blendMode;
    u8 objNoNums;
    u8 version;  // 0 type 3, 1 type 9
    void* initData;
    EfctCtrl2DObj* efctCtrl2D;
    EfctCtrl2DObj* fakeEfctCtrl2D;
    gKeyControl* upperWControl;
    gKeyControl* lowerWControl;
    gKeyControl* upperHControl;
    gKeyControl* lowerHControl;
    gKeyControl* divideSheetaControl;
    float fadeRate;
    u_int* rgba;
    void* tex;
    void* anim;
    u_long* texTransTag;
    zuMat* mat;
    float divideSheeta;
};

// The bytes of one type 3 band of the given segments, and the bands of a
// batch (0: the band is too large to draw).
u64 EfctSonicBoomBandBytes(int w_seg, int h_seg);
int EfctSonicBoomBatchBands(int w_seg, int h_seg);

void* EfctSonicBoomCreate(EfctParticleRenderWork* renderWork);
void* EfctSonicBoomCreate2(EfctParticleRenderWork* renderWork);
void* EfctSonicBoomDestroy(EfctParticleRenderWork* renderWork);
void EfctSonicBoomRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
void EfctSonicBoom2SetFake2DObjCtrl(void* renderWork, void* obj);
char* EfctSonicBoomUnserialize(u32 offset, char* top, int allocFlg);
char* EfctSonicBoomUnserialize2(u32 offset, char* top, int allocFlg);
void* EfctSonicBoomInitData2TexParamDataUnserialize(void* work, int allocFlg);
gKeyControl* EfctSonicBoomWKeyCreate(const EfctSonicBoomWKeyData* keys, int keyNums);
gKeyControl* EfctSonicBoomHKeyCreate(const EfctSonicBoomHKeyData* keys, int keyNums);
void EfctSonicBoomWKeyDestroy(gKeyControl* keyControl);
void EfctSonicBoomHKeyDestroy(gKeyControl* keyControl);
void EfctSonicBoomGetWaveParam(float* dSheeta1, float* dSheeta2, const EfctSonicBoomInitData* initData, float time);
void EfctSonicBoomGetWaveParam2(float* dSheeta1, float* dSheeta2, const EfctSonicBoomInitData2* initData, float time);
int EfctSonicBoomRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
int EfctSonicBoomRender2(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
int EfctSonicBoomRender2New(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
