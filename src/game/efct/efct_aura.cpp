/*
 * Runs two effect types that attach effects to characters: auras, which are particle works drawn
 * through a hook in the character's rendering, and add effects, which are whole effects made from
 * a table of descriptions. Each type has a work with a fixed array of slots, and creating the work
 * makes it the current one in the basic control. Adding takes the first free slot and returns its
 * number, which the caller passes on to start the effect. An aura stays until it is deleted; an
 * add effect is stepped by the update through running, waiting and removal.
 */
#include "src/game/efct/efct_aura.h"

#include "platform/ee/ee_printf.h"

#include "src/game/efct/efct_add_efct_epu.h"
#include "src/game/efct/efct_aura_epu.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_tree.h"
#include "zu/sys/zu_memory.h"

// Indexed by add effect type, like the ID table below, so both keep the same order. An entry must
// be set before an effect of its type can be made.
EfctInitData* addEfctInitDataTable[EFCT_ADD_EFCT_TYPE_NUMS];
const int addEfctInitDataDarIDTable[EFCT_ADD_EFCT_TYPE_NUMS] = {16301, 16306, 16299, 16303, 16308};

namespace {

constexpr int AURA_TYPE = 41;
constexpr int ADD_EFCT_TYPE = 18;
// Running time of an add effect in mode 0, measured by summing the realTime of its updates.
constexpr float ADD_EFCT_TIME = 0.5f;

// Filled by position: the entries have to follow the member order of EfctBasicFunc, with null for
// what the type lacks.
const EfctBasicFunc auraFuncTable = {
    EfctAuraWorkCreate,  EfctAuraWorkUpdate, EfctAuraWorkRender, nullptr, EfctAuraWorkDestroy,
    EfctAuraWorkStart,   EfctAuraWorkStop,   EfctAuraWorkRestart, EfctAuraInitDataUnserialize,
    nullptr,             nullptr,            nullptr,            nullptr, 0,
};

const EfctBasicFunc addEfctFuncTable = {
    EfctAddEfctWorkCreate, EfctAddEfctWorkUpdate, nullptr,
    nullptr,               EfctAddEfctWorkDestroy, EfctAddEfctWorkStart,
    EfctAddEfctWorkStop,   EfctAddEfctWorkRestart, EfctAddEfctInitDataUnserialize,
    nullptr,               nullptr,                nullptr,
    nullptr,               0,
};

typedef EfctParticleWork* (*AuraCreateFunc)(EfctAuraWork* work);
// Indexed by auraType, 0 anger and 1 awake. The count below is derived from it and bounds the type
// in EfctAuraWorkAddCharEfct.
const AuraCreateFunc EfctAuraWorkParticleAura[] = {EfctAuraWorkAngerAuraCreate, EfctAuraWorkAwakeAuraCreate};
constexpr int AURA_TYPE_NUMS = static_cast<int>(sizeof(EfctAuraWorkParticleAura) / sizeof(EfctAuraWorkParticleAura[0]));

// The particle work at top + offset made usable; null for 0 or a record
// outside the binary.
EfctParticleWorkInitData* aura_particles(char* top, u32 offset, int allocFlg) {
    if (!offset) return nullptr;
    void* stored = EfctRecordAt(top, offset, sizeof(EfctParticleWorkInitData), "EfctParticleWorkInitData");
    return stored ? reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(stored, allocFlg))
                  : nullptr;
}

// In place, the particle works are rewritten where they lie: neither may lie
// over the aura's record or over the other (unless both are the same).
bool aura_records_apart(const EfctAuraInitData& o) {
    // Offsets count from the start of the aura's record, and 0 means no particle work. They are
    // widened to 64 bits so that adding the size can't wrap.
    const u64 anger = o.angerAura.addr, awake = o.awakeAura.addr, size = sizeof(EfctParticleWorkInitData);
    auto over_record = [](u64 at) { return at && at < sizeof(EfctAuraInitData); };
    if (over_record(anger) || over_record(awake)) return false;
    // Two works are apart when one ends no later than the other begins: for a size of 100, offsets
    // 200 and 300 pass while 200 and 250 fail.
    return !anger || !awake || anger == awake || anger + size <= awake || awake + size <= anger;
}

EfctAuraWork* aura(EfctHeader* header) { return reinterpret_cast<EfctAuraWork*>(header); }
EfctAddEfctWork* add_efct(EfctHeader* header) { return reinterpret_cast<EfctAddEfctWork*>(header); }

void del_all_auras(EfctAuraWork* w) {
    for (int i = 0; i < EFCT_AURA_MAX; i++) EfctAuraWorkDelEfct(w, i);
}

