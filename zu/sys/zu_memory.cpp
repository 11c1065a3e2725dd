#include "zu/sys/zu_memory.h"

#include <cstring>
#include <unordered_set>

#include "platform/ee/ee_asan.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int HEADER = 128;
constexpr int MARK_LEVELS = 8;

// Header at the start of every block; the caller's pointer is header + 128.
struct Node {
    EePtr32<Node> prev;
    EePtr32<Node> next;
    u32 pc;             // code address of the allocating call
    int size;           // size the caller asked for
    int mark;           // allocation mark at the time of the allocation
    u32 serial;         // which allocation this is, counted from 1
    u_char charged;     // charged to the budget: its free refunds it
    u_char check[103];  // reserved
};
static_assert(sizeof(Node) == HEADER);

struct Work {
    Node* top;
    int n;
    int size;
    int max;
    int mark_level;
    int marks[MARK_LEVELS];
    u32 serials;  // allocations made since program load
    int taken;    // bytes the live blocks take, headers and rounding included
    // The live blocks, so that freeing finds its block in constant time
    // (a pointer that is none of them is ignored); made on first use and
    // never destroyed, as blocks may be freed until the program ends.
    std::unordered_set<const Node*>* live;
    const ZuMemBudget* budget;  // the budget of the open scopes, and of the refunds
    int charge_depth;           // charge scopes open
    u32 charges;                // blocks charged since program load
    u32 refuse_at;              // the charge refused for a test (0: none)
    int suspend_depth;          // suspensions open: blocks are taken uncharged
};

Work d;

void* data_of(Node* node) { return reinterpret_cast<u_char*>(node) + HEADER; }

std::unordered_set<const Node*>& live_blocks() {
    if (!d.live) d.live = new std::unordered_set<const Node*>;
    return *d.live;
}

bool charging() { return d.charge_depth > 0 && d.budget && d.suspend_depth == 0; }

// Charges a block of alloc_size to the budget; false when it is refused.
// The budget's own calls are outside the scope: what they take is not charged.
bool charge(int alloc_size) {
    if (++d.charges == 0) d.charges = 1;
    if (d.charges == d.refuse_at) return false;
    const int depth = d.charge_depth;
    d.charge_depth = 0;
    const bool ok = d.budget->charge(alloc_size) != 0;
    d.charge_depth = depth;
    return ok;
}

// Exhaustion halts unless the caller asked to be answered null, or a charge
// scope is open: there every block is charged before it is taken, and a
// block refused, by the budget or the heap, is answered null.
void* alloc_block(int size, void* pc, bool orNull = false) {
    const bool charged = charging();
    orNull = orNull || charged;
    // Sizes beyond the heap's reach are exhaustion, as is a negative size.
    if (size < 0 || size > 0x7FFFFFFF - 2 * HEADER) {
        if (orNull) return nullptr;
        zuMemPrint();
    }
    int alloc_size = zuMemFootprint(size);
    if (charged && !charge(alloc_size)) return nullptr;
    Node* node = static_cast<Node*>(EeHeapMemalign(HEADER, static_cast<size_t>(alloc_size)));
    if (!node) {
        if (charged) d.budget->refund(alloc_size);
        if (orNull) return nullptr;
        zuMemPrint();
    }
    node->charged = charged ? 1 : 0;
    node->mark = d.marks[d.mark_level];
    node->prev.addr = 0;
    node->next.set(d.top);
    if (d.top) d.top->prev.set(node);
    node->size = size;
    node->pc = static_cast<u32>(reinterpret_cast<uintptr_t>(pc));
    if (++d.serials == 0) d.serials = 1;
    node->serial = d.serials;
    d.top = node;
    live_blocks().insert(node);
    d.n += 1;
    d.size += size;
    d.taken += alloc_size;
    if (d.size > d.max) d.max = d.size;
    SyncDCache(node, reinterpret_cast<u_char*>(node) + alloc_size - 1);
#ifdef EE_ASAN
    // The rounding past the caller's size is no part of the block: a read
    // there is a read past what was stored.
    ASAN_POISON_MEMORY_REGION(static_cast<u_char*>(data_of(node)) + size, static_cast<size_t>(alloc_size - HEADER - size));
#endif
    return data_of(node);
}

void check_level(int level, const char* who) {
    if (level < 0 || level >= MARK_LEVELS) EeHalt("%s: mark level %d outside 0..7", who, level);
}

}  // namespace

void* zuMalloc(int size) { return alloc_block(size, __builtin_return_address(0)); }

void* zuCalloc(int number, int size) {
    // The product must not wrap: a caller would get less than it asked for.
    long long total = static_cast<long long>(number) * size;
    if (number < 0 || size < 0 || total > 0x7FFFFFFF) {
        if (charging()) return nullptr;
        zulibc::printf("zuCalloc: %d x %d bytes overflows\n", number, size);
        zuMemPrint();
    }
    void* p = alloc_block(static_cast<int>(total), __builtin_return_address(0));
    if (!p) return nullptr;
    std::memset(p, 0, static_cast<size_t>(total));
    SyncDCache(p, static_cast<u_char*>(p) + total);
    return p;
}

