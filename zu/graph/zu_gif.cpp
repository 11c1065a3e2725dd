/*
 * Sends DMA chains to the GIF and VIF0 channels, manages pairs of packet buffers, and sorts GIF
 * packets by depth in a two-level ordering table. Appending hangs a packet into the level-1 bucket
 * for the low depth bits and notes the high bits in the packet's own tag. A kick spreads the
 * buckets over the level-2 entries, which form the chain DMA follows, and then empties level 1 for
 * the next round. The tables and packets belong to the caller and must stay in place until the
 * transfer ends.
 */
#include "zu/graph/zu_gif.h"

#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "platform/vif/vif.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr u_int VIF0_STAT_BUSY = 0x0f000003u;   // FIFO count and VPS
// A chain search or bucket walk longer than this is taken to loop.
constexpr int WALK_LIMIT = 1 << 20;

struct GifWork {
    sceDmaChan* gif_chan;
    sceDmaChan* vif0_chan;
    zuPkBuf gif_pkbuf;
    zuPkBuf vif0_pkbuf;
};

GifWork work;

// Ends every closed ordering table.
alignas(16) const sceDmaTag term = {0, 0, 0x70, 0, {0, 0}};

// Looked up on first use, so sending works without an earlier zuGifInit.
sceDmaChan* gif_chan() {
    if (!work.gif_chan) work.gif_chan = sceDmaGetChan(DMA_CHANNEL_GIF);
    return work.gif_chan;
}

sceDmaChan* vif0_chan() {
    if (!work.vif0_chan) work.vif0_chan = sceDmaGetChan(DMA_CHANNEL_VIF0);
    return work.vif0_chan;
}

sceDmaTag* tag_at(u_int addr) { return static_cast<sceDmaTag*>(EePtr(addr)); }

void flush(const void* p, int size) {
    u_char* b = static_cast<u_char*>(const_cast<void*>(p));
    // The range end is the last byte itself, hence the minus one; `size` must be above zero.
    SyncDCache(b, b + size - 1);
}

void invalid(const void* p, int size) {
    u_char* b = static_cast<u_char*>(const_cast<void*>(p));
    InvalidDCache(b, b + size - 1);
}

// With 4 low bits and 8 high bits the last valid depth is 4095: 4095 >> 4 is 255, while 4096 >> 4
// is 256, one past the table.
bool depth_in_range(const zuGifOt2* ot, u_int depth) { return (depth >> ot->n_bits_1) < ot->length_2; }

// Puts the packet at the front of its bucket, so a bucket runs newest first. Until the table
// closes, `links` holds the next packet of the bucket, the tag that ends this one and the level-2
// index. A packet can therefore be in the table only once: appended twice in a row at one depth,
// its tag would point to itself.
void push(zuGifOt2* ot, u_int depth, void* head, sceDmaTag* links, const void* last) {
    sceDmaTag* bucket = &ot->top_1[depth & ot->mask_1];
    links->next = bucket->next;
    links->p[0] = EeAddr(last);
    links->p[1] = depth >> ot->n_bits_1;
    bucket->next = EeAddr(head);
}

