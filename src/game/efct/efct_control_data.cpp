/*
 * Runs each magic or plain effect request through a slot of one shared table, from data load to
 * cleanup. An add function claims a free slot and returns its number, and other code then steers
 * the slot by that number through the status setters. Every update advances three small state
 * machines in a magic slot, in the order load, enchant, status; they wait for each other by
 * reading each other's state. The status machine creates the effect, watches it run, then removes
 * first the effect and then its data. Reaching the end does not free the slot: that takes the
 * delete function or the function that destroys all magic.
 */
#include "src/game/efct/efct_control_data.h"

#include <cstring>
#include <initializer_list>

#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_camera_quake.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_mc_variant.h"
#include "src/game/efct/efct_magic_data.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_main.h"
#include "zu/libc/zu_libc.h"

namespace {

// Any side value other than this one is treated as the target side.
constexpr int SIDE_SOURCE = 0;
// Upper bound for loops and copies that use per-caster entries such as enchantWorkNo and
// motionCounter.
constexpr int CHARA_MAX = 12;
// Casters and targets share these entries, so the limit applies to both sides together.
constexpr int CHARA_STATUS_MAX = 16;
// Type id of the unite attack, which runs until its own end flag.
constexpr int EFCT_TYPE_UNITE = 45;
// Magic whose casters and targets are given by number.
constexpr int MAGIC_ID_NUMBERED = 127;
// Control flags of the magic camera: random angle, fixed projection.
constexpr u32 CAMERA_RANDOM_FLGS = 0xC000;
// This bit is also part of CAMERA_RANDOM_FLGS, so clearing that mask clears the fixed projection
// too.
constexpr u32 CAMERA_PROJECTION_FLG = 0x8000;

EfctControlData* table() { return EfctControlWorkGetWork()->magicEfctControlDataTable; }

// Turns a slot number into a pointer, or null when the number is outside the table. Most by-number
// functions rely on that null to answer a neutral value or do nothing. A free slot still gives a
// valid pointer.
EfctControlData* slot(int controlNo) {
    return controlNo >= 0 && controlNo < EFCT_CONTROL_DATA_NUMS ? &table()[controlNo] : nullptr;
}

// Claims the lowest free slot and counts it, or returns -1 when the table is full. The slot still
// looks free on return, because efctID is -1 until the caller writes it, so the caller has to do
// that before anything else searches the table.
int add_slot() {
    EfctControlWork* work = EfctControlWorkGetWork();
    for (int i = 0; i < EFCT_CONTROL_DATA_NUMS; i++) {
        EfctControlData* ecd = &table()[i];
        if (!EfctControlDataCheckFree(ecd)) continue;
        // Setters by number also write to free slots, so the slot is wiped again here to keep such
        // leftovers out of the new request.
        EfctControlDataSetFree(ecd);
        work->controlDataNums++;
        return i;
    }
    return -1;
}

// Index of a character in charaStatusFlg; -1 outside the table.
int chara_index(const EfctControlData* ecd, int side, int no) {
    // Casters come first and targets follow them: with 3 casters, caster 2 is entry 2 and target 2
    // is entry 5. The layout depends on sourceNums, so changing that count after flags are set
    // would make them belong to other characters.
    const int i = side == SIDE_SOURCE ? no : ecd->sourceNums + no;
    return i >= 0 && i < CHARA_STATUS_MAX ? i : -1;
}

// Limits the caster count to 12 without changing sourceNums, which still decides where the targets
// begin in charaStatusFlg.
int casters(const EfctControlData* ecd) { return ecd->sourceNums < CHARA_MAX ? ecd->sourceNums : CHARA_MAX; }

// Looks the kind up from the magic number each time; the enchantID stored when the slot was added
// is not consulted.
int enchant_kind(const EfctControlData* ecd) { return EfctGetEnchantEfctIDFromMagicID(ecd->efctID); }

bool kind_in(int k, std::initializer_list<int> kinds) {
    for (int x : kinds)
        if (x == k) return true;
    return false;
}

// Kinds whose casters each get an enchant work at the start.
bool kind_starts_work(int k) { return (k >= 1 && k <= 9) || kind_in(k, {11, 12, 14, 16}); }
// Kinds that have no enchant to wait for.
bool kind_immediate(int k) { return kind_in(k, {0, 10, 15}); }
// Kinds whose end is reported by their works.
bool kind_with_works(int k) { return (k >= 1 && k <= 9) || (k >= 11 && k <= 14) || kind_in(k, {16, 17}); }

// A slot that asked for no load is never pending, so its syncID of -1 is not passed to the loader.
bool load_pending(const EfctControlData* ecd) { return ecd->loadDemand && gDataLoadSync(ecd->syncID); }

// Both tests run in one call, so a load that is already finished, or was never asked for, passes
// through SET and WAIT in a single update. Magic then goes on to the sound step, while other
// effects are done.
void update_load_wait(EfctControlData* ecd) {
    if (ecd->loadStatus == EFCT_MAGIC_LOAD_STATUS_SET) ecd->loadStatus = EFCT_MAGIC_LOAD_STATUS_WAIT;
    if (ecd->loadStatus == EFCT_MAGIC_LOAD_STATUS_WAIT && !load_pending(ecd))
        ecd->loadStatus = ecd->efctType == EFCT_CONTROL_DATA_MAGIC ? EFCT_MAGIC_LOAD_STATUS_SD_WAIT
                                                                   : EFCT_MAGIC_LOAD_STATUS_END;
}

void update_load(EfctControlData* ecd) {
    switch (ecd->loadStatus) {
    case EFCT_MAGIC_LOAD_STATUS_SET:
        // Done only in the SET state, so it happens once per request; the fallthrough then checks
        // the load in the same update.
        EfctBasicControlWorkSetUnisonLevelByMagicID(ecd->efctID);
        [[fallthrough]];
    case EFCT_MAGIC_LOAD_STATUS_WAIT:
        update_load_wait(ecd);
        if (ecd->loadStatus == EFCT_MAGIC_LOAD_STATUS_SD_WAIT) {
            // Records that this slot now has data to give back, which
            // EfctControlDataDestroyEfctData reads later.
            ecd->dataFreed = 0;
            ecd->dataLoaded = 1;
        }
        break;
    case EFCT_MAGIC_LOAD_STATUS_SD_WAIT:
        // The sound is requested once, and the load counts as ended whatever the answer. A sound
        // that is not ready is followed separately in seDataStatus, so the enchant can move on
        // while the magic itself still waits.
        ecd->seDataStatus = static_cast<char>(EfctControlWorkPrepareMagicSE(ecd->efctID, ecd->cameraType)
                                                  ? EFCT_SE_SYNC_STATUS_END
                                                  : EFCT_SE_SYNC_STATUS_WAIT);
        ecd->loadStatus = static_cast<char>(EFCT_MAGIC_LOAD_STATUS_END);
        break;
    // The label is narrowed to char because loadStatus is stored as a char; without the cast, a
    // value that changes when narrowed would not match.
    case static_cast<char>(EFCT_MAGIC_LOAD_STATUS_END):
        // A sound preparation that was not ready at once is given five frames
        // of readiness before the presentation may use it.
        if (ecd->seDataStatus == EFCT_SE_SYNC_STATUS_WAIT &&
            EfctControlWorkCheckPrepareMagicSE(ecd->efctID, ecd->cameraType) && ++ecd->count >= 5) {
            // The counter only rises on updates where the sound reports ready, and a not-ready
            // update in between leaves it as it is, so the five need not be consecutive.
            ecd->count = 0;
            ecd->seDataStatus = static_cast<char>(EFCT_SE_SYNC_STATUS_END);
        }
        break;
    default:
        break;
    }
}

// Advances the enchant by at most one state per update. WAIT has no case here: the slot stays
// there, with the enchant showing, until update_status sets TERMINATE.
void update_enchant(EfctControlData* ecd) {
    switch (static_cast<u8>(ecd->enchantStatus)) {
    case EFCT_MAGIC_ENCHANT_STATUS_START:
        if (!EfctControlDataCheckSpecialType(ecd)) EfctControlWorkEnableEfctCamera(1);
        EfctControlDataStartEnchant(ecd);
        ecd->enchantStatus = EFCT_MAGIC_ENCHANT_STATUS_WAIT;
        break;
    case EFCT_MAGIC_ENCHANT_STATUS_TERMINATE:
        // The enchant is kept up until the effect data has loaded, so it covers the loading time.
        if (static_cast<u8>(ecd->loadStatus) == EFCT_MAGIC_LOAD_STATUS_END &&
            EfctControlDataWaitEnchantTerminateTiming(ecd)) {
            EfctControlDataTerminateEnchant(ecd);
            ecd->enchantStatus = EFCT_MAGIC_ENCHANT_STATUS_TERMINATE_END_WAIT;
        }
        break;
    case EFCT_MAGIC_ENCHANT_STATUS_TERMINATE_END_WAIT:
        if (EfctControlDataWaitTerminateEnchantEnd(ecd)) ecd->enchantStatus = EFCT_MAGIC_ENCHANT_STATUS_MAGIC_START;
        break;
    // Lasts one update only. update_status therefore tests for this state or a later one, not for
    // this state alone.
    case EFCT_MAGIC_ENCHANT_STATUS_MAGIC_START:
        ecd->enchantStatus = EFCT_MAGIC_ENCHANT_STATUS_END_WAIT;
        break;
    case EFCT_MAGIC_ENCHANT_STATUS_END_WAIT:
        if (EfctControlDataWaitEnchantEnd(ecd)) ecd->enchantStatus = EFCT_MAGIC_ENCHANT_STATUS_END_REQUEST;
        break;
    case EFCT_MAGIC_ENCHANT_STATUS_END_REQUEST:
        if (EfctControlDataEndEnchant(ecd)) ecd->enchantStatus = static_cast<char>(EFCT_MAGIC_ENCHANT_STATUS_END);
        break;
    default:
        break;
    }
}

bool control_flg(u32 flg) { return (EfctControlWorkGetWork()->flg & flg) != 0; }

bool effect_runs(const EfctHeader* h) { return h && (h->core.flg & EFCT_FLG_INST); }

// Advances the presentation by at most one state per update. It runs after update_enchant, so a
// TERMINATE set here is acted on in the next update.
void update_status(EfctControlData* ecd) {
    EfctHeader* h = ecd->efctHeader;
    switch (static_cast<u8>(ecd->status)) {
    case EFCT_MAGIC_STATUS_START:
        if (!EfctControlDataCheckSpecialType(ecd)) EfctControlDataStartMagicCamera(ecd);
        // Overwrites whatever enchant state the slot was in, which also sends a slot without an
        // enchant through the closing states that TERMINATE3 waits for.
        ecd->enchantStatus = EFCT_MAGIC_ENCHANT_STATUS_TERMINATE;
        ecd->status = EFCT_MAGIC_STATUS_ENCHANT_WAIT;
        break;
    case EFCT_MAGIC_STATUS_ENCHANT_WAIT: {
        // A magic of kind 0 that asked for no load has nothing to wait for and may start before
        // its enchant states have caught up. Other magic waits until the emblem step is over.
        const bool enchanted = static_cast<u8>(ecd->enchantStatus) >= EFCT_MAGIC_ENCHANT_STATUS_MAGIC_START ||
                               (!ecd->loadDemand && enchant_kind(ecd) == 0);
        // All three conditions must hold in the same update: no magic is flagged as running, the
        // sound is ready and the enchant is far enough. If one fails, the slot tries again next
        // update.
        if (control_flg(EFCT_CONTROL_MAGIC_RUNNING) ||
            static_cast<u8>(ecd->seDataStatus) != EFCT_SE_SYNC_STATUS_END || !enchanted)
            break;
        EfctControlDataAttachMagicEfctData(ecd);
        if (EfctControlDataCheckSpecialType(ecd)) {
            // A special magic's effect is made by the battle itself.
            EfctControlDataSetFlag(ecd, EFCT_CONTROL_DATA_MAGIC_END, 1);
            ecd->status = EFCT_MAGIC_STATUS_NOTHING;
        } else {
            ecd->status = EFCT_MAGIC_STATUS_PREPARE_MAGIC0;
        }
        break;
    }
    // Creation is split over two updates: the effect is made here, then given its characters and
    // started in the next state.
    case EFCT_MAGIC_STATUS_PREPARE_MAGIC0:
        EfctControlDataCreateMagicEfct1(ecd);
        ecd->status = EFCT_MAGIC_STATUS_PREPARE_MAGIC1;
        break;
    case EFCT_MAGIC_STATUS_PREPARE_MAGIC1:
        ecd->status = EFCT_MAGIC_STATUS_RUN;
        EfctControlDataCreateMagicEfct2(ecd);
        break;
    case EFCT_MAGIC_STATUS_RUN:
        // Keeps waiting while the effect exists, bit 0x1 is clear and it is still running. The
        // unite type is not required to be running, so for it only bit 0x1 or a missing header
        // ends the wait. If creation failed, the header is null and the slot goes straight on to
        // unlocking.
        if (h && !(h->core.flg & 0x1) && (effect_runs(h) || h->core.id == EFCT_TYPE_UNITE)) break;
        ecd->status = EFCT_MAGIC_STATUS_UNLOCK;
        EfctControlDataAllLookEnd(ecd);
        break;
    case EFCT_MAGIC_STATUS_UNLOCK:
        if (EfctControlDataAllTargetBtlCharaUnlock(ecd)) ecd->status = EFCT_MAGIC_STATUS_LOCK_END;
        break;
    case EFCT_MAGIC_STATUS_LOCK_END:
        // The effect may outlive the unlocking of the targets; it is left alone until it sets its
        // top flag bit or stops running.
        if (h && !(h->core.flg & 0x80000000u) && effect_runs(h)) break;
        ecd->status = EFCT_MAGIC_STATUS_TERMINATE;
        EfctControlDataEndMagicCamera(ecd);
        // The result is ignored because TERMINATE asks again, and TERMINATE1 repeats the request
        // until the effect is really gone.
        EfctControlDataDestroyEfct(ecd, 0);
        break;
    case EFCT_MAGIC_STATUS_TERMINATE:
        if (control_flg(EFCT_CONTROL_MAGIC_RUNNING)) break;
        ecd->status = EFCT_MAGIC_STATUS_TERMINATE1;
        EfctControlDataDestroyEfct(ecd, 0);
        break;
    case EFCT_MAGIC_STATUS_TERMINATE1:
        // The data may only be released after this succeeds, since a living effect could still be
        // using it.
        if (EfctControlDataDestroyEfct(ecd, 0)) ecd->status = EFCT_MAGIC_STATUS_MAGIC_DATA_FREE;
        break;
    case EFCT_MAGIC_STATUS_MAGIC_DATA_FREE:
        EfctControlDataDestroyEfctData(ecd);
        ecd->status = EFCT_MAGIC_STATUS_TERMINATE3;
        break;
    case EFCT_MAGIC_STATUS_TERMINATE3:
        // The enchant works have to finish as well before the running flag is cleared and another
        // magic can pass ENCHANT_WAIT.
        if (static_cast<u8>(ecd->enchantStatus) != EFCT_MAGIC_ENCHANT_STATUS_END) break;
        ecd->status = EFCT_MAGIC_STATUS_END_WAIT;
        EfctControlWorkGetWork()->flg &= ~EFCT_CONTROL_MAGIC_RUNNING;
        break;
    case EFCT_MAGIC_STATUS_END_WAIT:
        // Holds the slot until the end has been allowed through
        // EfctBasicControlWorkSetControlDataEnableMagicEnd. The flag may be set early, in which
        // case this state passes at once.
        if (EfctControlDataCheckFlag(ecd, EFCT_CONTROL_DATA_MAGIC_END))
            ecd->status = static_cast<char>(EFCT_MAGIC_STATUS_END);
        break;
    // The slot stays in this state, with its other two machines reset, until it is deleted.
    case EFCT_MAGIC_STATUS_END:
        ecd->enchantStatus = EFCT_MAGIC_ENCHANT_STATUS_NOTHING;
        ecd->loadStatus = EFCT_MAGIC_LOAD_STATUS_NOTHING;
        break;
    default:
        break;
    }
}

}  // namespace

