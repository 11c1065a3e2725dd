/*
 * Builds a DMA packet in two scratchpad halves: while the caller fills one, the other is copied to
 * main memory by the from-scratchpad channel. SprPkInit binds the caller's packet record, which
 * this code keeps redirecting to the free half. SprPkFlush is called between writes, and SprPkExec
 * moves the rest, ends the chain and queues it with its callbacks. One shared work record holds
 * the state, so only one packet can be built at a time.
 */
#include "src/sys/s_sprpk.h"

#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/pkt/libpkt.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"

namespace {

SprPkWork sprpk_work;
alignas(16) const sceDmaTag endtag = {0, 0, 0x70, 0, {0, 0}};

SprPkWork& w = sprpk_work;

// The three cursor fields the VIF1 and GIF packet records share.
u_char* cursor() {
    if (w.ch == 1) return reinterpret_cast<u_char*>(static_cast<sceVif1Packet*>(w.pk)->pCurrent);
    return reinterpret_cast<u_char*>(static_cast<sceGifPacket*>(w.pk)->pCurrent);
}

u_long128* packet_base() {
    return w.ch == 1 ? static_cast<sceVif1Packet*>(w.pk)->pBase : static_cast<sceGifPacket*>(w.pk)->pBase;
}

u_long128*& open_tag() {
    return w.ch == 1 ? static_cast<sceVif1Packet*>(w.pk)->pDmaTag : static_cast<sceGifPacket*>(w.pk)->pDmaTag;
}

void set_cursor(u_char* p) {
    if (w.ch == 1) static_cast<sceVif1Packet*>(w.pk)->pCurrent = reinterpret_cast<u_int*>(p);
    else static_cast<sceGifPacket*>(w.pk)->pCurrent = reinterpret_cast<u_long*>(p);
}

void point_at(u_long128* half) {
    set_cursor(reinterpret_cast<u_char*>(half));
    if (w.ch == 1) static_cast<sceVif1Packet*>(w.pk)->pBase = half;
    else static_cast<sceGifPacket*>(w.pk)->pBase = half;
    // A tag still open lies in the half being left, so the packet library must not come back to
    // it.
    open_tag() = nullptr;
}

int filled_qwc() { return static_cast<int>((cursor() - reinterpret_cast<u_char*>(packet_base())) / 16); }

sceDmaChan* from_spr() { return sceDmaGetChan(DMA_CHANNEL_FROM_SPR); }
void wait_move() { sceDmaSync(from_spr(), 0, 0); }

void close_and_queue() {
    if (w.dst_cur) {
        // The chain must be complete in main memory before it is queued; the END tag is then
        // written uncached so that DMA sees it without a cache flush.
        wait_move();
        std::memcpy(EeUncached(w.dst_cur), &endtag, sizeof endtag);
        TaskAddDmaSend(w.ch, w.tte, w.dst_top, w.buf_flag);
        w.total_qwc += static_cast<int>(w.dst_cur - w.dst_top) + 1;
        w.dst_top = w.dst_cur = w.dst_end = nullptr;
    }
    for (int i = 0; i < w.n_callback; i++) TaskAddFuncP(w.ch, w.cb_func[i], w.cb_data[i]);
    w.n_callback = 0;
}

// A fresh destination from the pool, large enough for the half about to move
// and its END tag even when that exceeds the usual size.
void take_destination(int n) {
    int qwc = w.dst_qwc > n + 1 ? w.dst_qwc : n + 1;
    w.dst_top = w.dst_cur = static_cast<u_long128*>(BufAlloc(qwc * 16));
    w.dst_end = w.dst_top + qwc;
    w.buf_flag = 1;
}

void move_half(bool use_threshold, int threshold) {
    if (!w.pk) return;
    if (use_threshold && filled_qwc() < threshold) return;
    w.flip ^= 1;
    u_long128* fresh = w.flip ? w.spr_half : w.spr_top;

    u_char* c = cursor();
    // DMA moves whole quadwords, so the tail is filled with zero words; the step of 4 needs a
    // word-aligned cursor.
    while (reinterpret_cast<uintptr_t>(c) & 15) {
        std::memset(c, 0, 4);
        c += 4;
    }
    u_long128* tag = open_tag();
    if (tag) {
        u_int word;
        std::memcpy(&word, tag, 4);
        // Closes the open DMA tag by adding the quadwords after it to its low 16-bit count: with
        // the cursor 80 bytes past the tag, 80 / 16 - 1 = 4. The upper bits stay as they were.
        u_int after = static_cast<u_int>((c - reinterpret_cast<u_char*>(tag)) / 16) - 1;
        word = (word & 0xffff0000u) | ((word + after) & 0xffff);
        std::memcpy(tag, &word, 4);
    }
    u_long128* old_base = packet_base();
    int n = static_cast<int>((c - reinterpret_cast<u_char*>(old_base)) / 16);
    point_at(fresh);

    if (n == 0) {
        wait_move();
        return;
    }
    // The extra quadword keeps room for the END tag: with 256 in all and 200 used, a half of 56
    // needs 257, so the chain is closed first.
    if (w.dst_cur && w.dst_cur + n + 1 > w.dst_end) close_and_queue();
    if (!w.dst_cur) take_destination(n);
    // Waits for the previous move, which frees both the DMA channel and the half that point_at has
    // just handed to the caller.
    wait_move();
    sceDmaChan* ch = from_spr();
    ch->sadr = EeAddr(old_base) & (EE_SCRATCHPAD_SIZE - 1);
    sceDmaSendN(ch, w.dst_cur, n);
    w.dst_cur += n;
}

}  // namespace

