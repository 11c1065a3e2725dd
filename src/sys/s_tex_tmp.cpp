/*
 * Hands out up to sixteen render targets from a fixed pool, where each target is a header and a
 * node that sits on either the free or the used list. TexTmpAlloc fills the header and registers
 * it with TexAdd, but pages come from the page buffer only when the target is locked. In a frame,
 * TexTmpExecPre locks the targets and runs their callbacks; TexTmpExecPost releases the per-frame
 * ones and then frees those flagged for it. TexTmpInit must run first, since it links the lists.
 */
#include "src/sys/s_tex_tmp.h"

#include <cstring>

#include "src/sys/s_main.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tbuf.h"
#include "zu/libc/zu_libc.h"

namespace {

struct Node {
    Node* next;
    TexHeader* tex;
    short tbp;
    u_char mode;
    u_char flag;
    TexTmpFunc func;
    void* data;
};

// TexAdd takes headers on 16-byte boundaries only.
struct TexTmpWork {
    alignas(16) TexHeader tex[TEX_TMP_MAX];
    Node node[TEX_TMP_MAX];
    Node* free_list;
    Node* used_list;
};

TexTmpWork tmp_work;

// Node of a temporary number; null outside the sixteen.
Node* node_of(u_int no) {
    if (no < TEX_TMP_NO0 || no >= TEX_TMP_NO0 + TEX_TMP_MAX) {
        zulibc::printf("TexTmp: bad number %x\n", no);
        return nullptr;
    }
    return &tmp_work.node[no - TEX_TMP_NO0];
}

// Locks from the high end and reserves the pages for the pass; a texture
// that could not be placed has no pages, so it is neither reserved nor handed
// to its callback (it would point at the frame buffer).
void pre_lock(Node* n, bool& locked) {
    u_int no = n->tex->no;
    if (!locked) locked = TexTmpLock2(no, 1) == 0;
    if (!locked) return;
    RTexAddExtra(no, TexTBufTBA(no));
    if (n->func) n->func(no, n->data);
}

}  // namespace

int TexTmpMakeHeader(TexHeader* hp, u_int no, int w, int h, int psm) {
    std::memset(hp, 0, sizeof(*hp));
    hp->no = no;
    hp->w = static_cast<u_short>(w);
    hp->h = static_cast<u_short>(h);
    hp->tpsm = hp->dpsm = static_cast<u_char>(psm);
    int rw = w, rh = h, pages = 0, bad = 0;
    switch (psm) {
    case TEX_PSMCT32: case TEX_PSMCT24: case TEX_PSMZ32: case TEX_PSMZ24:
        // Sizes round up to whole 64 x 32 pages: 100 x 50 becomes 128 x 64, which is 2 * 2 = 4
        // pages.
        rw = (w + 63) & ~63;
        rh = (h + 31) & ~31;
        pages = (rw / 64) * (rh / 32);
        break;
    case TEX_PSMCT16: case TEX_PSMCT16S: case TEX_PSMZ16: case TEX_PSMZ16S:
        // Pages are 64 x 64 here, so the same 100 x 50 takes 2 * 1 = 2 pages.
        rw = (w + 63) & ~63;
        rh = (h + 63) & ~63;
        pages = (rw / 64) * (rh / 64);
        break;
    default:
        bad = 1;
        break;
    }
    // Two negative sizes would otherwise multiply to a positive count: -64 x -32 gives -1 * -1 = 1
    // page.
    if (w <= 0 || h <= 0) pages = 0;
    hp->tbw = static_cast<u_char>(rw / 64);
    hp->tw = static_cast<u_char>(Exponent(static_cast<u_int>(rw > 0 ? rw : 0)));
    hp->th = static_cast<u_char>(Exponent(static_cast<u_int>(rh > 0 ? rh : 0)));
    hp->n_pages = static_cast<u_short>(pages);
    return bad;
}

void TexTmpInit() {
    std::memset(&tmp_work, 0, sizeof(tmp_work));
    for (int i = 0; i < TEX_TMP_MAX; i++) {
        tmp_work.tex[i].no = TEX_TMP_NO0 + i;
        tmp_work.node[i].tex = &tmp_work.tex[i];
        tmp_work.node[i].next = i + 1 < TEX_TMP_MAX ? &tmp_work.node[i + 1] : nullptr;
    }
    tmp_work.free_list = &tmp_work.node[0];
    tmp_work.used_list = nullptr;
}

