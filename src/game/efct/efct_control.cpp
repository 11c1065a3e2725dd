/*
 * Runs the effect system from one static control work: its start and end, the frame update,
 * rendering, and the memory the effects take. Create registers the effect types and sets up the
 * modules. A frame then has an early update, which runs queued calls, an update, which steps the
 * cameras and the linked list of live effects, and a render, which draws by priority level; flags
 * in the control work switch these stages on and off. Effects enter and leave the list through
 * EfctControlWorkSetEfct and EfctControlWorkDeleteEfct, and their allocations are charged to a
 * shared budget.
 */
#include "src/game/efct/efct_control.h"

#include <algorithm>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_act.h"
#include "src/game/efct/efct_after3d_render.h"
#include "src/game/efct/efct_after_sea_render.h"
#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_alpha_chara.h"
#include "src/game/efct/efct_aura.h"
#include "src/game/efct/efct_b_map.h"
#include "src/game/efct/efct_bashi_mark.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_anim_render.h"
#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_basic_debug_render.h"
#include "src/game/efct/efct_basic_node.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_basic_sd.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_btl_foot.h"
#include "src/game/efct/efct_captex.h"
#include "src/game/efct/efct_blur.h"
#include "src/game/efct/efct_chara_effect.h"
#include "src/game/efct/efct_chara_render.h"
#include "src/game/efct/efct_control_data.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_flare_filter.h"
#include "src/game/efct/efct_flash.h"
#include "src/game/efct/efct_force.h"
#include "src/game/efct/efct_opening.h"
#include "src/game/efct/efct_footprint.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_init_data_list.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_light.h"
#include "src/game/efct/efct_lsba.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_map.h"
#include "src/game/efct/efct_mc_variant.h"
#include "src/game/efct/efct_model.h"
#include "src/game/efct/efct_program_parts.h"
#include "src/game/efct/efct_ostrale.h"
#include "src/game/efct/efct_ostrale2.h"
#include "src/game/efct/efct_ostrale_parts.h"
#include "src/game/efct/efct_p_r_overlap_anim.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_pre_characters_render.h"
#include "src/game/efct/efct_pre_shadow_render.h"
#include "src/game/efct/efct_render_list.h"
#include "src/game/efct/efct_sail.h"
#include "src/game/efct/efct_shadow_light.h"
#include "src/game/efct/efct_ship_wave.h"
#include "src/game/efct/efct_slash.h"
#include "src/game/efct/efct_texfilter.h"
#include "src/game/efct/efct_flare.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_status_efct.h"
#include "src/game/efct/efct_sword_image.h"
#include "src/game/efct/efct_sword_particle.h"
#include "src/game/efct/efct_sphere.h"
#include "src/game/efct/efct_test.h"
#include "src/game/efct/scispoly.h"
#include "src/game/efct/efct_unite_attack.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "src/game/efct/slg/slg_chara_efct_data.h"
#include "src/game/efct/slg/slg_efct.h"
#include "src/game/g_draw.h"
#include "src/game/g_event.h"
#include "src/game/g_option.h"
#include "src/map3d/m3_view.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "zu/libc/zu_libc.h"
#include "zu/libc/zu_sprintf.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// The one instance: a pointer to it stays valid through Destroy and a new Create, which reset its
// contents in place.
EfctControlWork controlWork;
zuMat clipMat;
zuMat24 clipMat24;
int routine;
// Shared by lookups in the second numbering, so a returned prefix lasts until the next such call.
// At most 16 characters, an underscore, the two of the suffix and the end mark take 20 of the 32
// bytes.
char prefixBuffer[32];

// The text put after the prefix of a type of the second numbering.
constexpr const char* SECOND_PREFIX_SUFFIX = "v2";

void make_clip_matrices() {
    const zuMat* vc = zuGetViewClipMatrix();
    // The guard band of the particle renderers, as the kernels build it.
    EfctKernelGuardMatrix(&clipMat, vc);
    // A compact form: four diagonal terms, then four translation terms. The x and y scales come
    // from the guard matrix, the depth scale and offset from the view clip matrix itself.
    const float d[8] = {clipMat.m[0][0], clipMat.m[1][1], vc->m[2][2], 1.0f, 0.0f, 0.0f, vc->m[3][2], 0.0f};
    std::memcpy(clipMat24.d, d, sizeof(d));
}

}  // namespace

