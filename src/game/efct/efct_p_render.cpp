/*
 * Routes particle rendering to the renderer chosen by the stored type. Parallel tables, indexed by
 * that type, hold the functions for loading, creation, particle events and destruction, and a null
 * entry means the type has nothing to do for that step. Drawing does not use the tables: it calls
 * the function pointer that creation left in the work. A record is unserialized first, then
 * initialised into a work, and the work needs its initData up to destruction because the type is
 * read from there on every dispatch.
 */
#include "src/game/efct/efct_p_render.h"

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_basic_debug_render.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_p_r_anim.h"
#include "src/game/efct/efct_p_r_dist.h"
#include "src/game/efct/efct_p_r_fog.h"
#include "src/game/efct/efct_p_r_ground_sonic.h"
#include "src/game/efct/efct_p_r_line.h"
#include "src/game/efct/efct_p_r_model.h"
#include "src/game/efct/efct_p_r_ostrale.h"
#include "src/game/efct/efct_p_r_overlap_anim.h"
#include "src/game/efct/efct_p_r_plate.h"
#include "src/game/efct/efct_p_r_point.h"
#include "src/game/efct/efct_p_r_sonic_b.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_p_r_spark2.h"
#include "src/game/efct/efct_p_r_spherical_sonic.h"
#include "src/game/efct/efct_p_r_thunder.h"
#include "src/game/efct/efct_particle.h"

// Types 11 and 17 have no renderer: a type without create slot makes a work
// that draws nothing.
const EfctPRenderWorkCreateFunc PRenderWorkCreateTable[EFCT_P_KIND_NUMS] = {
    EfctPPointRenderWorkCreate, EfctPLineRenderWorkCreate, EfctP2DAnimRenderWorkCreate, EfctSonicBoomCreate,
    EfctSparkCreate, EfctPOverlap2DAnimRenderWorkCreate, EfctPDistRenderWorkCreate, EfctSphericalSonicCreate,
    EfctGroundSonicCreate, EfctSonicBoomCreate2, EfctPModelRenderWorkCreate, nullptr, EfctParticlePlateCreate,
    EfctPOstraleCreate, EfctPThunderCreate, EfctSpark2Create, EfctPFogRenderWorkCreate, nullptr,
};
// Entries must line up with the creation table, since this releases what the same index created.
// Types 3 and 9 have different creators but share one destroyer.
const EfctPRenderWorkDestroyFunc PRenderWorkDestroyTable[EFCT_P_KIND_NUMS] = {
    EfctPPointRenderWorkDestroy, EfctPLineRenderWorkDestroy, EfctP2DAnimRenderWorkDestroy, EfctSonicBoomDestroy,
    EfctSparkDestroy, EfctPOverlap2DAnimRenderWorkDestroy, EfctPDistRenderWorkDestroy, EfctSphericalSonicDestroy,
    EfctGroundSonicDestroy, EfctSonicBoomDestroy, EfctPModelRenderWorkDestroy, nullptr, EfctParticlePlateDestroy,
    EfctPOstraleDestroy, EfctPThunderDestroy, EfctSpark2Destroy, EfctPFogRenderWorkDestroy, nullptr,
};
// Type 13 alone has a per-particle update. These functions receive the renderer's own work, not
// the outer EfctParticleRenderWork.
const EfctPRenderWorkUpdateFunc PRenderWorkUpdateTable[EFCT_P_KIND_NUMS] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    EfctPOstraleUpdate, nullptr, nullptr, nullptr, nullptr,
};
// Type 10 alone acts on a particle's death, and it too is given the renderer's own work.
const EfctPRenderWorkKillFunc PRenderWorkKillTable[EFCT_P_KIND_NUMS] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    EfctPModelRenderWorkKillParticle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
// These receive the outer work, so a renderer can reach the frame and renderFunc while preparing a
// particle, as the thunder renderer does.
const EfctPRenderWorkInitParticleFunc PRenderWorkInitParticle[EFCT_P_KIND_NUMS] = {
    nullptr, nullptr, EfctP2DAnimRenderWorkInitParticle, nullptr, nullptr, EfctPOverlap2DAnimRenderWorkInitParticle,
    nullptr, EfctSphericalSonicBoomRenderWorkInitParticle, EfctGroundSonicInitParticle,
    EfctSonicBoomRenderWorkInitParticle, EfctPModelRenderWorkInitParticle, nullptr,
    EfctParticlePlateRenderWorkInitParticle, EfctPOStraleWorkInitParticle, EfctPThunderWorkInitParticle, nullptr,
    EfctPFogRenderWorkInitParticle, nullptr,
};
// Types 2 and 12 support a substitute texture; the reset table below must name the same types so
// that a substitution can be undone.
const EfctPRenderWorkSetFakeTexFunc PRenderWorkSetFakeTex[EFCT_P_KIND_NUMS] = {
    nullptr, nullptr, EfctP2DAnimSetFakeTex, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, EfctParticlePlateSetFakeTex, nullptr, nullptr, nullptr, nullptr, nullptr,
};
const EfctPRenderWorkResetFakeTexFunc PRenderWorkResetFakeTex[EFCT_P_KIND_NUMS] = {
    nullptr, nullptr, EfctP2DAnimResetFakeTex, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, EfctParticlePlateResetFakeTex, nullptr, nullptr, nullptr, nullptr, nullptr,
};
// Type 9 alone accepts a substitute animation object, passed to it as an untyped pointer.
const EfctPRenderWorkSetFakeCtrl2DObjFunc pRenderWorkSetFakeCtrl2DObj[EFCT_P_KIND_NUMS] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, EfctSonicBoom2SetFake2DObjCtrl,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
// A null entry here marks a type that needs no renderer record, whereas a function that returns
// null makes the loader refuse the whole record.
const EfctPRenderWorkUnserializeFunc PRenderWorkUnserializeTable[EFCT_P_KIND_NUMS] = {
    EfctPointUnserialize, EfctPLineUnserialize, EfctP2DAnimUnserialize, EfctSonicBoomUnserialize, EfctSparkUnserialize,
    EfctPOverlap2DAnimUnserialize, EfctPDistUnserialize, EfctSphericalSonicUnserialize, EfctGroundSonicUnserialize,
    EfctSonicBoomUnserialize2, EfctPModelUnserialize, nullptr, EfctParticlePlateUnserialize, EfctPOstraleUnserialize,
    EfctPThunderUnserialize, EfctSpark2Unserialize, EfctPFogUnserialize, nullptr,
};

