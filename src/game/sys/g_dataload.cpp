#include "src/game/sys/g_dataload.h"

#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "src/sys/s_data.h"
#include "src/sys/s_task.h"

namespace {

constexpr short CODE_MASK = 0x7FFF;

struct DataLoadWork {
    FK_W fk_w[FK_W_N];
    FR_W fr_w[FR_W_N];
    u_int overlay_a, overlay_b, overlay_c;   // binary last loaded into each overlay slot
    short in, out, count;
    short free_in, free_out, free_count;
    short current;     // entry whose load runs, -1 for none
    short paused;
    short sync_code;
    short mark;
};

DataLoadWork q;

// Each overlay binary with the data file that follows it on the disc.
OvlDataTblType_ ovl_data_tbl[OVL_DATA_TBL_N] = {
    {3, 4, nullptr, nullptr},
    {7, 8, nullptr, nullptr},
    {5, 6, nullptr, nullptr},
    {1, 2, nullptr, nullptr},
};

FK_W* at(int i) { return &q.fk_w[(q.out + i) % FK_W_N]; }

int index_of(const FK_W* e) { return static_cast<int>(e - q.fk_w); }

bool is_load(int kind) { return kind >= FK_DATA && kind <= FK_OVERLAY_C; }

gDataLoadCallback callback_of(const FK_W* e) { return reinterpret_cast<gDataLoadCallback>(e->address); }

int queue(int kind, u_int file, void* address) {
    if (q.count >= FK_W_N) return 0;
    FK_W* e = &q.fk_w[q.in];
    e->address = address;
    e->file = file;
    e->kind = static_cast<short>(kind);
    e->pri = 0;
    e->mark = q.mark;
    e->flag = 0;
    q.in = static_cast<short>((q.in + 1) % FK_W_N);
    q.count++;
    return 1;
}

void drop_front() {
    while (q.count > 0 && (q.fk_w[q.out].kind == FK_NONE || q.fk_w[q.out].kind == FK_MARK)) {
        q.out = static_cast<short>((q.out + 1) % FK_W_N);
        q.count--;
    }
}

// The next load to start: the oldest with the best priority; sync markers
// standing before it are passed, and the walk ends at a marker that stands
// behind a load, so a marker passes only once every load before it is done.
FK_W* gDataLoadNext() {
    drop_front();
    FK_W* best = nullptr;
    int best_pri = 6;
    for (int i = 0; i < q.count; i++) {
        FK_W* e = at(i);
        if (e->kind == FK_NONE || e->kind == FK_MARK) continue;
        if (e->kind == FK_SYNC) {
            if (e->pri >= best_pri) break;
            gDataLoadCallback callback = callback_of(e);
            e->kind = FK_NONE;
            if (callback) callback(CALLBACK_DONE);
            continue;
        }
        if (e->pri < best_pri) {
            best = e;
            best_pri = e->pri;
        }
    }
    drop_front();
    return best;
}

u_int* overlay_slot(int kind) {
    switch (kind) {
    case FK_OVERLAY_A: return &q.overlay_a;
    case FK_OVERLAY_B: return &q.overlay_b;
    default: return &q.overlay_c;
    }
}

const OvlDataTblType_* overlay_row(u_int bin_id) {
    for (const OvlDataTblType_& row : ovl_data_tbl)
        if (row.bin_id == bin_id) return &row;
    return nullptr;
}

int start_overlay(FK_W* e) {
    u_int* slot = overlay_slot(e->kind);
    int id = static_cast<int>(e->file);
    if (*slot != e->file) {
        int r = e->kind == FK_OVERLAY_A ? DataLoadOverlayA(id)
              : e->kind == FK_OVERLAY_B ? DataLoadOverlayB(id)
                                        : DataLoadOverlayC(id);
        if (r == 0) *slot = e->file;
        return r;
    }
    // The binary is in place already: only its data file is read again.
    const OvlDataTblType_* row = overlay_row(e->file);
    if (!row) return -1;
    int r = DataLoadOverlayAt(static_cast<int>(row->data_id), row->data_begin);
    if (r != 1) e->file = row->data_id;
    return r;
}

int start(FK_W* e) {
    int id = static_cast<int>(e->file);
    switch (e->kind) {
    case FK_DATA: return e->address ? DataLoadBackAt(id, e->address) : DataLoadBack(id);
    case FK_DAR: return e->address ? DataLoadBackDarAt(id, e->address) : DataLoadBackDar(id);
    case FK_OVERLAY_A:
    case FK_OVERLAY_B:
    case FK_OVERLAY_C: return start_overlay(e);
    default: return -1;
    }
}

void pause_tasks(int& running) {
    running = TaskIsRunning();
    if (running) TaskPause();
}

void resume_tasks(int running) {
    if (running) TaskStart();
}

}  // namespace

int gDataLoadIn(int kind, int, u_int file, void* address) {
    if (kind < FK_DATA || kind > FK_SYNC) return 0;
    return queue(kind, file, address);
}

int gDataLoad(int kind, int pri, u_int file) { return gDataLoadIn(kind, pri, file, nullptr); }

int gDataLoadAt(int kind, int pri, u_int file, void* address) { return gDataLoadIn(kind, pri, file, address); }

