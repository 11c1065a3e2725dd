/*
 * Manages the GS pages that hold texture images. An address list splits the page area into used
 * and free runs, while a cache list orders the used ones by last use. A request takes a free run
 * that fits, or evicts unlocked entries from the old end until merged pages suffice, then trims
 * the run and returns the surplus. Extra entries describe memory outside the area and sit in the
 * cache list alone. TexTBufInit must run before any other call.
 */
#include "src/sys/s_tex_tbuf.h"

#include <cstring>

#include "src/sys/s_tex_list.h"
#include "src/sys/s_tex_load.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int LOCK_REPORT = 64;
// Words to 16-byte quadwords.
constexpr int PAGE_QWC = TEX_PAGE_WORDS * 4 / 16;

// A run of pages, linked by address (aprev, anext) and by use (cprev, cnext). Number 0 marks a
// free run, which stays in the address list but leaves the cache list. Spare records reuse anext
// as their pool link.
struct Node {
    Node* aprev;
    Node* anext;
    Node* cprev;
    Node* cnext;
    u_int no;
    short page;
    short n_pages;
    u_long tex0;
    u_short count;
    bool extra;         // describes memory outside the page area
};

struct TBufWork {
    Node node[TEX_TBUF_NODES];
    Node* ahead;
    Node* atail;
    TexList<Node, &Node::cprev, &Node::cnext> cache;
    Node* free_list;
};

TBufWork tbuf_work;

// ---- record pool ----
Node* take_record() {
    Node* n = tbuf_work.free_list;
    if (!n) {
        zulibc::printf("TexTBuf: no free record\n");
        return nullptr;
    }
    // The pool link must be read before memset clears it.
    tbuf_work.free_list = n->anext;
    std::memset(n, 0, sizeof(*n));
    return n;
}

// The record must already be out of both lists, because clearing it destroys its links.
void give_record(Node* n) {
    std::memset(n, 0, sizeof(*n));
    n->anext = tbuf_work.free_list;
    tbuf_work.free_list = n;
}

// ---- address list ----
void a_unlink(Node* n) {
    (n->aprev ? n->aprev->anext : tbuf_work.ahead) = n->anext;
    (n->anext ? n->anext->aprev : tbuf_work.atail) = n->aprev;
    n->aprev = n->anext = nullptr;
}

void a_insert_after(Node* pos, Node* n) {
    n->aprev = pos;
    n->anext = pos->anext;
    (pos->anext ? pos->anext->aprev : tbuf_work.atail) = n;
    pos->anext = n;
}

void a_insert_before(Node* pos, Node* n) {
    n->anext = pos;
    n->aprev = pos->aprev;
    (pos->aprev ? pos->aprev->anext : tbuf_work.ahead) = n;
    pos->aprev = n;
}

// First fit from the low end. The run enters the cache list here while its number is still 0, so
// the caller must fill in the number at once.
Node* SearchBlankN(int n) {
    for (Node* a = tbuf_work.ahead; a; a = a->anext)
        if (a->no == 0 && a->n_pages >= n) {
            tbuf_work.cache.PushHead(a);
            return a;
        }
    return nullptr;
}

// Like SearchBlankN but from the high end, and the run enters at the tail, where eviction looks
// first.
Node* SearchBlankR(int n) {
    for (Node* a = tbuf_work.atail; a; a = a->aprev)
        if (a->no == 0 && a->n_pages >= n) {
            tbuf_work.cache.PushTail(a);
            return a;
        }
    return nullptr;
}

// Frees an entry's pages, merging them with free neighbours; returns the free
// run (null for an extra entry, whose record goes back to the pool).
Node* RemoveFromCache(Node* n) {
    // A remaining lock is reported but does not stop the removal.
    if (n->count != 0) zulibc::printf("node count rest %d\n", n->count);
    tbuf_work.cache.Unlink(n);
    n->no = 0;
    n->count = 0;
    n->tex0 = 0;
    if (n->extra) {
        give_record(n);
        return nullptr;
    }
    // Two free runs never stay adjacent, so one merge on either side is enough. Freeing pages
    // 376-377 behind a free run 372-375 gives page 372 with 6 pages.
    if (Node* p = n->aprev; p && p->no == 0) {
        n->page = p->page;
        n->n_pages = static_cast<short>(n->n_pages + p->n_pages);
        a_unlink(p);
        give_record(p);
    }
    if (Node* q = n->anext; q && q->no == 0) {
        n->n_pages = static_cast<short>(n->n_pages + q->n_pages);
        a_unlink(q);
        give_record(q);
    }
    return n;
}