// ---- adding and removing ----

int EfctBasicControlWorkAddMagicControlData(int efctID, int cameraType, u32 syncID, int sourceNums, int targetNums) {
    // Claims a slot for a magic whose load was already requested by the caller. Status and
    // enchantStatus stay at zero from the reset, so only the load machine is set going here.
    const int no = add_slot();
    if (no < 0) return -1;
    EfctControlData* ecd = &table()[no];
    ecd->efctType = EFCT_CONTROL_DATA_MAGIC;
    ecd->efctID = static_cast<short>(efctID);
    ecd->cameraType = static_cast<u8>(cameraType);
    ecd->loadDemand = syncID != EFCT_NO_LOAD_SYNC;
    ecd->syncID = ecd->loadDemand ? static_cast<short>(syncID) : -1;
    ecd->sourceNums = static_cast<char>(sourceNums);
    ecd->targetNums = static_cast<char>(targetNums);
    ecd->enchantID = static_cast<char>(EfctGetEnchantEfctIDFromMagicID(efctID));
    ecd->loadStatus = EFCT_MAGIC_LOAD_STATUS_SET;
    return no;
}

// Reserves a slot before its data is requested. The load status stays at NOTHING, and
// EfctBasicControlWorkControlDataStartLoad issues the request later. cameraType is not given, so
// it keeps the 0 from the reset and the later load uses that.
int EfctBasicControlWorkAddFakeLoadMagicControlData(int efctID, int loadDemand, int sourceNums,
                                                    const char* chantUnitNo, int targetNums) {
    const int no = add_slot();
    if (no < 0) return -1;
    EfctControlData* ecd = &table()[no];
    ecd->efctType = EFCT_CONTROL_DATA_MAGIC;
    ecd->fakeLoad = 1;
    ecd->efctID = static_cast<short>(efctID);
    ecd->loadDemand = static_cast<char>(loadDemand);
    ecd->sourceNums = static_cast<char>(sourceNums);
    ecd->targetNums = static_cast<char>(targetNums);
    ecd->enchantID = static_cast<char>(EfctGetEnchantEfctIDFromMagicID(efctID));
    // Has to follow the assignment of sourceNums, because the number of bytes copied comes from
    // it: 5 casters copy 5 bytes, 14 copy 12.
    if (chantUnitNo) std::memcpy(ecd->chantUnitNo, chantUnitNo, static_cast<size_t>(casters(ecd)));
    return no;
}

