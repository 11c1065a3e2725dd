/*
 * Caches colour tables in fixed slots of GS memory, keyed by texture number and kept in
 * most-recently-used order. A load request either finds the number and returns its stored TEX0
 * bits, or takes over the least recently used unlocked slot and appends an upload to the packet.
 * Lookups through SearchNode move the hit to the head, so asking for an address or a TEX0 value
 * also delays eviction. TexCBufInit must run first, since it builds the list.
 */
#include "src/sys/s_tex_cbuf.h"

#include <cstring>

#include "src/sys/s_tex_list.h"
#include "src/sys/s_tex_load.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int LOCK_REPORT = 64;

struct Node {
    Node* prev;
    Node* next;
    u_int no;
    u_short cbp;
    u_short count;
    u_long tex2;
};

struct CBufWork {
    Node node[TEX_CBUF_SLOTS];
    TexList<Node, &Node::prev, &Node::next> list;
};

CBufWork cbuf_work;


u_long clut_tex0(u_int cbp, u_int cpsm) {
    // Bit 61 sets the CLD field to 1, so the GS loads the CLUT when TEX0 is written.
    return (static_cast<u_long>(cbp & 0x3fff) << 37) | (static_cast<u_long>(cpsm & 0xf) << 51) | (1ul << 61);
}

template <class P>
u_long MakeLoadPacketMain(P* pk, const TexHeader* hp, int* made, int ch) {
    if (made) *made = 0;
    if (!hp || hp->cqwc == 0) return 0;
    if (Node* n = cbuf_work.list.SearchNode(hp->no)) return n->tex2;
    // Locked slots are stepped over from the old end; when none is unlocked the caller gets 0 and
    // no upload.
    Node* n = cbuf_work.list.tail;
    while (n && n->count != 0) n = n->prev;
    if (!n) return 0;
    cbuf_work.list.Unlink(n);
    n->no = hp->no;
    cbuf_work.list.PushHead(n);
    if (hp->col_offset != 0) {
        u_long bitbltbuf = (static_cast<u_long>(n->cbp) << 32) | (static_cast<u_long>(hp->cbw & 0x3f) << 48) |
                           (static_cast<u_long>(hp->cpsm & 0x3f) << 56);
        u_long trxreg = hp->cw | (static_cast<u_long>(hp->ch) << 32);
        TexPkRefLoadImage(pk, bitbltbuf, trxreg, reinterpret_cast<const u_char*>(hp) + hp->col_offset, hp->cqwc, ch);
        n->tex2 = clut_tex0(n->cbp, hp->cpsm);
    }
    if (made) *made = 1;
    return n->tex2;
}

}  // namespace

void TexCBufInit() {
    std::memset(&cbuf_work, 0, sizeof(cbuf_work));
    for (int i = 0; i < TEX_CBUF_SLOTS; i++) {
        Node* n = &cbuf_work.node[i];
        // Slots lie four 64-word blocks apart: slot 0 is block 11584 and slot 79 is block 11900.
        n->cbp = static_cast<u_short>(TEX_CBUF_CBP0 + 4 * i);
        cbuf_work.list.PushTail(n);
    }
}

void TexCBufReset() { TexCBufInit(); }
void TexCBufQuit() {}

u_long TexCBufMakeLoadPacketGif(sceGifPacket* pk, const TexHeader* hp, int* made) {
    return MakeLoadPacketMain(pk, hp, made, 2);
}

u_long TexCBufMakeLoadPacketVif1(sceVif1Packet* pk, const TexHeader* hp, int* made) {
    return MakeLoadPacketMain(pk, hp, made, 1);
}

int TexCBufLock(u_int no) {
    Node* n = cbuf_work.list.SearchNode(no);
    if (!n) return 1;
    if (n->count > LOCK_REPORT) zulibc::printf("TexCBufLock: count: %d\n", n->count);
    // Stops at 0xffff, because wrapping to 0 would make a locked slot evictable.
    if (n->count < 0xffff) n->count++;
    return 0;
}

void TexCBufUnlock(u_int no) {
    Node* n = cbuf_work.list.SearchNode(no);
    // An unlock without a lock would wrap the count and pin the slot for ever.
    if (n && n->count > 0) n->count--;
}

void TexCBufRemove(u_int no) {
    Node* n = cbuf_work.list.Find(no);
    if (!n) return;
    cbuf_work.list.Unlink(n);
    cbuf_work.list.PushTail(n);
    n->no = 0;
}

u_int TexCBufBaseAddress(u_int no) {
    Node* n = cbuf_work.list.SearchNode(no);
    // Blocks to words: 11584 * 64 = 0xB5000.
    return n ? n->cbp * 64u : 0;
}

u_long TexCBufRegTEX0(u_int no) {
    Node* n = cbuf_work.list.SearchNode(no);
    return n ? n->tex2 : 0;
}

int TexCBufCount(u_int no) {
    Node* n = cbuf_work.list.Find(no);
    return n ? n->count : -1;
}
