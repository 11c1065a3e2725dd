#include "src/game/efct/efct_p_r_ostrale.h"

#include <cstring>

#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u_int OSTRALE_RENDER_TYPE = 13;

// The ribbon of a particle's slot; null for a slot outside the table or
// without a ribbon (init data without ostraleData).
EfctOstrale2Work* slot_ribbon(const EfctPOstraleWork* work, const EfctParticle* p) {
    if (!work || !work->ostraleWorkTable || !p) return nullptr;
    const int id = static_cast<s16>(p->id);
    return id >= 0 && id < work->nums ? work->ostraleWorkTable[id] : nullptr;
}

}  // namespace

void* EfctPOstraleCreate(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkAttach<EfctPOstraleWork>(renderWork);
    if (!w) return nullptr;
    w->type = OSTRALE_RENDER_TYPE;
    renderWork->renderFunc = EfctPOstraleRender;
    w->nums = renderWork->nums;
    w->ostraleWorkTable = static_cast<EfctOstrale2Work**>(
        EfctControlWorkAlloc(static_cast<int>(sizeof(void*) * (w->nums + 1)), __func__));
    EfctOstrale2InitData* ribbon = w->initData ? w->initData->ostraleData.get() : nullptr;
    // A record that makes no trail, or whose trails with their works would
    // pass the work's budget, makes no works: the particles draw nothing.
    const int pairs = EfctOstrale2PairsMax(ribbon);
    if (pairs == 0 || !EfctPRenderElementsFit(renderWork, EFCT_P_RENDER_SLOT_ELEMENTS + static_cast<u64>(pairs),
                                              "EfctPOstraleCreate"))
        ribbon = nullptr;
    // Past the effects' budget no table is made and a trail it refuses is
    // not drawn.
    for (int i = 0; w->ostraleWorkTable && i < w->nums; i++) w->ostraleWorkTable[i] = EfctOstrale2Create(ribbon);
    return w;
}

void* EfctPOstraleDestroy(EfctParticleRenderWork* renderWork) {
    auto* w = EfctPRenderWorkDetach<EfctPOstraleWork>(renderWork);
    if (!w) return nullptr;
    if (w->ostraleWorkTable) {
        for (int i = 0; i < w->nums; i++) EfctOstrale2Destroy(w->ostraleWorkTable[i]);
        EfctControlWorkFree(w->ostraleWorkTable);
    }
    EfctControlWorkFree(w);
    return w;
}

void EfctPOStraleWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    if (!renderWork) return;
    EfctOstrale2Start(slot_ribbon(static_cast<EfctPOstraleWork*>(renderWork->renderWork), particle));
}

int EfctPOstraleUpdate(void* renderWork, EfctParticle* particle, float realTime) {
    auto* w = static_cast<EfctPOstraleWork*>(renderWork);
    EfctOstrale2Work* ribbon = slot_ribbon(w, particle);
    if (!ribbon || !w->initData) return 1;
    const float h = w->initData->h * (static_cast<float>(particle->baseScale) * 0.001953125f);
    EfctOstrale2SetFlg(ribbon, EFCT_OSTRALE2_FLG_RUN | EFCT_OSTRALE2_FLG_DISP, 1);
    EfctOstrale2CulcPos(ribbon, &particle->pos, h);
    EfctOstrale2Update(ribbon, realTime);
    return 1;
}

void EfctPOstraleRenderMain(EfctPOstraleWork* work, int no, EfctOstrale2Batch* batch) {
    if (!work || !work->ostraleWorkTable || no < 0 || no >= work->nums) return;
    if (batch)
        EfctOstrale2BatchRender(batch, work->ostraleWorkTable[no]);
    else
        EfctOstrale2Render(work->ostraleWorkTable[no]);
}

int EfctPOstraleRender(void* renderWork, zuMat*, EfctParticle* particleTable, int) {
    auto* w = static_cast<EfctPOstraleWork*>(renderWork);
    // The trails of a frame share their packets: one send, not one a trail.
    int bytes = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) bytes += EfctOstrale2RenderBytes(slot_ribbon(w, p));
    EfctOstrale2Batch batch;
    EfctOstrale2BatchBegin(&batch, bytes);
    for (EfctParticle* p = particleTable; p; p = p->next) EfctPOstraleRenderMain(w, static_cast<s16>(p->id), &batch);
    EfctOstrale2BatchEnd(&batch);
    return 0;
}

char* EfctPOstraleUnserialize(u32 offset, char* top, int allocFlg) {
    if (!offset) return nullptr;
    void* stored = EfctRecordAt(top, offset, sizeof(EfctPOstraleInitData), "EfctPOstraleInitData");
    if (!stored) return nullptr;
    EfctPOstraleInitData* d = EfctPOstraleInitDataUnserializeMain(stored, allocFlg);
    if (!d) return nullptr;
    // The ribbon's record lies at an offset from this record's start; one
    // outside the binary leaves the slots without ribbons.
    const u32 nested = static_cast<EfctPOstraleInitData*>(stored)->ostraleData.addr;
    void* ribbon = nested ? EfctBasicUnserializeRecordAt(stored, nested, sizeof(EfctOstrale2InitData), "EfctOstrale2InitData")
                          : nullptr;
    d->ostraleData.set(ribbon ? EfctOstrale2InitDataUnserializeMain(ribbon, allocFlg) : nullptr);
    return reinterpret_cast<char*>(d);
}