namespace {

// The render type of a work with a renderer, or -1. Stored types are checked
// at load; a work built from an unchecked record still never indexes past
// the tables.
int type_of(const EfctParticleRenderWork* rw) {
    // With no initData there is no type to dispatch on, so the callers do nothing or return their
    // zero or null result.
    if (!rw || !rw->initData) return -1;
    const int t = rw->initData->type;
    // Types 11 and 17 pass this range check, which is why callers must still test the table entry
    // for null.
    return t >= 0 && t < EFCT_P_KIND_NUMS ? t : -1;
}

}  // namespace

// Divides the element budget evenly. Rounding down keeps the sum within it: a budget of 1000 over
// 3 particles gives 333 apiece, 999 together. A missing work or a count of 0 is taken as one
// particle, which avoids a division by zero.
u64 EfctPRenderElementShare(const EfctParticleRenderWork* renderWork) {
    const u64 nums = renderWork && renderWork->nums > 0 ? renderWork->nums : 1;
    return EFCT_P_RENDER_ELEMENT_MAX / nums;
}

// Returns 1 when the need equals the share exactly. A refusal just prints and returns 0; the
// caller has to act on it, as the thunder renderer does by leaving renderFunc unset.
int EfctPRenderElementsFit(const EfctParticleRenderWork* renderWork, u64 perParticle, const char* who) {
    const u64 share = EfctPRenderElementShare(renderWork);
    if (perParticle <= share) return 1;
    scePrintf("%s: %llu elements a particle over %d particles pass the work's %llu, renderer refused\n", who,
              static_cast<unsigned long long>(perParticle), renderWork ? renderWork->nums : 0,
              static_cast<unsigned long long>(EFCT_P_RENDER_ELEMENT_MAX));
    return 0;
}

// Counts the corners of a grid, one more than the segments in each direction: 8 by 4 segments give
// 9 * 5 = 45. A negative count is taken as 0, and the factors are widened before multiplying so
// that large counts do not overflow an int.
u64 EfctPRenderGridVertices(int w_seg, int h_seg) {
    return (static_cast<u64>(w_seg > 0 ? w_seg : 0) + 1u) * (static_cast<u64>(h_seg > 0 ? h_seg : 0) + 1u);
}