void SprPkInit(int ch, int tte, void* pk, u_long128* spr_top, int spr_size, u_long128* dst_top, int dst_size) {
    if (ch != 1 && ch != 2) EeHalt("SprPkInit: channel %d (1 VIF1 or 2 GIF)", ch);
    uintptr_t top = reinterpret_cast<uintptr_t>(spr_top);
    if (top < EE_SCRATCHPAD || top + static_cast<uintptr_t>(spr_size) > EE_SCRATCHPAD + EE_SCRATCHPAD_SIZE || spr_size < 0)
        EeHalt("SprPkInit: the area %p + %d is not inside the scratchpad", static_cast<void*>(spr_top), spr_size);
    w.ch = ch;
    w.tte = tte;
    w.pk = pk;
    if (ch == 1) {
        // The halves bound the packet; a record reused from a bounded cursor
        // (or never initialised) must not carry a bound of its own.
        static_cast<sceVif1Packet*>(pk)->pEnd = nullptr;
        static_cast<sceVif1Packet*>(pk)->overflow = 0;
    }
    w.buf_flag = dst_top ? 0 : 1;
    w.dst_qwc = dst_size / 16;
    point_at(spr_top);
    // Rounds down to 32 bytes so that both halves are equal whole quadwords: 4096 bytes give
    // halves of 128 and a SprPkFlush threshold of 64.
    spr_size &= ~31;
    w.spr_top = spr_top;
    w.spr_end = spr_top + spr_size / 16;
    w.spr_qwc = spr_size / 32;
    w.base_qwc = w.spr_qwc / 2;
    w.spr_half = spr_top + w.spr_qwc;
    w.dst_top = w.dst_cur = dst_top;
    w.dst_end = dst_top ? dst_top + w.dst_qwc : nullptr;
    w.total_qwc = 0;
    w.flip = 0;
}

void SprPkFlush() { move_half(true, w.base_qwc); }
void SprPkFlushAll() { move_half(false, 0); }

void SprPkExec() {
    if (!w.pk) return;
    // The last half has to move before the END tag is placed behind it.
    SprPkFlushAll();
    close_and_queue();
}

int SprPkRestSprQwc() { return w.pk ? w.spr_qwc - filled_qwc() : 0; }
int SprPkQwc() { return w.total_qwc; }

int SprPkAddCallBack(void (*func)(void*), void* data) {
    if (w.n_callback >= SPRPK_CALLBACK_MAX) return 1;
    w.cb_func[w.n_callback] = func;
    w.cb_data[w.n_callback] = data;
    w.n_callback++;
    return 0;
}

const SprPkWork* SprPkWorkPointer() { return &sprpk_work; }
