/*
 * Runs the life of a particle work, one block that holds the work and its particle table and is
 * made from stored data whose offsets were first checked and turned into pointers. Creation ties
 * an emitter, force fields and a renderer to the block; each update then births, ages, forces and
 * moves the particles, and rendering draws from the list at renderTop. The work's flag bits steer
 * these steps. An update that finds no particle left and no cause to emit clears the active bit,
 * which stops both updating and rendering.
 */
#include "src/game/efct/efct_particle.h"

#include <cstdlib>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_force.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_fog.h"
#include "src/game/efct/efct_test.h"
#include "src/game/g_particle.h"
#include "src/map3d/m3_view.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

// The effect control work's lock of the depth settings.
constexpr u32 EFCT_CONTROL_Z_LOCK = 0x80;

// The negated compare sends NaN to 0 together with zero and negative rates, so the cast never sees
// a value it can't hold. The fraction is cut, not rounded: 0.5 gives 127.5 and so 127.
u8 rate_to_alpha(float rate) {
    if (!(rate > 0.0f)) return 0;
    if (rate >= 1.0f) return 255;
    return static_cast<u8>(rate * 255.0f);
}

// The table's records, in slot order.
template <typename F>
void each_record(EfctParticleWork* work, F f) {
    // The slot count comes from the particle data, so a work without it has no slots to walk. Dead
    // slots are visited too; a callback that cares must look at the flag itself.
    if (!work->particleData) return;
    const int n = work->particleData->pNumMax;
    for (int i = 0; i < n; i++) f(&work->particleTable[i]);
}

int update(EfctParticleWork* work, float realTime);
void render(EfctParticleWork* work);

}  // namespace

int EfctParticleDataUsable(const EfctParticleData* data) {
    if (!data) return 0;
    const u8 space = data->pType & 0x7F;
    // With bit 7 masked off, only 0 or 1 may remain: 0x81 leaves 1 and passes, while 2 stays 2 and
    // is refused.
    if ((data->pType & ~0x80u) > 1 || space > 1) return 0;
    if (data->ageType >= PARTICLE_AGE_TYPE_NUMS) return 0;
    // Only non-zero is tested for the key fields, so the same check serves a stored record whose
    // fields are still offsets and a fixed one whose fields are pointers.
    return data->bSizeKeysNum > 0 && data->bSizeKey && data->bPerKeysNum > 0 && data->bPerKey &&
           data->bRotateKeysNum > 0 && data->bRotateKey;
}

EfctParticleWork* EfctParticleWorkCreate(EfctParticleData* ptclInitData) {
    if (!ptclInitData) return nullptr;
    if (!EfctParticleDataUsable(ptclInitData)) {
        scePrintf("EfctParticleWorkCreate: particle data with age type %d or without birth keys refused\n",
                  ptclInitData->ageType);
        return nullptr;
    }
    const int n = ptclInitData->pNumMax;
    // Work and table share one allocation, the table directly behind the work. A pNumMax of 0
    // gives the bare work with an empty table.
    const u32 bytes = static_cast<u32>(sizeof(EfctParticleWork) + sizeof(EfctParticle) * static_cast<u32>(n));
    // The table, up to 7.3 MB, is charged before it is made, wherever the
    // work is made (an instance's creation, an aura started later).
    auto* work = static_cast<EfctParticleWork*>(EfctControlWorkAlloc(static_cast<int>(bytes), "particle work"));
    if (!work) return nullptr;
    // Zeroing leaves the work inactive, its slots' flags clear and renderTop null, so nothing
    // updates or draws until the active bit is set, as EfctParticleWorkStartAnim and
    // EfctParticleWorkRestart do.
    std::memset(static_cast<void*>(work), 0, bytes);
    work->particleData = ptclInitData;
    work->fadeAlpha = 255;
    work->birthRate = 1.0f;
    // The table lives inside the work's own block, so it must never be freed on its own; freeing
    // the work releases both.
    work->particleTable = reinterpret_cast<EfctParticle*>(work + 1);
    work->lastAccessParticle = work->particleTable;
    work->particleEmitMax = static_cast<u16>(n);
    for (int i = 0; i < n; i++) work->particleTable[i].id = static_cast<u16>(i);
    return work;
}

