#include "src/sys/s_dar.h"

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "zu/libc/zu_libc.h"

namespace {

// Bound of an archive whose loader did not give its size.
constexpr u64 NO_LIMIT = ~u64{0};

struct KindFuncInfo {
    DarKindFunc add_func;
    DarKindFunc del_func;
};

struct DataNode {
    DataNode* next;
    u_int no;
    void* data;
    u_int size;
    u_int kind;
    DataNode* next_in_dar;   // the archive's entries in table order
    DataNode* next_at;       // the same address bucket
};

// An archive remembers the entries it registered: its table can be
// overwritten while it is loaded (an entry that overlaps it and is fixed up
// in place), so deleting it must not read the table again.
struct DarNode {
    DarNode* next;
    DarHeader* dar;
    u64 limit;   // the size the archive was registered with
    DataNode* entries;
};

struct DarWork {
    KindFuncInfo kind_func_info_table[DAR_KIND_N];
    DataNode data[DAR_DATA_N];
    DataNode* free_data_list;
    DataNode* data_hash_table[DAR_HASH_N];
    DataNode* addr_hash_table[DAR_HASH_N];   // by data address, for the look-ups by pointer
    DarNode dar[DAR_DAR_N];
    DarNode* free_dar_list;
    DarNode* used_dar_list;
    int n_free_data;
    int n_dar;
    u_int refused;   // entries the last add left out
};

DarWork d;

DataNode** bucket(u_int no) { return &d.data_hash_table[no & (DAR_HASH_N - 1)]; }

DataNode** addr_bucket(const void* data) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(data);
    return &d.addr_hash_table[((a >> 4) ^ (a >> 12)) & (DAR_HASH_N - 1)];
}

const DataHeader* row(const DarHeader* dar, u_int i) {
    return reinterpret_cast<const DataHeader*>(reinterpret_cast<const u_char*>(dar) + dar->offset +
                                               u64{i} * sizeof(DataHeader));
}

// Where an entry's data lie: counted from its own row. Computed as an
// integer so that a wild offset cannot form an invalid pointer.
void* entry_data(const DataHeader* h) {
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(h) + h->offset);
}

// The table must lie inside the archive's bound and be readable as words;
// the header is read only once the archive is known to hold one.
bool table_fits(const DarHeader* dar, u64 limit) {
    if (reinterpret_cast<uintptr_t>(dar) % alignof(DarHeader) != 0) return false;
    if (limit != NO_LIMIT && limit < sizeof(DarHeader)) return false;
    if (dar->offset % alignof(DataHeader) != 0) return false;
    if (limit == NO_LIMIT) return true;
    return u64{dar->offset} + u64{dar->n_data} * sizeof(DataHeader) <= limit;
}

// Whether entry i's data lie inside the archive's bound.
bool entry_fits(const DarHeader* dar, u_int i, u64 limit) {
    if (limit == NO_LIMIT) return true;
    const DataHeader* h = row(dar, i);
    u64 begin = u64{dar->offset} + u64{i} * sizeof(DataHeader) + h->offset;
    return begin <= limit && begin + h->size <= limit;
}

DarKindFunc kind_func(u_int kind, bool add) {
    if (kind >= DAR_KIND_N) return nullptr;
    const KindFuncInfo& k = d.kind_func_info_table[kind];
    return add ? k.add_func : k.del_func;
}

// The archive's number, as refusals name it; 0 when its header cannot be
// read.
u_int archive_no(const DarHeader* dar, u64 limit) {
    if (reinterpret_cast<uintptr_t>(dar) % alignof(DarHeader) != 0) return 0;
    if (limit != NO_LIMIT && limit < sizeof(DarHeader)) return 0;
    return dar->no;
}

int add_archive(void* p, u64 limit) {
    d.refused = 0;
    if (!p) return 0;
    DarHeader* dar = static_cast<DarHeader*>(p);
    if (!table_fits(dar, limit)) {
        scePrintf("DarAdd: archive %u: entry table outside the archive\n", archive_no(dar, limit));
        return -1;
    }
    u_int wanted = 0;
    for (u_int i = 0; i < dar->n_data; i++) {
        if (entry_fits(dar, i, limit)) wanted++;
    }
    if (!d.free_dar_list || wanted > static_cast<u_int>(d.n_free_data)) {
        scePrintf("DarAdd: archive %u: no room for its %u entries\n", dar->no, wanted);
        return -1;
    }

    DarNode* node = d.free_dar_list;
    d.free_dar_list = node->next;
    node->dar = dar;
    node->limit = limit;
    node->entries = nullptr;
    DataNode** last = &node->entries;
    node->next = d.used_dar_list;
    d.used_dar_list = node;
    d.n_dar++;

    for (u_int i = 0; i < dar->n_data; i++) {
        const DataHeader* h = row(dar, i);
        if (!entry_fits(dar, i, limit)) {
            scePrintf("DarAdd: archive %u: entry %u lies outside the archive\n", dar->no, h->no);
            d.refused++;
            continue;
        }
        DataNode* n = d.free_data_list;
        d.free_data_list = n->next;
        d.n_free_data--;
        n->no = h->no;
        n->size = h->size;
        n->data = entry_data(h);
        n->kind = h->kind;
        n->next = nullptr;
        n->next_in_dar = nullptr;
        *last = n;
        last = &n->next_in_dar;
        DataNode** tail = bucket(h->no);
        while (*tail) tail = &(*tail)->next;
        *tail = n;
        DataNode** at = addr_bucket(n->data);
        n->next_at = *at;
        *at = n;
        if (h->kind >= DAR_KIND_N) {
            zulibc::printf("DarAdd: entry %u has kind %u\n", h->no, h->kind);
            continue;
        }
        // The entry is findable before its kind sees it.
        if (DarKindFunc add = kind_func(h->kind, true)) add(n->data);
    }
    return 0;
}

}  // namespace

