// A particle system: one heap block holding the work and its particle table,
// one emitter, optional force fields and one renderer. Built from stored
// particle-work init data, started, updated once per frame and drawn.
#pragma once
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle_epu.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctFrame;
struct EfctForceFieldWork;
struct SubCharacter;

// Work flags.
enum : u32 {
    PARTICLE_WORK_EMITTING = 0x1,
    PARTICLE_WORK_END = 0x2,
    PARTICLE_WORK_ENDING = 0x10,        // unnamed: the end test takes it as a fade-out
    PARTICLE_WORK_FADE_OUT = 0x20,
    PARTICLE_WORK_LOOP = 0x40,
    PARTICLE_WORK_STOP_TIMER = 0x100,
    PARTICLE_WORK_USE_EMIT_MAX = 0x200,
    PARTICLE_WORK_TRANSPARENCY = 0x800,
    PARTICLE_WORK_KEEP_ALPHA = 0x1000,
    PARTICLE_WORK_ALPHA_ANIME = 0x2000,
    PARTICLE_WORK_ACTIVE = 0x20000,
};

// Particle flags; a start sets exactly 0x17.
enum : u8 {
    PARTICLE_ALIVE = 0x01,
    PARTICLE_RENDER = 0x02,
    PARTICLE_UPDATE = 0x04,
    PARTICLE_FORCE = 0x10,
    PARTICLE_ANIM_END = 0x20,
};

struct EfctParticle {
    u8 flag;
    u8 renderFlag;              // the renderer's
    u8 noIndex, dispNo, colNo;  // the renderer's key cursors
    u8 ageScale;                // sixteenths: the age advances by realTime * ageScale / 16
    u16 baseScale;              // size * 512
    s16 cRot;                   // radians * 256, within -804 .. 804
    s16 dRot;                   // radians per second * 256
    u8 emitterNo;
    u8 fadeAlpha;
    u16 id;                     // slot index
    float m;
    float timer;                // age
    float dt;                   // step of the last update
    zuFVec pos, vel, force;
    s16 paramRand[4];
    zuSVec axis;
    EfctParticle* next;         // render list
};

typedef void (*EfctParticleDeadFunc)(EfctParticleWork*);

struct EfctParticleWork {
    u32 flag;
    u16 particleNum;            // live particles of the last table update
    u16 particleNumMax;
    u16 particleEmitMax;        // cap under PARTICLE_WORK_USE_EMIT_MAX
    float realTime;
    float totalTime;
    float birthTime;            // rate accumulator, or countdown to the next burst
    float loopStartTime, loopLastTime;
    float birthRate;
    float fadeRate;
    EfctParticle* particleTable;
    EfctParticle* lastAccessParticle;   // every record before it is alive
    EfctParticle* renderTop;
    EfctFrame* centerPosFrame;
    u8 myEmitter;
    u8 fadeAlpha;
    u8 targetAlpha;
    EfctEmitterWork* emitterWork;
    EfctEmitterWork emitter;
    EfctForceFieldWork* forceFieldWork;
    EfctParticleRenderWork renderWork;
    EfctParticleDeadFunc deadFunc;
    EfctParticleData* particleData;
    float transparency_start, transparency_end;
    u32 heapCharge;             // charged to the instances' budget, given back at destruction
};

// Shape-key reads a particle work may make a frame: every birth (at most
// pNumMax a frame) looks its place up among the emitter's keys. A work
// whose emitter has more keys than its share is refused.
constexpr u64 EFCT_PARTICLE_SHAPE_KEY_READ_MAX = 1u << 22;

// Creation and stored data.
EfctParticleWork* EfctParticleWorkCreate(EfctParticleData* ptclInitData);
EfctParticleWork* EfctParticleWorkCreateFromInitData(EfctParticleWorkInitData* ptclInitData);
EfctParticleWork* EfctParticleWorkCreateAll(EfctParticleData* ptclInitData, EfctEmitterInitData* emitterInitData,
                                            EfctInitData** ffInitData, EfctParticleRenderInitData* renderInitData);
EfctParticleWork* EfctParticleWorkDestroy(EfctParticleWork* pWork);
// 1 when the stored parameters can drive a work: a known age type, the size,
// rate and rotation keys present.
int EfctParticleDataUsable(const EfctParticleData* data);
char* EfctParticleWorkInitDataUnserialize(void* initData, int allocFlg);
char* EfctParticleDataUnserialize(u32 offset, char* top, int allocFlg);
void* EfctParticleDataUnserializeBPerKey(void* source, void* dest, int allocFlg);
char* EfctParticleFFTableUnserialize(u32 offset, void* ptclInitData, int allocFlg);
void EfctParticleFFTableDestroy(EfctInitData** table);

// Flags and particles.
int EfctParticleWorkCompareFlg(EfctParticleWork* work, u32 flag);
int EfctParticleWorkCheckFlg(EfctParticleWork* work, u32 flag);
EfctParticleWork* EfctParticleWorkSetFlg(EfctParticleWork* work, u32 flag, int mode);
EfctParticle* EfctParticleWorkSetAllParticleFlg(EfctParticleWork* work, int flg, int mode);
void EfctParticleWorkKillAll(EfctParticleWork* work);