EfctParticleWork* EfctParticleWorkCreateAll(EfctParticleData* ptclInitData, EfctEmitterInitData* emitterInitData,
                                            EfctInitData** ffInitData, EfctParticleRenderInitData* renderInitData) {
    if (!ptclInitData) return nullptr;
    // Every work emits through its emitter: data without one is refused.
    if (!emitterInitData) {
        scePrintf("EfctParticleWorkCreate: particle data without emitter data refused\n");
        return nullptr;
    }
    // A negative key count counts as none; cast straight to unsigned it would become a huge
    // number. The product below is taken in 64 bits and can't wrap: 100 keys over 200 particles
    // count as 20000 reads.
    const u64 keys = emitterInitData->paramKeyNums > 0 ? static_cast<u64>(emitterInitData->paramKeyNums) : 0;
    if (keys * ptclInitData->pNumMax > EFCT_PARTICLE_SHAPE_KEY_READ_MAX) {
        scePrintf("EfctParticleWorkCreate: %llu shape keys over %d particles pass the work's %llu reads, refused\n",
                  static_cast<unsigned long long>(keys), ptclInitData->pNumMax,
                  static_cast<unsigned long long>(EFCT_PARTICLE_SHAPE_KEY_READ_MAX));
        return nullptr;
    }
    // A work is an instance's part wherever it is made (a node's creation,
    // an aura started later): what it takes is charged before it is taken.
    EfctControlWorkHeapOpen("particle work");
    EfctParticleWork* work = EfctParticleWorkCreate(ptclInitData);
    if (work) {
        // The emitter comes first because the force fields and the renderer are both given its
        // frame. Without an emitter work they get a null frame.
        work->emitterWork = EfctEmitterWorkInit(&work->emitter, emitterInitData);
        // Marks the emitter as the member embedded in this block, which EfctParticleWorkDestroy
        // clears in place instead of destroying as a separate object.
        work->myEmitter = 1;
        EfctFrame* frame = work->emitterWork ? work->emitterWork->emitterFrame : nullptr;
        work->forceFieldWork = EfctFFWorkCreateFromData(ffInitData, frame, ptclInitData->pNumMax);
        EfctParticleRenderWorkInit(&work->renderWork, renderInitData, frame, ptclInitData->pNumMax);
    }
    EfctControlWorkHeapClose();
    return work;
}

// Expects the record as EfctParticleWorkInitDataUnserialize leaves it, with its four fields turned
// from offsets into pointers.
EfctParticleWork* EfctParticleWorkCreateFromInitData(EfctParticleWorkInitData* ptclInitData) {
    if (!ptclInitData) return nullptr;
    return EfctParticleWorkCreateAll(ptclInitData->particleData.get(), ptclInitData->emitterData.get(),
                                     reinterpret_cast<EfctInitData**>(ptclInitData->forceFieldDataTable.get()),
                                     ptclInitData->pRenderData.get());
}

// The block is released last, because the embedded emitter and the render work are members of it.
// The returned address only tells that there was a work; it must not be read through.
EfctParticleWork* EfctParticleWorkDestroy(EfctParticleWork* pWork) {
    if (!pWork) return nullptr;
    if (pWork->myEmitter)
        EfctEmitterWorkClear(&pWork->emitter);
    else
        EfctEmitterWorkDestroy(pWork->emitterWork);
    EfctFFWorkDestroy(pWork->forceFieldWork);
    EfctParticleRenderWorkDestroy(&pWork->renderWork);
    EfctControlWorkFree(pWork);
    return pWork;
}

