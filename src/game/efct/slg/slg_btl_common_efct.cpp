/*
 * Plays battle effects picked by number: a table number becomes an archive entry, its data is
 * attached, and an effect tree is built in the first free slot. The slot index is then the
 * caller's handle for starting, placing, rotating or stopping the effect. The update destroys a
 * tree marked for it once its script has ended, and carries on a destruction that takes several
 * calls. A slot can instead stand for an icon on a character; it has no tree, so tree operations
 * pass it by. All slots share one static table.
 */
#include "src/game/efct/slg/slg_btl_common_efct.h"

#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/slg/slg_status_efct.h"
#include "src/game/slg/slg_access.h"
#include "src/game/slg/slg_grid.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"

namespace {

slgCommonEfctControlWork slgCommonEfctControlWork_;

// An event-icon slot keeps this in efct so that the slot reads as taken.
EfctHeader* const EVENT_ICON_MARKER = reinterpret_cast<EfctHeader*>(1);

slgCommonEfctWork* slot_of(int indexNo) {
    if (indexNo < 0 || indexNo >= SLG_COMMON_EFCT_NUMS) return nullptr;
    return &slgCommonEfctControlWork_.commonEfct[indexNo];
}

bool is_free(const slgCommonEfctWork* w) { return !w->efct && !w->statusEfct; }

// The effect tree of a slot that holds one (never the icon marker).
EfctHeader* tree_of(int indexNo) {
    slgCommonEfctWork* w = slot_of(indexNo);
    return w && !w->statusEfct ? w->efct : nullptr;
}

bool script_runs(const EfctHeader* h) { return (h->core.flg & EFCT_FLG_INST) != 0; }

// The table's entry for efctID from the array at diff; the whole table must
// lie inside its archive entry, since its counts and offsets come from data.
bool table_word(int darID, int efctID, bool flags, u32* out) {
    const auto* base = static_cast<const u8*>(DarDataAddress(static_cast<u_int>(darID)));
    if (!base || darID <= 0) return false;
    const u_int size = DarDataSize(static_cast<u_int>(darID));
    if (size < sizeof(EfctSlgDataTableHeader)) return false;
    EfctSlgDataTableHeader head;
    std::memcpy(&head, base, sizeof head);
    if (efctID < 0 || efctID >= head.nums) return false;
    // Counted in 64 bits because nums times 4 can pass 32 bits. With nums 10 and darTableDiff 32
    // that array ends at 32 + 40 = 72, so an archive entry of 71 bytes is refused.
    const u64 bytes = static_cast<u64>(head.nums) * 4u;
    if (head.darTableDiff + bytes > size || head.flgTableDiff + bytes > size) return false;
    const u_int diff = flags ? head.flgTableDiff : head.darTableDiff;
    std::memcpy(out, base + diff + static_cast<u_int>(efctID) * 4u, 4);
    return true;
}

// Goes through two tables: entry commonEfctID of the first is the archive number of a second,
// whose entry or flag word efctID is the result. A failure at either step gives 0, the same as a
// stored 0.
u32 lookup(int commonEfctID, int efctID, bool flags) {
    u32 table = 0;
    if (!table_word(EfctGetSlgCommonEfctDataTableDarID(), commonEfctID, false, &table)) return 0;
    u32 word = 0;
    if (table > 0x7FFFFFFFu || !table_word(static_cast<int>(table), efctID, flags, &word)) return 0;
    return word;
}

void release_data(slgCommonEfctWork* w) {
    w->autoDestroy = 0;
    w->recursive = 0;
    w->statusEfct = 0;
    if (w->darID) {
        EfctLoadingDataHeaderDetachAllData(w->darID);
        w->darID = 0;
    }
}

void delete_slot(slgCommonEfctWork* w, int now) {
    // An icon slot returns before release_data because its darID was never attached here. The icon
    // is removed only if the character still has a status effect.
    if (w->statusEfct) {
        if (w->sc) {
            const int st = SlgAccess_GetStatusEfctID(w->sc);
            if (st != -1) SlgStatusEfctWorkDelEventIcon(static_cast<s8>(st), w->darID);
        }
        w->efct = nullptr;
        w->statusEfct = 0;
        w->sc = nullptr;
        w->darID = 0;
        return;
    }
    if (!w->efct) return;
    if (now) {
        zulibc::printf("%s %s\n", __func__, w->efct->name);
        zulibc::printf("destoroy now!\n");
        EfctBasicDestroy(w->efct, 1, 0);
        w->efct = nullptr;
    } else {
        // These marks bring update_slot back here with now 0 until the work is done. While the
        // script runs or the recursive destroy returns nonzero, the tree and its data are kept and
        // the slot stays taken.
        w->recursive = 1;
        w->autoDestroy = 1;
        EfctBasicStopAllChild(w->efct);
        if (script_runs(w->efct)) return;
        if (EfctBasicDestroyRecursive(w->efct, 1, 0)) return;
        w->efct = nullptr;
    }
    release_data(w);
}

// An effect that ended by itself has recursive 0 and is destroyed at once; one stopped with now 0
// continues step by step. Icon slots, and slots without autoDestroy, stay until they are stopped
// or cleared.
void update_slot(slgCommonEfctWork* w) {
    if (w->statusEfct || !w->efct || script_runs(w->efct) || !w->autoDestroy) return;
    delete_slot(w, w->recursive == 0);
}

int first_free() {
    for (int i = 0; i < SLG_COMMON_EFCT_NUMS; i++)
        if (is_free(&slgCommonEfctControlWork_.commonEfct[i])) return i;
    return -1;
}

}  // namespace

