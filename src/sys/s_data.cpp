#include "src/sys/s_data.h"

#include <climits>
#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_printf.h"
#include "src/sys/s_dar.h"
#include "zu/cd/zu_cd.h"
#include "zu/cd/zu_filesect.h"
#include "zu/cd/zu_hd.h"
#include "zu/libc/zu_libc.h"
#include "zu/libc/zu_missing.h"
#include "zu/sys/zu_memory.h"

namespace {

struct Data {
    void* address;     // null when not loaded
    int count;         // references
    u_char type;       // DATA_TYPE_*
    u_char allocated;  // the address came from the engine heap
};

struct DataWork {
    Data data[DATA_N];
    int load_id;              // the load in flight, -1 after a completion
    DataCallback callback;
    int is_loading;
    zuCdResult result;        // every read of the layer reports here
    void* load_address;       // where the load in flight goes
    int load_slot;            // 1 when it fills a slot, 0 for an overlay
    int done_size;            // size of the load being completed, for its callback
    int done_id;              // its data id
    int last_failed_id;
};

DataWork d;

alignas(128) u_char overlay_area[DATA_OVERLAY_CODE_SIZE + DATA_OVERLAY_DATA_SIZE];

bool valid(int id) { return id >= 0 && id < DATA_N; }

ZU_FILE_DT file_of(int id) { return reinterpret_cast<ZU_FILE_DT>(file_list[id]); }

// Registered only once the disc has accepted the read: until then the
// result block may still hold the status of an earlier job.
void start(int id, DataCallback callback, void* address, int slot) {
    d.load_id = id;
    d.callback = callback;
    d.is_loading = 1;
    d.load_address = address;
    d.load_slot = slot;
}

void release(Data& s) {
    if (s.type == DATA_TYPE_DAR) DarDel(s.address);
    if (s.allocated) zuFree(s.address);
    s = Data{};
}

int DataLoadDarCallback(void* address) {
    // A damaged archive loads as far as it is sound; what was refused is
    // said once, with the data id.
    if (DarAddSize(address, static_cast<u_int>(d.done_size)) != 0)
        scePrintf("DataLoad: data id %d: the archive was refused\n", d.done_id);
    else if (u_int refused = DarLastAddRefused())
        scePrintf("DataLoad: data id %d: %u entries lie outside the archive and were left out\n", d.done_id, refused);
    return 0;
}

int overlay_callback(void*) {
    FlushCache(2);
    return 0;
}

int ExecCallback() {
    int id = d.load_id;
    DataCallback callback = d.callback;
    void* address = d.load_address;
    FlushCache(0);
    d.load_id = -1;
    d.is_loading = 0;
    d.callback = nullptr;
    if (!callback) return -1;
    d.done_size = DataSize(id);
    d.done_id = id;
    return callback(address);
}

// A read that ended with any final status but success: the load ends as
// failed and its slot is empty again, so nothing waits for it for ever.
void fail(int stts) {
    int id = d.load_id;
    zulibc::printf("DataExec: data id %d could not be read (status %d)\n", id, stts);
    d.load_id = -1;
    d.is_loading = 0;
    d.callback = nullptr;
    d.last_failed_id = id;
    if (d.load_slot) release(d.data[id]);
}

// A data id whose file the disc lacks (no record, or an empty one) is
// reported; the load goes on as the disc answers it. Overlays are left out:
// they are code, which the host never runs, and no disc carries them.
void report_missing(int id) {
    if (DataSize(id) == 0) zuMissing("file for data id %d", id);
}

void wait_for(int id) {
    while (DataIsLoadingById(id)) EeSpin();
}

void* LoadSub(int id, int type, DataCallback callback) {
    if (!valid(id)) EeHalt("DataLoad: data id %d does not exist", id);
    // A background load of this file may be under way: its memory is not
    // read yet.
    wait_for(id);
    Data& s = d.data[id];
    if (!s.address) {
        report_missing(id);
        void* address = zuMalloc(DataSize(id));
        DataWaitLoading();
        s.address = address;
        s.type = static_cast<u_char>(type);
        s.allocated = 1;
        FlushCache(0);
        while (!zuCdRead(file_of(id), address, &d.result)) EeSpin();
        start(id, callback, address, 1);
        wait_for(id);
        if (!s.address)
            EeHalt("DataLoad: data id %d could not be read from the disc (status %d)", id, d.result.stts);
    }
    s.count++;
    return s.address;
}

int LoadBackSub(int id, void* address, int type, DataCallback callback) {
    if (!valid(id)) return -1;
    if (d.is_loading) return 1;
    Data& s = d.data[id];
    if (s.count > 0) {
        s.count++;
        return 0;
    }
    report_missing(id);
    void* dest = address ? address : zuMalloc(DataSize(id));
    FlushCache(0);
    if (!zuCdRead(file_of(id), dest, &d.result)) {
        // Nothing is left behind: the next call starts over.
        if (!address) zuFree(dest);
        return 1;
    }
    s.address = dest;
    s.allocated = address ? 0 : 1;
    s.type = static_cast<u_char>(type);
    s.count = 1;
    start(id, callback, dest, 1);
    return 0;
}

int LoadOverlaySub(int id, void* address) {
    if (!valid(id)) return -1;
    if (d.is_loading) return 1;
    int size = DataSize(id);
    if (size == 0) return 0;
    uintptr_t p = reinterpret_cast<uintptr_t>(address);
    uintptr_t begin = reinterpret_cast<uintptr_t>(overlay_area), end = begin + sizeof overlay_area;
    if (p >= begin && p < end && static_cast<uintptr_t>(size) > end - p) {
        zulibc::printf("DataLoadOverlay: data id %d (%d bytes) does not fit the overlay area\n", id, size);
        return -1;
    }
    FlushCache(0);
    if (!zuCdModeRead(file_of(id), address, &d.result, 0, 0, 1, 0, 0)) return 1;
    start(id, overlay_callback, address, 0);
    return 0;
}

}  // namespace