namespace {

constexpr int FORCE_FIELD_MAX = 64;

// The force-field table at top + offset inside the binary: its entries (at
// most 64) into nodes, their count into *nums; false when the table or a node
// is not inside the binary.
// Only looked at here: the table is claimed whole once its length is known,
// and each node as a node when its tree is made usable.
bool force_field_table(char* top, u32 offset, EfctInitData** nodes, u32* nums) {
    // The bound is inclusive so that a table of 64 force fields still has its ending word looked
    // at. Word 64 may be zero or name a node of another kind, which gives a count of 64; a 65th
    // force field runs out of the loop and the table is refused. The nodes array therefore needs
    // 65 entries.
    for (u32 n = 0; n <= FORCE_FIELD_MAX; n++) {
        // Each word is checked before it is read, since the table's length is unknown until its
        // end is found.
        if (!EfctBasicUnserializeInSpan(top, offset + 4 * n, 4)) return false;
        const u32 word = *static_cast<const u32*>(EePtr(EeAddr(top) + offset + 4 * n));
        if (!word) {
            *nums = n;
            return true;
        }
        if (!EfctBasicUnserializeInSpan(top, word, sizeof(EfctInitData))) return false;
        nodes[n] = static_cast<EfctInitData*>(EePtr(EeAddr(top) + word));
        // The force work takes the table up to its first node that is no
        // force field: the rest is never made, so it is not made usable (a
        // copy of it would be freed by nobody).
        if (EfctControlWorkMapID(nodes[n]->id) != FORCE_FIELD_TYPE) {
            *nums = n;
            return true;
        }
    }
    return false;
}

// In place, the work record, its particle data, emitter, renderer record,
// force-field table and the force-field trees are rewritten one after
// another: none may lie over another, or a later fix-up would change what an
// earlier one checked.
bool records_apart(const EfctParticleWorkInitData& o, char* top) {
    const u32 base = EeAddr(top);
    // Pairs of address and byte size, with room for five: the work record, particle data, emitter
    // data, renderer record and force-field table.
    u32 r[2 * 5];
    int n = 0;
    auto add = [&](u32 offset, u32 size) {
        // Offset 0 means the part is absent, except in the first call, where it is the work record
        // itself at the top.
        if (!offset && n > 0) return;
        r[2 * n] = base + offset;   // offsets count modulo 2^32
        r[2 * n + 1] = size;
        n++;
    };
    add(0, sizeof(EfctParticleWorkInitData));
    add(o.particleData.addr, sizeof(EfctParticleData));
    add(o.emitterData.addr, sizeof(EfctEmitterInitData));
    add(o.pRenderData.addr, sizeof(EfctParticleRenderInitData));
    EfctInitData* nodes[FORCE_FIELD_MAX + 1];
    u32 nums = 0;
    if (o.forceFieldDataTable.addr) {
        if (!force_field_table(top, o.forceFieldDataTable.addr, nodes, &nums)) return false;
        add(o.forceFieldDataTable.addr, 4 * (nums + 1));
    }
    // Two ranges collide when each starts before the other's end. The ends are summed in 64 bits
    // so that one near the top of the address space doesn't wrap. Ranges that only touch are fine:
    // 8 bytes at 0x100 end at 0x108, and a record starting at 0x108 is apart from them.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (r[2 * i] < u64(r[2 * j]) + r[2 * j + 1] && r[2 * j] < u64(r[2 * i]) + r[2 * i + 1]) return false;
    // The force-field trees are held against the ranges gathered above, so a tree lying over the
    // table or one of the records fails as well.
    return EfctInitDataCheckInSpan(nodes, static_cast<int>(nums), r, n) != 0;
}

char* unserialize_work(void* initData, int allocFlg);

}  // namespace

char* EfctParticleWorkInitDataUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    // Force fields are effect trees: one holding a particle part would make
    // its particle work here again, and could name the work it came from.
    static int nesting = 0;
    if (nesting > 0) {
        scePrintf("EfctParticleWorkInitDataUnserialize: particle work inside a force field, refused\n");
        return nullptr;
    }
    // Raised around the call rather than inside it, so that each early return of unserialize_work
    // still brings the count back down.
    nesting++;
    char* u = unserialize_work(initData, allocFlg);
    nesting--;
    return u;
}

namespace {

char* unserialize_work(void* initData, int allocFlg) {
    auto* stored = static_cast<EfctParticleWorkInitData*>(initData);
    // Run with allocFlg 0 whatever the caller asked for, ahead of the real call below, so that a
    // refused record is turned away before its offsets are read.
    if (!EfctBasicUnserializeBinaryFunc(stored, 0, sizeof(EfctParticleWorkInitData), "EfctParticleWorkInitData")) return nullptr;
    // The stored offsets, read before an in-place record is overwritten.
    const EfctParticleWorkInitData offsets = *stored;
    // Only the in-place case needs this check: with copies, the fix-ups write to the copies and
    // the stored bytes stay as they were.
    if (!allocFlg && !records_apart(offsets, static_cast<char*>(initData))) {
        EfctBasicUnserializeOverlap("EfctParticleWorkInitDataUnserialize");
        return nullptr;
    }
    // The offsets count from the stored work record, so every part is looked up from there even
    // when u is a copy placed elsewhere.
    char* top = static_cast<char*>(initData);
    auto* u = static_cast<EfctParticleWorkInitData*>(
        EfctBasicUnserializeBinaryFunc(stored, allocFlg, sizeof(EfctParticleWorkInitData), "EfctParticleWorkInitData"));
    // A refused part leaves a null pointer in the record and the rest still loads.
    // EfctParticleWorkCreateAll then returns null for missing particle or emitter data, while a
    // null renderer record means a work with no renderer.
    u->particleData.set(
        reinterpret_cast<EfctParticleData*>(EfctParticleDataUnserialize(offsets.particleData.addr, top, allocFlg)));
    u->emitterData.set(EfctEmitterInitDataUnserialize(offsets.emitterData.addr, top, allocFlg));
    u->pRenderData.set(reinterpret_cast<EfctParticleRenderInitData*>(
        EfctParticleRenderInitDataUnserialize(offsets.pRenderData.addr, top, allocFlg)));
    u->forceFieldDataTable.set(reinterpret_cast<EePtr32<EfctInitData>*>(
        EfctParticleFFTableUnserialize(offsets.forceFieldDataTable.addr, top, allocFlg)));
    return reinterpret_cast<char*>(u);
}

}  // namespace

