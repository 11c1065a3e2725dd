/*
 * Makes a stored type-19 record usable and builds the control that holds one particle renderer per
 * element. Unserializing works from a copy of the stored offsets, turns each into a pointer and
 * fills in a velocity or null renderers where the record has none. Create then reads those
 * pointers to set up the renderers, so it expects a record that has already been through that
 * step. The control in use is kept in one file-level pointer: Create replaces it, Destroy clears
 * it and the getter returns it.
 */
#include "src/game/efct/efct_sword_particle.h"

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_particle_epu.h"
#include "src/game/efct/efct_sword_particle_epu.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int SWORD_PARTICLE_TYPE = 19;
// The record's renderers are read only from this version on, and every
// unserialized record says it.
constexpr u8 RENDER_VERSION = 2;

// The velocity of records without their own.
const zuFVec force = {0.0f, -30.0f, 0.0f, 1.0f};

// Filled by position, so the entries must stay in the member order of EfctBasicFunc; null marks an
// operation this control does not supply.
const EfctBasicFunc swordParticleFuncTable = {
    EfctSwordParticleControlCreate,  EfctSwordParticleControlUpdate,  nullptr,
    nullptr,                         EfctSwordParticleControlDestroy, EfctSwordParticleControlStart,
    EfctSwordParticleControlStop,    EfctSwordParticleControlRestart, EfctSwordParticleControlUnserialize,
    nullptr,                         nullptr,                         nullptr,
    nullptr,                         0,
};

EfctSwordParticleControl* efctSwordParticleWork;

EfctSwordParticleControl* control(EfctHeader* header) { return reinterpret_cast<EfctSwordParticleControl*>(header); }

// Records in renderer order (fire, wind, earth, thunder, water).
EePtr32<EfctParticleData> EfctSwordParticleControlInitData::*const particleFields[] = {
    &EfctSwordParticleControlInitData::firePData, &EfctSwordParticleControlInitData::windPData,
    &EfctSwordParticleControlInitData::earthPData, &EfctSwordParticleControlInitData::thunderPData,
    &EfctSwordParticleControlInitData::waterPData};
// Same element order as particleFields, because Create pairs the two arrays by index. The record
// itself stores earth before wind and water before thunder, so neither array can follow the field
// order.
EePtr32<EfctParticleRenderInitData> EfctSwordParticleControlInitData::*const renderFields[] = {
    &EfctSwordParticleControlInitData::firePRender, &EfctSwordParticleControlInitData::windPRender,
    &EfctSwordParticleControlInitData::earthPRender, &EfctSwordParticleControlInitData::thunderPRender,
    &EfctSwordParticleControlInitData::waterPRender};
constexpr int ELEMENTS = 5;

// The records an in-place record names are rewritten where they lie: none
// may lie over another (one named twice is made usable once).
bool records_apart(const EfctSwordParticleControlInitData& o, char* top) {
    const u32 base = EeAddr(top);
    // Start and size pairs. At most 14 are added: the record, five element particles, poison, the
    // emitter, the velocity and five renderers. A new field in the record needs room here too.
    u32 r[2 * 16];
    int n = 0;
    // Offset 0 means an absent record, except in the first call, which adds the control's own
    // record at offset 0.
    auto add = [&](u32 offset, u32 size) {
        if (!offset && n > 0) return;
        // Equal start and size is one record named twice and is kept once. The same start with
        // another size stays in the list and counts as an overlap below.
        for (int i = 1; i < n; i++)
            if (r[2 * i] == base + offset && r[2 * i + 1] == size) return;
        r[2 * n] = base + offset;
        r[2 * n + 1] = size;
        n++;
    };
    add(0, sizeof(EfctSwordParticleControlInitData));
    for (auto f : particleFields) add((o.*f).addr, sizeof(EfctParticleData));
    add(o.poisonPData.addr, sizeof(EfctParticleData));
    add(o.emitterInitData.addr, sizeof(EfctEmitterInitData));
    // Version 0 has no velocity and only version 2 has renderers, so these fields are left out
    // here exactly when Unserialize ignores them.
    if (o.version) add(o.vel.addr, sizeof(zuFVec));
    if (o.version == RENDER_VERSION)
        for (auto f : renderFields) add((o.*f).addr, sizeof(EfctParticleRenderInitData));
    // Ranges are half open: after the 64-byte record at offset 0, a range at 64 passes and one at
    // 60 is refused. The ends are computed in 64 bits so that they cannot wrap round.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (r[2 * i] < u64(r[2 * j]) + r[2 * j + 1] && r[2 * j] < u64(r[2 * i]) + r[2 * i + 1]) return false;
    return true;
}

// One particle record per distinct offset: a second field naming it shares
// the first one's result.
template <class T>
struct Shared {
    // Eight entries cover the largest use, the five elements and poison through one instance.
    u32 offset[8] = {};
    T* made[8] = {};
    int n = 0;
    template <class F>
    T* get(u32 off, F make) {
        if (!off) return nullptr;
        for (int i = 0; i < n; i++)
            if (offset[i] == off) return made[i];
        // A failed result is remembered as well, so a later field with the same offset gets null
        // without another attempt.
        T* p = make(off);
        offset[n] = off;
        made[n++] = p;
        return p;
    }
};

}  // namespace