int EfctBasicControlWorkAddNoMagicControlData(int efctID, u32 syncID) {
    const int no = add_slot();
    if (no < 0) return -1;
    EfctControlData* ecd = &table()[no];
    ecd->efctType = EFCT_CONTROL_DATA_NO_MAGIC;
    ecd->efctID = static_cast<short>(efctID);
    // With nothing to load, the slot is finished at once; otherwise it takes the same SET and WAIT
    // steps as magic.
    if (syncID == EFCT_NO_LOAD_SYNC) {
        ecd->loadStatus = static_cast<char>(EFCT_MAGIC_LOAD_STATUS_END);
    } else {
        ecd->loadDemand = 1;
        ecd->syncID = static_cast<short>(syncID);
        ecd->loadStatus = EFCT_MAGIC_LOAD_STATUS_SET;
    }
    return no;
}

void EfctBasicControlWorkControlDataStartLoad(int controlNo) {
    EfctControlData* ecd = slot(controlNo);
    // Only a slot added with fakeLoad whose load has not begun is accepted, so a second call does
    // not request the data again.
    if (!ecd || EfctControlDataCheckFree(ecd) || !ecd->fakeLoad || ecd->loadStatus != EFCT_MAGIC_LOAD_STATUS_NOTHING)
        return;
    const u32 sync = ecd->efctType == EFCT_CONTROL_DATA_MAGIC
                         ? EfctControlWorkLoadMagicEfctData(ecd->efctID, ecd->cameraType)
                         : EfctControlWorkLoadNoMagicEfctData(ecd->efctID);
    ecd->syncID = static_cast<short>(sync);
    ecd->loadStatus = EFCT_MAGIC_LOAD_STATUS_SET;
}