EfctControlWork* EfctControlWorkCreate() {
    EfctControlWork* work = &controlWork;
    // Forgets the list, the buffer and the callback without freeing anything, so a running system
    // must go through EfctControlWorkDestroy first.
    std::memset(static_cast<void*>(work), 0, sizeof(*work));
    work->flg = EFCT_CONTROL_FLG_DEFAULT;
    work->bufferLast = work->buffer;
    EfctBasicControlWorkInitTexDataList();
    EfctBasicControlWorkInitAnimDataList();
    EfctBasicControlWorkInitModelDataList();
    EfctBasicControlWorkInitMotionDataList();
    EfctBasicControlWorkInitEventDataList();
    EfctBasicControlWorkInitBoneDataList();
    EfctInitDataListWorkInit();
    EfctCpatexWorkInit(&work->capTexWork);
    EfctFrameWorkCreate();
    // Force fields: the type, then (after the particle parts) every kind.
    EfctForceFieldAttachECW();
    EfctParticlePartsAttachECW();
    EfctForceFieldAttachKinds();
    // The variants copy the magic control's operations: it comes first.
    EfctMagicControlAttachECW();
    EfctMagicEnchantAttachECW();
    EfctEventAttachECW();
    EfctMapAttachECW();
    EfctSpecialAttackAttachECW();
    EfctMonsterPartsAttachECW();
    EfctUniteAttackAttachECW();
    EMCSlgAttachECW();
    EfctSailControlAttachECW();
    EfctSailAttachECW();
    EfctFootPrintAttachECW();
    EfctControlWorkSetDefaultTest();
    EfctControlWorkInitAllMagic();
    EfctBasicCharaRenderInit();
    EfctFlashAttachECW();
    EfctSphereAttachECW();
    EfctNodeAttachECW();
    EfctOstralePartsAttachECW();
    EfctBasicCameraPrepare();
    EfctBasicCameraInit();
    EfctBasicLiveCameraPrepare();
    EfctLightAttachECW();
    EfctShadowLightAttachECW();
    EfctAmbientAttachECW();
    EfctAmbientCharaAttachECW();
    EfctFilterPartsAttachECW();
    EfctFlareFilterAttachECW();
    EfctSlashAttachECW();
    EfctFlareAttachECW();
    EfctShipWaveAttachECW();
    EfctShipWaveControlAttachECW();
    EfctTexFilterAttachECW();
    EfctCharaEffectAttachECW();
    EfctBlurAttachECW();
    EfctModelAttachECW();
    EfctProgramPartsAttachECW();
    EfctLSBAAttachECW();
    EfctBITAAttachECW();
    EfctBashiMarkAttachECW();
    EfctAuraAttachECW();
    EfctAddEfctAttachECW();
    EfctAlphaCharaAttachECW();
    EfctAddShadowAttachECW();
    EfctStatusEfctAttachECW();
    EfctOpeningAttachECW();
    EfctSwordImageAttachECW();
    EfctSwordParticleAttachECW();
    EfctAmbientInit();
    EfctFilterInit();
    EfctMapLightInit();
    EfctBGFilterInit();
    EfctBasicSDInit();
    EfctPadActInit();
    EfctKernelInit();
    EfctBasicAnimRenderInit();
    EfctPOverlap2DAnimRenderInit();
    EfctOstraleModuleInit();
    EfctOstrale2ModuleInit();
    EfctBasicSonicRenderInit();
    ScisPolyInit();
    EfctBasicDebugRenderInit();
    EfctControlWorkClearRender();
    // The memset left this at 0, which would make the update step 0 and freeze the effects.
    work->timeScale = 1.0f;
    return work;
}