// Life cycle.
EfctParticleWork* EfctParticleWorkStartAnim(EfctParticleWork* work);
EfctParticleWork* EfctParticleWorkStartEmitting(EfctParticleWork* work);
EfctParticleWork* EfctParticleWorkStopEmitting(EfctParticleWork* work);
int EfctParticleWorkRestart(void* work);
void EfctParticleWorkSetFadeOut(EfctParticleWork* work, float time);
void EfctParticleWorkSetFadeAlpha(EfctParticleWork* work, float fadeRate);
void EfctParticleWorkSetFadeAlphaAnime(EfctParticleWork* work, float fadeRate, float time);
// One step of an alpha animation: |rate| x realTime, truncated to a 16-bit
// integer, toward target and never past it (the step's direction is that of
// the target, whatever alpha it started from). True once alpha is target.
bool EfctParticleAlphaStep(u8* alpha, u8 target, float rate, float realTime);

// Per frame.
int EfctParticleWorkUpdate(void* work, float realTime);
void EfctParticleWorkRender(EfctParticleWork* work);
int EfctParticleWorkMovePartcles(EfctParticleWork* work, EfctForceFieldWork* ffWork, float realTime);
int EfctParticleWorkMovePartcles2(EfctParticleWork* work, float realTime);
void EfctParticleWorkUpdateRenderList(EfctParticleWork* work);
void EfctParticleWorkWarpParticles(EfctParticleWork* work, zuMat* warpMat);

// Emitter and renderer access.
EfctFrame* EfctParticleWorkGetEmitterFrame(EfctParticleWork* work);
int EfctParticleWorkGetEmitterType(EfctParticleWork* work);
int EfctParticleWorkGetMaxNums(EfctParticleWork* work);
void EfctParticleWorkSetChara(EfctParticleWork* work, int charaID, SubCharacter* subChara);
EfctParticleRenderWork* EfctParticleWorkGetRenderWork(void* work, EfctParticleRenderWork** renderWork);
EfctParticleRenderWork* EfctParticleWorkSetRenderWork(void* work, EfctParticleRenderWork* render);
int EfctParticleWorkSetFakeTex(EfctParticleWork* work, int objNo, u32 fakeTexNo);
u32 EfctParticleWorkResetFakeTex(EfctParticleWork* work, int objNo);
void EfctParticleWorkSetFakeCtrl2DObj(EfctParticleWork* work, void* ctrl2dObj);
EfctFrame* EfctParticleWorkGetTargetFrame(EfctParticleWork* work);
void EfctParticleWorkSetTargetParent(EfctParticleWork* work, EfctFrame* parent);
void EfctParticleWorkSetPreRenderFunc(EfctParticleWork* work, EfctPPreRenderFunc renderFunc, void* data);
void EfctParticleWorkSetPostRenderFunc(EfctParticleWork* work, EfctPPostRenderFunc renderFunc, void* data);

// Draw state of the particle pass for the renderers.
void EfctgParticleAlphaModeSet(int mode);
void EfctgParticleTestModeSet(int mode);
void EfctgParticleZWriteModeSet(int zwrite);
enum { EFCT_TEST_MODE_NORMAL = 0, EFCT_TEST_MODE_NO_DEPTH = 1 };

// Emission and ageing (the per-particle half).
int EfctParticleWorkEmittingCore(EfctParticleWork* particleWork, EfctEmitterWork* emitterWork, float realTime,
                                 float totalTime, float* birthTime, u16* pNums, int pNumMax);
int EfctParticleWorkEmitting(EfctParticleWork* particleWork, EfctEmitterWork* emitterWork, float realTime,
                             float totalTime, float* birthTime, u16* pNum, u16 pNumMax);
int EfctParticleWorkEmittingBySelfEmitter(EfctParticleWork* particleWork, float realTime, float totalTime,
                                          float* birthTime);
int EfctParticleWorkEmittingCore2(EfctParticleWork* particleWork, EfctEmitterWork* emitterWork, zuFVec* vel,
                                  float realTime, float totalTime, float* birthTime, u16* pNums, int pNumMax);
int EfctParticleWorkEmitting2(EfctParticleWork* particleWork, EfctEmitterWork* emitterWork, zuFVec* vel,
                              float realTime, float totalTime, float* birthTime, u16* pNums, int pNumMax);
void EfctEmitterGetBirthVel(EfctBirthVelKey* birthVelKeyTop, int birthVelKeyNum, float time, float* vel,
                            float* velChange, float* velEmission);
EfctParticle* EfctParticleWorkGetFreeParticle(EfctParticleWork* particleWork);
void EfctParticleReserve(EfctParticle* particle);
EfctParticle* EfctParticleStart(EfctParticle* particle, zuFVec* pos, zuFVec* vel, float cRot, float dRot,
                                float ageScale, float baseScale, u8 fadeAlpha, float mass, float dt);
int EfctParticleTableUpdate(EfctParticleWork* particleWork, float realTime);
int EfctParticleTableUpdateNormalType(EfctParticleWork* particleWork, float realTime);
int EfctParticleTableUpdateAnimType(EfctParticleWork* particleWork, float realTime);
int EfctParticleTableUpdateEternalType(EfctParticleWork* particleWork, float realTime);
EfctParticle* EfctParticleTableMove(EfctParticleWork* particleWork, float realTime);
EfctParticle* EfctParticleTableUpdateRenderList(EfctParticleWork* particleWork);
void EfctParticleWorkCulcForceFieldCore(EfctParticleWork* particleWork, EfctForceFieldWork* ffWork, float realTime);
void EfcParticleWorkCulcForceField(EfctParticleWork* particleWork, EfctForceFieldWork* ffWork, float realTime);