// Releases only the table entry. The effect and its data are not touched, and their pointer and
// numbers are lost with the entry, so they have to be destroyed beforehand.
void EfctBasicControlWorkDelControlData(int controlNo) {
    EfctControlData* ecd = slot(controlNo);
    if (!ecd || EfctControlDataCheckFree(ecd)) return;
    EfctControlDataSetFree(ecd);
    EfctControlWork* work = EfctControlWorkGetWork();
    if (work->controlDataNums > 0) work->controlDataNums--;
}

// Clears everything except ecdID, which belongs to the position in the table and not to the
// request. The -1 in efctID is what marks the entry as free.
void EfctControlDataSetFree(EfctControlData* ecd) {
    if (!ecd) return;
    const char no = ecd->ecdID;
    std::memset(ecd, 0, sizeof(*ecd));
    ecd->ecdID = no;
    ecd->efctID = -1;
    ecd->syncID = -1;
}

// Null counts as not free, so callers that may hold a null pointer have to test it separately.
int EfctControlDataCheckFree(const EfctControlData* ecd) { return ecd && ecd->efctID == -1; }

// ---- by slot number ----

EfctControlData* EfctBasicControlWorkGetControlData(int controlNo) { return slot(controlNo); }

int EfctBasicControlWorkGetControlDataEfctID(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? ecd->efctID : -1;
}
int EfctBasicControlWorkGetControlDataSyncID(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? ecd->syncID : -1;
}
int EfctBasicControlWorkGetControlDataTargetNums(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? ecd->targetNums : 0;
}
int EfctBasicControlWorkGetControlDataSourceNums(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? ecd->sourceNums : 0;
}
// Characters are known by their position, so a valid number is returned unchanged and this is in
// effect a range check: with 3 targets, 2 gives 2 and 3 gives -1.
int EfctBasicControlWorkGetControlDataTargetID(int controlNo, int targetNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd && targetNo >= 0 && targetNo < ecd->targetNums ? targetNo : -1;
}
int EfctBasicControlWorkGetControlDataSourceID(int controlNo, int sourceNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd && sourceNo >= 0 && sourceNo < ecd->sourceNums ? sourceNo : -1;
}
void EfctBasicControlWorkSetControlDataEHeader(int controlNo, EfctHeader* header) {
    if (EfctControlData* ecd = slot(controlNo)) ecd->efctHeader = header;
}
EfctHeader* EfctBasicControlWorkGetControlDataEHeader(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? ecd->efctHeader : nullptr;
}
void EfctBasicControlWorkSetControlDataStatus(int controlNo, int status) {
    if (EfctControlData* ecd = slot(controlNo)) ecd->status = static_cast<char>(status);
}
int EfctBasicControlWorkGetControlDataStatus(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? static_cast<u8>(ecd->status) : 0;
}
void EfctBasicControlWorkSetControlDataEnchantStatus(int controlNo, int status) {
    if (EfctControlData* ecd = slot(controlNo)) ecd->enchantStatus = static_cast<char>(status);
}
int EfctBasicControlWorkGetControlDataEnchantStatus(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? static_cast<u8>(ecd->enchantStatus) : 0;
}
int EfctBasicControlWorkGetControlDataLoadStatus(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? static_cast<u8>(ecd->loadStatus) : 0;
}
int EfctBasicControlWorkGetControlDataSeDataStatus(int controlNo) {
    const EfctControlData* ecd = slot(controlNo);
    return ecd ? static_cast<u8>(ecd->seDataStatus) : 0;
}
void EfctBasicControlWorkSetControlDataEnableMagicEnd(int controlNo) {
    EfctControlDataSetFlag(slot(controlNo), EFCT_CONTROL_DATA_MAGIC_END, 1);
}
// Changes the flags of the effect itself, not those of the slot, and so does nothing until the
// effect has been created.
void EfctBasicControlWorkSetControlDataMagicFlg(int controlNo, u32 flg, int mode) {
    const EfctControlData* ecd = slot(controlNo);
    if (!ecd || !ecd->efctHeader) return;
    if (mode)
        ecd->efctHeader->core.flg |= flg;
    else
        ecd->efctHeader->core.flg &= ~flg;
}
EfctInitData* EfctBasicControlWorkGetEfctInitDataByControlData(int controlNo) {
    return EfctControlDataGetEfctInitData(slot(controlNo));
}
void EfctBasicControlWorkMagicControlDataSetBones(int, const u16*, int) {}