void TexTmpReset() {}
void TexTmpQuit() {}

u_int TexTmpAlloc(int w, int h, int mode, int psm) {
    Node* n = tmp_work.free_list;
    // Zero reports a used-up pool; it cannot be mistaken for a number, since those start at
    // 0x1000000.
    if (!n) return 0;
    tmp_work.free_list = n->next;
    n->next = tmp_work.used_list;
    tmp_work.used_list = n;
    n->mode = static_cast<u_char>(mode);
    n->flag = 0;
    n->func = nullptr;
    n->data = nullptr;
    u_int no = n->tex->no;
    if (TexTmpMakeHeader(n->tex, no, w, h, psm)) zulibc::printf("TexTmpAlloc: illegal psm %d\n", psm);
    TexAdd(n->tex);
    return no;
}

int TexTmpLock(u_int no) { return TexTBufLock(no, 0); }
int TexTmpLock2(u_int no, int order) { return TexTBufLock(no, order); }

void TexTmpUnlock(u_int no) {
    TexTBufUnlock(no);
    TexTBufRemove(no);
}

void TexTmpFree(u_int no) {
    for (Node** pp = &tmp_work.used_list; *pp; pp = &(*pp)->next) {
        Node* n = *pp;
        if (n->tex->no != no) continue;
        // Only the pre-step sets this flag, for kept targets; a lock an owner took through
        // TexTmpLock is not released here.
        if (n->flag & TEX_TMP_FLAG_LOCKED) TexTmpUnlock(no);
        TexDel(n->tex);
        *pp = n->next;
        n->flag = 0;
        n->func = nullptr;
        n->data = nullptr;
        n->next = tmp_work.free_list;
        tmp_work.free_list = n;
        return;
    }
}

// Defers the release to the end of the post-step. A pre-step callback needs this instead of
// TexTmpFree, which would move the node the walk stands on to the free list.
void TexTmpSetFreeFlag(u_int no) {
    if (Node* n = node_of(no)) n->flag |= TEX_TMP_FLAG_FREE;
}

void TexTmpSetFunc(u_int no, TexTmpFunc func) {
    if (Node* n = node_of(no)) n->func = func;
}

void TexTmpSetData(u_int no, void* data) {
    if (Node* n = node_of(no)) n->data = data;
}

// Stays 1 in modes other than KEEP, because the post-step marks the first frame as done for kept
// targets alone.
int TexTmpIsFirstFrame(u_int no) {
    Node* n = node_of(no);
    return n ? !(n->flag & TEX_TMP_FLAG_FIRST_DONE) : 0;
}

void TexTmpExecPre() {
    // Kept targets go first, so a new one claims its pages ahead of the per-frame ones. Once
    // locked, they are only reserved and passed to their callback again.
    for (Node* n = tmp_work.used_list; n; n = n->next) {
        if (n->mode != TEX_TMP_MODE_KEEP) continue;
        bool locked = n->flag & TEX_TMP_FLAG_LOCKED;
        pre_lock(n, locked);
        if (locked) n->flag |= TEX_TMP_FLAG_LOCKED;
    }
    for (Node* n = tmp_work.used_list; n; n = n->next) {
        if (n->mode != TEX_TMP_MODE_FRAME) continue;
        bool locked = false;
        pre_lock(n, locked);
    }
}

void TexTmpExecPost() {
    for (Node* n = tmp_work.used_list; n; n = n->next) {
        if (n->mode == TEX_TMP_MODE_FRAME)
            TexTmpUnlock(n->tex->no);
        else if (n->mode == TEX_TMP_MODE_KEEP && (n->flag & TEX_TMP_FLAG_LOCKED))
            // The first frame is the one in which it was first locked: one
            // whose lock failed has had none yet.
            n->flag |= TEX_TMP_FLAG_FIRST_DONE;
    }
    for (Node* n = tmp_work.used_list; n;) {
        // Read before the free, which points n->next at the free list.
        Node* next = n->next;
        if (n->flag & TEX_TMP_FLAG_FREE) TexTmpFree(n->tex->no);
        n = next;
    }
}

int TexTmpCount() {
    int c = 0;
    for (Node* n = tmp_work.used_list; n; n = n->next) c++;
    return c;
}