void EfctControlWorkDestroy() {
    EfctControlWork* work = &controlWork;
    zulibc::printf("EfctControlWorkDestroy");
    if (EfctControlWorkDestroyFunc cb = work->destroyCB) {
        // Unhooked before the call, so a callback that comes back into Destroy is not run again.
        // destroyWork is dropped only after the callback has had it.
        work->destroyCB = nullptr;
        cb(work, work->destroyWork);
        work->destroyWork = nullptr;
    }
    // Magic and sword image go before the list walk below. The sword image sits behind a stored
    // pointer, which its own function resets as it destroys the effect; the walk would leave that
    // pointer behind.
    EfctControlWorkDestroyAllMagic();
    EfctControlWorkDestroySwordImage();
    // In battle the battle's own table stands in for the effect system's, and
    // exists only once the battle effects have made it.
    if (!gOptionGetSimulationMode())
        EfctControlWorkDestroyCharaSpecificEfct();
    else if (work->flg & EFCT_CONTROL_SLG_EFCT_INIT)
        EfctControlWorkDestroySlgCharaSpecificEfct();
    zulibc::printf("%s 2", __func__);
    zulibc::printf("\twork->efctNums %d\n", static_cast<int>(work->efctNums));
    zulibc::printf("work->efctHeaderListTop:%p\n", static_cast<void*>(work->efctHeaderListTop));
    EfctHeader* h = work->efctHeaderListTop;
    // The count is copied because destroying an effect may lower efctNums, and the next link is
    // read before the effect goes.
    for (u32 n = work->efctNums; h && n > 0; n--) {
        EfctHeader* next = h->nextUpdate;
        EfctBasicDestroy(h, 1, 0);
        h = next;
    }
    work->efctHeaderListTop = nullptr;
    work->efctHeaderListBottom = nullptr;
    work->efctNums = 0;
    EfctPreShadowRenderClear();
    EfctPreCharactersRenderClear();
    EfctAfterSeaRenderClear();
    EfctAfter3DRenderClear();
    EfctControlWorkAllClearEfctInitDataList();
    EfctInitDataListWorkClear();
    EfctBasicCameraClear();
    EfctBasicLiveCameraClear();
    EfctAmbientDestroy();
    EfctFilterDestroy();
    EfctMapLightDestroy();
    EfctBGFilterClear();
    EfctBasicSDClear();
    EfctPadActQuit();
    EfctBasicControlWorkDeleteAllAnimData();
    EfctBasicControlWorkDeleteAllTexData();
    EfctBasicControlWorkDeleteAllBoneData();
    EfctControlWorkFreeBuffer();
    EfctFrameWorkDestroy();
    EfctBasicSonicRenderQuit();
    EfctBasicDebugRenderQuit();
    ScisPolyQuit();
    EfctBasicAnimRenderQuit();
    EfctPOverlap2DAnimRenderQuit();
    EfctKernelQuit();
    zulibc::printf("EfctControlWorkDestroy end\n");
}

EfctControlWork* EfctControlWorkGetWork() { return &controlWork; }

namespace {

// Who opened the outermost heap scope: the report names it.
const char* heapWho = "";
// The charge the heap asks before each block taken in a scope was refused.
bool heapRefused;

// Charges `bytes` to the live instances' budget, or answers 0 when they would
// pass it, with one report until an instance is destroyed.
int charge_heap(int bytes) {
    EfctControlWork* w = &controlWork;
    const u32 b = static_cast<u32>(bytes);
    // Written as a subtraction from the limit because the held amount plus b could wrap round in
    // 32 bits. With a limit of 100 and 90 held, 10 more pass and 11 are refused. The min makes the
    // room 0, not huge, should more than the limit be held.
    heapRefused = b > EFCT_INSTANCE_HEAP_MAX - std::min(w->instanceHeap, EFCT_INSTANCE_HEAP_MAX);
    if (heapRefused) {
        if (!w->instanceHeapReported)
            scePrintf("effect %.31s: %u bytes over the %u the effects hold pass their %u, left out\n", heapWho, b,
                      w->instanceHeap, EFCT_INSTANCE_HEAP_MAX);
        w->instanceHeapReported = 1;
        return 0;
    }
    w->instanceHeap += b;
    return 1;
}

// Stops at 0: taken below that, the unsigned total would wrap to a huge amount and later requests
// would be refused.
void refund_heap(int bytes) { controlWork.instanceHeap -= std::min(controlWork.instanceHeap, static_cast<u32>(bytes)); }

const ZuMemBudget instanceBudget = {charge_heap, refund_heap};

}  // namespace

void EfctControlWorkHeapOpen(const char* who) {
    // Scopes nest, and only the outermost sets the name, so a report names whoever began the work
    // and not a helper inside it. An Open needs its own Close.
    if (!zuMemChargeDepth()) heapWho = who;
    zuMemOpenCharge(&instanceBudget);
}

void EfctControlWorkHeapClose() { zuMemCloseCharge(); }

void* EfctControlWorkAlloc(int bytes, const char* who) { return EfctControlWorkCalloc(1, bytes, who); }

void* EfctControlWorkCalloc(int number, int size, const char* who) {
    EfctControlWorkHeapOpen(who);
    // Reset for this request, so that after a failure it tells a refused budget from an exhausted
    // heap; only the second is reported here.
    heapRefused = false;
    // Charged: in the scope.
    void* p = zuCalloc(number, size);
    EfctControlWorkHeapClose();
    // The budget reported its refusal; the heap's is reported here.
    if (!p && !heapRefused && !controlWork.instanceHeapReported) {
        scePrintf("effect %.31s: the engine heap cannot give %d x %d bytes, left out\n", who, number, size);
        controlWork.instanceHeapReported = 1;
    }
    return p;
}