void DarInit() {
    std::memset(&d, 0, sizeof d);
    for (int i = 0; i < DAR_DATA_N - 1; i++) d.data[i].next = &d.data[i + 1];
    d.free_data_list = &d.data[0];
    d.n_free_data = DAR_DATA_N;
    for (int i = 0; i < DAR_DAR_N - 1; i++) d.dar[i].next = &d.dar[i + 1];
    d.free_dar_list = &d.dar[0];
}

void DarQuit() {
    while (DarNode* node = d.used_dar_list) {
        zulibc::printf("DarQuit: dar %p not deleted\n", static_cast<void*>(node->dar));
        DarDel(node->dar);
    }
}

void DarAddKindFunc(int kind, DarKindFunc add_func, DarKindFunc del_func) {
    if (kind < 0 || kind >= DAR_KIND_N) return;
    d.kind_func_info_table[kind] = KindFuncInfo{add_func, del_func};
}

void DarDelKindFunc(int kind) { DarAddKindFunc(kind, nullptr, nullptr); }

int DarAdd(void* dar) { return add_archive(dar, NO_LIMIT); }

int DarAddSize(void* dar, u_int size) { return add_archive(dar, size); }

int DarDel(void* p) {
    if (!p) return 0;
    DarNode** link = &d.used_dar_list;
    while (*link && (*link)->dar != p) link = &(*link)->next;
    DarNode* node = *link;
    if (!node) return 0;
    *link = node->next;
    node->next = d.free_dar_list;
    d.free_dar_list = node;
    d.n_dar--;

    for (DataNode* n = node->entries; n;) {
        DataNode* following = n->next_in_dar;
        // With a number registered twice, this archive's own node goes.
        DataNode** at = bucket(n->no);
        while (*at && *at != n) at = &(*at)->next;
        if (*at) *at = n->next;
        DataNode** by_addr = addr_bucket(n->data);
        while (*by_addr && *by_addr != n) by_addr = &(*by_addr)->next_at;
        if (*by_addr) *by_addr = n->next_at;
        n->next_at = nullptr;
        void* data = n->data;
        const u_int kind = n->kind;
        n->next = d.free_data_list;
        n->next_in_dar = nullptr;
        d.free_data_list = n;
        d.n_free_data++;
        if (DarKindFunc del = kind_func(kind, false)) del(data);
        n = following;
    }
    node->entries = nullptr;
    return 0;
}

void* DarDataAddress(u_int no) {
    DataNode** head = bucket(no);
    DataNode** at = head;
    while (*at && (*at)->no != no) at = &(*at)->next;
    DataNode* n = *at;
    if (!n) return nullptr;
    // Move to front: the same numbers are looked up frame after frame.
    if (at != head) {
        *at = n->next;
        n->next = *head;
        *head = n;
    }
    return n->data;
}

u_int DarDataSize(u_int no) {
    if (!DarDataAddress(no)) return 0;
    return (*bucket(no))->size;
}

namespace {

// With several entries at one address, the first in the number buckets'
// order answers, as it always has.
const DataNode* first_by_number(const void* data) {
    for (const DataNode* head : d.data_hash_table)
        for (const DataNode* n = head; n; n = n->next)
            if (n->data == data) return n;
    return nullptr;
}

const DataNode* node_at(const void* data) {
    if (!data) return nullptr;
    const DataNode* found = nullptr;
    for (const DataNode* n = *addr_bucket(data); n; n = n->next_at) {
        if (n->data != data) continue;
        if (found) return first_by_number(data);
        found = n;
    }
    return found;
}

}  // namespace

u_int DarDataSizeAt(const void* data) {
    const DataNode* n = node_at(data);
    return n ? n->size : 0;
}

int DarDataIsEntry(const void* data) { return node_at(data) != nullptr; }

int DarDataNoAt(const void* data) {
    const DataNode* n = node_at(data);
    return n ? static_cast<int>(n->no) : -1;
}

u_int DarLastAddRefused() { return d.refused; }

int DarNArchives() { return d.n_dar; }

int DarNEntries() { return DAR_DATA_N - d.n_free_data; }

int DarDataDepth(u_int no) {
    int depth = 0;
    for (const DataNode* n = *bucket(no); n; n = n->next, depth++)
        if (n->no == no) return depth;
    return -1;
}