// ---- per slot ----

void EfctControlDataSetFlag(EfctControlData* ecd, int flg, int mode) {
    if (!ecd) return;
    ecd->flag = static_cast<char>(mode ? (ecd->flag | flg) : (ecd->flag & ~flg));
}
int EfctControlDataCheckFlag(const EfctControlData* ecd, int flg) { return ecd && (ecd->flag & flg) != 0; }
int EfctControlDataGetEcdID(const EfctControlData* ecd) { return ecd ? ecd->ecdID : -1; }
int EfctControlDataGetMagicID(const EfctControlData* ecd) { return ecd ? ecd->efctID : -1; }
EfctHeader* EfctControlDataGetEfctHeader(const EfctControlData* ecd) { return ecd ? ecd->efctHeader : nullptr; }
void EfctControlDataSetECDID(EfctControlData* ecd, int no) {
    if (ecd) ecd->ecdID = static_cast<char>(no);
}
void EfctControlDataSetLoadStatus(EfctControlData* ecd, int status) {
    if (ecd) ecd->loadStatus = static_cast<char>(status);
}
int EfctControlDataGetLoadStatus(const EfctControlData* ecd) { return ecd ? static_cast<u8>(ecd->loadStatus) : 0; }
void EfctControlDataSetStatus(EfctControlData* ecd, int status) {
    if (ecd) ecd->status = static_cast<char>(status);
}
void EfctControlDataSetEnchantStatus(EfctControlData* ecd, int status) {
    if (ecd) ecd->enchantStatus = static_cast<char>(status);
}
int EfctControlDataGetEnchantStatus(const EfctControlData* ecd) {
    return ecd ? static_cast<u8>(ecd->enchantStatus) : 0;
}
void EfctControlDataSetSeDataStatus(EfctControlData* ecd, int status) {
    if (ecd) ecd->seDataStatus = static_cast<char>(status);
}
int EfctControlDataGetSeDataStatus(const EfctControlData* ecd) { return ecd ? static_cast<u8>(ecd->seDataStatus) : 0; }

// A character outside the table reads as having none of the flags; the setter below ignores it in
// the same way.
int EfctControlDataCheckCharaStatusFlg(const EfctControlData* ecd, int side, int charaNo, int flg) {
    const int i = ecd ? chara_index(ecd, side, charaNo) : -1;
    return i >= 0 && (ecd->charaStatusFlg[i] & flg) != 0;
}

void EfctControlDataSetCharaStatusFlg(EfctControlData* ecd, int side, int charaNo, int flg, int mode) {
    const int i = ecd ? chara_index(ecd, side, charaNo) : -1;
    if (i < 0) return;
    char& f = ecd->charaStatusFlg[i];
    f = static_cast<char>(mode ? (f | flg) : (f & ~flg));
}

// ---- watching and unlocking ----

void EfctControlDataLookStart(EfctControlData* ecd, int side, int no) {
    // The look flag remembers that the camera was told, so each character is added once however
    // often this is called, and LookEnd removes only what was added or marked.
    if (!ecd || chara_index(ecd, side, no) < 0 || EfctControlDataCheckLook(ecd, side, no)) return;
    EfctBasicCameraBCamWatchAddUnitChara(ecd->ecdID, side, no);
    EfctControlDataSetCharaStatusFlg(ecd, side, no, EFCT_CHARA_STATUS_LOOK, 1);
}

void EfctControlDataLookEnd(EfctControlData* ecd, int side, int no) {
    if (!ecd || !EfctControlDataCheckLook(ecd, side, no)) return;
    EfctBasicCameraBCamWatchDelUnitChara(ecd->ecdID, side, no);
    EfctControlDataSetCharaStatusFlg(ecd, side, no, EFCT_CHARA_STATUS_LOOK, 0);
}

int EfctControlDataCheckLook(const EfctControlData* ecd, int side, int no) {
    return EfctControlDataCheckCharaStatusFlg(ecd, side, no, EFCT_CHARA_STATUS_LOOK);
}