void EfctControlWorkFree(void* ptr) {
    // Not charged: a charged block refunds the budget as it is freed.
    zuFree(ptr);
}

// Lets the next shortage be reported again; until then one report stands for all that follow it.
void EfctControlWorkHeapRoomBack() { controlWork.instanceHeapReported = 0; }

void EfctControlWorkEarlyUpdate() {
    EfctControlWork* work = &controlWork;
    // With updates off the queue is left as it is and runs on a later frame.
    if (!(work->flg & EFCT_CONTROL_UPDATE)) return;
    // Events run before the queue is read, so what they queue still runs this frame.
    if (work->flg & EFCT_CONTROL_EVENT) gEventExecAll(1);
    // The queue is taken whole before any call, so that an entry queued by a
    // callback waits for the next frame instead of taking a slot still in use.
    EfctControlWorkEarlyUpdateData queued[EFCT_EARLY_UPDATE_MAX];
    int n = 0;
    // Walks from the head, where new entries go in, so the calls run newest first: queued as A, B,
    // C they run as C, B, A.
    for (EfctControlWorkEarlyUpdateData* e = work->topEarlyUpdate; e && n < EFCT_EARLY_UPDATE_MAX; e = e->next)
        queued[n++] = *e;
    for (int i = 0; i < EFCT_EARLY_UPDATE_MAX; i++) work->earlyUpdate[i] = EfctControlWorkEarlyUpdateData{};
    work->earlyUpdateNums = 0;
    work->topEarlyUpdate = nullptr;
    // The queued calls are the instances' own.
    EfctControlWorkHeapOpen(__func__);
    for (int i = 0; i < n; i++) {
        queued[i].next = nullptr;
        if (queued[i].func) queued[i].func(queued[i].work);
        // Freed after the call that uses it, and also when the entry has no function.
        if (queued[i].workFree) EfctControlWorkFree(queued[i].work);
    }
    EfctControlWorkHeapClose();
}

void EfctControlWorkEarlyUpdateDataClear(EfctControlWork* work, EfctControlWorkEarlyUpdateData* entry) {
    if (!work || !entry) return;
    entry->next = nullptr;
    if (work->earlyUpdateNums > 0) work->earlyUpdateNums--;
    if (entry->workFree) EfctControlWorkFree(entry->work);
    entry->work = nullptr;
    entry->workFree = 0;
}

int EfctControlWorkAddEarlyUpdate(EfctControlWorkEarlyUpdateFunc func, void* work, int workFree) {
    EfctControlWork* w = &controlWork;
    // A full queue answers 0 and takes nothing over: work stays with the caller even if workFree
    // is set.
    if (w->earlyUpdateNums >= EFCT_EARLY_UPDATE_MAX) return 0;
    EfctControlWorkEarlyUpdateData* e = &w->earlyUpdate[w->earlyUpdateNums++];
    e->func = func;
    e->work = work;
    e->workFree = workFree;
    e->next = w->topEarlyUpdate;
    w->topEarlyUpdate = e;
    return 1;
}

void EfctControlWorkUpdate() {
    EfctControlWork* work = &controlWork;
    const float dt = gGetDT();
    EfctSpadStackInit();
    // count and time advance by the plain frame, also while updates are off; only step carries the
    // time scale. With a frame of 0.02 and a scale of 0.5 the clock moves 0.02 and the effects
    // 0.01.
    work->count++;
    work->time += dt;
    const float step = dt * work->timeScale;
    // Renewed before it is used: further down, this flag alone decides which of two types the
    // untyped charaSpecificEfctWork is read as.
    if (gOptionGetSimulationMode())
        work->flg |= EFCT_CONTROL_SLG;
    else
        work->flg &= ~EFCT_CONTROL_SLG;
    // The cameras move also while the effects stand still.
    EfctBasicCameraUpdateAll(step);
    EfctBasicCameraUpdateCameraFrameAll();
    if (work->flg & EFCT_CONTROL_PIP_CAMERA) EfctBasicLiveCameraUpdate(step);
    if (work->flg & EFCT_CONTROL_UPDATE) {
        work->groundY = 0.0f;
        EfctAmbientUpdate(step);
        EfctFilterUpdate(step);
        EfctMapLightUpdate(step);
        EfctControlWorkUpdateAllMagic();
        EfctControlWorkClearRender();
        EfctHeader* h = work->efctHeaderListTop;
        // Limited to the number of effects at the start, so ones added meanwhile cannot keep the
        // walk going. next is saved because an effect may unlink itself in its update.
        for (u32 n = work->efctNums; h && n > 0; n--) {
            EfctHeader* next = h->nextUpdate;
            EfctBasicUpdate(h, step);
            h = next;
        }
        if (work->flg & EFCT_CONTROL_FOOT_PRINT) EfctBtlFootWorkupdate(step);
        if (void* specific = work->charaSpecificEfctWork) {
            if (work->flg & EFCT_CONTROL_SLG)
                SlgCharaSpecificEfctWorkUpdate(specific, step);
            else
                EfctCharaSpecificEfctWorkUpdate(specific, step);
        }
        if (work->flg & EFCT_CONTROL_SWING) EfctBMapUpdate(step);
        EfctBGFilterUpdate(step);
        EfctBasicSDUpdate(step);
        if (work->flg & EFCT_CONTROL_SLG_EFCT_UPDATE) SlgEfctUpdate(step);
    }
    // Queued outside the update test, so drawing goes on while the effects stand still.
    gTaskAdd1(1, 1, gDrawEffect, nullptr);
}

