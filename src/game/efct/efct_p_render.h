// The renderer part of a particle work: the render type's dispatch and the
// render pass of one particle work with its hooks.
#pragma once
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_p_render_epu.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctFrame;
struct EfctParticle;
struct EfctParticleRenderWork;

// Render types.
enum {
    EFCT_P_POINT = 0,
    EFCT_P_LINE = 1,
    EFCT_P_ANIM = 2,
    EFCT_P_SONIC_B = 3,
    EFCT_P_SPARK = 4,
    EFCT_P_OVERLAP_ANIM = 5,
    EFCT_P_DIST = 6,
    EFCT_P_SPHERICAL_SONIC = 7,
    EFCT_P_GROUND_SONIC = 8,
    EFCT_P_NEW_SONIC_B = 9,
    EFCT_P_MODEL = 10,
    EFCT_P_EFCT = 11,
    EFCT_P_PLATE = 12,
    EFCT_P_OSTRALE = 13,
    EFCT_P_THUNDER = 14,
    EFCT_P_SPARK2 = 15,
    EFCT_P_FOG = 16,
    EFCT_P_SPLIT = 17,
    EFCT_P_KIND_NUMS = 18,
};

// Debug drawing bits of EfctParticleRenderWork::flg.
enum : u16 {
    EFCT_P_RENDER_DEBUG = 0x1,
    EFCT_P_RENDER_DEBUG_VEL = 0x2,
    EFCT_P_RENDER_DEBUG_FORCE = 0x4,
    EFCT_P_RENDER_DEBUG_MASS = 0x8,
};

// The renderer contract: the slots of the dispatch tables by render type.
typedef int (*EfctPRenderFunc)(void* renderWork, zuMat* mat, EfctParticle* particle, int particleNums);
typedef void (*EfctPPreRenderFunc)(EfctParticleRenderWork*);
typedef void (*EfctPPostRenderFunc)(EfctParticleRenderWork*);

struct EfctParticleRenderWork {
    u16 flg;                            // debug drawing bits
    u16 nums;                           // the particle work's pNumMax
    EfctParticleRenderInitData* initData;   // null: no renderer
    void* renderWork;                   // the renderer's own work
    EfctFrame* frame;                   // the emitter frame
    EfctPRenderFunc renderFunc;
    EfctPPreRenderFunc preRenderFunc;
    EfctPPostRenderFunc postRenderFunc;
    void* preRenderFuncData;
    void* postRenderFuncData;
};

typedef void* (*EfctPRenderWorkCreateFunc)(EfctParticleRenderWork*);
typedef void* (*EfctPRenderWorkDestroyFunc)(EfctParticleRenderWork*);
typedef void (*EfctPRenderWorkInitParticleFunc)(EfctParticleRenderWork*, EfctParticle*);
typedef int (*EfctPRenderWorkUpdateFunc)(void* renderWork, EfctParticle*, float realTime);
typedef int (*EfctPRenderWorkKillFunc)(void* renderWork, EfctParticle*);
typedef int (*EfctPRenderWorkSetFakeTexFunc)(EfctParticleRenderWork*, int objNo, u32 fakeTexNo);
typedef u32 (*EfctPRenderWorkResetFakeTexFunc)(EfctParticleRenderWork*, int objNo);
typedef void (*EfctPRenderWorkSetFakeCtrl2DObjFunc)(void* renderWork, void* ctrl2dObj);
typedef char* (*EfctPRenderWorkUnserializeFunc)(u32 offset, char* top, int allocFlg);

// The opening of a renderer's create: a zeroed work of the renderer's own
// type attached to the render work, its `initData` the renderer's record.
// Null, with nothing attached, without a render work or its init data.
template <class Work>
Work* EfctPRenderWorkAttach(EfctParticleRenderWork* renderWork) {
    if (!renderWork || !renderWork->initData) return nullptr;
    auto* work = static_cast<Work*>(EfctControlWorkCalloc(1, static_cast<int>(sizeof(Work)), __func__));
    if (!work) return nullptr;
    renderWork->renderWork = work;
    work->initData = static_cast<decltype(work->initData)>(renderWork->initData->renderInitData.get());
    return work;
}

// The opening of a renderer's destroy: its work and render function taken
// from the render work, so that nothing draws with the freed work and a
// second destroy finds nothing. Returns the work, null when there was none.
template <class Work>
Work* EfctPRenderWorkDetach(EfctParticleRenderWork* renderWork) {
    if (!renderWork) return nullptr;
    auto* work = static_cast<Work*>(renderWork->renderWork);
    renderWork->renderFunc = nullptr;
    renderWork->renderWork = nullptr;
    return work;
}

