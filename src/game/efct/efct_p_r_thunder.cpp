/*
 * Draws one lightning bolt per particle, using a table of bolts indexed by the particle's id.
 * Creation sizes that table and decides through renderFunc whether bolts fit the budget; a
 * particle's birth then generates its bolt in local space along y, and rendering walks the
 * particle list, picks a colour and places the bolt with a fresh matrix. A null slot means no
 * bolt, and birth, rendering and destruction all rely on it. Unserializing prepares the stored
 * record that creation and birth read.
 */
#include "src/game/efct/efct_p_r_thunder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_thunder.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int THUNDER_RENDER_TYPE = 4;
constexpr int TEX_PACKET_SIZE = 4096;

// The slot of a particle, or -1 outside the table.
int slot_of(const EfctPThunderWork* w, const EfctParticle* p) {
    // Both birth and rendering come through here, so a missing work or table ends as a negative
    // slot and the callers skip the particle.
    if (!w || !w->thunderWorkTable || !p) return -1;
    const int id = p->id;
    // With nums 8, id 7 is the last slot and id 8 gives -1, although the table has a spare ninth
    // entry.
    return id < w->nums ? id : -1;
}

// Transforms a point as a row vector: rows 0 to 2 are the axes and row 3 the translation, so (0,
// 10, 0) lands at ten times row 1 plus row 3.
zuFVec through(const zuMat* m, const zuFVec& p) {
    return zuFVec{p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + m->m[3][0],
                  p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + m->m[3][1],
                  p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2], 1.0f};
}
// Transforms a direction: row 3 is left out and w is 0. The length is not restored, so a scale in
// the matrix carries over.
zuFVec turned(const zuMat* m, const zuFVec& v) {
    return zuFVec{v.x * m->m[0][0] + v.y * m->m[1][0] + v.z * m->m[2][0],
                  v.x * m->m[0][1] + v.y * m->m[1][1] + v.z * m->m[2][1],
                  v.x * m->m[0][2] + v.y * m->m[1][2] + v.z * m->m[2][2], 0.0f};
}

// The rectangles of object 0, one per frame of the animation, refetched after
// a reload; the table grows when a reload brings more frames.
int fetch_rects(EfctPThunderWork* w) {
    EfctCtrl2DObj* obj = w->efctCtrl2D;
    const int frames = obj->total_frame;
    // One is returned so that the frame count handed to the bolt stays at least 1; the caller
    // passes no rectangles in this case.
    if (frames < 1) return 1;
    // stNums is the capacity, so fewer frames reuse the table. Old contents need no copying
    // because the fetch below refills it.
    if (frames > w->stNums) {
        if (w->st) EfctControlWorkFree(w->st);
        w->st = static_cast<zuFVec*>(EfctControlWorkAlloc(static_cast<int>(sizeof(zuFVec)) * frames, __func__));
        // Past the effects' budget the bolts are drawn untextured.
        w->stNums = w->st ? frames : 0;
        // stNums is 0 by now, so the next render tries the allocation again.
        if (!w->st) return 1;
    }
    // Runs even when the frame count is unchanged, because a reload can move the rectangles
    // without changing their number.
    EfctCtrl2DGetSTAnimDataByFrame(obj, 0, 0, frames, w->st);
    return frames;
}