int SlgCommonEfctHeaderGetDarID(int commonEfctID, int efctID) {
    const u32 v = lookup(commonEfctID, efctID, false);
    return v > 0x7FFFFFFFu ? 0 : static_cast<int>(v);
}

u32 SlgCommonEfctHeaderGetFlag(int commonEfctID, int efctID) { return lookup(commonEfctID, efctID, true); }

// Resets the table without destroying anything, so slots in use must go through
// SlgCommonEfctControlWorkClear first, or their trees and attached data are lost track of.
void SlgCommonEfctControlWorkInit() { slgCommonEfctControlWork_ = {}; }

void SlgCommonEfctControlWorkClear() {
    for (slgCommonEfctWork& w : slgCommonEfctControlWork_.commonEfct)
        if (!is_free(&w)) delete_slot(&w, 1);
}

void SlgCommonEfctControlWorkUpdate() {
    for (slgCommonEfctWork& w : slgCommonEfctControlWork_.commonEfct)
        if (!is_free(&w)) update_slot(&w);
}

int SlgCommonEfctControlWorkCreateEfctByDarID(int darID, int autoDestroy) {
    const int index = first_free();
    if (index < 0 || darID <= 0) return -1;
    EfctInitData* initData = EfctLoadingDataHeaderAttachAllData(darID);
    if (!initData) return -1;
    EfctHeader* h = EfctBasicCreate(initData);
    if (!h) {
        EfctLoadingDataHeaderDetachAllData(darID);
        return -1;
    }
    slgCommonEfctWork& w = slgCommonEfctControlWork_.commonEfct[index];
    w = {};
    w.efct = h;
    w.darID = darID;
    // With this set, the next update destroys the slot if no script is running by then, so the
    // effect has to be started before that update.
    w.autoDestroy = autoDestroy ? 1 : 0;
    return index;
}

int SlgCommonEfctControlWorkCreateEventIconEfct(int darID) {
    const int index = first_free();
    if (index < 0) return -1;
    slgCommonEfctWork& w = slgCommonEfctControlWork_.commonEfct[index];
    // Nothing is attached or shown yet: the icon appears when
    // SlgCommonEfctControlWorkSetSourceChara gives the slot a character.
    w = {};
    w.statusEfct = 1;
    w.efct = EVENT_ICON_MARKER;
    w.darID = darID;
    return index;
}

void SlgCommonEfctControlWorkStartEfct(int indexNo) {
    if (EfctHeader* h = tree_of(indexNo)) EfctBasicStartInst(h);
}

void SlgCommonEfctControlWorkStopEfct(int indexNo, int now) {
    zulibc::printf("%s indexNo:%d\n", __func__, indexNo);
    slgCommonEfctWork* w = slot_of(indexNo);
    if (!w || is_free(w)) return;
    if (!w->statusEfct) EfctBasicStop(w->efct);
    delete_slot(w, now);
}

void SlgCommonEfctControlWorkSetTargetChara(int indexNo, SubCharacter* sc) {
    EfctHeader* h = tree_of(indexNo);
    if (h && EfctCheckMagicControlType(h->core.id)) EMCAddTargetChara(h, sc);
}