// Marks all targets as watched without adding them to the camera. A later LookStart for one of
// them then returns early, because its flag is already set. The ALL_LOOK flag keeps a repeated
// call from doing the work twice.
void EfctControlDataAllTargetLookStart(EfctControlData* ecd) {
    if (!ecd || EfctControlDataCheckFlag(ecd, EFCT_CONTROL_DATA_ALL_LOOK)) return;
    for (int i = 0; i < ecd->targetNums; i++) EfctControlDataSetCharaStatusFlg(ecd, 1, i, EFCT_CHARA_STATUS_LOOK, 1);
    EfctControlDataSetFlag(ecd, EFCT_CONTROL_DATA_ALL_LOOK, 1);
}

void EfctControlDataAllTargetLookEnd(EfctControlData* ecd) {
    if (!ecd || !EfctControlDataCheckFlag(ecd, EFCT_CONTROL_DATA_ALL_LOOK)) return;
    for (int i = 0; i < ecd->targetNums; i++) EfctControlDataSetCharaStatusFlg(ecd, 1, i, EFCT_CHARA_STATUS_LOOK, 0);
    EfctControlDataSetFlag(ecd, EFCT_CONTROL_DATA_ALL_LOOK, 0);
}

void EfctControlDataAllLookEnd(EfctControlData* ecd) {
    if (!ecd) return;
    for (int i = 0; i < ecd->sourceNums; i++) EfctControlDataLookEnd(ecd, 0, i);
    for (int i = 0; i < ecd->targetNums; i++) EfctControlDataLookEnd(ecd, 1, i);
}

// Ends the watching of one target. It does not set the unlocked flag, which is tracked separately,
// and the result is 0 in every case.
int EfctControlDataTargetBtlCharaUnlock(EfctControlData* ecd, int no) {
    EfctControlDataLookEnd(ecd, 1, no);
    return 0;
}

int EfctControlDataCheckTargetBtlCharaUnlocked(const EfctControlData* ecd, int no) {
    return EfctControlDataCheckCharaStatusFlg(ecd, 1, no, EFCT_CHARA_STATUS_UNLOCKED);
}

// Stops at the first target that is still locked, but those before it have already left the
// camera. Repeating the call each update is harmless because LookEnd skips them. With no targets
// it succeeds at once.
int EfctControlDataAllTargetBtlCharaUnlock(EfctControlData* ecd) {
    if (!ecd) return 0;
    for (int i = 0; i < ecd->targetNums; i++) {
        if (!EfctControlDataCheckTargetBtlCharaUnlocked(ecd, i)) return 0;
        EfctControlDataLookEnd(ecd, 1, i);
    }
    return 1;
}

// ---- the slot's effect ----

int EfctControlDataCheckSpecialType(const EfctControlData* ecd) {
    return ecd && ecd->efctType == EFCT_CONTROL_DATA_MAGIC && EfctCheckSpecialTypeMagicFromEfctDataID(ecd->efctID) != 0;
}

void EfctControlDataAttachMagicEfctData(EfctControlData* ecd) {
    if (!ecd || ecd->efctType != EFCT_CONTROL_DATA_MAGIC) return;
    const int edh = EfctGetHeaderDarIDFromMagicID(ecd->efctID, ecd->cameraType);
    // A negative header number leaves initData null. The create functions then refuse with a
    // message, no effect is made, and the status machine runs on to its cleanup.
    ecd->initData = edh >= 0 ? EfctLoadingDataHeaderAttachAllData(edh) : nullptr;
}

namespace {

// Creation is for magic slots with attached data only.
bool can_create(const EfctControlData* ecd) {
    if (ecd->efctType != EFCT_CONTROL_DATA_MAGIC) {
        zulibc::printf("EfctControlDataCreateMagicEfct this effect is no magic.\n");
        return false;
    }
    if (!ecd->initData) {
        zulibc::printf("EfctControlDataCreateMagicEfct this effect is no initData.\n");
        return false;
    }
    return true;
}

}  // namespace

void EfctControlDataCreateMagicEfct1(EfctControlData* ecd) {
    if (!ecd || !can_create(ecd)) return;
    EfctHeader* h = EfctBasicCreate(ecd->initData);
    // Stored even when null, since the later states read a null header as an effect that is over.
    ecd->efctHeader = h;
    if (!h || !EfctCheckMagicControlType(h->core.id)) return;
    h->core.flg |= 0x2;
    // Links the effect back to its slot before the second step hands over the characters.
    EMCSetControlData(h, ecd);
}

void EfctControlDataCreateMagicEfct2(EfctControlData* ecd) {
    if (!ecd || !can_create(ecd)) return;
    EfctHeader* h = ecd->efctHeader;
    if (!h) return;
    if (EfctCheckMagicControlType(h->core.id)) {
        if (ecd->efctID == MAGIC_ID_NUMBERED) {
            // Battle character numbers count from 1 on each side.
            for (int i = 0; i < ecd->sourceNums; i++) EMCSetSourceBtlCharaID(h, i, i + 1);
            for (int i = 0; i < ecd->targetNums; i++) EMCSetTargetBtlCharaID(h, i, i + 1);
        } else {
            for (int i = 0; i < ecd->sourceNums; i++) EMCAddSourceBtlCharaID(h, i);
            // Magic 26 to 28 can name extra characters besides normal targets, so their numbers go
            // through a different function.
            const bool extras = ecd->efctID >= 26 && ecd->efctID <= 28;
            for (int i = 0; i < ecd->targetNums; i++) {
                if (extras)
                    EMCAddTargetOrExtraBtlCharaID(h, i);
                else
                    EMCAddTargetBtlCharaID(h, i);
            }
        }
        // Comes after all casters and targets are registered and before the effect starts.
        EMC2ndInit(h);
    }
    EfctBasicStartInst(h);
}