void EfctParticleRenderWorkInit(EfctParticleRenderWork* renderWork, EfctParticleRenderInitData* initData,
                                EfctFrame* frame, int nums) {
    // The work is left untouched in this case, so its previous contents stay in force.
    if (!renderWork || !initData) return;
    // These fields are filled before the dispatch because type_of reads initData, and a creator
    // such as the thunder one reads nums and frame to size its tables.
    renderWork->nums = static_cast<u16>(nums);
    renderWork->frame = frame;
    renderWork->initData = initData;
    const int t = type_of(renderWork);
    if (t >= 0 && PRenderWorkCreateTable[t]) PRenderWorkCreateTable[t](renderWork);
}

// Hands the work to its renderer's destroyer. The type is looked up again here, so initData must
// still be readable; neither it nor the frame is released in this function.
void EfctParticleRenderWorkDestroy(EfctParticleRenderWork* renderWork) {
    const int t = type_of(renderWork);
    if (t >= 0 && PRenderWorkDestroyTable[t]) PRenderWorkDestroyTable[t](renderWork);
}

int EfctParticleRenderWorkRender(EfctParticleRenderWork* renderWork, zuMat* mat, EfctParticle* particle,
                                 int particleNums) {
    if (!renderWork) return 0;
    // The hooks before and after drawing run even when renderFunc is null, so paired state changes
    // in them stay balanced for a refused renderer.
    if (renderWork->preRenderFunc) renderWork->preRenderFunc(renderWork);
    const int result =
        renderWork->renderFunc ? renderWork->renderFunc(renderWork->renderWork, mat, particle, particleNums) : 0;
    if (renderWork->postRenderFunc) renderWork->postRenderFunc(renderWork);
    // Drawn after the renderer and its closing hook; it has no effect on the returned result.
    if (renderWork->flg & EFCT_P_RENDER_DEBUG) EfctParticleDebugRender(renderWork, mat, particle, particleNums);
    return result;
}

// Called for a new particle once the work is initialised, because the renderer's function may fill
// tables that its creator allocated.
void EfctParticleRenderInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    const int t = type_of(renderWork);
    if (t >= 0 && PRenderWorkInitParticle[t]) PRenderWorkInitParticle[t](renderWork, particle);
}

// The renderer's own work is passed on, unlike in particle initialisation, which passes the outer
// one.
void EfctParticleRenderUpdateParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle, float time) {
    const int t = type_of(renderWork);
    if (t >= 0 && PRenderWorkUpdateTable[t]) PRenderWorkUpdateTable[t](renderWork->renderWork, particle, time);
}

void EfctParticleRenderKillParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    const int t = type_of(renderWork);
    if (t >= 0 && PRenderWorkKillTable[t]) PRenderWorkKillTable[t](renderWork->renderWork, particle);
}

// Zero is also the answer for a type without support, so the result alone does not tell that case
// from a renderer returning 0.
int EfctParticleRenderWorkSetFakeTex(EfctParticleRenderWork* renderWork, int objNo, u32 fakeTexNo) {
    const int t = type_of(renderWork);
    return t >= 0 && PRenderWorkSetFakeTex[t] ? PRenderWorkSetFakeTex[t](renderWork, objNo, fakeTexNo) : 0;
}

u32 EfctParticleRenderWorkResetFakeTex(EfctParticleRenderWork* renderWork, int objNo) {
    const int t = type_of(renderWork);
    return t >= 0 && PRenderWorkResetFakeTex[t] ? PRenderWorkResetFakeTex[t](renderWork, objNo) : 0;
}

void EfctParticleRenderWorkSetFakeCtrl2DObj(EfctParticleRenderWork* renderWork, void* ctrl2dObj) {
    const int t = type_of(renderWork);
    // The function receives the inner work directly, so a renderer whose creation failed is
    // skipped here.
    if (t >= 0 && renderWork->renderWork && pRenderWorkSetFakeCtrl2DObj[t])
        pRenderWorkSetFakeCtrl2DObj[t](renderWork->renderWork, ctrl2dObj);
}

// The type is tested before the cast because the inner work's layout depends on it. The returned
// frame lies inside that work and becomes invalid once the renderer is destroyed.
EfctFrame* EfctParticleRenderWorkGetTargetFrame(EfctParticleRenderWork* renderWork) {
    if (type_of(renderWork) != EFCT_P_THUNDER || !renderWork->renderWork) return nullptr;
    return &static_cast<EfctPThunderWork*>(renderWork->renderWork)->target;
}

