#include "zu/sys/zu_memory.h"

#include <cstring>
#include <unordered_set>

#include "platform/ee/ee_asan.h"
#include "platform/ee/ee_kernel.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int HEADER = 128;
constexpr int MARK_LEVELS = 8;
// EE threads that may hold charge scopes open at once (an effect thread
// switched out in a scope, the one that runs meanwhile, ...).
constexpr int SCOPE_THREADS = 16;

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

// Charge scopes open in one context: an EE thread, or the interrupt handlers.
struct Scopes {
    int context;    // see context(); meaningless while depth is 0
    int depth;
    int suspended;  // suspensions open: blocks are taken uncharged
    bool budgeting; // in the budget's own call: what it takes is not charged
};

// An entry is in use while its context holds a scope or a suspension open.
bool in_use(const Scopes& s) { return s.depth > 0 || s.suspended > 0; }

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
    // A scope belongs to the context that opened it: EE threads switch at
    // kernel calls and handlers run in whichever thread is current, so a
    // block another thread or a handler takes meanwhile is not charged.
    Scopes scopes[SCOPE_THREADS];
    u32 charges;                // blocks charged since program load
    u32 uncharged;              // blocks taken uncharged since program load
    u32 refuse_at;              // the charge refused for a test (0: none)
    bool refuse_on;             // and every charge after it, as a full budget refuses
};

Work d;

void* data_of(Node* node) { return reinterpret_cast<u_char*>(node) + HEADER; }

std::unordered_set<const Node*>& live_blocks() {
    if (!d.live) d.live = new std::unordered_set<const Node*>;
    return *d.live;
}

// Who is allocating: the running EE thread's id, 0 for the interrupt
// handlers (run to their end, they never share a scope with a thread). Code
// that runs before the kernel starts runs on what becomes the main thread, 1.
// Asked without a kernel call, so that no allocation is a switch point.
int context() {
    if (EeInInterrupt()) return 0;
    const int id = EeCurrentThreadId();
    return id > 0 ? id : 1;
}

// The calling context's scopes; null when it has none open. Asked before
// every block: the table is searched only while some scope is open.
Scopes* scopes_of(int who) {
    for (Scopes& s : d.scopes)
        if (in_use(s) && s.context == who) return &s;
    return nullptr;
}

// The calling context's entry, null when no context holds a scope or a
// suspension open (the common case: nothing is looked up then).
Scopes* own_entry() {
    for (const Scopes& s : d.scopes)
        if (in_use(s)) return scopes_of(context());
    return nullptr;
}

// Whether the context of entry `s` has its blocks charged now.
bool charging(const Scopes* s) { return d.budget && s && s->depth > 0 && s->suspended == 0 && !s->budgeting; }

// Charges a block of alloc_size to the budget; false when it is refused.
// The budget's own calls are outside the scope: what they take is not charged.
bool charge(Scopes* s, int alloc_size) {
    if (++d.charges == 0) d.charges = 1;
    if (d.refuse_at && (d.charges == d.refuse_at || (d.refuse_on && d.charges > d.refuse_at))) return false;
    s->budgeting = true;
    const bool ok = d.budget->charge(alloc_size) != 0;
    s->budgeting = false;
    return ok;
}

// Exhaustion halts unless the caller asked to be answered null, or a charge
// scope is open: there every block is charged before it is taken, and a
// block refused, by the budget or the heap, is answered null.
void* alloc_block(int size, void* pc, bool orNull = false) {
    Scopes* scope = own_entry();
    const bool charged = charging(scope);
    orNull = orNull || charged;
    // Sizes beyond the heap's reach are exhaustion, as is a negative size.
    if (size < 0 || size > 0x7FFFFFFF - 2 * HEADER) {
        if (orNull) return nullptr;
        zuMemPrint();
    }
    int alloc_size = zuMemFootprint(size);
    if (charged && !charge(scope, alloc_size)) return nullptr;
    Node* node = static_cast<Node*>(EeHeapMemalign(HEADER, static_cast<size_t>(alloc_size)));
    if (!node) {
        if (charged) d.budget->refund(alloc_size);
        if (orNull) return nullptr;
        zuMemPrint();
    }
    node->charged = charged ? 1 : 0;
    // A suspension's blocks are uncharged on purpose: they are not counted.
    if (!charged && !(scope && scope->suspended > 0)) d.uncharged++;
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
        if (charging(own_entry())) return nullptr;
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

namespace {

// The live block holding `p`: found at once when `p` is its start (the
// lookup zuFree makes), else by a walk of the blocks.
const Node* block_holding(const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto* start = reinterpret_cast<const Node*>(at - HEADER);
    if (live_blocks().count(start)) return start->size > 0 ? start : nullptr;
    for (Node* node = d.top; node; node = node->next.get()) {
        const auto data = reinterpret_cast<uintptr_t>(data_of(node));
        if (at >= data && at < data + static_cast<uintptr_t>(node->size)) return node;
    }
    return nullptr;
}

}  // namespace

u32 zuMemBlockSerial(const void* p) {
    const Node* node = block_holding(p);
    return node ? node->serial : 0;
}

void* zuMemBlockStart(const void* p) {
    const Node* node = block_holding(p);
    return node ? data_of(const_cast<Node*>(node)) : nullptr;
}
int zuMemSize() { return d.size; }

namespace {
// The calling context's entry, taken from the free ones when it has none.
Scopes* own_scopes() {
    const int who = context();
    Scopes* s = scopes_of(who);
    for (int i = 0; !s && i < SCOPE_THREADS; i++)
        if (!in_use(d.scopes[i])) {
            s = &d.scopes[i];
            *s = Scopes{who, 0, 0, false};
        }
    if (!s) EeHalt("zuMemOpenCharge: scopes open in more than %d threads", SCOPE_THREADS);
    return s;
}
}  // namespace

void zuMemOpenCharge(const ZuMemBudget* budget) {
    d.budget = budget;
    own_scopes()->depth++;
}

void zuMemCloseCharge() {
    Scopes* s = scopes_of(context());
    if (s && s->depth > 0) s->depth--;
}

void zuMemSuspendCharge() { own_scopes()->suspended++; }

void zuMemResumeCharge() {
    Scopes* s = scopes_of(context());
    if (s && s->suspended > 0) s->suspended--;
}

int zuMemChargeDepth() {
    const Scopes* s = scopes_of(context());
    return s ? s->depth : 0;
}
u32 zuMemChargeCount() { return d.charges; }
u32 zuMemUnchargedCount() { return d.uncharged; }
void zuMemRefuseCharge(u32 n, bool andOn) {
    d.refuse_at = n ? d.charges + n : 0;
    d.refuse_on = n && andOn;
}
int zuMemMaxSize() { return d.max; }