sceDmaTag* find_last(sceDmaTag* t) {
    for (int n = 0; n < WALK_LIMIT; n++) {
        switch (DmaTagId(t)) {
        case DMA_CNT:
        case DMA_CALL:
            // The data of these tags follows them inline, so CNT with qwc 3 moves four tags on.
            // After a CALL the search goes on behind its data and does not enter the called chain.
            t += 1 + t->qwc;
            break;
        case DMA_REF:
        case DMA_REFS:
            // A REF tag's data lies elsewhere, so the next tag follows directly.
            t += 1;
            break;
        case DMA_NEXT:
            // A NEXT tag with address 0 is the open end that closing will fill in; one with an
            // address leads on to the rest of the chain.
            if (!t->next) return t;
            t = tag_at(t->next);
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

// Links the level-2 entries in order and hangs every bucket's packets into
// them: through the entries in ascending d2, the packets of one d2 in
// ascending d1, equal depths in the order they were appended.
void close_table(zuGifOt2* ot) {
    for (u_int i = 0; i + 1 < ot->length_2; i++) ot->top_2[i].next = EeAddr(&ot->top_2[i + 1]);
    ot->top_2[ot->length_2 - 1].next = EeAddr(&term);
    // Each packet goes in directly behind its level-2 entry, ahead of those placed before it, so
    // walking d1 downwards and each bucket newest first yields the final order. With 4 low bits, A
    // then B at depth 0x25 sit in bucket 5 as B, A; entry 2 first leads to B, then to A and B, and
    // on to entry 3.
    for (u_int d1 = ot->length_1; d1-- > 0;) {
        u_int a = ot->top_1[d1].next;
        for (int n = 0; a; n++) {
            if (n == WALK_LIMIT) EeHalt("zuGifOt2: bucket %u of the ordering table loops", d1);
            sceDmaTag* p = tag_at(a);
            sceDmaTag* last = tag_at(p->p[0]);
            u_int d2 = p->p[1];
            // Taken before the relinking: for a single packet `last` is `p`, and the store below
            // overwrites this link.
            u_int following = p->next;
            last->next = ot->top_2[d2].next;
            ot->top_2[d2].next = a;
            a = following;
        }
    }
    // DMA reads level 2 from memory, so the new links must leave the cache. Level 1 is read by the
    // CPU alone and needs no flush.
    flush(ot->top_2, static_cast<int>(ot->length_2 * sizeof(sceDmaTag)));
}

}  // namespace

void zuGifInit() { work.gif_chan = sceDmaGetChan(DMA_CHANNEL_GIF); }
void zuVif0Init() { work.vif0_chan = sceDmaGetChan(DMA_CHANNEL_VIF0); }
sceDmaChan* zuGifDmaChan() { return gif_chan(); }
sceDmaChan* zuVif0DmaChan() { return vif0_chan(); }

void zuGifWait() {
    while (sceDmaSync(gif_chan(), 1, 4)) {
    }
}

void zuVif0Wait() {
    while (sceDmaSync(vif0_chan(), 1, 4)) {
    }
}

// The end of the DMA transfer is not enough here: VIF0 may still be working through data left in
// its FIFO.
void zuVif0Wait2() {
    zuVif0Wait();
    while (EeVif0StatRead() & VIF0_STAT_BUSY) EeSpin();
}

void zuGifSend(void* packet) {
    zuGifWait();
    // With TTE off the upper half of each tag is not transferred, so the bookkeeping that push
    // leaves there does not reach the GIF.
    gif_chan()->chcr.TTE = 0;
    sceDmaSend(gif_chan(), packet);
}

void zuVif0Send(void* packet, int tte) {
    zuVif0Wait();
    // Set only after the wait, because it changes the control register of the channel in use.
    vif0_chan()->chcr.TTE = tte & 1;
    sceDmaSend(vif0_chan(), packet);
}

int zuGifIsBusy() { return sceDmaSync(gif_chan(), 1, 0); }
int zuVif0IsBusy() { return sceDmaSync(vif0_chan(), 1, 0); }
int zuVif0IsBusy2() { return zuVif0IsBusy() || (EeVif0StatRead() & VIF0_STAT_BUSY) ? 1 : 0; }

void zuPkBufInit(zuPkBuf* p, void* buf0, void* buf1, int size) {
    p->page = 0;
    p->buffers[0] = buf0;
    p->buffers[1] = buf1;
    p->current = buf0;
    p->buffer_size = size;
}

void* zuPkBufNext(zuPkBuf* p) {
    p->page ^= 1;
    p->current = p->buffers[p->page];
    return p->current;
}

// With two buffers the next one is also the previous one, so the same flip takes back a
// zuPkBufNext.
void zuPkBufDiscard(zuPkBuf* p) { zuPkBufNext(p); }
void* zuPkBufCurrent(const zuPkBuf* p) { return p->current; }
void* zuPkBufOpposite(const zuPkBuf* p) { return p->buffers[p->page ^ 1]; }
int zuPkBufSize(const zuPkBuf* p) { return p->buffer_size; }
void zuPkBufFlushCurrent(const zuPkBuf* p) { flush(p->current, p->buffer_size); }
void zuPkBufFlushOpposite(const zuPkBuf* p) { flush(zuPkBufOpposite(p), p->buffer_size); }
// Drops cached lines without writing them back, so CPU writes not yet flushed are lost.
void zuPkBufInvalidCurrent(const zuPkBuf* p) { invalid(p->current, p->buffer_size); }
void zuPkBufInvalidOpposite(const zuPkBuf* p) { invalid(zuPkBufOpposite(p), p->buffer_size); }

void zuGifPkBufInit(void* buf0, void* buf1, int size) { zuPkBufInit(&work.gif_pkbuf, buf0, buf1, size); }
void* zuGifPkBufNext() { return zuPkBufNext(&work.gif_pkbuf); }
void zuGifPkBufDiscard() { zuPkBufDiscard(&work.gif_pkbuf); }
void* zuGifPkBufCurrent() { return zuPkBufCurrent(&work.gif_pkbuf); }
void* zuGifPkBufOpposite() { return zuPkBufOpposite(&work.gif_pkbuf); }
int zuGifPkBufSize() { return zuPkBufSize(&work.gif_pkbuf); }
void zuGifPkBufFlushCurrent() { zuPkBufFlushCurrent(&work.gif_pkbuf); }
void zuGifPkBufFlushOpposite() { zuPkBufFlushOpposite(&work.gif_pkbuf); }
void zuGifPkBufInvalidCurrent() { zuPkBufInvalidCurrent(&work.gif_pkbuf); }
void zuGifPkBufInvalidOpposite() { zuPkBufInvalidOpposite(&work.gif_pkbuf); }

void zuVif0PkBufInit(void* buf0, void* buf1, int size) { zuPkBufInit(&work.vif0_pkbuf, buf0, buf1, size); }
void* zuVif0PkBufNext() { return zuPkBufNext(&work.vif0_pkbuf); }
void zuVif0PkBufDiscard() { zuPkBufDiscard(&work.vif0_pkbuf); }
void* zuVif0PkBufCurrent() { return zuPkBufCurrent(&work.vif0_pkbuf); }
void* zuVif0PkBufOpposite() { return zuPkBufOpposite(&work.vif0_pkbuf); }
int zuVif0PkBufSize() { return zuPkBufSize(&work.vif0_pkbuf); }
void zuVif0PkBufFlushCurrent() { zuPkBufFlushCurrent(&work.vif0_pkbuf); }
void zuVif0PkBufFlushOpposite() { zuPkBufFlushOpposite(&work.vif0_pkbuf); }
void zuVif0PkBufInvalidCurrent() { zuPkBufInvalidCurrent(&work.vif0_pkbuf); }
void zuVif0PkBufInvalidOpposite() { zuPkBufInvalidOpposite(&work.vif0_pkbuf); }

// `top_1` needs 1 << n_bits_1 tags and `top_2` needs 1 << n_bits_2. With 4 and 8 bits that is 16
// and 256 tags, mask_1 is 0x00f and mask_2 is 0xff0.
void zuGifOt2Init(zuGifOt2* ot, u_int n_bits_1, sceDmaTag* top_1, u_int n_bits_2, sceDmaTag* top_2) {
    ot->top_1 = top_1;
    ot->top_2 = top_2;
    ot->n_bits_1 = n_bits_1;
    ot->n_bits_2 = n_bits_2;
    ot->length_1 = 1u << n_bits_1;
    ot->length_2 = 1u << n_bits_2;
    ot->mask_1 = ot->length_1 - 1;
    ot->mask_2 = (1u << (n_bits_1 + n_bits_2)) - (1u << n_bits_1);
    std::memset(top_2, 0, ot->length_2 * sizeof(sceDmaTag));
    // Set once for good: closing rewrites only the `next` field of these entries.
    for (u_int i = 0; i < ot->length_2; i++) DmaTagSetId(&top_2[i], DMA_NEXT);
    zuGifOt2Reset(ot);
    flush(top_2, static_cast<int>(ot->length_2 * sizeof(sceDmaTag)));
}

// Level 2 needs no clearing because close_table relinks every entry.
void zuGifOt2Reset(zuGifOt2* ot) { std::memset(ot->top_1, 0, ot->length_1 * sizeof(sceDmaTag)); }

void zuGifOt2Append(zuGifOt2* ot, u_int depth, void* packet_) {
    if (!depth_in_range(ot, depth)) return;
    sceDmaTag* p = static_cast<sceDmaTag*>(packet_);
    // The one tag is head, link store and end at once, so it must be a NEXT tag whose address
    // closing may overwrite.
    push(ot, depth, p, p, p);
}

// Out-of-range depths would index past the level-2 table: they are ignored,
// as Append ignores them.
void zuGifOt2AppendFake(zuGifOt2* ot, u_int depth, void* packet_, void* entity_) {
    if (!depth_in_range(ot, depth)) return;
    // The links are written through `entity_`, but close_table reads them at `packet_`, so the
    // tag's contents must be there by then.
    push(ot, depth, packet_, static_cast<sceDmaTag*>(entity_), packet_);
}

// Giving `last_` saves the search; it must be the NEXT tag that ends the chain, since closing
// writes the onward link into it.
void zuGifOt2AppendChain(zuGifOt2* ot, u_int depth, void* chain_, void* last_) {
    if (!depth_in_range(ot, depth)) return;
    sceDmaTag* chain = static_cast<sceDmaTag*>(chain_);
    sceDmaTag* last = last_ ? static_cast<sceDmaTag*>(last_) : find_last(chain);
    // A chain whose end cannot be found would have nothing to link at close.
    if (!last) {
        zulibc::printf("zuGifOt2AppendChain: no NEXT tag ends the chain at %08x\n", EeAddr(chain));
        return;
    }
    push(ot, depth, chain, chain, last);
}

void zuGifOt2Kick(zuGifOt2* ot) {
    close_table(ot);
    zuGifSend(ot->top_2);
    // Level 1 can be emptied while the transfer runs because the chain goes through level 2 and
    // the packets only.
    zuGifOt2Reset(ot);
}

// Closes the table without sending it. The returned chain is level 2 itself, so it must be used
// before the table is closed again.
sceDmaTag* zuGifOt2Kick0(zuGifOt2* ot) {
    close_table(ot);
    zuGifOt2Reset(ot);
    return ot->top_2;
}