void EfctControlWorkRender() {
    EfctControlWork* work = &controlWork;
    // Comes before the render test, so the frame work is updated even while drawing is off.
    EfctFrameWorkUpdate();
    if (!(work->flg & EFCT_CONTROL_RENDER)) return;
    // Distortion effects sample the picture drawn so far; the battle map
    // has none.
    if (!(work->flg & EFCT_CONTROL_SLG)) EfctControlWorkSetCapturedTex(EFCT_CAPTURE_W, EFCT_CAPTURE_H);
    make_clip_matrices();
    EfctControlWorkSetDefaultTest();
    // The effects leave the frame buffer's alpha bits as they are.
    EfctFrameBufferMaskSet(0xFF000000u);
    EfctBGFilterRender();
    EfctControlWorkRenderMain(work);
    if (work->flg & EFCT_CONTROL_FOOT_PRINT) EfctBtlFootWorkRender();
    // The mask is lifted again so that whatever draws next can write the alpha bits.
    EfctFrameBufferMaskSet(0);
    EfctControlWorkReleaseCapturedTex();
}

void EfctControlWorkRenderMain(EfctControlWork* work) {
    // The levels share this array one after the other, so a level's tree must be drawn before the
    // next one is built over it.
    NRTreeNodeType entries[EFCT_ZSORT_ENTRY_MAX];
    for (EfctRenderPriority* level = EfctControlWorkGetTopPriority(); level;
         level = EfctControlWorkGetNextPriority(level)) {
        EfctBasicControlMakeZSortTree(work, entries, level);
        EfctBasicControlRenderZSortTree();
    }
}

void EfctDebugMenu() {}

const EfctBasicFunc* EfctControlWorkSetFuncTable(int id, const EfctBasicFunc* table) {
    // Only ids of the first numbering register; lookups map the second numbering onto the same
    // entries. The table is kept by pointer and must outlive its use.
    if (id < 0 || id >= EFCT_KIND_NUMS) return nullptr;
    controlWork.efctFuncTable[id] = table;
    return table;
}

// Ids from EFCT_ID_SECOND up count again from 0, so EFCT_ID_SECOND + 5 gives 5. The result is not
// range-checked here; the caller does that.
int EfctControlWorkMapID(int id) { return id >= EFCT_ID_SECOND ? id - EFCT_ID_SECOND : id; }

const EfctBasicFunc* EfctControlWorkGetFuncTable(int id) {
    const int t = EfctControlWorkMapID(id);
    if (t < 0 || t >= EFCT_KIND_NUMS) return nullptr;
    return controlWork.efctFuncTable[t];
}

void EfctControlWorkSetFilePrefix(int id, const char* prefix) {
    if (id >= 0 && id < EFCT_KIND_NUMS) controlWork.prefix[id] = prefix;
}

const char* EfctControlWorkGetFilePrefix(int id) {
    if (id >= 0 && id < EFCT_KIND_NUMS) return controlWork.prefix[id];
    const int t = id - EFCT_ID_SECOND;
    if (t < 0 || t >= EFCT_KIND_NUMS || !controlWork.prefix[t]) return nullptr;
    // A prefix of abc comes back as abc_v2, and a longer one is cut at 16 characters.
    zulibc::sprintf(prefixBuffer, "%.16s_%s", controlWork.prefix[t], SECOND_PREFIX_SUFFIX);
    return prefixBuffer;
}