void EfctSwordParticleAttachECW() {
    EfctControlWorkSetFuncTable(SWORD_PARTICLE_TYPE, &swordParticleFuncTable);
    EfctControlWorkSetFilePrefix(SWORD_PARTICLE_TYPE, "swptcl");
}

EfctSwordParticleControl* EfctSwordParticleGetControl() { return efctSwordParticleWork; }

EfctHeader* EfctSwordParticleControlCreate(void* initData) {
    // The previous control goes before the new one is allocated, so a failed allocation does not
    // leave the old one in place.
    if (efctSwordParticleWork) EfctBasicDestroy(&efctSwordParticleWork->header, 1, 0);
    auto* w = static_cast<EfctSwordParticleControl*>(
        EfctControlWorkCalloc(1, sizeof(EfctSwordParticleControl), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    auto* d = static_cast<EfctSwordParticleControlInitData*>(initData);
    w->initData = d;
    if (d) {
        for (int i = 0; i < ELEMENTS; i++) {
            // An element without a particle record still gets its renderer set up, with room for 0
            // particles.
            EfctParticleData* p = (d->*particleFields[i]).get();
            EfctParticleRenderWorkInit(&w->pRender[i], (d->*renderFields[i]).get(), w->header.frame,
                                       p ? p->pNumMax : 0);
        }
    }
    efctSwordParticleWork = w;
    w->header.core.flg |= EFCT_FLG_KEEP;
    return &w->header;
}

int EfctSwordParticleControlUpdate(EfctHeader*, float) { return 1; }

int EfctSwordParticleControlDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctSwordParticleControl* w = control(header);
    // Covers the five slots Create sets up; the sixth is never initialized and so is left out.
    for (int i = 0; i < ELEMENTS; i++) EfctParticleRenderWorkDestroy(&w->pRender[i]);
    // Destroying a control that is no longer the current one must not clear the pointer to its
    // successor.
    if (efctSwordParticleWork == w) efctSwordParticleWork = nullptr;
    EfctControlWorkFree(w);
    return 1;
}

int EfctSwordParticleControlStart(EfctHeader*) { return 1; }
int EfctSwordParticleControlStop(EfctHeader*) { return 1; }
int EfctSwordParticleControlRestart(EfctHeader*) { return 1; }

void* EfctSwordParticleControlUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    auto* stored = static_cast<EfctSwordParticleControlInitData*>(initData);
    if (!EfctBasicUnserializeBinaryFunc(stored, 0, sizeof(EfctSwordParticleControlInitData), "EfctSwordParticleControlInitData")) return nullptr;
    // The stored offsets, read before an in-place record is overwritten.
    const EfctSwordParticleControlInitData o = *stored;
    char* top = static_cast<char*>(initData);
    // Only in-place use needs this test: there, making one record usable would overwrite the
    // stored bytes of another lying over it.
    if (!allocFlg && !records_apart(o, top)) {
        EfctBasicUnserializeOverlap("EfctSwordParticleControlUnserialize");
        return nullptr;
    }
    EfctSwordParticleControlInitData* d = EfctSwordParticleControlInitDataUnserializeMain(stored, allocFlg);
    if (!d) return nullptr;
    Shared<EfctParticleData> particles;
    auto particle = [&](u32 off) {
        return particles.get(off, [&](u32 at) {
            return reinterpret_cast<EfctParticleData*>(EfctParticleDataUnserialize(at, top, allocFlg));
        });
    };
    for (auto f : particleFields) (d->*f).set(particle((o.*f).addr));
    // Poison goes through the same cache as the elements, so it may share a particle record with
    // one of them. It has no renderer.
    d->poisonPData.set(particle(o.poisonPData.addr));
    d->emitterInitData.set(EfctEmitterInitDataUnserialize(o.emitterInitData.addr, top, allocFlg));
    zuFVec* vel = nullptr;
    // A velocity needs a nonzero version and offset and must pass the range check; otherwise vel
    // stays null and the built-in one is used.
    if (o.vel.addr && o.version)
        if (void* v = EfctRecordAt(top, o.vel.addr, sizeof(zuFVec), "zuFVec")) vel = ZuFVecUnserializeMain(v, allocFlg);
    if (!vel && allocFlg) {
        // A heap copy of the built-in velocity: copies own all they point to.
        // Not charged: the loader's copy of stored data, no instance's.
        vel = static_cast<zuFVec*>(zuMalloc(sizeof(zuFVec)));
        if (vel) *vel = force;
    }
    // In place the field points at the built-in constant itself, so nothing may write through vel.
    if (!vel) vel = const_cast<zuFVec*>(&force);
    d->vel.set(vel);
    Shared<EfctParticleRenderInitData> renders;
    for (auto f : renderFields) {
        EfctParticleRenderInitData* r = nullptr;
        if (o.version == RENDER_VERSION)
            r = renders.get((o.*f).addr, [&](u32 at) {
                return reinterpret_cast<EfctParticleRenderInitData*>(
                    EfctParticleRenderInitDataUnserialize(at, top, allocFlg));
            });
        (d->*f).set(r);
    }
    // Whatever version was stored, the renderer fields now hold pointers or null, so the record
    // can be read as version 2.
    d->version = RENDER_VERSION;
    return d;
}