void SlgCommonEfctControlWorkSetSourceChara(int indexNo, SubCharacter* sc) {
    slgCommonEfctWork* w = slot_of(indexNo);
    if (!w) return;
    if (w->statusEfct) {
        if (!sc) return;
        // Remembered even if the character has no status effect now, because delete_slot asks for
        // it again when it removes the icon.
        w->sc = sc;
        const int st = SlgAccess_GetStatusEfctID(sc);
        if (st != -1) SlgStatusEfctWorkSetEventIcon(static_cast<s8>(st), w->darID);
        return;
    }
    if (w->efct && EfctCheckMagicControlType(w->efct->core.id)) EMCAddSourceChara(w->efct, sc);
}

void SlgCommonEfctControlWorkSetWorldPos(int indexNo, const zuFVec* pos) {
    if (EfctHeader* h = tree_of(indexNo)) EfctBasicSetWorldPos(h, pos);
}

void SlgCommonEfctControlWorkSetGridPos(int indexNo, short v, short h) {
    EfctHeader* e = tree_of(indexNo);
    // The battle's grid is 80 cells each way; a cell outside it has no centre.
    if (!e || v < 0 || v >= 80 || h < 0 || h >= 80) return;
    const SLGGRID_POS gpos = {static_cast<s8>(v), static_cast<s8>(h)};
    zuFVec pos;
    SlgGrid_GetCenterWorldPos(&pos, &gpos);
    EfctBasicSetWorldPos(e, &pos);
}

void SlgCommonEfctControlWorkSetEfctRotate(int indexNo, const zuFVec* grad) {
    EfctHeader* h = tree_of(indexNo);
    if (!h || !grad) return;
    // Degrees to radians: 90 becomes about 1.5708.
    constexpr float k = 1.0f / 360.0f * 2.0f * 3.1415925f;
    const zuFVec rot = {grad->x * k, grad->y * k, grad->z * k, 0.0f};
    EfctBasicRotateByTime(h, &rot, 0.0f);
}

// Ended does not mean free: a kept effect, or one still being destroyed over several updates, can
// give 1 here while SlgCommonEfctControlWorkCheckFree gives 0. An icon slot never counts as ended.
int SlgCommonEfctControlWorkCheckEnd(int indexNo) {
    slgCommonEfctWork* w = slot_of(indexNo);
    if (!w) return 1;
    if (w->statusEfct) return 0;
    return !w->efct || !script_runs(w->efct) ? 1 : 0;
}

int SlgCommonEfctControlWorkCheckFree(int indexNo) {
    slgCommonEfctWork* w = slot_of(indexNo);
    return w && is_free(w) ? 1 : 0;
}

const slgCommonEfctWork* SlgCommonEfctControlWorkGetSlot(int indexNo) { return slot_of(indexNo); }

int SlgBtlCommonEfctStartEfct(int efctID) {
    const int darID = SlgCommonEfctHeaderGetDarID(0, efctID);
    const u32 flg = SlgCommonEfctHeaderGetFlag(0, efctID);
    // An unknown efctID gives darID 0, creation then gives -1, and the start below ignores that
    // index, so the caller gets -1.
    const int index = SlgCommonEfctControlWorkCreateEfctByDarID(darID, (flg & SLG_COMMON_EFCT_FLG_KEEP) ? 0 : 1);
    SlgCommonEfctControlWorkStartEfct(index);
    return index;
}

void SlgBtlCommonEfctSetSourceChara(int indexNo, SubCharacter* sc) { SlgCommonEfctControlWorkSetSourceChara(indexNo, sc); }
void SlgBtlCommonEfctSetTargetChara(int indexNo, SubCharacter* sc) { SlgCommonEfctControlWorkSetTargetChara(indexNo, sc); }
void SlgBtlCommonEfctSetWorldPos(int indexNo, const zuFVec* pos) { SlgCommonEfctControlWorkSetWorldPos(indexNo, pos); }
void SlgBtlCommonEfctSetGridPos(int indexNo, int v, int h) {
    // Checked while still int: 65536 narrowed to short would become 0 and pass as a valid cell.
    if (v < 0 || v >= 80 || h < 0 || h >= 80) return;
    SlgCommonEfctControlWorkSetGridPos(indexNo, static_cast<short>(v), static_cast<short>(h));
}
void SlgBtlCommonEfctStopEfct(int indexNo) { SlgCommonEfctControlWorkStopEfct(indexNo, 0); }
int SlgBtlCommonEfctCheckEnd(int indexNo) { return SlgCommonEfctControlWorkCheckEnd(indexNo); }