// Lets the runtime free a finished add effect and frees its slot.
void remove_add_efct(EfctAddEfctCharaWork* s) {
    if (s->efct) {
        // The instance flag is dropped before the effect is handed over for automatic destruction.
        // From then on the runtime owns it, so the slot has to forget the pointer.
        s->efct->core.flg &= ~EFCT_FLG_INST;
        EfctBasicSetAutoDestroy(s->efct, nullptr);
    }
    *s = EfctAddEfctCharaWork{};
}

// With all set, scp is ignored; otherwise only the effects added for scp go.
void del_all_add_efcts(EfctAddEfctWork* w, SubCharacter* scp, bool all) {
    for (EfctAddEfctCharaWork& s : w->addEfctCharaWork)
        if (s.efct && (all || s.scp == scp)) remove_add_efct(&s);
}

}  // namespace

void EfctAuraAttachECW() {
    EfctControlWorkSetFuncTable(AURA_TYPE, &auraFuncTable);
    EfctControlWorkSetFilePrefix(AURA_TYPE, "aura");
}

EfctHeader* EfctAuraWorkCreate(void* initData) {
    auto* w = static_cast<EfctAuraWork*>(EfctControlWorkCalloc(1, sizeof(EfctAuraWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = static_cast<EfctAuraInitData*>(initData);
    // A work created later replaces this one as the current aura work, which is why Destroy
    // compares before it clears.
    EfctBasicControlWorkSetAuraEfctWork(&w->header);
    return &w->header;
}

int EfctAuraWorkUpdate(EfctHeader* header, float realTime) {
    if (!header) return 0;
    for (EfctAuraCharaWork& s : aura(header)->auraCharaWork)
        if (s.particleWork) EfctParticleWorkUpdate(s.particleWork, realTime);
    return 1;
}

// Draws nothing itself: each aura is drawn from its character's hook by EfctAuraCharaWorkRender.
int EfctAuraWorkRender(EfctHeader*) { return 1; }

int EfctAuraWorkDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctAuraWork* w = aura(header);
    // The render hooks hold addresses of slots inside this work, so they have to be removed before
    // it is freed.
    del_all_auras(w);
    if (EfctBasicControlWorkGetAuraEfctWork() == header) EfctBasicControlWorkSetAuraEfctWork(nullptr);
    EfctControlWorkFree(w);
    return 1;
}

int EfctAuraWorkStart(EfctHeader* header) {
    if (header) header->core.flg |= EFCT_FLG_VISIBLE | EFCT_FLG_START;
    return 1;
}

// Running auras are left alone; they go by deletion, restart or destruction.
int EfctAuraWorkStop(EfctHeader*) { return 1; }

// Only clears the slots; auras have to be added again by the caller.
int EfctAuraWorkRestart(EfctHeader* header) {
    if (header) del_all_auras(aura(header));
    return 1;
}

// Turns the stored record and the particle works it names into usable data. The size check comes
// before the offsets are read, and the overlap check before anything is rewritten.
void* EfctAuraInitDataUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    auto* stored = static_cast<EfctAuraInitData*>(initData);
    if (!EfctBasicUnserializeBinaryFunc(stored, 0, sizeof(EfctAuraInitData), "EfctAuraInitData")) return nullptr;
    // The stored offsets, read before an in-place record is overwritten.
    const EfctAuraInitData o = *stored;
    char* top = static_cast<char*>(initData);
    // Only the in-place case needs this check, since there converting one record could destroy
    // another that is still to be read.
    if (!allocFlg && !aura_records_apart(o)) {
        EfctBasicUnserializeOverlap("EfctAuraInitDataUnserialize");
        return nullptr;
    }
    EfctAuraInitData* d = EfctAuraInitDataUnserializeMain(stored, allocFlg);
    if (!d) return nullptr;
    EfctParticleWorkInitData* anger = aura_particles(top, o.angerAura.addr, allocFlg);
    // A null result is kept rather than failing the whole record: that aura type then can't be
    // created, while the other still works.
    d->angerAura.set(anger);
    // Both auras may name one particle work: it is made usable once.
    d->awakeAura.set(o.awakeAura.addr == o.angerAura.addr ? anger : aura_particles(top, o.awakeAura.addr, allocFlg));
    return d;
}

EfctParticleWork* EfctAuraWorkAngerAuraCreate(EfctAuraWork* work) {
    if (!work || !work->initData) return nullptr;
    EfctParticleWorkInitData* d = work->initData->angerAura.get();
    return d ? EfctParticleWorkCreateFromInitData(d) : nullptr;
}

EfctParticleWork* EfctAuraWorkAwakeAuraCreate(EfctAuraWork* work) {
    if (!work || !work->initData) return nullptr;
    EfctParticleWorkInitData* d = work->initData->awakeAura.get();
    return d ? EfctParticleWorkCreateFromInitData(d) : nullptr;
}

int EfctAuraWorkAura(EfctAuraWork* work, int, SubCharacter* scp, int auraType) {
    if (!work) return -1;
    return EfctAuraWorkAddCharEfct(work, scp, auraType);
}

// Binds a new aura to scp and returns its slot number, or -1 if it is refused, no slot is free or
// the particle work can't be made.
int EfctAuraWorkAddCharEfct(EfctAuraWork* work, SubCharacter* scp, int auraType) {
    // An aura that cannot show (unknown type, no particle data) would only
    // hook the character's draw for nothing: it is refused.
    if (!work || !scp || auraType < 0 || auraType >= AURA_TYPE_NUMS) return -1;
    int no = 0;
    while (no < EFCT_AURA_MAX && work->auraCharaWork[no].particleWork) no++;
    if (no == EFCT_AURA_MAX) return -1;
    // The aura is a part of the live work: what it takes is charged.
    EfctControlWorkHeapOpen(work->header.name);
    // The particle work is made before the slot is touched, so a failure leaves the slot free.
    EfctParticleWork* p = EfctAuraWorkParticleAura[auraType](work);
    EfctAuraCharaWork& s = work->auraCharaWork[no];
    if (p) {
        s = EfctAuraCharaWork{};
        s.scp = scp;
        s.auraType = static_cast<u8>(auraType);
        s.particleWork = p;
        EfctParticleWorkSetChara(p, 0, scp);
        // The hook takes an EfctHeader pointer, but what it gets is the slot's address, which the
        // callback casts back. The slot must stay where it is for as long as the hook exists.
        s.charaRenderWork = EfctSetCharaPreRender(scp, EfctAuraCharaWorkRender, reinterpret_cast<EfctHeader*>(&s), 1);
    }
    // Reached with or without a particle work, so that the heap opened above is closed on both
    // paths.
    EfctControlWorkHeapClose();
    return p ? no : -1;
}

// The argument is an aura slot in the guise of a header; its header fields must not be read.
int EfctAuraCharaWorkRender(EfctHeader* slot) {
    auto* s = reinterpret_cast<EfctAuraCharaWork*>(slot);
    if (s && s->particleWork) EfctParticleWorkRender(s->particleWork);
    return 1;
}

void EfctAuraWorkStartEfct(EfctAuraWork* work, int no) {
    if (!work || no < 0 || no >= EFCT_AURA_MAX || !work->auraCharaWork[no].particleWork) return;
    EfctParticleWorkStartAnim(work->auraCharaWork[no].particleWork);
}

void EfctAuraWorkDelEfct(EfctAuraWork* work, int no) {
    if (!work || no < 0 || no >= EFCT_AURA_MAX) return;
    EfctAuraCharaWork& s = work->auraCharaWork[no];
    if (!s.particleWork) return;
    EfctParticleWorkDestroy(s.particleWork);
    // The hook is released before the slot is cleared; the other way round its handle would be
    // lost and the character would go on calling into an empty slot.
    if (s.charaRenderWork) EfctClearCharaPreRender(s.charaRenderWork);
    s = EfctAuraCharaWork{};
}

// Goes through all the slots, because one character can carry several auras.
void EfctAuraWorkDelEfctBySubCharacter(EfctAuraWork* work, SubCharacter* scp) {
    if (!work) return;
    for (int i = 0; i < EFCT_AURA_MAX; i++)
        if (work->auraCharaWork[i].particleWork && work->auraCharaWork[i].scp == scp) EfctAuraWorkDelEfct(work, i);
}

void EfctAddEfctAttachECW() {
    EfctControlWorkSetFuncTable(ADD_EFCT_TYPE, &addEfctFuncTable);
    EfctControlWorkSetFilePrefix(ADD_EFCT_TYPE, "adefc");
}

EfctHeader* EfctAddEfctWorkCreate(void* initData) {
    auto* w = static_cast<EfctAddEfctWork*>(EfctControlWorkCalloc(1, sizeof(EfctAddEfctWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = static_cast<EfctAddEfctInitData*>(initData);
    EfctBasicControlWorkSetAddEfctWork(&w->header);
    return &w->header;
}

// Moves each add effect at most one step per call. With updates of 0.25 in mode 0, the second
// brings the timer to 0.5 and starts the wait; if the effect's instance has ended, the third marks
// it for removal and the fourth removes it.
int EfctAddEfctWorkUpdate(EfctHeader* header, float realTime) {
    if (!header) return 0;
    for (EfctAddEfctCharaWork& s : add_efct(header)->addEfctCharaWork) {
        if (!s.efct) continue;
        if (s.step == EFCT_ADD_EFCT_RUN) {
            // A non-zero mode has no time limit: the effect stays until it is deleted by
            // character, restart or destruction.
            if (s.mode) continue;
            s.timer += realTime;
            if (s.timer >= ADD_EFCT_TIME) s.step = EFCT_ADD_EFCT_WAIT_END;
        } else if (s.step == EFCT_ADD_EFCT_WAIT_END) {
            // The instance flag shows that the effect's script instance is still going, so removal
            // waits until it is cleared.
            if (!(s.efct->core.flg & EFCT_FLG_INST)) s.step = EFCT_ADD_EFCT_REMOVE;
        } else if (s.step == EFCT_ADD_EFCT_REMOVE) {
            remove_add_efct(&s);
        }
    }
    return 1;
}

int EfctAddEfctWorkDestroy(EfctHeader* header) {
    if (!header) return 0;
    // The effects are separate from this work; freeing it first would lose the only pointers kept
    // here to them.
    del_all_add_efcts(add_efct(header), nullptr, true);
    if (EfctBasicControlWorkGetAddEfctWork() == header) EfctBasicControlWorkSetAddEfctWork(nullptr);
    EfctControlWorkFree(header);
    return 1;
}

int EfctAddEfctWorkStart(EfctHeader* header) {
    if (header) header->core.flg |= EFCT_FLG_VISIBLE | EFCT_FLG_START;
    return 1;
}

// Effects already running are not cut off; Update still carries them to their end.
int EfctAddEfctWorkStop(EfctHeader*) { return 1; }

int EfctAddEfctWorkRestart(EfctHeader* header) {
    if (header) del_all_add_efcts(add_efct(header), nullptr, true);
    return 1;
}

void* EfctAddEfctInitDataUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    EfctAddEfctInitData* d = EfctAddEfctInitDataUnserializeMain(initData, allocFlg);
    // The damage effects come from their own descriptions, not the record.
    if (d) {
        d->fireDamage = {};
        d->thunderDamage = {};
        d->waterDamage = {};
        d->windDamage = {};
        d->earthDamage = {};
    }
    return d;
}

int EfctAddEfctWorkAddEfct(EfctAddEfctWork* work, int, SubCharacter* scp, const zuFVec* pos, int addEfctType) {
    if (!work) return -1;
    return EfctAddEfctWorkAddCharEfct(work, scp, pos, addEfctType);
}

// Makes the effect but leaves starting it to EfctAddEfctWorkStartEfct. scp may be null here, as it
// serves only to find the effect again for deletion.
int EfctAddEfctWorkAddCharEfct(EfctAddEfctWork* work, SubCharacter* scp, const zuFVec* pos, int addEfctType) {
    if (!work || addEfctType < 0 || addEfctType >= EFCT_ADD_EFCT_TYPE_NUMS) return -1;
    int no = 0;
    while (no < EFCT_ADD_EFCT_MAX && work->addEfctCharaWork[no].efct) no++;
    if (no == EFCT_ADD_EFCT_MAX) return -1;
    EfctAddEfctCharaWork& s = work->addEfctCharaWork[no];
    s = EfctAddEfctCharaWork{};
    s.scp = scp;
    s.addEfctType = static_cast<u8>(addEfctType);
    // Without its description no effect is made and the slot stays free.
    s.efct = EfctBasicCreate(addEfctInitDataTable[addEfctType]);
    if (s.efct && pos) EfctBasicSetWorldPos(s.efct, pos);
    // The number is returned even if no effect was made; starting that slot then does nothing.
    return no;
}

// Starts script instance 0 and the timing. Calling it again on a filled slot begins both anew,
// with the new mode.
void EfctAddEfctWorkStartEfct(EfctAddEfctWork* work, int no, int mode) {
    if (!work || no < 0 || no >= EFCT_ADD_EFCT_MAX) return;
    EfctAddEfctCharaWork& s = work->addEfctCharaWork[no];
    if (!s.efct) return;
    EfctBasicSetInstByNo(s.efct, 0);
    s.mode = static_cast<u8>(mode);
    s.step = EFCT_ADD_EFCT_RUN;
    s.timer = 0.0f;
}

// A null scp matches the effects that were added without a character.
void EfctAddEfctWorkDelEfctBySubCharacter(EfctAddEfctWork* work, SubCharacter* scp) {
    if (work) del_all_add_efcts(work, scp, false);
}