// Returns 1 when no effect is left and 0 when it must be called again. Without force, the removal
// can take several updates and the header is kept meanwhile. Once dataFreed is set it returns 1
// without looking at the header.
int EfctControlDataDestroyEfct(EfctControlData* ecd, int force) {
    if (!ecd || ecd->dataFreed) return 1;
    if (EfctHeader* h = ecd->efctHeader) {
        h = force ? EfctBasicDestroy(h, 1, 0) : EfctBasicDestroyRecursive2(h, 1, 0, 4);
        if (h) return 0;
    }
    ecd->efctHeader = nullptr;
    return 1;
}

void EfctControlDataDestroyEfctData(EfctControlData* ecd) {
    if (!ecd || ecd->dataFreed) return;
    if (ecd->efctType == EFCT_CONTROL_DATA_MAGIC) {
        const int dataID = EfctGetDataIDFromMagicID(ecd->efctID, ecd->cameraType);
        // The cancel request is made for any slot that demanded a load, even a finished one,
        // because it is evaluated before dataLoaded is looked at. A missing data number skips the
        // cancel and still leads to the detach.
        const bool stuck = ecd->loadDemand && (dataID < 0 || gDataLoadCancelByID(static_cast<u_int>(dataID)));
        if (ecd->dataLoaded || stuck) EfctBasicControlDetachAllMagicData(ecd->efctID, ecd->cameraType);
    }
    // Set for every type, and makes later calls of both destroy functions return early so nothing
    // is detached twice.
    ecd->dataFreed = 1;
}

EfctInitData* EfctControlDataGetEfctInitData(EfctControlData* ecd) {
    if (!ecd) return nullptr;
    // Magic returns what was attached earlier, null included. Other effects have no stored data,
    // so each call attaches it anew.
    if (ecd->efctType != EFCT_CONTROL_DATA_NO_MAGIC) return ecd->initData;
    const int edh = EfctGetHeaderDarIDFromEfctDataID(ecd->efctID);
    return EfctLoadingDataHeaderAttachAllData(edh);
}

// ---- enchant ----

void EfctControlDataStartEnchant(EfctControlData* ecd) {
    if (!ecd) return;
    const int k = enchant_kind(ecd);
    if (kind_starts_work(k)) {
        // Kind 16 stands for a kind decided at run time. It is resolved once before the loop, so
        // all casters get the same one.
        const int kind = k == 16 ? EfctEnchantGetEnchatIDByFSphere(0) : k;
        for (int i = 0; i < casters(ecd); i++) {
            ecd->enchantWorkNo[i] = static_cast<char>(EfctControlWorkStartEnchant(kind, ecd->efctID, nullptr, ecd, i));
            EfctControlDataLookStart(ecd, 0, i);
        }
    } else if (kind_in(k, {10, 13, 15, 17})) {
        for (int i = 0; i < casters(ecd); i++) EfctControlDataLookStart(ecd, 0, i);
    }
}

// Every caster's work has to agree before the enchant may close; kinds without works do not hold
// it up.
int EfctControlDataWaitEnchantTerminateTiming(EfctControlData* ecd) {
    if (!ecd || !kind_with_works(enchant_kind(ecd))) return 1;
    for (int i = 0; i < casters(ecd); i++)
        if (!EfctControlWorkWaitEnchantTerminateTiming(ecd->enchantWorkNo[i])) return 0;
    return 1;
}

void EfctControlDataTerminateEnchant(EfctControlData* ecd) {
    if (!ecd) return;
    const int k = enchant_kind(ecd);
    const bool late = kind_in(k, {13, 17});
    if (!late && !kind_starts_work(k)) return;
    for (int i = 0; i < casters(ecd); i++) {
        // Kinds 13 and 17 get their work only now, and its number must be stored before the emblem
        // is started on it.
        if (late) ecd->enchantWorkNo[i] = static_cast<char>(EfctControlWorkStartEnchant(k, ecd->efctID, nullptr, ecd, i));
        EfctControlWorkEnchantEmblemStart(ecd->enchantWorkNo[i]);
    }
}

// One finished emblem is enough here, unlike the other waits, which need all of them. With no
// casters the loop finds none, so the last line answers 1 to keep the slot from waiting forever.
int EfctControlDataWaitTerminateEnchantEnd(EfctControlData* ecd) {
    if (!ecd || !kind_with_works(enchant_kind(ecd))) return 1;
    for (int i = 0; i < casters(ecd); i++)
        if (EfctControlWorkWaitEmblemEnd(ecd->enchantWorkNo[i])) return 1;
    return casters(ecd) == 0;
}

int EfctControlDataWaitEnchantEnd(EfctControlData* ecd) {
    if (!ecd || kind_immediate(enchant_kind(ecd))) return 1;
    for (int i = 0; i < casters(ecd); i++)
        if (!EfctControlWorkWaitEnchantEnd(ecd->enchantWorkNo[i])) return 0;
    return 1;
}

int EfctControlDataEndEnchant(EfctControlData* ecd) {
    if (!ecd || kind_immediate(enchant_kind(ecd))) return 1;
    int all = 1;
    // Does not stop at the first refusal, so every work receives the end request in each update
    // even while another is still busy.
    for (int i = 0; i < casters(ecd); i++)
        if (!EfctControlWorkEndEnchant(ecd->enchantWorkNo[i])) all = 0;
    return all;
}

int EfctControlDataMAttackMotionStart(EfctControlData* ecd, int no) {
    if (!ecd) return 0;
    const int k = enchant_kind(ecd);
    // Kinds 0, 10, 13, 15 and 17 and anything above 17 go on to release the caster: kind 3 returns
    // 0, while 10 and 18 return 1.
    if (!kind_in(k, {0, 10, 13, 15, 17}) && k <= 17) return 0;
    EfctControlDataLookEnd(ecd, 0, no);
    return 1;
}

