/*
 * Hands out blocks of a static pool and tracks them in separate records, so the pool bytes hold
 * only the callers' data. BufInit must run first; it lays out a 256 KiB and a 1 MiB block that
 * together fill the pool. BufAlloc turns a size into an exponent and retries attempt, which first
 * settles the blocks BufFree has flagged, then splits the first one large enough. Used and free
 * blocks share one address-ordered list, which the pointer look-ups, merging and printouts walk.
 */
#include "src/sys/s_buf.h"

#include <cstdlib>
#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "src/sys/s_main.h"
#include "zu/libc/zu_libc.h"

// The macros are no-ops unless the build has AddressSanitizer (either compiler).
#include <sanitizer/asan_interface.h>
#define BUF_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define BUF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)

namespace {

// Offsets count from 0xC0000 bytes below the pool, so that every block's
// offset is a multiple of its length.
constexpr int BASE_OFFSET = 0xC0000;

struct Node {
    Node* prev;
    Node* next;
    int offset;
    u_char size;        // log2 of the length
    u_char used;
    u_char free_flag;   // freed, awaiting release at the next allocation
    u_char pad_0f;
};

struct BufWork {
    Node node[BUF_NODE_MAX];
    Node* used_list;    // every block, free or not, in address order
    Node* free_list;    // unused records, through next
    int n_free_nodes;
    int n_alloc;
};

// Offsets are multiples of the block length, but addresses are sure to be aligned to 2 KiB only,
// even for larger blocks.
alignas(2048) u_char buffer[BUF_POOL_SIZE];
BufWork d;

u_char* address(int offset) { return buffer + (offset - BASE_OFFSET); }

// Free pool memory is poisoned under AddressSanitizer, so a transfer or a
// builder that touches a released buffer is reported.
void poison(const Node* n) { BUF_POISON(address(n->offset), size_t{1} << n->size); }
void unpoison(const Node* n) { BUF_UNPOISON(address(n->offset), size_t{1} << n->size); }

// The free list must not be empty: attempt compares n_free_nodes with the splits it needs before
// it calls this.
Node* take_record() {
    Node* r = d.free_list;
    d.free_list = r->next;
    d.n_free_nodes--;
    std::memset(r, 0, sizeof *r);
    return r;
}

void unlink_and_release(Node* r) {
    if (r->prev) r->prev->next = r->next;
    else d.used_list = r->next;
    if (r->next) r->next->prev = r->prev;
    r->prev = nullptr;
    r->next = d.free_list;
    d.free_list = r;
    d.n_free_nodes++;
}

// A flagged block counts as free here, since the same reclaim pass would release it anyway.
bool mergeable(const Node* b, int size) { return b && (!b->used || b->free_flag) && b->size == size; }

// The offset tells which half n is. At 0xC0800 with exponent 11 it is an upper half, so it absorbs
// the block before it and becomes 0xC0000 with exponent 12; that is a lower half, so the next
// candidate is the block at 0xC1000. The loop ends at the first buddy that is in use, split or
// absent.
void merge(Node* n) {
    for (;;) {
        int s = n->size;
        int len = 1 << s;
        if (n->offset % (len * 2) != 0) {
            Node* b = n->prev;
            if (!mergeable(b, s) || b->offset + len != n->offset) return;
            unlink_and_release(b);
            n->offset -= len;
        } else {
            Node* b = n->next;
            if (!mergeable(b, s) || b->offset != n->offset + len) return;
            unlink_and_release(b);
        }
        n->size = static_cast<u_char>(s + 1);
    }
}

void reclaim() {
    for (Node* n = d.used_list; n; n = n->next) {
        if (!n->free_flag) continue;
        n->used = 0;
        n->free_flag = 0;
        // Only neighbours are released, never n, so the walk can go on from n->next. Poisoning
        // comes after, to cover the merged length.
        merge(n);
        poison(n);
    }
}

void* attempt(int k) {
    reclaim();
    // Each split takes one record: cutting exponent 18 down to 11 needs 7, and a block that would
    // need more than remain is passed over.
    Node* n = d.used_list;
    while (n && (n->used || n->size < k || d.n_free_nodes < n->size - k)) n = n->next;
    if (!n) return nullptr;
    // The lower half stays in n and the upper half goes right after it, which keeps address order:
    // 0xC0000 with exponent 18 becomes 0xC0000 and 0xE0000 with 17.
    while (n->size > k) {
        Node* r = take_record();
        n->size = static_cast<u_char>(n->size - 1);
        r->size = n->size;
        r->offset = n->offset + (1 << n->size);
        r->prev = n;
        r->next = n->next;
        if (n->next) n->next->prev = r;
        n->next = r;
    }
    n->used = 1;
    n->free_flag = 0;
    d.n_alloc++;
    unpoison(n);
    return address(n->offset);
}

Node* block_at(const void* p) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    if (v < start || v >= start + BUF_POOL_SIZE) return nullptr;
    int offset = static_cast<int>(v - start) + BASE_OFFSET;
    for (Node* n = d.used_list; n; n = n->next)
        if (offset >= n->offset && offset < n->offset + (1 << n->size)) return n;
    return nullptr;
}