void* zuCallocOrNull(int number, int size) {
    long long total = static_cast<long long>(number) * size;
    if (number < 0 || size < 0 || total > 0x7FFFFFFF) return nullptr;
    void* p = alloc_block(static_cast<int>(total), __builtin_return_address(0), true);
    if (!p) return nullptr;
    std::memset(p, 0, static_cast<size_t>(total));
    SyncDCache(p, static_cast<u_char*>(p) + total);
    return p;
}

char* zuStrdup(const char* p) {
    int len = static_cast<int>(std::strlen(p));
    char* s = static_cast<char*>(alloc_block(len + 1, __builtin_return_address(0)));
    if (!s) return nullptr;
    std::memcpy(s, p, static_cast<size_t>(len) + 1);
    return s;
}

void zuFree(void* ptr) {
    if (!ptr) return;
    // The header address is only compared, never read, until it is known live.
    const auto* at = reinterpret_cast<const Node*>(reinterpret_cast<uintptr_t>(ptr) - HEADER);
    auto it = live_blocks().find(at);
    if (it == live_blocks().end()) return;  // not a live block: ignored
    live_blocks().erase(it);
    Node* node = const_cast<Node*>(at);
    SyncDCache(ptr, static_cast<u_char*>(ptr) + node->size);
    Node* prev = node->prev.get();
    Node* next = node->next.get();
    if (prev) prev->next.set(next);
    else d.top = next;
    if (next) next->prev.set(prev);
    d.n -= 1;
    d.size -= node->size;
    d.taken -= zuMemFootprint(node->size);
    if (node->charged && d.budget) d.budget->refund(zuMemFootprint(node->size));
    EeMemFree(node);
}

int zuMemBlockSize(const void* ptr) {
    if (!ptr) return -1;
    const auto* at = reinterpret_cast<const Node*>(reinterpret_cast<uintptr_t>(ptr) - HEADER);
    return live_blocks().count(at) ? at->size : -1;
}

void zuFreeAll() {
    while (d.top) zuFree(data_of(d.top));
    d.top = nullptr;
    d.n = 0;
    d.size = 0;
    d.taken = 0;
}

void zuInitHeap() {
    d.mark_level = 0;
    for (int& m : d.marks) m = 0;
}

int zuMemMark() { return d.marks[d.mark_level]; }
void zuMemSetMark(int mark) { d.marks[d.mark_level] = mark; }
int zuMemMarkLevel() { return d.mark_level; }

void zuMemSetMarkLevel(int level) {
    check_level(level, "zuMemSetMarkLevel");
    d.mark_level = level;
}

void zuMemPushMark(int mark) {
    check_level(d.mark_level + 1, "zuMemPushMark");
    d.mark_level += 1;
    d.marks[d.mark_level] = mark;
}

void zuMemPopMark() {
    check_level(d.mark_level - 1, "zuMemPopMark");
    d.mark_level -= 1;
}

void zuMemPrint() {
    for (Node* node = d.top; node; node = node->next.get())
        zulibc::printf("zuMemPrint: pc=%08x, addr=%08x, mark=%d\n", node->pc, EeAddr(data_of(node)), node->mark);
    EeHalt("zuMemPrint: engine heap exhausted (%d blocks, %d bytes)", d.n, d.size);
}

void zuMemPrintMark(int mark) {
    for (Node* node = d.top; node; node = node->next.get())
        if (node->mark == mark)
            zulibc::printf("zuMemPrintMark(%d): pc=%08x, addr=%08x, size=%d, mark=%d\n", mark, node->pc,
                           EeAddr(data_of(node)), node->size, node->mark);
}

int zuMemCheckMark(int mark) {
    int count = 0;
    for (Node* node = d.top; node; node = node->next.get())
        if (node->mark == mark) count++;
    return count;
}

void zuMemFreeMark(int mark) {
    for (Node* node = d.top; node;) {
        Node* next = node->next.get();
        if (node->mark == mark) zuFree(data_of(node));
        node = next;
    }
}

void zuMemDebug() {}
void zuMemDebug2() {}
void zuMemCheck() {}

void zuMemDebug3() {
    for (Node* node = d.top; node; node = node->next.get()) {
    }
}

int zuMemBlockCount() { return d.n; }
int zuMemTaken() { return d.taken; }
int zuMemFootprint(int size) { return ((size + HEADER - 1) & ~(HEADER - 1)) + HEADER; }

u32 zuMemBlockSerial(const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    for (Node* node = d.top; node; node = node->next.get()) {
        const auto data = reinterpret_cast<uintptr_t>(data_of(node));
        if (at >= data && at < data + static_cast<uintptr_t>(node->size)) return node->serial;
    }
    return 0;
}
int zuMemSize() { return d.size; }

void zuMemOpenCharge(const ZuMemBudget* budget) {
    d.budget = budget;
    d.charge_depth++;
}

void zuMemCloseCharge() {
    if (d.charge_depth > 0) d.charge_depth--;
}

int zuMemChargeDepth() { return d.charge_depth; }

void zuMemSuspendCharge() { d.suspend_depth++; }

void zuMemResumeCharge() {
    if (d.suspend_depth > 0) d.suspend_depth--;
}
u32 zuMemChargeCount() { return d.charges; }
void zuMemRefuseCharge(u32 n) { d.refuse_at = n ? d.charges + n : 0; }
int zuMemMaxSize() { return d.max; }