int EfctControlWorkSetEfct(EfctHeader* header) {
    EfctControlWork* work = &controlWork;
    // -1 means the effect was not linked. The header must not be in the list already, as its links
    // are overwritten.
    if (!header || work->efctNums >= EFCT_HEADER_MAX) return -1;
    header->nextUpdate = nullptr;
    header->preUpdate = work->efctHeaderListBottom;
    if (work->efctHeaderListBottom)
        work->efctHeaderListBottom->nextUpdate = header;
    else
        work->efctHeaderListTop = header;
    work->efctHeaderListBottom = header;
    // This is the position at the moment of adding; removals ahead of the effect do not correct
    // the number.
    return static_cast<int>(work->efctNums++);
}

void EfctControlWorkDeleteEfct(EfctHeader* header) {
    EfctControlWork* work = &controlWork;
    if (!header) return;
    // A header without a predecessor that is not the top either is not in the list. Together with
    // the links nulled below, this makes a second delete of the same header do nothing.
    if (!header->preUpdate && work->efctHeaderListTop != header) return;
    if (header->preUpdate)
        header->preUpdate->nextUpdate = header->nextUpdate;
    else
        work->efctHeaderListTop = header->nextUpdate;
    if (header->nextUpdate)
        header->nextUpdate->preUpdate = header->preUpdate;
    else
        work->efctHeaderListBottom = header->preUpdate;
    header->preUpdate = header->nextUpdate = nullptr;
    if (work->efctNums) work->efctNums--;
}

u32 EfctControlWorkGetCount() { return controlWork.count; }

void EfctControlWorkCleanUpAutoDestroyEfct() {
    EfctHeader* h = controlWork.efctHeaderListTop;
    for (u32 n = controlWork.efctNums; h && n > 0; n--) {
        EfctHeader* next = h->nextUpdate;
        if (h->core.statusFlg & EFCT_STATUS_AUTO_DESTROY) EfctBasicDestroy(h, 1, 0);
        h = next;
    }
}

void EfctControlWorkSetFlg(u32 bits, int on) {
    // While the camera is locked the request is dropped whole: other bits passed along with
    // EFCT_CONTROL_CAMERA are not changed either.
    if ((bits & EFCT_CONTROL_CAMERA) && (controlWork.flg & EFCT_CONTROL_CAMERA_LOCK)) return;
    if (on)
        controlWork.flg |= bits;
    else
        controlWork.flg &= ~bits;
}

// Gives the bits that are set, not 1. To require several at once, compare the result with the bits
// asked for.
u32 EfctControlWorkCheckFlg(u32 bits) { return controlWork.flg & bits; }

void EfctBasicControlWorkSetDestroyCallBack(EfctControlWorkDestroyFunc func, void* work) {
    // There is room for one callback, so a later call replaces it. It runs once, at the start of
    // EfctControlWorkDestroy.
    controlWork.destroyCB = func;
    controlWork.destroyWork = work;
}

void EfctControlWorkSetTimeScale(float scale) { controlWork.timeScale = scale; }
float EfctControlWorkGetTime() { return controlWork.time; }
float EfctControlWorkGetGroundY() { return controlWork.groundY; }

zuMat* EfctClipMat() { return &clipMat; }
zuMat24* EfctClipMat24() { return &clipMat24; }

void EfctControlWorkSetInstData(int id, EfctPartsInstData* data) {
    if (id >= 0 && id < 128) controlWork.efctInstData[id] = data;
}

EfctPartsInstData* EfctControlWorkGetInstData(int id) {
    return id >= 0 && id < 128 ? controlWork.efctInstData[id] : nullptr;
}

void EfctControlWorkSetBasicInstData(EfctPartsInstData* data) { controlWork.efctBasicInstData = data; }
EfctPartsInstData* EfctControlWorkGetBasicInstData() { return controlWork.efctBasicInstData; }

void EfctControlWorkInitBuffer() {
    // Not charged: the control's own buffer, made once for all effects.
    if (!controlWork.buffer) controlWork.buffer = static_cast<u8*>(zuMalloc(EFCT_CONTROL_BUFFER_SIZE));
    // Done even when the buffer exists already: a repeated call starts it empty, and later
    // requests reuse the pieces handed out before.
    EfctControlWorkClearBuffer();
}

void EfctControlWorkFreeBuffer() {
    // Not charged: the control's own buffer, made once for all effects.
    zuFree(controlWork.buffer);
    controlWork.buffer = nullptr;
    controlWork.bufferLast = nullptr;
    controlWork.bufferUsedSize = 0;
}