// Evicts the least recently used unlocked entries one by one until a freed run, merged with its
// neighbours, has n pages. Null means that only locked entries are left; those evicted on the way
// stay evicted.
Node* MakeBlank(int n) {
    for (;;) {
        Node* e = tbuf_work.cache.tail;
        while (e && e->count != 0) e = e->cprev;
        if (!e) return nullptr;
        Node* run = RemoveFromCache(e);
        // An evicted extra entry yields no run, and the search goes on.
        if (run && run->n_pages >= n) {
            tbuf_work.cache.PushHead(run);
            return run;
        }
    }
}

// Trims a run to n pages, keeping its low end; the rest stays free after it.
void ResizeBlockN(Node* a, int n) {
    if (a->n_pages == n) return;
    Node* rest = take_record();
    // Without a spare record the run stays whole: larger than asked for, but still consistent with
    // the list.
    if (!rest) return;
    rest->page = static_cast<short>(a->page + n);
    rest->n_pages = static_cast<short>(a->n_pages - n);
    a->n_pages = static_cast<short>(n);
    a_insert_after(a, rest);
}

// Trims a run to its last n pages; the rest stays free before it.
void ResizeBlockR(Node* a, int n) {
    if (a->n_pages == n) return;
    Node* rest = take_record();
    if (!rest) return;
    rest->page = a->page;
    rest->n_pages = static_cast<short>(a->n_pages - n);
    // From page 400 with 10 pages and n = 3, the rest keeps 400-406 and this run moves to 407-409.
    a->page = static_cast<short>(a->page + rest->n_pages);
    a->n_pages = static_cast<short>(n);
    a_insert_before(a, rest);
}

u_long image_tex0(u_int tbp, const TexHeader* hp) {
    // Bit 34 is TCC, which makes the GS take alpha from the texture as well.
    return (tbp & 0x3fffu) | (static_cast<u_long>(hp->tbw & 0x3f) << 14) | (static_cast<u_long>(hp->tpsm & 0x3f) << 20) |
           (static_cast<u_long>(hp->tw & 0xf) << 26) | (static_cast<u_long>(hp->th & 0xf) << 30) | (1ul << 34);
}

// Pages a header asks for; 0 when it cannot be placed (no pages, more than
// the area, or image data larger than its pages).
int pages_of(const TexHeader* hp, bool check_data) {
    int n = hp->n_pages & TEX_NPAGES_MASK;
    if (n == 0 || n > TEX_TBUF_PAGES) return 0;
    // Two pages hold 1024 quadwords; more data than that would spill into the next run.
    if (check_data && hp->tqwc > static_cast<u_int>(n) * PAGE_QWC) return 0;
    return n;
}

template <class P>
u_long MakeLoadPacketMain(P* pk, const TexHeader* hp, int* made, int ch) {
    if (made) *made = 0;
    if (!hp) return TEX_DEFAULT_TEX0;
    // Looked up before the data check, so an entry without image data, such as a frame buffer, is
    // still found.
    if (Node* n = tbuf_work.cache.SearchNode(hp->no)) return n->tex0;
    if (hp->tqwc == 0) return TEX_DEFAULT_TEX0;
    int n = pages_of(hp, true);
    if (n == 0) {
        zulibc::printf("TexTBuf: tex %d: bad page count\n", hp->no);
        return TEX_DEFAULT_TEX0;
    }
    Node* a = SearchBlankN(n);
    // Eviction is the last resort, tried only when no free run is large enough.
    if (!a) a = MakeBlank(n);
    if (!a) return TEX_DEFAULT_TEX0;
    ResizeBlockN(a, n);
    a->no = hp->no;
    a->count = 0;
    // Pages to 64-word blocks: page 372 becomes block 11904, word address 0xBA000.
    u_int tbp = a->page * 32u;
    if (hp->tex_offset != 0) {
        u_long bitbltbuf = (static_cast<u_long>(tbp) << 32) | (static_cast<u_long>(hp->dbw & 0x3f) << 48) |
                           (static_cast<u_long>(hp->dpsm & 0x3f) << 56);
        u_long trxreg = hp->dw | (static_cast<u_long>(hp->dh) << 32);
        TexPkRefLoadImage(pk, bitbltbuf, trxreg, reinterpret_cast<const u_char*>(hp) + hp->tex_offset, hp->tqwc, ch);
    }
    a->tex0 = image_tex0(tbp, hp);
    if (made) *made = 1;
    return a->tex0;
}