// A renderer's unserialize over its record's fixer: the stored record at
// top + offset, claimed as `kind` (its type's name), fixed by `main`; null
// for offset 0, for a record that is not inside the binary, or when the
// fixer refuses it.
template <class InitData>
char* EfctPRenderRecordUnserialize(u32 offset, char* top, int allocFlg, InitData* (*main)(void*, int),
                                   const char* kind) {
    if (!offset) return nullptr;
    void* stored = EfctRecordAt(top, offset, sizeof(InitData), kind);
    return stored ? reinterpret_cast<char*>(main(stored, allocFlg)) : nullptr;
}

// One particle work's renderer budget: its records (pNumMax) times what each
// costs the renderer (the vertices of a ring, shell, plate or ground ring a
// frame, the nodes a bolt holds, the points a ribbon holds) is at most this
// many elements, so that the work as a whole bounds a frame's drawing and
// the heap it holds, whatever its particles do.
constexpr u64 EFCT_P_RENDER_ELEMENT_MAX = 0x10000;
// What a renderer's own work for one particle slot (a bolt's, a trail's, a
// model's) counts, made or not: some hundred bytes, as many as 16 elements.
constexpr u64 EFCT_P_RENDER_SLOT_ELEMENTS = 16;
// The elements one particle of the work may cost: the budget shared by its
// records (all of it for a work of none).
u64 EfctPRenderElementShare(const EfctParticleRenderWork* renderWork);
// Whether particles of perParticle elements each fit the work's share;
// reports a refusal under `who`.
int EfctPRenderElementsFit(const EfctParticleRenderWork* renderWork, u64 perParticle, const char* who);
// The vertices of a grid of w_seg x h_seg segments (negative counts as 0).
u64 EfctPRenderGridVertices(int w_seg, int h_seg);

// The dispatch tables, indexed by render type; an empty slot does nothing.
extern const EfctPRenderWorkCreateFunc PRenderWorkCreateTable[EFCT_P_KIND_NUMS];
extern const EfctPRenderWorkDestroyFunc PRenderWorkDestroyTable[EFCT_P_KIND_NUMS];
extern const EfctPRenderWorkUpdateFunc PRenderWorkUpdateTable[EFCT_P_KIND_NUMS];
extern const EfctPRenderWorkKillFunc PRenderWorkKillTable[EFCT_P_KIND_NUMS];
extern const EfctPRenderWorkInitParticleFunc PRenderWorkInitParticle[EFCT_P_KIND_NUMS];
extern const EfctPRenderWorkSetFakeTexFunc PRenderWorkSetFakeTex[EFCT_P_KIND_NUMS];
extern const EfctPRenderWorkResetFakeTexFunc PRenderWorkResetFakeTex[EFCT_P_KIND_NUMS];
extern const EfctPRenderWorkSetFakeCtrl2DObjFunc pRenderWorkSetFakeCtrl2DObj[EFCT_P_KIND_NUMS];
extern const EfctPRenderWorkUnserializeFunc PRenderWorkUnserializeTable[EFCT_P_KIND_NUMS];

void EfctParticleRenderWorkInit(EfctParticleRenderWork* renderWork, EfctParticleRenderInitData* initData,
                                EfctFrame* frame, int nums);
void EfctParticleRenderWorkDestroy(EfctParticleRenderWork* renderWork);
int EfctParticleRenderWorkRender(EfctParticleRenderWork* renderWork, zuMat* mat, EfctParticle* particle,
                                 int particleNums);
void EfctParticleRenderInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
void EfctParticleRenderUpdateParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle, float time);
void EfctParticleRenderKillParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
int EfctParticleRenderWorkSetFakeTex(EfctParticleRenderWork* renderWork, int objNo, u32 fakeTexNo);
u32 EfctParticleRenderWorkResetFakeTex(EfctParticleRenderWork* renderWork, int objNo);
void EfctParticleRenderWorkSetFakeCtrl2DObj(EfctParticleRenderWork* renderWork, void* ctrl2dObj);
EfctFrame* EfctParticleRenderWorkGetTargetFrame(EfctParticleRenderWork* renderWork);
void EfctParticleRenderWorkSetTargetParent(EfctParticleRenderWork* renderWork, EfctFrame* parent);
// The usable renderer record of the stored one at top + offset; null for 0,
// and, reported, for a render type outside 0 to 17 or a renderer record that
// is refused.
char* EfctParticleRenderInitDataUnserialize(u32 offset, char* top, int allocFlg);
// Debug arrows and mass circles of the particles of the render list that
// carry the render bit.
void EfctParticleDebugRender(EfctParticleRenderWork* renderWork, zuMat* mat, EfctParticle* particleTable,
                             int particleNums);