char* EfctParticleDataUnserialize(u32 offset, char* top, int allocFlg) {
    if (!offset || !top) return nullptr;
    auto* stored = static_cast<EfctParticleData*>(EfctRecordAt(top, offset, sizeof(EfctParticleData), "EfctParticleData"));
    if (!stored) return nullptr;
    // Checked before the record is fixed, so nothing is copied or rewritten for data that would be
    // refused.
    if (!EfctParticleDataUsable(stored)) {
        scePrintf("EfctParticleDataUnserialize: age type %d, particle type %d or missing birth keys, record refused\n",
                  stored->ageType, stored->pType);
        return nullptr;
    }
    EfctParticleData* d = EfctParticleDataUnserializeMain(stored, allocFlg);
    if (!d) return nullptr;
    // The flg field counts only in version 1 records. In others it is cleared, which matters
    // because bit 0 of it keeps the update from emitting.
    if (d->version != 1) d->flg = 0;
    return reinterpret_cast<char*>(d);
}

void* EfctParticleDataUnserializeBPerKey(void* source, void* dest, int allocFlg) {
    if (!source || !dest) return nullptr;
    const auto* s = static_cast<const EfctParticleData*>(source);
    auto* d = static_cast<EfctParticleData*>(dest);
    int size = 0;
    // The size of a birth key follows the particle type: the two interval types store
    // EfctBirthIntervalKey, the two plain ones EfctBirthPerKey. A wrong size would misplace each
    // key after the first.
    if (s->pType == PARTICLE_TYPE_NORMAL || s->pType == PARTICLE_TYPE_LOCAL) size = sizeof(EfctBirthPerKey);
    if (s->pType == PARTICLE_TYPE_NORMAL_INTERVAL_EMIT || s->pType == PARTICLE_TYPE_LOCAL_INTERVAL_EMIT)
        size = sizeof(EfctBirthIntervalKey);
    // Read before the set below, because in place source and dest can be the same record and the
    // set replaces the offset with a pointer.
    const int offset = static_cast<int>(s->bPerKey.addr);
    d->bPerKey.set(EfctBasicUnserializeKeyFunc(source, allocFlg, s->bPerKeysNum, offset, size));
    return d->bPerKey.get();
}

char* EfctParticleFFTableUnserialize(u32 offset, void* ptclInitData, int allocFlg) {
    if (!offset || !ptclInitData) return nullptr;
    char* top = static_cast<char*>(ptclInitData);
    // The table, its terminator and every tree it names inside the binary;
    // in place, no tree over the table's words.
    EfctInitData* nodes[FORCE_FIELD_MAX + 1];
    u32 nums = 0;
    if (!force_field_table(top, offset, nodes, &nums)) {
        scePrintf("EfctParticleFFTableUnserialize: force-field table outside its binary, refused\n");
        return nullptr;
    }
    // Its entries up to the first node that is no force field, and the word
    // after them that becomes the terminator, are rewritten in place.
    auto* stored = static_cast<u32*>(EfctRecordAt(top, offset, 4 * (nums + 1), "force-field table"));
    if (!stored) return nullptr;
    // Address and size of the table, in the same pair layout that records_apart uses; three
    // entries with their terminator make 16 bytes. The pair is passed on only in place, since with
    // a copy the stored table is not written.
    const u32 words[2] = {EeAddr(stored), 4 * (nums + 1)};
    if (!EfctInitDataCheckInSpan(nodes, static_cast<int>(nums), words, allocFlg ? 0 : 1)) {
        scePrintf("EfctParticleFFTableUnserialize: force field outside its binary, refused\n");
        return nullptr;
    }
    // Not charged: the loader's copy of stored data, no instance's.
    auto* out = allocFlg ? static_cast<EePtr32<EfctInitData>*>(zuCalloc(static_cast<int>(nums + 1), 4))
                         : reinterpret_cast<EePtr32<EfctInitData>*>(stored);
    // A tree that cannot be made usable ends the table, as a zero would: the
    // work takes nothing past it, so nothing past it is made (a copy of it
    // would be freed by nobody).
    u32 made = 0;
    for (; made < nums; made++) {
        out[made].set(EfctInitDataUnserialize(nodes[made], allocFlg));
        if (!out[made]) break;
    }
    // The slot exists because made is at most nums and the table holds nums + 1 words. With three
    // force fields of which the second is refused, made stops at 1 and the table keeps a single
    // entry.
    out[made].addr = 0;
    return reinterpret_cast<char*>(out);
}

// Not charged: the loader's copy of stored data, no instance's.
void EfctParticleFFTableDestroy(EfctInitData** table) { zuFree(table); }