void* DataLoad(int id) { return LoadSub(id, DATA_TYPE_PLAIN, nullptr); }
void* DataLoadDar(int id) { return LoadSub(id, DATA_TYPE_DAR, DataLoadDarCallback); }

int DataLoadBack(int id) { return LoadBackSub(id, nullptr, DATA_TYPE_PLAIN, nullptr); }
int DataLoadBackAt(int id, void* address) { return LoadBackSub(id, address, DATA_TYPE_PLAIN, nullptr); }
int DataLoadBackDar(int id) { return LoadBackSub(id, nullptr, DATA_TYPE_DAR, DataLoadDarCallback); }
int DataLoadBackDarAt(int id, void* address) {
    return LoadBackSub(id, address, DATA_TYPE_DAR, DataLoadDarCallback);
}

int DataLoadOverlayA(int id) { return LoadOverlaySub(id, overlay_area); }
int DataLoadOverlayB(int id) { return LoadOverlaySub(id, overlay_area); }
int DataLoadOverlayC(int id) { return LoadOverlaySub(id, overlay_area); }
int DataLoadOverlayAt(int id, void* address) { return LoadOverlaySub(id, address); }

void DataFree(int id) {
    if (!valid(id)) return;
    wait_for(id);
    Data& s = d.data[id];
    if (s.count == 0) return;
    if (--s.count > 0) return;
    release(s);
}

void* DataAddress(int id) {
    if (!valid(id)) return nullptr;
    if (d.is_loading && d.load_id == id) return nullptr;
    const Data& s = d.data[id];
    // A blocking load holds its address before the file is read.
    return s.count > 0 ? s.address : nullptr;
}

int DataSize(int id) { return valid(id) ? FileDataSize(file_of(id)) : 0; }

int FileDataSize(ZU_FILE_DT file) {
    long long size = zuCdFileSize(file);
    if (size <= 0) return 0;
    size = (size + ZU_CD_SECTOR - 1) / ZU_CD_SECTOR * ZU_CD_SECTOR;
    return size > INT_MAX ? 0 : static_cast<int>(size);
}

const char* FileDataName(ZU_FILE_DT file) { return zuCdFileGetNameStringAddress(file); }

int DataLoadedCount(int id) { return valid(id) ? d.data[id].count : 0; }

int DataNLoaded() {
    int n = 0;
    for (const Data& s : d.data) n += s.address != nullptr;
    return n;
}

int DataIsLoading() {
    DataExec();
    return d.is_loading;
}

int DataIsLoadingById(int id) {
    if (!d.is_loading || id != d.load_id) return 0;
    return DataIsLoading();
}

void DataWaitLoading() {
    while (DataIsLoading()) EeSpin();
}

void DataExec() {
    if (!d.is_loading) return;
    int stts = d.result.stts;
    if (stts == ZU_CD_STTS_PENDING) return;
    if (stts == ZU_CD_STTS_DONE) {
        ExecCallback();
        return;
    }
    fail(stts);
}

void DataSeek(int id) {
    if (!valid(id)) return;
    // A seek shares the result block: never while a load waits on it.
    DataExec();
    if (!d.is_loading && d.result.stts == ZU_CD_STTS_DONE) zuCdSeek(file_of(id), &d.result);
}

int Status() { return d.result.stts; }

int HdDataSize(const char* name) {
    long long size = zuHdSize(name);
    if (size <= 0) return 0;
    size = (size + ZU_CD_SECTOR - 1) / ZU_CD_SECTOR * ZU_CD_SECTOR;
    return size > INT_MAX ? 0 : static_cast<int>(size);
}

void* HdDataLoad(const char* name, void* buf, int size, int offset) { return zuHdRead_2(name, buf, size, offset); }

void DataInit() {
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.load_id = -1;
    d.last_failed_id = -1;
}

void DataTini() {
    DataWaitLoading();
    for (Data& s : d.data) {
        if (s.address) release(s);
    }
}

void DataFontPrintLoaded() {}
void DataPrintfLoaded() {}

u_char* DataOverlayArea() { return overlay_area; }
u_char* DataOverlayDataArea() { return overlay_area + DATA_OVERLAY_CODE_SIZE; }

int DataLastFailedId() { return d.last_failed_id; }
