// DAR archives: the registry of loaded archives. An archive is a table of
// numbered entries; once registered, any entry is found by its number alone,
// across all registered archives, and used where it lies. Each entry has a
// kind (0 to 7) whose callbacks see it arrive and leave. The registry keeps
// only fixed node pools: archives stay where their loader put them and must
// stay there while registered.
#pragma once
#include "zu/zu_types.h"

// Archive header (file format, little-endian).
struct DarHeader {
    u_int id;         // identification, not read here
    u_int revision;   // not read here
    u_int size;       // not read here
    u_int no;         // archive number, not read here
    u_int n_data;     // number of entries
    u_int offset;     // entry table, from the start of the header
    u_int pad_18;
    u_int pad_1c;
};
static_assert(sizeof(DarHeader) == 32);

// One row of the entry table (file format).
struct DataHeader {
    u_int no;         // entry number: the global key
    u_int kind;       // 0 to 7: selects the callbacks
    u_int offset;     // the entry's data, from this row (not from the archive)
    u_int size;       // bytes of data
};
static_assert(sizeof(DataHeader) == 16);

constexpr int DAR_KIND_N = 8;
constexpr int DAR_DATA_N = 5120;   // entries registered at the same time
constexpr int DAR_HASH_N = 128;
constexpr int DAR_DAR_N = 64;      // archives registered at the same time

typedef int (*DarKindFunc)(void* data);

void DarInit();
// Unregisters, most recent first, every archive its owner left registered.
void DarQuit();

// Kinds outside 0..7 are ignored.
void DarAddKindFunc(int kind, DarKindFunc add_func, DarKindFunc del_func);
void DarDelKindFunc(int kind);

// Registers an archive in memory (null: nothing). 0 when registered; -1 when
// refused: the archive or entry pool cannot hold it all, or the archive or
// its table is not word-aligned. Entries of a kind above 7 are registered
// without callbacks.
int DarAdd(void* dar);
// The same for an archive known to be `size` bytes long: an archive whose
// table does not lie inside it is refused, and entries whose data do not are
// left out.
int DarAddSize(void* dar, u_int size);
// Unregisters an archive (null or not registered: nothing); returns 0.
int DarDel(void* dar);

// Data address of entry `no`, or null when no registered archive holds it.
void* DarDataAddress(u_int no);
// The entry's size, or 0 when absent.
u_int DarDataSize(u_int no);
// The size of the registered entry whose data lie at `data`, or 0 when no
// registered entry starts there (files from the disc are checked against it).
u_int DarDataSizeAt(const void* data);
// Whether a registered entry starts at `data` (also for entries of 0 bytes).
int DarDataIsEntry(const void* data);
// The number of the registered entry that starts at `data`, or -1 (refusals
// name data by it).
int DarDataNoAt(const void* data);
// Entries the last DarAdd or DarAddSize left out because their data did not
// lie inside the archive (refusals are printed on the console output).
u_int DarLastAddRefused();

// Diagnostics: registered archives and entries; the place of entry `no` in
// its hash chain (0 at the head, -1 absent), without moving it.
int DarNArchives();
int DarNEntries();
int DarDataDepth(u_int no);