// Asks for all bits of flag at once: a work flag of 1 tested against 3 gives 0. A flag of 0 is
// matched by every work.
int EfctParticleWorkCompareFlg(EfctParticleWork* work, u32 flag) {
    return work && (work->flag & flag) == flag ? 1 : 0;
}

// Asks for at least one bit of flag: a work flag of 1 tested against 3 gives 1, and a flag of 0
// matches nothing.
int EfctParticleWorkCheckFlg(EfctParticleWork* work, u32 flag) { return work && (work->flag & flag) ? 1 : 0; }

// Only a mode of exactly 1 sets the bits; every other value clears them.
EfctParticleWork* EfctParticleWorkSetFlg(EfctParticleWork* work, u32 flag, int mode) {
    if (!work) return nullptr;
    if (mode == 1)
        work->flag |= flag;
    else
        work->flag &= ~flag;
    return work;
}

// Unlike EfctParticleWorkSetFlg, any non-zero mode sets. Only the low eight bits of flg are used,
// and the result is null on every path.
EfctParticle* EfctParticleWorkSetAllParticleFlg(EfctParticleWork* work, int flg, int mode) {
    if (!work) return nullptr;
    const u8 bits = static_cast<u8>(flg & 0xFF);
    each_record(work, [&](EfctParticle* p) {
        if (mode)
            p->flag |= bits;
        else
            p->flag &= static_cast<u8>(~bits);
    });
    return nullptr;
}

void EfctParticleWorkKillAll(EfctParticleWork* work) {
    if (!work || !work->particleData || work->particleData->pNumMax == 0) return;
    each_record(work, [&](EfctParticle* p) {
        p->flag = 0;
        // The walk begins at slot 0, so the pointer is back at the table's start after the first
        // step.
        if (p < work->lastAccessParticle) work->lastAccessParticle = p;
        // Called for each slot, live or not, so a renderer's kill hook has to cope with a slot
        // that holds nothing.
        EfctParticleRenderKillParticle(&work->renderWork, p);
    });
}

EfctParticleWork* EfctParticleWorkStartAnim(EfctParticleWork* work) {
    if (!work) return nullptr;
    work->totalTime = 0.0f;
    work->birthTime = 0.0f;
    // The keep-alpha bit works for one start: it saves the current alpha from being reset to 255
    // and is used up in doing so.
    if (work->flag & PARTICLE_WORK_KEEP_ALPHA)
        work->flag &= ~PARTICLE_WORK_KEEP_ALPHA;
    else
        work->fadeAlpha = 255;
    work->flag &= ~PARTICLE_WORK_FADE_OUT;
    work->flag |= PARTICLE_WORK_ACTIVE | PARTICLE_WORK_EMITTING;
    return work;
}

// Leaves the active bit alone, so a work that has already ended is still skipped by
// EfctParticleWorkUpdate.
EfctParticleWork* EfctParticleWorkStartEmitting(EfctParticleWork* work) {
    if (!work) return nullptr;
    work->totalTime = 0.0f;
    work->birthTime = 0.0f;
    work->flag |= PARTICLE_WORK_EMITTING;
    return work;
}

EfctParticleWork* EfctParticleWorkStopEmitting(EfctParticleWork* work) {
    if (!work) return nullptr;
    work->flag &= ~PARTICLE_WORK_EMITTING;
    // Particles of the eternal age type are removed here. Those of other types stay in the table,
    // and the work keeps running while the update still counts one.
    if (work->particleData && work->particleData->ageType == PARTICLE_AGE_ETERNAL) EfctParticleWorkKillAll(work);
    return work;
}

// Goes further than EfctParticleWorkStartAnim: it also kills the particles, restarts the emitter,
// clears the end bit and drops a running alpha animation, and it sets the alpha to 255 without
// asking the keep-alpha bit.
int EfctParticleWorkRestart(void* pWork) {
    auto* work = static_cast<EfctParticleWork*>(pWork);
    if (!work) return 0;
    work->totalTime = 0.0f;
    work->fadeAlpha = 255;
    work->birthTime = 0.0f;
    work->particleNum = 0;
    work->flag |= PARTICLE_WORK_ACTIVE | PARTICLE_WORK_EMITTING;
    work->flag &= ~(PARTICLE_WORK_ALPHA_ANIME | PARTICLE_WORK_FADE_OUT | PARTICLE_WORK_END);
    if (work->emitterWork) EfctEmitterWorkRestart(work->emitterWork);
    each_record(work, [](EfctParticle* p) { p->flag &= static_cast<u8>(~0x07u); });
    work->lastAccessParticle = work->particleTable;
    EfctParticleWorkKillAll(work);
    // The old list runs through slots that were just killed. Null makes EfctParticleWorkRender
    // return until a new list has been built.
    work->renderTop = nullptr;
    return 1;
}

