#include "src/game/sys/g_overlay.h"

#include <cstring>

#include "src/game/sys/g_dataload.h"
#include "src/sys/s_data.h"
#include "src/sys/s_main.h"

namespace {

constexpr int CDTOR_TABLE_N = 4;
const int FK_TBL_[OVERLAY_SLOT_N] = {FK_OVERLAY_A, FK_OVERLAY_B, FK_OVERLAY_C};

struct OverlayWork {
    u_int CurrentFileID_[OVERLAY_SLOT_N];   // data id in each slot, 0 when empty
    int IsLoading_;
};

OverlayWork w;

// The development tools' overlays, all linked to run in the overlay area.
CDtorTableType_ CDtorTable_[CDTOR_TABLE_N] = {
    {3, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},   // FILE_VIEWER_BIN
    {7, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},   // FILE_SLGMAPEDIT_BIN
    {5, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},   // FILE_MIDLEDIT_BIN
    {1, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},   // FILE_EEDIT_BIN
};

const CDtorTableType_* row_of(u_int id) {
    for (CDtorTableType_& row : CDtorTable_) {
        if (row.id != id) continue;
        // The code range is the overlay area; lists and bss stay empty.
        row.text_begin = reinterpret_cast<uintptr_t>(DataOverlayArea());
        row.text_end = row.text_begin + DATA_OVERLAY_CODE_SIZE;
        return &row;
    }
    return nullptr;
}

void arrived(int slot, int status) {
    w.IsLoading_ = 0;
    if (status == CALLBACK_CANCELED) {
        w.CurrentFileID_[slot] = 0;
        return;
    }
    const CDtorTableType_* row = row_of(w.CurrentFileID_[slot]);
    if (!row) return;
    if (row->bss_end > row->bss_begin)
        std::memset(reinterpret_cast<void*>(row->bss_begin), 0, row->bss_end - row->bss_begin);
    CallGlobalCDtors(row->ctor_list, row->ctor_end, row->text_begin, row->text_end);
}

void arrived_a(int status) { arrived(0, status); }
void arrived_b(int status) { arrived(1, status); }
void arrived_c(int status) { arrived(2, status); }

const gDataLoadCallback CallbackTbl[OVERLAY_SLOT_N] = {arrived_a, arrived_b, arrived_c};

bool valid(int slot) { return slot >= 0 && slot < OVERLAY_SLOT_N; }

}  // namespace

void gOverlayInit() { w = OverlayWork{}; }

int gOverlayLoad(int slot, u_int file_id) {
    if (!valid(slot)) return 0;
    if (w.CurrentFileID_[slot] && !gOverlayUnload(slot)) return 0;
    // The load and its marker go in together: a load without its marker
    // would leave the slot loading for ever.
    if (gDataLoadRoom() < 2) return 0;
    if (!gDataLoad(FK_TBL_[slot], 0, file_id)) return 0;
    gDataLoadSyncSetCallback(0, CallbackTbl[slot]);
    w.CurrentFileID_[slot] = file_id;
    w.IsLoading_ = 1;
    return 1;
}

int gOverlayUnload(int slot) {
    if (!valid(slot) || !w.CurrentFileID_[slot] || w.IsLoading_) return 0;
    if (const CDtorTableType_* row = row_of(w.CurrentFileID_[slot]))
        CallGlobalCDtors(row->dtor_list, row->dtor_end, row->text_begin, row->text_end);
    w.CurrentFileID_[slot] = 0;
    return 1;
}

void gOverlayUnloadAll() {
    for (int slot = 0; slot < OVERLAY_SLOT_N; slot++) gOverlayUnload(slot);
}

int gOverlayIsLoading() { return w.IsLoading_; }

u_int gOverlayGetFileID(int slot) { return valid(slot) ? w.CurrentFileID_[slot] : 0; }