int gDataLoadSyncSet(int pri) { return gDataLoadSyncSetCallback(pri, nullptr); }

int gDataLoadSyncSetCallback(int, gDataLoadCallback callback) {
    int code = q.sync_code;
    if (!queue(FK_SYNC, static_cast<u_int>(code), reinterpret_cast<void*>(callback))) return -1;
    q.sync_code = static_cast<short>((code + 1) & CODE_MASK);
    return code;
}

int gDataLoadSync(int code) {
    for (int i = 0; i < q.count; i++) {
        const FK_W* e = at(i);
        if (e->kind == FK_SYNC && e->file == static_cast<u_int>(code)) return 1;
    }
    return 0;
}

int gDataLoadMarkSet() {
    int mark = q.mark;
    if (!queue(FK_MARK, static_cast<u_int>(mark), nullptr)) return -1;
    q.mark = static_cast<short>((mark + 1) & CODE_MASK);
    return mark;
}

int gDataLoadRoom() { return FK_W_N - q.count; }

int gDataIsLoading() { return q.count || DataIsLoading(); }

void gDataWaitLoading() {
    int running;
    pause_tasks(running);
    for (;;) {
        // Releases would hold back every new load; run them as they come.
        gDataFreeExec();
        // While paused no new load starts: only the one under way can end.
        int busy = q.paused ? q.current >= 0 || DataIsLoading() : gDataIsLoading();
        if (!busy) break;
        gDataLoadExec();
        EeSpin();
    }
    resume_tasks(running);
}

void gDataLoadPause() { q.paused = 1; }
void gDataLoadContinue() { q.paused = 0; }

FK_W* gDataLoadSearchFile(u_int file) {
    // Sync codes and mark numbers share the number space of data ids: only
    // loads are looked at.
    for (int i = 0; i < q.count; i++) {
        FK_W* e = at(i);
        if (is_load(e->kind) && !(e->flag & FK_CANCELED) && e->file == file) return e;
    }
    return nullptr;
}

void gDataLoadCancel(FK_W* e) {
    if (!e) return;
    if (e->flag & FK_STARTED) {
        e->flag |= FK_CANCELED;
        return;
    }
    gDataLoadCallback callback = e->kind == FK_SYNC ? callback_of(e) : nullptr;
    e->kind = FK_NONE;
    e->file = 0;
    if (callback) callback(CALLBACK_CANCELED);
}

int gDataLoadCancelByID(u_int file) {
    FK_W* e = gDataLoadSearchFile(file);
    if (!e) return 1;
    gDataLoadCancel(e);
    return 0;
}

int gDataLoadCancelAll() {
    for (int i = 0; i < q.count; i++) gDataLoadCancel(at(i));
    return 0;
}

int gDataLoadCancelAfterSync(int) { return 0; }
int gDataLoadCancelByMark(int) { return 0; }
void gDataLoadSetDelayTime(float) {}

int gDataFree(u_int file) { return gDataFreeIn(file); }

int gDataFreeIn(u_int file) {
    if (q.free_count >= FR_W_N) return 0;
    q.fr_w[q.free_in].file = file;
    q.free_in = static_cast<short>((q.free_in + 1) % FR_W_N);
    q.free_count++;
    return 1;
}

void gDataFreeExec() {
    while (q.free_count > 0) {
        u_int file = q.fr_w[q.free_out].file;
        q.free_out = static_cast<short>((q.free_out + 1) % FR_W_N);
        q.free_count--;
        int id = static_cast<int>(file);
        if (DataAddress(id)) {
            DataFree(id);
        } else if (FK_W* e = gDataLoadSearchFile(file)) {
            // Not arrived yet: the load is dropped, or freed once it arrives.
            gDataLoadCancel(e);
        }
        // Otherwise the file was never loaded or is gone already.
    }
}

void gDataFreeExecSync() {
    if (!q.free_count) return;
    int running;
    pause_tasks(running);
    gDataFreeExec();
    resume_tasks(running);
}

int gDataFreeStatus() { return q.free_count; }

void gDataLoadInit() {
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    q.current = -1;
    for (OvlDataTblType_& row : ovl_data_tbl) row.data_begin = row.data_end = DataOverlayDataArea();
}

void gDataLoadExec() {
    DataExec();
    if (q.current >= 0) {
        FK_W* e = &q.fk_w[q.current];
        if (!DataIsLoadingById(static_cast<int>(e->file))) {
            // An overlay never took a slot reference.
            if ((e->flag & FK_CANCELED) && (e->kind == FK_DATA || e->kind == FK_DAR))
                DataFree(static_cast<int>(e->file));
            e->flag = 0;
            e->kind = FK_NONE;
            q.current = -1;
        }
    }
    if (q.paused || q.free_count || q.current >= 0) return;
    FK_W* e = gDataLoadNext();
    if (!e) return;
    if (start(e) == 1) return;   // the data layer is busy: again next frame
    e->flag |= FK_STARTED;
    q.current = static_cast<short>(index_of(e));
}

void gDataLoadQuit() {
    gDataLoadCancelAll();
    q.paused = 0;
    gDataWaitLoading();
    q.overlay_a = q.overlay_b = q.overlay_c = 0;
}