void EfctParticleWorkSetFadeOut(EfctParticleWork* work, float time) {
    if (!work) return;
    work->flag = (work->flag | PARTICLE_WORK_FADE_OUT) & ~PARTICLE_WORK_EMITTING;
    // The full alpha range spread over the given time: 30 gives a rate of 8.5 per unit of time.
    work->fadeRate = 255.0f / time;
}

void EfctParticleWorkSetFadeAlpha(EfctParticleWork* work, float rate) {
    if (!work) return;
    work->fadeAlpha = rate_to_alpha(rate);
    // An alpha set at once ends a running animation: its rate was taken from
    // the alpha it started at.
    work->flag &= ~PARTICLE_WORK_ALPHA_ANIME;
    const u8 a = work->fadeAlpha;
    // The fog renderer keeps an alpha of its own beside those of the particles. The type has to be
    // tested before the cast, because renderWork is an untyped pointer whose layout depends on the
    // render type.
    if (work->particleData && work->renderWork.initData && work->renderWork.initData->type == EFCT_P_FOG &&
        work->renderWork.renderWork)
        static_cast<EfctPFogRenderWork*>(work->renderWork.renderWork)->fadeAlpha = a;
    // Each particle carries its own copy of the alpha, so setting the work's value alone would not
    // reach the ones already born.
    each_record(work, [a](EfctParticle* p) { p->fadeAlpha = a; });
}

void EfctParticleWorkSetFadeAlphaAnime(EfctParticleWork* work, float rate, float time) {
    if (!work) return;
    // No time to fade in: the alpha is set at once.
    if (!(time > 0.0f)) {
        EfctParticleWorkSetFadeAlpha(work, rate);
        work->flag &= ~PARTICLE_WORK_ALPHA_ANIME;
        return;
    }
    work->targetAlpha = rate_to_alpha(rate);
    // The subtraction is done in signed ints, so a fade down gives a negative rate: from 255 to 0
    // over 30 it is -8.5.
    work->fadeRate = static_cast<float>(static_cast<int>(work->targetAlpha) - static_cast<int>(work->fadeAlpha)) / time;
    work->flag |= PARTICLE_WORK_ALPHA_ANIME;
}

// Moves alpha one step toward target and returns true once it is there. The direction comes from
// the distance left, not from the sign of the rate, and a step that would reach or pass the target
// lands on it exactly. From 25 to 0 with steps of 10 the values are 15, 5 and 0, the last
// returning true.
bool EfctParticleAlphaStep(u8* alpha, u8 target, float rate, float realTime) {
    const int step = std::abs(EfctFloatToS16(rate * realTime));
    const int left = static_cast<int>(target) - static_cast<int>(*alpha);
    if (step < std::abs(left)) {
        *alpha = static_cast<u8>(*alpha + (left < 0 ? -step : step));
        return false;
    }
    *alpha = target;
    return true;
}

int EfctParticleWorkUpdate(void* pWork, float realTime) {
    auto* work = static_cast<EfctParticleWork*>(pWork);
    // A time of zero, a negative one or NaN skips the frame and leaves the work as it is. The
    // result is 0 then too, so 0 alone does not mean the work has ended; the end bit tells that.
    if (!work || !(realTime > 0.0f) || !(work->flag & PARTICLE_WORK_ACTIVE)) return 0;
    EfctControlWorkHeapOpen("particle work");
    const int r = update(work, realTime);
    EfctControlWorkHeapClose();
    return r;
}

void EfctParticleWorkRender(EfctParticleWork* work) {
    if (!work || !(work->flag & PARTICLE_WORK_ACTIVE) || !work->renderTop) return;
    EfctControlWorkHeapOpen("particle work");
    render(work);
    EfctControlWorkHeapClose();
}