void print_list() {
    for (Node* n = d.used_list; n; n = n->next) {
        zulibc::printf("%08x: %08x/%08x: ", EeAddr(n), n->prev ? EeAddr(n->prev) : 0u, n->next ? EeAddr(n->next) : 0u);
        zulibc::printf("%06x - %06x : %c\n", n->offset, n->offset + (1 << n->size), n->used ? 'U' : '-');
    }
}

}  // namespace

void BufInit() {
    std::memset(&d, 0, sizeof d);
    for (int i = BUF_NODE_MAX - 1; i >= 0; i--) {
        d.node[i].next = d.free_list;
        d.free_list = &d.node[i];
    }
    d.n_free_nodes = BUF_NODE_MAX;
    Node* low = take_record();
    Node* high = take_record();
    // The two blocks touch (0xC0000 + 0x40000 = 0x100000) but never merge: the low one at exponent
    // 18 looks backwards, where nothing lies.
    low->offset = 0xC0000;
    low->size = 18;
    high->offset = 0x100000;
    high->size = 20;
    low->next = high;
    high->prev = low;
    d.used_list = low;
    InvalidDCache(buffer, buffer + BUF_POOL_SIZE - 1);
    BUF_POISON(buffer, sizeof buffer);
}

void BufQuit() {}

void* BufAlloc(int size) {
    if (!d.used_list) EeHalt("BufAlloc: the pool is not set up");
    // A request above the largest block could never be served; it would wait
    // for ever.
    if (size < 0 || size > (1 << BUF_MAX_EXPONENT))
        EeHalt("BufAlloc: %d bytes is more than the largest pool block (%d)", size, 1 << BUF_MAX_EXPONENT);
    int k = Exponent(static_cast<u_int>(size));
    if (k < BUF_MIN_EXPONENT) k = BUF_MIN_EXPONENT;
    for (;;) {
        void* p = attempt(k);
        if (p) return p;
        // Blocks come back when transfers end in the task thread.
        EeSpin();
    }
}

void BufFree(void* p) {
    if (!p) return;
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    if (v >= start && v < start + BUF_POOL_SIZE) {
        int offset = static_cast<int>(v - start) + BASE_OFFSET;
        for (Node* n = d.used_list; n; n = n->next) {
            if (n->offset != offset) continue;
            // The used mark stays until reclaim runs, so the block cannot be handed out before
            // then, and BufBlockRest still counts it.
            n->free_flag = 1;
            return;
        }
    }
    zulibc::printf("BufFree: ?\n");
}

void BufReport() {
    zulibc::printf("buf: %3d\n", d.n_alloc);
    d.n_alloc = 0;
}

void BufCheck() { print_list(); }

// Exponents stop at 17, so ten blocks fit an otherwise empty pool even at 128 KiB each. The last
// listing still shows the freed blocks as U, because no allocation follows.
void BufTest() {
    void* p[10];
    for (int i = 0; i < 10; i++) {
        int e = std::rand() % 18;
        p[i] = BufAlloc(1 << e);
        zulibc::printf("%2d: %2d, %p\n", i, e, p[i]);
        print_list();
    }
    for (int i = 0; i < 10; i++) {
        BufFree(p[i]);
        if (i == 5) zulibc::printf("free: 5\n");
    }
    zulibc::printf("last\n");
    print_list();
}

int BufBlockRest(const void* p) {
    Node* n = block_at(p);
    if (!n || !n->used) return 0;
    uintptr_t end = reinterpret_cast<uintptr_t>(address(n->offset)) + (uintptr_t{1} << n->size);
    return static_cast<int>(end - reinterpret_cast<uintptr_t>(p));
}

uintptr_t BufBase() { return reinterpret_cast<uintptr_t>(buffer) - BASE_OFFSET; }