// The particle's placement: M's y row along the bolt, row 3 at the particle.
void place(EfctPThunderWork* w, zuMat* lMat, const EfctParticle* p, zuMat* M) {
    const EfctPThunderInitData* d = w->initData;
    // Without lMat the particle's position is used as it stands. P is kept apart because it serves
    // both the aim and the final translation row.
    const zuFVec P = lMat ? through(lMat, p->pos) : p->pos;
    zuFVec axis;
    // Any other type places as type 0, and so does type 2 without a frame.
    int type = d->normType <= EFCT_P_THUNDER_TARGET ? static_cast<int>(d->normType) : EFCT_P_THUNDER_VEL_Y;
    // w->mat serves here just as a sign that the renderer was created with a frame.
    if (type == EFCT_P_THUNDER_TARGET && !w->mat) type = EFCT_P_THUNDER_VEL_Y;
    if (type == EFCT_P_THUNDER_TARGET) {
        zuMat* t = EfctFrameGetLTM(&w->target);
        // The aim runs from this particle, not from the emitter frame, so particles at different
        // places point at the target from their own positions.
        axis = EfctKernelNormalize(zuFVec{t->m[3][0] - P.x, t->m[3][1] - P.y, t->m[3][2] - P.z, 0.0f});
    } else {
        axis = lMat ? turned(lMat, p->vel) : EfctKernelNormalize(p->vel);
    }
    EfctNormalToMatrix(&axis, M);
    // The factor is 1/256, so a cRot of 128 turns the bolt by 0.5 radian.
    const float spin = static_cast<float>(p->cRot) * 0.00390625f;
    zuMat unit, rot;
    sceVu0UnitMatrix(unit.m);
    const float v[4] = {type == EFCT_P_THUNDER_VEL_X ? spin : 0.0f, type == EFCT_P_THUNDER_VEL_X ? 0.0f : spin,
                        0.0f, 0.0f};
    sceVu0RotMatrix(rot.m, unit.m, v);
    // The spin is applied to the finished axes, which makes it a turn about a world axis instead
    // of the bolt's own. The translation row is left out.
    for (int i = 0; i < 3; i++) M->v[i] = turned(&rot, M->v[i]);
    // Written after the spin, so the turn cannot move the bolt away from its particle.
    M->v[3] = zuFVec{P.x, P.y, P.z, 1.0f};
}

}  // namespace

// Returns the attached work even when drawing is refused; a null renderFunc carries the refusal to
// both rendering and particle birth.
void* EfctPThunderCreate(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkAttach<EfctPThunderWork>(renderWork);
    if (!w) return nullptr;
    // Every particle's slot work and main bolt must fit its share of the
    // work's budget (its branches are cut to it); otherwise no bolt is made
    // and nothing drawn.
    const EfctThunderInitData* gen = w->initData ? w->initData->thunderData.get() : nullptr;
    // The larger of the two node limits is budgeted, so a record with them swapped still reserves
    // enough. Without generator data the renderer is installed, but the slots stay empty.
    if (!gen || EfctPRenderElementsFit(renderWork,
                                       EFCT_P_RENDER_SLOT_ELEMENTS + std::max(gen->nodeMaxNums, gen->nodeMinNums),
                                       "EfctPThunderCreate"))
        renderWork->renderFunc = EfctPThunderRender;
    w->type = THUNDER_RENDER_TYPE;
    w->mat = renderWork->frame ? EfctFrameGetLTM(renderWork->frame) : nullptr;
    w->fadeRate = 1.0f;
    if (w->initData && w->initData->texDataName.get()) {
        w->efctCtrl2D = EfctCtrl2DObjCreate(w->initData->texDataName.get());
        w->objNoNums = static_cast<u_char>(w->efctCtrl2D && w->efctCtrl2D->obj_num > 0 ? w->efctCtrl2D->obj_num : 0);
        w->texTransTag = static_cast<u_long*>(
            EfctControlWorkAlloc(static_cast<int>(sizeof(u_long)) * (w->objNoNums + 1), __func__));
    }
    // One entry is added to the object count, so the request is not empty when there is no
    // texture.
    w->rgba = static_cast<u_int*>(EfctControlWorkAlloc(static_cast<int>(sizeof(u_int)) * (w->objNoNums + 1), __func__));
    w->nums = renderWork->nums;
    const size_t table = sizeof(EfctThunderWork*) * (w->nums + 1u);
    w->thunderWorkTable = static_cast<EfctThunderWork**>(EfctControlWorkAlloc(static_cast<int>(table), __func__));
    // Null marks an empty slot. Birth destroys whatever the slot holds before filling it, so the
    // table must not start with stray pointers.
    if (w->thunderWorkTable) std::memset(static_cast<void*>(w->thunderWorkTable), 0, table);
    // Blocks refused by the effects' budget: nothing is drawn.
    if (!w->rgba || !w->thunderWorkTable || (w->efctCtrl2D && !w->texTransTag)) renderWork->renderFunc = nullptr;
    // Done even after a refused allocation, because destruction clears this frame and callers can
    // reach it to set its parent.
    EfctFrameInit(&w->target);
    return w;
}