void* EfctControlWorkGetBuffer(int size) {
    EfctControlWork* w = &controlWork;
    // Rounds up to 16 so that pieces start at multiples of 16 from the buffer's start: 20 becomes
    // 32 and 32 stays 32. A size of 0 takes nothing and returns the current end.
    const int step = (size + 15) & ~15;
    // A request past the buffer's end gets nothing rather than memory
    // beyond it.
    if (!w->buffer || size < 0 || step > EFCT_CONTROL_BUFFER_SIZE - w->bufferUsedSize) return nullptr;
    u8* p = w->bufferLast;
    // Only the first 4 bytes are cleared; the rest may hold what an earlier use left, so the
    // caller must fill it.
    if (size >= 4) std::memset(p, 0, 4);
    w->bufferLast += step;
    w->bufferUsedSize += step;
    return p;
}

void* EfctControlWorkGetMaxBuffer() {
    // Asks for all that is left; once it is given, further requests above 0 fail until the buffer
    // is cleared.
    return EfctControlWorkGetBuffer(EFCT_CONTROL_BUFFER_SIZE - controlWork.bufferUsedSize);
}

int EfctControlWorkGetBufferSize() { return controlWork.bufferUsedSize; }

void EfctControlWorkClearBuffer() {
    controlWork.bufferLast = controlWork.buffer;
    controlWork.bufferUsedSize = 0;
}

// The effect camera takes the view only while some user holds an enable.
void EfctControlWorkEnableEfctCamera(int mode) {
    if (mode) {
        // Enables are counted, and only the change from none to one acts here. EFCT_CONTROL_CAMERA
        // is off while an enable is held and comes on again when the last one goes.
        if (EfctBasicControlWorkAddCameraEnableCount() == 1) {
            EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 0);
            EfctBasicCameraStopEfctCamera();
        }
        return;
    }
    // With two users the first release takes the count from 2 to 1 and changes nothing; the second
    // takes it to 0, gives the view back and levels the camera roll.
    if (EfctBasicControlWorkDecCameraEnableCount() == 0) {
        EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 1);
        EfctBasicCameraStopEfctCamera();
        SetCameraRoll(0.0f);
    }
}

void EfctControlWorkDisableEfctCamera() {
    // Drops the enables at once, however many are held, and unlike the counted release leaves the
    // camera roll alone.
    EfctBasicControlWorkClearCameraEnableCount();
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 1);
    EfctBasicCameraStopEfctCamera();
}

// No service registers a status-mark work: the battle's status effects
// show the marks.
int EfctControlWorkStartStatusEfct(SubCharacter*, int) { return 0; }
int EfctControlWorkStopStatusEfct(SubCharacter*, int) { return 0; }
int EfctControlWorkRestartAllStatusEfct() { return 0; }
int EfctControlWorkStopAllStatusEfct() { return 0; }
// The swallow and spit modes ask this for the number they pass to the status display calls.
int EfctControlWorkGetStatusEfctNoBySCP(SubCharacter*) { return -1; }

// Nor a hit-mark work: hit marks come from the battle rules or from a magic
// control's own hit-mark child.
int EfctControlWorkStartBashiMark(int, int, const zuFVec*, const zuFVec*, int) { return -1; }

int EfctControlWorkAddAddEfct(int, int charaID, SubCharacter* scp, const zuFVec* pos, int addEfctType) {
    auto* w = reinterpret_cast<EfctAddEfctWork*>(EfctBasicControlWorkGetAddEfctWork());
    return w ? EfctAddEfctWorkAddEfct(w, charaID, scp, pos, addEfctType) : -1;
}

int EfctControlWorkAddEfctStartAnim(int no, int mode) {
    auto* w = reinterpret_cast<EfctAddEfctWork*>(EfctBasicControlWorkGetAddEfctWork());
    if (w) EfctAddEfctWorkStartEfct(w, no, mode);
    return no;
}

int EfctControlWorkAddEfctDelEfctBySubCharacter(SubCharacter* scp) {
    auto* w = reinterpret_cast<EfctAddEfctWork*>(EfctBasicControlWorkGetAddEfctWork());
    if (w) EfctAddEfctWorkDelEfctBySubCharacter(w, scp);
    // The same answer with and without a work, so it does not tell whether something was deleted;
    // a caller can store it in place of the old number.
    return -1;
}