// Attaches the thunder target to a parent, or detaches it when parent is null. For other render
// types there is no target and nothing happens.
void EfctParticleRenderWorkSetTargetParent(EfctParticleRenderWork* renderWork, EfctFrame* parent) {
    EfctFrame* target = EfctParticleRenderWorkGetTargetFrame(renderWork);
    if (!target) return;
    if (parent)
        EfctFrameAddChild(parent, target);
    else if (target->parent)
        EfctFrameRemoveChild(target);
}

// Loads the renderer's own record before the outer one, so a bad type or an unusable nested record
// ends the load before the outer record is processed.
char* EfctParticleRenderInitDataUnserialize(u32 offset, char* top, int allocFlg) {
    if (!offset || !top) return nullptr;
    auto* stored =
        static_cast<EfctParticleRenderInitData*>(EfctRecordAt(top, offset, sizeof(EfctParticleRenderInitData), "EfctParticleRenderInitData"));
    if (!stored) return nullptr;
    // Type and offset are taken from the stored record up front, before the outer unserialize call
    // and before the pointer field is overwritten.
    const int type = stored->type;
    const u32 rendererOffset = stored->renderInitData.addr;
    // The range is checked before the type is used as a table index.
    if (type < 0 || type >= EFCT_P_KIND_NUMS) {
        scePrintf("EfctParticleRenderInitDataUnserialize: render type %d, record refused\n", type);
        return nullptr;
    }
    const EfctPRenderWorkUnserializeFunc unserialize = PRenderWorkUnserializeTable[type];
    char* renderer = nullptr;
    if (unserialize) {
        // The nested offset counts from this record, not from top: a record at 64 with a nested
        // offset of 32 places the renderer's record at 96.
        renderer = unserialize(rendererOffset, reinterpret_cast<char*>(stored), allocFlg);
        if (!renderer) {
            scePrintf("EfctParticleRenderInitDataUnserialize: render type %d without a usable record, refused\n",
                      type);
            return nullptr;
        }
    }
    EfctParticleRenderInitData* d = EfctParticleRenderInitDataUnserializeMain(stored, allocFlg);
    if (!d) return nullptr;
    // Replaces the stored offset with the loaded record, or with null for a type that has no
    // unserialize function.
    d->renderInitData.set(renderer);
    return reinterpret_cast<char*>(d);
}

// Draws velocity, force and mass markers over the particles, as selected by the bits in flg. A
// separate packet is opened and closed for each particle drawn.
void EfctParticleDebugRender(EfctParticleRenderWork* renderWork, zuMat*, EfctParticle* particleTable, int) {
    if (!renderWork) return;
    // The render list, not the table from its head: the list ends inside the
    // table whatever the slot count says.
    for (EfctParticle* p = particleTable; p; p = p->next) {
        // Particles without the render flag are passed over but still lead on to the next one in
        // the list.
        if (!(p->flag & PARTICLE_RENDER)) continue;
        EfctGifPacket pk;
        EfctGifPacketInit(&pk, 0x20000);
        EfctPacketOpenGifTag(&pk);
        EfctAlphaBlendPacketSet(&pk, EFCT_BLEND_ADD);
        // Depth writing is turned off, so the markers do not hide what is drawn behind them later.
        EfctZWritePacketSet(&pk, 0);
        EfctTestModePacketSet(&pk);
        constexpr float HEAD = 4.9999995f;
        if (renderWork->flg & EFCT_P_RENDER_DEBUG_VEL) {
            EfctSetLightColor(255, 128, 0, 128);
            EfctArrowRender(&p->pos, &p->vel, 1, HEAD, 0, &pk);
        }
        if (renderWork->flg & EFCT_P_RENDER_DEBUG_FORCE) {
            EfctSetLightColor(0, 255, 128, 128);
            // The arrow shows acceleration, force divided by mass: a force of 6 on a mass of 2
            // gives 3. A mass of 0 gives a zero vector instead of a division by zero.
            const float inv = p->m != 0.0f ? 1.0f / p->m : 0.0f;
            zuFVec a = {p->force.x * inv, p->force.y * inv, p->force.z * inv, p->force.w * inv};
            EfctArrowRender(&p->pos, &a, 1, HEAD, 0, &pk);
        }
        if (renderWork->flg & EFCT_P_RENDER_DEBUG_MASS)
            EfctCirclePacketSet(&pk, &p->pos, p->m, 0u | 128u << 8 | 255u << 16 | 128u << 24, 8);
        // The arrows change the shared light colour, so it is put back before the packet is
        // closed.
        EfctSetDefaultColor();
        EfctPacketCloseGifTag(&pk);
        EfctGifPacketDestroy(&pk);
    }
}