namespace {

// A frame of the work: births, ages, forces and moves (bolts and trails
// grow here).
int update(EfctParticleWork* work, float realTime) {
    work->realTime = realTime;
    // The emitter moves first, so that this frame's births start from its current state.
    EfctEmitterWorkUpdate(work->emitterWork, realTime);
    const EfctParticleData* data = work->particleData;
    // particleEmitMax caps the births only while its flag bit is set; otherwise the whole table
    // may fill.
    const int cap = (work->flag & PARTICLE_WORK_USE_EMIT_MAX) ? work->particleEmitMax : data->pNumMax;
    if (!(data->flg & 1))
        EfctParticleWorkEmittingCore(work, work->emitterWork, work->realTime, work->totalTime, &work->birthTime,
                                     &work->particleNum, cap);
    if (work->flag & PARTICLE_WORK_ALPHA_ANIME) {
        if (EfctParticleAlphaStep(&work->fadeAlpha, work->targetAlpha, work->fadeRate, realTime))
            work->flag &= ~PARTICLE_WORK_ALPHA_ANIME;
    }
    // The count is taken after the births, so particles born in this frame are in it, and it
    // replaces whatever the emission step left there.
    work->particleNum = static_cast<u16>(EfctParticleTableUpdate(work, realTime));
    // Forces are worked out before the move, so that they act on this frame's motion.
    if (work->forceFieldWork) EfctParticleWorkCulcForceFieldCore(work, work->forceFieldWork, realTime);
    EfctParticleTableMove(work, realTime);
    if (!(work->flag & PARTICLE_WORK_STOP_TIMER)) work->totalTime += work->realTime;
    // The time jumps to the loop's start exactly and any overshoot is dropped: with a loop from 10
    // to 40, a time of 40.5 becomes 10, not 10.5.
    if ((work->flag & PARTICLE_WORK_LOOP) && work->loopLastTime <= work->totalTime)
        work->totalTime = work->loopStartTime;
    if (work->particleNum != 0) return 1;
    const u32 f = work->flag;
    // An empty work lives on while it may still show something: it is emitting, is neither ending
    // nor fading out, and is visible or has an alpha animation running. The animation test keeps a
    // work alive that is just starting to fade in from 0.
    if ((f & PARTICLE_WORK_EMITTING) && !(f & (PARTICLE_WORK_ENDING | PARTICLE_WORK_FADE_OUT)) &&
        ((f & PARTICLE_WORK_ALPHA_ANIME) || work->fadeAlpha != 0))
        return 1;
    // Both bits change together, so later updates and renders return at once and the end bit
    // remains for others to read.
    work->flag = (f & ~PARTICLE_WORK_ACTIVE) | PARTICLE_WORK_END;
    return 0;
}

void render(EfctParticleWork* work) {
    EfctEmitterWork* ew = work->emitterWork;
    // Decided once, so that the frame move before the drawing and the translate after it happen as
    // a pair. The move has to come before the frame's matrix is fetched below.
    const bool toCamera = ew && (ew->emitterFlg & EMITTER_FLG_MOVE_TO_CAMERA);
    if (toCamera) EfctEmitterMoveToCameraPos(ew);
    zuMat* mat = nullptr;
    bool draw = true;
    // Local particles are stored relative to their emitter and need a matrix to be placed; for the
    // other type mat stays null. The mask drops bit 7, so the interval variant of the local type
    // is treated alike.
    if ((work->particleData->pType & 0x7F) == PARTICLE_TYPE_LOCAL) {
        if (!ew)
            draw = false;
        else if (ew->emitterType == EMITTER_TYPE_CAMERA || ew->emitterType == EMITTER_TYPE_FOG)
            mat = CameraMatrixR();
        else
            mat = EfctFrameGetLTM(ew->emitterFrame);
    }
    // Passes the table's size, an upper bound for the list at renderTop, not the number of live
    // particles.
    if (draw) EfctParticleRenderWorkRender(&work->renderWork, mat, work->renderTop, work->particleData->pNumMax);
    if (toCamera) EfctFrameTranslate(ew->emitterFrame, &efct_zero_vector);
}

}  // namespace

// A step without births, emitter update, loop or end test, for a caller that brings its own force
// field. It does not look at the active bit, and it returns the number of live particles.
int EfctParticleWorkMovePartcles(EfctParticleWork* work, EfctForceFieldWork* ffWork, float realTime) {
    if (!work) return 0;
    work->particleNum = static_cast<u16>(EfctParticleTableUpdate(work, realTime));
    EfctParticleWorkCulcForceFieldCore(work, ffWork, realTime);
    EfctParticleTableMove(work, realTime);
    work->totalTime += work->realTime;
    return work->particleNum;
}

int EfctParticleWorkMovePartcles2(EfctParticleWork* work, float realTime) {
    if (!work) return 0;
    work->particleNum = static_cast<u16>(EfctParticleTableUpdate(work, realTime));
    EfctParticleTableMove(work, realTime);
    work->totalTime += work->realTime;
    return work->particleNum;
}

void EfctParticleWorkUpdateRenderList(EfctParticleWork* work) {
    if (work) EfctParticleTableUpdateRenderList(work);
}

// Local particles are left out, because rendering places them through the emitter's matrix and
// warping their stored values would move them in the wrong space.
void EfctParticleWorkWarpParticles(EfctParticleWork* work, zuMat* warpMat) {
    if (!work || !warpMat || !work->particleData || work->particleData->pType != PARTICLE_TYPE_NORMAL) return;
    each_record(work, [warpMat](EfctParticle* p) {
        // The position is transformed as a point and the velocity as a direction, so the matrix's
        // translation shifts the particle without changing its speed.
        zuVu0ApplyMatrixXYZ1(&p->pos, warpMat, &p->pos);
        zuVu0ApplyMatrixXYZ0(&p->vel, warpMat, &p->vel);
    });
}