int EfctControlWorkAddAuraEfct(SubCharacter* scp, int auraEfctType) {
    auto* w = reinterpret_cast<EfctAuraWork*>(EfctBasicControlWorkGetAuraEfctWork());
    return w ? EfctAuraWorkAura(w, 0, scp, auraEfctType) : -1;
}

int EfctControlWorkAuraEfctStartAnim(int no) {
    auto* w = reinterpret_cast<EfctAuraWork*>(EfctBasicControlWorkGetAuraEfctWork());
    if (w) EfctAuraWorkStartEfct(w, no);
    return no;
}

int EfctControlWorkAuraEfctDelEfctBySubCharacter(SubCharacter* scp) {
    auto* w = reinterpret_cast<EfctAuraWork*>(EfctBasicControlWorkGetAuraEfctWork());
    if (w) EfctAuraWorkDelEfctBySubCharacter(w, scp);
    return -1;
}

void EfctControlWorkInitCharaEffect() {
    // Keeps to one holder: the character modes reach their slots through this pointer, and
    // replacing it would leave the first holder without a reference.
    if (EfctBasicControlWorkGetCharaEffectWork()) return;
    EfctBasicControlWorkSetCharaEffectWork(EfctCharaEffectWorkCreate());
}

void EfctControlWorkDestroyCharaEffect() {
    auto* w = static_cast<EfctHeader*>(EfctBasicControlWorkGetCharaEffectWork());
    if (!w) return;
    EfctCharaEffectWorkDestroy(w);
    EfctBasicControlWorkSetCharaEffectWork(nullptr);
}

void EfctRoutineSet(int value) { routine = value; }
int EfctRoutine() { return routine; }

namespace {

EfctSwordImageWork* sword_image_work() {
    // The stored pointer is the effect's header; reading it as the larger work rests on the header
    // being its first member.
    return reinterpret_cast<EfctSwordImageWork*>(EfctBasicControlWorkGetSwordImageWork());
}

}  // namespace

void EfctControlWorkInitSwordImage() {
    if (sword_image_work()) return;
    EfctHeader* h = EfctBasicCreate(EfctSwordImageGetInitData());
    // On failure nothing is registered, and adding a sword image then answers -1.
    if (!h) return;
    EfctBasicControlWorkSetSwordImageWork(h);
    EfctBasicSetInstByNo(h, 0);
    EfctArrowSetInitData();
}

int EfctControlWorkAddCharaSwordImage(void* scp) {
    EfctSwordImageWork* w = sword_image_work();
    return w ? EfctSwordImageWorkAddCharaSwordImage(w, static_cast<SubCharacter*>(scp)) : -1;
}

int EfctControlWorkStartSwordImage(int no, EfctSwordImageAType attackType) {
    EfctSwordImageWorkStartSwordImage(sword_image_work(), no, attackType);
    return 0;
}

int EfctControlWorkStartArrow(int no, zuFVec* targetPos, EfctSwordImageAType attackType, float time) {
    EfctSwordImageWorkStartArrow(sword_image_work(), no, targetPos, attackType, time);
    return 0;
}

int EfctControlWorkFadeOutSwordImage(int no) {
    EfctSwordImageWorkFadeOutSwordImage(sword_image_work(), no);
    return 0;
}

int EfctControlWorkDelSwordImage(int no) {
    EfctSwordImageWorkDeleteSwordImage(sword_image_work(), no);
    return 0;
}

int EfctControlWorkDestroySwordImage() {
    EfctSwordImageWork* w = sword_image_work();
    // Lets EfctControlWorkDestroy call this whether or not a sword image work was made or has
    // already gone.
    if (!w) return -1;
    zulibc::printf("%s work:%p\n", __func__, static_cast<void*>(w));
    EfctArrowDeleteInitData();
    EfctBasicDestroy(&w->header, 1, 0);
    EfctBasicControlWorkSetSwordImageWork(nullptr);
    zulibc::printf("%s end\n", __func__);
    return 0;
}

// The enchant works are reached only from the running-magic layer, which
// nothing starts, and their description table is empty: they stay empty.
int EfctControlWorkStartEnchant(int, int, SubCharacter*, EfctControlData*, int) { return -1; }
// The wait functions answer 1, so a caller that polls them goes on at once.
int EfctControlWorkWaitEnchantTerminateTiming(int) { return 1; }
void EfctControlWorkEnchantEmblemStart(int) {}
int EfctControlWorkWaitEmblemEnd(int) { return 1; }
int EfctControlWorkWaitEnchantEnd(int) { return 1; }
int EfctControlWorkEndEnchant(int) { return 1; }
void EfctControlWorkClearAllEnchant() {}