void bump(Node* n, const char* fmt) {
    // The caller's format must take exactly one int, the count.
    if (n->count > LOCK_REPORT) zulibc::printf(fmt, n->count);
    if (n->count < 0xffff) n->count++;
}

}  // namespace

void TexTBufInit() {
    std::memset(&tbuf_work, 0, sizeof(tbuf_work));
    Node* a = &tbuf_work.node[0];
    a->page = TEX_TBUF_PAGE0;
    a->n_pages = TEX_TBUF_PAGES;
    tbuf_work.ahead = tbuf_work.atail = a;
    // Node 0 is the initial free run over the whole area; the others go to the pool, pushed
    // downwards so that node 1 is taken first.
    for (int i = TEX_TBUF_NODES - 1; i >= 1; i--) {
        tbuf_work.node[i].anext = tbuf_work.free_list;
        tbuf_work.free_list = &tbuf_work.node[i];
    }
}

void TexTBufQuit() {}

void TexTBufReset() {
    for (Node* n = tbuf_work.cache.head; n;) {
        // Saved before the removal clears the links. Merging releases only free runs, which are
        // not in the cache list, so next stays valid.
        Node* next = n->cnext;
        if (n->count == 0) RemoveFromCache(n);
        n = next;
    }
}

u_long TexTBufMakeLoadPacketGif(sceGifPacket* pk, const TexHeader* hp, int* made) {
    return MakeLoadPacketMain(pk, hp, made, 2);
}

u_long TexTBufMakeLoadPacketVif1(sceVif1Packet* pk, const TexHeader* hp, int* made) {
    return MakeLoadPacketMain(pk, hp, made, 1);
}

// Locks a resident entry, or reserves pages for one that is not. A new reservation gets its TEX0
// value but no upload, and a later load request then counts as a hit. Order 0 places it at the low
// end, other values at the high end. Returns 1 when there is no header, a bad page count or no
// room.
int TexTBufLock(u_int no, int order) {
    if (Node* n = tbuf_work.cache.SearchNode(no)) {
        bump(n, "TexTBufLock: too many count: %d\n");
        return 0;
    }
    const TexHeader* hp = TexAddress(no);
    if (!hp) return 1;
    int n = pages_of(hp, false);
    if (n == 0) return 1;
    Node* a = order == 0 ? SearchBlankN(n) : SearchBlankR(n);
    if (!a) {
        a = MakeBlank(n);
        if (!a) return 1;
        if (order != 0) {
            // MakeBlank puts the run at the head; moving it to the tail matches what SearchBlankR
            // does.
            tbuf_work.cache.Unlink(a);
            tbuf_work.cache.PushTail(a);
        }
    }
    if (order == 0)
        ResizeBlockN(a, n);
    else
        ResizeBlockR(a, n);
    a->no = no;
    a->count = 1;
    a->tex0 = image_tex0(a->page * 32u, hp);
    return 0;
}

// Locks only what is resident and never reserves pages, unlike TexTBufLock.
int TexTBufLock0(u_int no) {
    Node* n = tbuf_work.cache.SearchNode(no);
    if (!n) {
        zulibc::printf("TexTBufLock0: tex %d not loaded\n", no);
        return 1;
    }
    bump(n, "TexTBufLock0: too many count: %d\n");
    return 0;
}