int EfctControlDataCulcEnchantStartTiming(EfctControlData*, int) {
    // The battle character behind a caster number is not reachable from here;
    // the timing query answers 0 for every character anyway.
    return EfctMagicEnchantCheckMagicEndMotionTimingBySC(nullptr);
}

// Tells when one caster may play its closing motion, so that casters with different timings finish
// together. The first call after all casters are ready only sets up the countdown and returns 0;
// each later call counts down by one, so it should be made once per frame for each caster.
int EfctControlDataCheckMagicEndEnable(EfctControlData* ecd, int charaNo) {
    if (!ecd || charaNo < 0 || charaNo >= CHARA_MAX) return 0;
    if (!EfctControlDataCheckCharaStatusFlg(ecd, 0, charaNo, EFCT_CHARA_STATUS_TIMING)) {
        for (int i = 0; i < casters(ecd); i++)
            if (!EfctControlDataCheckCharaStatusFlg(ecd, 0, i, EFCT_CHARA_STATUS_READY)) return 0;
        EfctControlDataSetCharaStatusFlg(ecd, 0, charaNo, EFCT_CHARA_STATUS_TIMING, 1);
        int latest = 0;
        for (int i = 0; i < casters(ecd); i++) {
            const int t = EfctControlDataCulcEnchantStartTiming(ecd, i);
            if (t > latest) latest = t;
        }
        // A caster waits for the difference to the slowest one. With timings 5 and 8, the first
        // gets 3 and is allowed on the third call after this one, as the counter goes 2, 1, 0.
        ecd->motionCounter[charaNo] = static_cast<char>(latest - EfctControlDataCulcEnchantStartTiming(ecd, charaNo));
        return 0;
    }
    return --ecd->motionCounter[charaNo] <= 0;
}

// ---- camera ----

void EfctControlDataStartMagicCamera(EfctControlData* ecd) {
    if (!ecd) return;
    EfctControlWork* work = EfctControlWorkGetWork();
    u32 flgs = 0;
    switch (EfctCameraMoveTypeFromEfctDataID(ecd->efctID)) {
    case 0:
        work->flg &= ~CAMERA_RANDOM_FLGS;
        return;
    case 1:
        flgs = CAMERA_RANDOM_FLGS;
        break;
    case 2:
        flgs = CAMERA_PROJECTION_FLG;
        break;
    default:
        return;
    }
    // The whole mask is switched together: type 1 ends with both bits set or both clear, while
    // type 2 leaves bit 0x4000 as it was.
    if (Rand(100) >= 50)
        work->flg |= flgs;
    else
        work->flg &= ~flgs;
}

void EfctControlDataEndMagicCamera(EfctControlData*) { EfctControlWorkEnableEfctCamera(0); }

// ---- update ----

int EfctControlDataUpdate(EfctControlData* ecd) {
    if (!ecd) return 0;
    // Effects that are not magic only have their load followed; their status changes solely
    // through the setters.
    if (ecd->efctType != EFCT_CONTROL_DATA_MAGIC) {
        update_load_wait(ecd);
        return static_cast<u8>(ecd->status);
    }
    update_load(ecd);
    update_enchant(ecd);
    update_status(ecd);
    return static_cast<u8>(ecd->status);
}

void EfctControlWorkUpdateAllMagic() {
    for (int i = 0; i < EFCT_CONTROL_DATA_NUMS; i++)
        if (!EfctControlDataCheckFree(&table()[i])) EfctControlDataUpdate(&table()[i]);
}

void EfctControlWorkInitAllMagic() {
    for (int i = 0; i < EFCT_CONTROL_DATA_NUMS; i++) {
        // The number has to be written first, because EfctControlDataSetFree carries ecdID over
        // when it clears the slot.
        EfctControlDataSetECDID(&table()[i], i);
        EfctControlDataSetFree(&table()[i]);
    }
    EfctControlWorkGetWork()->controlDataNums = 0;
}

// Ends everything at once, whatever state the slots are in. The order in the loop matters: the
// effect goes before its data, and the slot is cleared last because releasing the data needs its
// magic number and camera type.
void EfctControlWorkDestroyAllMagic() {
    zulibc::printf("%s \n", "EfctControlWorkDestroyAllMagic");
    for (int i = 0; i < EFCT_CONTROL_DATA_NUMS; i++) {
        EfctControlData* ecd = &table()[i];
        if (EfctControlDataCheckFree(ecd)) continue;
        EfctControlDataDestroyEfct(ecd, 1);
        EfctControlDataDestroyEfctData(ecd);
        EfctControlDataSetFree(ecd);
    }
    // Whatever the magics left of the camera, quakes, lights and filters goes
    // back to the map's own at once.
    EfctBasicCameraTransitionSystemCamera(0.0f);
    EfctBasicCameraTransitionSystemLookAt(0.0f);
    EfctBasicCameraTransitionSystemAngle(0.0f);
    EfctBasicCameraTransitionSystemRoll(0.0f);
    EfctCameraQuakeSetVerticalQuakeAmp(0.0f, 0.0f);
    EfctCameraQuakeSetHorizontalQuakeAmp(0.0f, 0.0f);
    EfctAmbientChangeReset(0.0f);
    EfctMapLightChangeReset(0.0f);
    EfctFilterSetFakeBlur(0.0f, 0.0f);
    EfctBGFilterReset(0.0f);
    EfctControlWork* work = EfctControlWorkGetWork();
    // The loop frees slots directly and does not lower the count, so it is reset here as a whole.
    work->controlDataNums = 0;
    // The slots that would have cleared this flag in TERMINATE3 are gone, and if it stayed set,
    // the next magic would never leave ENCHANT_WAIT.
    work->flg &= ~EFCT_CONTROL_MAGIC_RUNNING;
    EfctControlWorkEnableEfctCamera(0);
}