void* EfctPThunderDestroy(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkDetach<EfctPThunderWork>(renderWork);
    if (!w) return nullptr;
    // The frame is embedded in the work, so it has to be cleared before the work's memory is
    // released.
    EfctFrameClear(&w->target);
    EfctCtrl2DObjDestroy(w->efctCtrl2D);
    if (w->texTransTag) EfctControlWorkFree(w->texTransTag);
    if (w->rgba) EfctControlWorkFree(w->rgba);
    if (w->st) EfctControlWorkFree(w->st);
    // The bolts go before the table that holds their addresses.
    for (int i = 0; w->thunderWorkTable && i < w->nums; i++) EfctThunderWorkDestroy(w->thunderWorkTable[i]);
    EfctControlWorkFree(w->thunderWorkTable);
    EfctControlWorkFree(w);
    return w;
}

// Replaces the slot's bolt for a newborn particle. The shape is generated once here; rendering
// changes its placement and colour.
void EfctPThunderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    if (!renderWork) return;
    auto* w = static_cast<EfctPThunderWork*>(renderWork->renderWork);
    const int slot = slot_of(w, particle);
    if (slot < 0) return;
    EfctThunderWorkDestroy(w->thunderWorkTable[slot]);
    // Cleared at once, so the early return below leaves an empty slot and not a pointer to the
    // destroyed bolt.
    w->thunderWorkTable[slot] = nullptr;
    const EfctPThunderInitData* d = w->initData;
    // Without generator data, or past the work's budget, the slot stays
    // empty and is not drawn.
    if (!d || !d->thunderData.get() || !renderWork->renderFunc) return;
    // The factor is 1/512, so a baseScale of 512 gives a scale of 1.0.
    const float scale = static_cast<float>(particle->baseScale) * 0.001953125f;
    float D;
    // An aimed bolt spans the distance from the emitter's frame to the target as measured at
    // birth; later movement of either does not change D.
    if (d->normType == EFCT_P_THUNDER_TARGET && renderWork->frame) {
        const zuMat* t = EfctFrameGetLTM(&w->target);
        const zuMat* f = EfctFrameGetLTM(renderWork->frame);
        const float dx = t->m[3][0] - f->m[3][0], dy = t->m[3][1] - f->m[3][1], dz = t->m[3][2] - f->m[3][2];
        D = std::sqrt(dx * dx + dy * dy + dz * dz);
    } else {
        // A stored length of 2 gives a bolt 100 units long.
        D = d->length * 5.0f * 10.0f;
    }
    // The bolt runs from the origin along local y, which is the axis that place() later turns
    // along the velocity or toward the target.
    zuFVec start{0.0f, 0.0f, 0.0f, 0.0f}, end{0.0f, D, 0.0f, 0.0f};
    // Every slot's bolt holds at most its share of the work's budget, so the
    // bolts of all the particles fit together.
    const int share = static_cast<int>(std::min<u64>(EfctPRenderElementShare(renderWork) - EFCT_P_RENDER_SLOT_ELEMENTS,
                                                     EFCT_THUNDER_WORK_NODE_MAX));
    // The subtraction in share cannot wrap below zero: with generator data present, creation
    // installs renderFunc only if the share covers the slot elements plus the nodes.
    w->thunderWorkTable[slot] =
        EfctThunderWorkCreateWithin(&start, &end, d->thunderData.get(), w->efctCtrl2D, d->thunderType, scale, share);
}

int EfctPThunderRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* w = static_cast<EfctPThunderWork*>(renderWork);
    if (!w || !w->initData) return 0;
    const EfctPThunderInitData* d = w->initData;
    // Bit 0 of flg turns texturing off even when a texture animation was loaded.
    const int textured = !(d->flg & 1) && w->efctCtrl2D && w->objNoNums > 0 ? 1 : 0;
    int animNums = 1;
    zuFVec* st = nullptr;
    if (textured) {
        // The refresh comes before the texture ids and frame count are read, so those reads see
        // the state after a reload.
        EfctCtrl2DCheckRefresh(w->efctCtrl2D);
        EfctGifPacket pk{};
        EfctGifPacketInit(&pk, TEX_PACKET_SIZE);
        for (int j = 0; j < w->objNoNums; j++)
            w->texTransTag[j] = EfctTexTransferGetTag(&pk, EfctCtrl2DGetObjectTexID(w->efctCtrl2D, j));
        EfctGifPacketDestroy(&pk);
        animNums = fetch_rects(w);
        // fetch_rects leaves an older table in place when the animation has no frames, so null is
        // passed instead of outdated rectangles.
        st = w->efctCtrl2D->total_frame >= 1 ? w->st : nullptr;
    }
    zuMat M;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        u32 colour = 0;
        const EfctRGBAKey* keys = d->colorKey.get();
        const int keyNums = d->colorKeyNums;
        // No colour keys: nothing to draw.
        if (!keys || keyNums < 1) continue;
        // Resumes at the key found last time. An index past the end falls back to the last key:
        // colNo 6 with four keys gives 3.
        const int from = p->colNo < keyNums ? p->colNo : keyNums - 1;
        // The search starts at keys + from and its result is relative to that, so from is added
        // back: from 2 and a result of 1 store 3.
        p->colNo = static_cast<u8>(from + EfctGetRGBATagFromKey(keys + from, keyNums - from, p->timer, &colour,
                                                                 p->fadeAlpha));
        const int slot = slot_of(w, p);
        // The top byte of the colour is its alpha. This test follows the key search, so colNo
        // advances even for a particle that is not drawn.
        if ((colour >> 24) == 0 || slot < 0 || !w->thunderWorkTable[slot]) continue;
        place(w, lMat, p, &M);
        EfctThunderWork* bolt = w->thunderWorkTable[slot];
        // M is a local reused for the whole list, so the bolt borrows it just for this draw and
        // drops the pointer right after.
        bolt->mat = &M;
        EfctThunderDisp1(bolt, colour, textured, w->texTransTag, st, animNums, 0, d->blendMode, d->testMode);
        bolt->mat = nullptr;
    }
    return 0;
}

char* EfctPThunderUnserialize(u32 offset, char* top, int allocFlg) {
    if (!offset) return nullptr;
    void* stored = EfctRecordAt(top, offset, sizeof(EfctPThunderInitData), "EfctPThunderInitData");
    if (!stored) return nullptr;
    // This fixes the colour keys and texture name only; thunderData has no slot there and still
    // holds its raw offset when it is read below.
    EfctPThunderInitData* d = EfctPThunderInitDataUnserializeMain(stored, allocFlg);
    if (!d) return nullptr;
    // The generator's record lies at an offset from this record's start; one
    // outside the binary leaves the renderer without bolts.
    const u32 nested = static_cast<EfctPThunderInitData*>(stored)->thunderData.addr;
    void* gen = nested ? EfctBasicUnserializeRecordAt(stored, nested, sizeof(EfctThunderInitData), "EfctThunderInitData")
                       : nullptr;
    // Null here makes particle birth leave the slots empty, while the renderer's record itself
    // remains usable.
    d->thunderData.set(gen ? reinterpret_cast<EfctThunderInitData*>(EfctThunderInitDataUnserialize(gen, allocFlg))
                           : nullptr);
    return reinterpret_cast<char*>(d);
}