void TexTBufUnlock(u_int no) {
    Node* n = tbuf_work.cache.SearchNode(no);
    // An unlock without a lock would wrap the count and pin the run for ever.
    if (n && n->count > 0) n->count--;
}

void TexTBufAddExtra(u_int no, u_int ba) {
    if (tbuf_work.cache.Find(no)) return;
    const TexHeader* hp = TexAddress(no);
    if (!hp) return;
    Node* n = take_record();
    if (!n) return;
    // Keeps the record out of page merging when it is removed, since it has no place in the
    // address list.
    n->extra = true;
    n->no = no;
    n->page = static_cast<short>(ba / TEX_PAGE_WORDS);
    n->n_pages = static_cast<short>(hp->n_pages & TEX_NPAGES_MASK);
    // The initial lock keeps MakeBlank and TexTBufReset from dropping the entry.
    n->count = 1;
    n->tex0 = image_tex0(ba / TEX_BLOCK_WORDS, hp);
    tbuf_work.cache.PushHead(n);
}

void TexTBufDelExtra(u_int no) {
    Node* n = tbuf_work.cache.Find(no);
    if (!n) return;
    // Gives back the lock taken by TexTBufAddExtra, so RemoveFromCache does not report it as left
    // over.
    if (n->count > 0) n->count--;
    RemoveFromCache(n);
}

void TexTBufRemove(u_int no) {
    if (Node* n = tbuf_work.cache.Find(no)) RemoveFromCache(n);
}

u_int TexTBufBaseAddress(u_int no) {
    Node* n = tbuf_work.cache.SearchNode(no);
    // The result is a word address, and the lookup also marks the entry as recently used.
    return n ? static_cast<u_int>(n->page) * TEX_PAGE_WORDS : 0;
}

u_int TexTBufTBA(u_int no) { return TexTBufBaseAddress(no); }

u_long TexTBufRegTEX0(u_int no) {
    Node* n = tbuf_work.cache.SearchNode(no);
    return n ? n->tex0 : 0;
}

void TexTBufPrintInfo() {
    auto id = [](const Node* n) { return static_cast<u_int>(reinterpret_cast<uintptr_t>(n)); };
    int an = 0, cn = 0;
    zulibc::printf("alist: %08x, %08x\n", id(tbuf_work.ahead), id(tbuf_work.atail));
    for (Node* n = tbuf_work.ahead; n; n = n->anext) {
        zulibc::printf("  %08x, %08x, %08x: %3d, %3d: %5d\n", id(n), id(n->aprev), id(n->anext), n->page, n->n_pages,
                       n->no);
        if (n->no) an++;
    }
    zulibc::printf("clist: %08x, %08x\n", id(tbuf_work.cache.head), id(tbuf_work.cache.tail));
    for (Node* n = tbuf_work.cache.head; n; n = n->cnext) {
        zulibc::printf("  %08x, %08x, %08x: %3d, %3d: %5d\n", id(n), id(n->cprev), id(n->cnext), n->page, n->n_pages,
                       n->no);
        // Numbers 0x1000100 to 0x10001ff belong to the frame-buffer textures, which are missing
        // from the address list. Leaving them out lets the two totals be compared.
        if ((n->no & 0xffffff00u) != 0x1000100u) cn++;
    }
    if (an != cn) zulibc::printf("ouch!: an=%d, cn=%d\n", an, cn);
}

// Copies at most max runs in address order but returns the full number, so a result above max
// tells the caller that the list was cut short.
int TexTBufGetRuns(TexTBufRun* out, int max) {
    int i = 0;
    for (Node* n = tbuf_work.ahead; n; n = n->anext, i++)
        if (i < max) out[i] = {n->page, n->n_pages, n->no, n->count};
    return i;
}

int TexTBufCount(u_int no) {
    // Find leaves the order of use untouched, so a diagnostic query does not affect eviction.
    Node* n = tbuf_work.cache.Find(no);
    return n ? n->count : -1;
}

int TexTBufCacheCount() {
    int c = 0;
    for (Node* n = tbuf_work.cache.head; n; n = n->cnext) c++;
    return c;
}