EfctFrame* EfctParticleWorkGetEmitterFrame(EfctParticleWork* work) {
    return work && work->emitterWork ? work->emitterWork->emitterFrame : nullptr;
}

// Returns -1 when there is no work or no emitter.
int EfctParticleWorkGetEmitterType(EfctParticleWork* work) {
    return work && work->emitterWork ? work->emitterWork->emitterType : -1;
}

int EfctParticleWorkGetMaxNums(EfctParticleWork* work) {
    return work && work->particleData ? work->particleData->pNumMax : 0;
}

void EfctParticleWorkSetChara(EfctParticleWork* work, int charaID, SubCharacter* subChara) {
    if (work) EfctEmitterWorkSetSubChara(work->emitterWork, charaID, subChara);
}

// The address is inside the work's block, so it is valid only until the work is destroyed. The out
// parameter may be null.
EfctParticleRenderWork* EfctParticleWorkGetRenderWork(void* pWork, EfctParticleRenderWork** renderWork) {
    auto* work = static_cast<EfctParticleWork*>(pWork);
    if (!work) return nullptr;
    if (renderWork) *renderWork = &work->renderWork;
    return &work->renderWork;
}

// The copy is shallow: afterwards both records name the same renderer work, frame and hooks, so
// only one of them may destroy the renderer's work.
EfctParticleRenderWork* EfctParticleWorkSetRenderWork(void* pWork, EfctParticleRenderWork* render) {
    auto* work = static_cast<EfctParticleWork*>(pWork);
    if (!work || !render) return nullptr;
    work->renderWork = *render;
    return &work->renderWork;
}

int EfctParticleWorkSetFakeTex(EfctParticleWork* work, int objNo, u32 fakeTexNo) {
    return work ? EfctParticleRenderWorkSetFakeTex(&work->renderWork, objNo, fakeTexNo) : 0;
}

u32 EfctParticleWorkResetFakeTex(EfctParticleWork* work, int objNo) {
    return work ? EfctParticleRenderWorkResetFakeTex(&work->renderWork, objNo) : 0;
}

void EfctParticleWorkSetFakeCtrl2DObj(EfctParticleWork* work, void* ctrl2dObj) {
    if (work) EfctParticleRenderWorkSetFakeCtrl2DObj(&work->renderWork, ctrl2dObj);
}

EfctFrame* EfctParticleWorkGetTargetFrame(EfctParticleWork* work) {
    return work ? EfctParticleRenderWorkGetTargetFrame(&work->renderWork) : nullptr;
}

void EfctParticleWorkSetTargetParent(EfctParticleWork* work, EfctFrame* parent) {
    if (work) EfctParticleRenderWorkSetTargetParent(&work->renderWork, parent);
}

// The hook receives nothing but the render work, so its data is stored there for it to pick up.
void EfctParticleWorkSetPreRenderFunc(EfctParticleWork* work, EfctPPreRenderFunc renderFunc, void* data) {
    if (!work) return;
    work->renderWork.preRenderFunc = renderFunc;
    work->renderWork.preRenderFuncData = data;
}

void EfctParticleWorkSetPostRenderFunc(EfctParticleWork* work, EfctPPostRenderFunc renderFunc, void* data) {
    if (!work) return;
    work->renderWork.postRenderFunc = renderFunc;
    work->renderWork.postRenderFuncData = data;
}

void EfctgParticleAlphaModeSet(int mode) {
    static const u_long alpha[] = {0x44, 0x48, 0x42, 0x84, 0x49};
    // Blend modes beyond the five draw as the normal blend.
    gParticleAlphaReg(mode >= 0 && mode < 5 ? alpha[mode] : alpha[0]);
}

void EfctgParticleTestModeSet(int mode) {
    const bool locked = EfctControlWorkCheckFlg(EFCT_CONTROL_Z_LOCK) != 0;
    const bool on = EfctControlWorkCheckZTestOnOff() != 0;
    bool always = false;
    // While the lock bit is set, both modes follow the depth-test switch: on leaves always false,
    // off makes it true. Without the lock, only the no-depth mode asks for it. Other modes never
    // do.
    if (mode == EFCT_TEST_MODE_NORMAL) always = locked && !on;
    else if (mode == EFCT_TEST_MODE_NO_DEPTH) always = !(locked && on);
    // Nothing is sent when always is false, so the pixel test already in force stays.
    if (always) gParticlePixelTest(0, 1, 0, 0, 0, 0, 1);
}

// The hardware setting is a mask, the reverse of a write switch: a zwrite of 0 turns the mask on.
void EfctgParticleZWriteModeSet(int zwrite) { gParticleSetZMask(zwrite == 0); }
