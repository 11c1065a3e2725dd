/*
 * Builds the packets that move texture images and CLUTs into GS memory, in two ways. On demand,
 * TexMakeLoadPacketVif1 and TexMakeLoadPacketGif ask the image and CLUT caches for a place and
 * append uploads to the caller's packet. For a whole pass, RTexReserve hands out addresses in
 * sequence and collects the uploads in the current record's own packet, which RTexLoad or
 * RTexLoadByTask closes and sends. Both ways resolve substitutions first and join an image half
 * and a CLUT half into one TEX0 value. RTexInit must run before anything is reserved.
 */
#include "src/sys/s_tex_load.h"

#include <cstring>

#include "src/sys/s_task.h"
#include "src/sys/s_tex_cbuf.h"
#include "src/sys/s_tex_fake.h"
#include "src/sys/s_tex_tbuf.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/graph/zu_gif.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr u_int GS_TEXFLUSH = 0x3f;
constexpr u_int GS_BITBLTBUF = 0x50;
constexpr u_int GS_TRXPOS = 0x51;
constexpr u_int GS_TRXREG = 0x52;
constexpr u_int GS_TRXDIR = 0x53;
constexpr u_int GIF_AD = 0xe;
constexpr u_int DMA_CNT = 0x10000000u;
constexpr u_int DMA_REF = 0x30000000u;
constexpr int RTEX_PACKET_QWC = RTEX_PACKET_SIZE / 16;
constexpr int RTEX_CLOSE_QWC = 4;        // end tag, TEXFLUSH tag and pair, slack

// GIF tag {NLOOP 1, EOP 1, PACKED, NREG 1, A+D} and TEXFLUSH.
alignas(16) const u_int texflush_packet[8] = {0x00008001u, 0x10000000u, GIF_AD, 0, 0, 0, GS_TEXFLUSH, 0};

// One number's placement in a record. A half of 0 means not placed yet; a placed half is non-zero
// because image_tex0 sets bit 34 and clut_tex0 sets bit 61.
struct RNode {
    RNode* next;
    u_int no;
    u_long tex0t;
    u_long tex0c;
};

struct RWork {
    RNode node[RTEX_NODE_MAX];
    RNode* free_node;
    RNode* used_node;
    sceGifPacket packet;
    // Next free word addresses for CLUTs and images; they only grow until the record is reset.
    int cba;
    int tba;
};

struct LoadWork {
    RWork rw[RTEX_WORK_MAX];
    int rw_current;
    u_long tex_tex0;
};

LoadWork load_work;
// Written through the uncached alias, so the buffers are aligned to 64-byte cache lines and share
// none with other data.
alignas(64) u_long128 rtex_buffer[RTEX_WORK_MAX][RTEX_PACKET_QWC];

RWork& current() { return load_work.rw[load_work.rw_current]; }

uintptr_t addr_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }

void put_qw(u_int*& cur, u_int a, u_int b, u_int c, u_int d) {
    cur[0] = a;
    cur[1] = b;
    cur[2] = c;
    cur[3] = d;
    cur += 4;
}

void put_ad(u_int*& cur, u_long data, u_int reg) {
    put_qw(cur, static_cast<u_int>(data), static_cast<u_int>(data >> 32), reg, 0);
}

// Pads to a quadword and closes the open DMA tag, counting what follows it.
u_int* pad_close(void* pcur, u_long128*& dmatag) {
    u_int* cur = static_cast<u_int*>(pcur);
    while (addr_of(cur) & 15) *cur++ = 0;
    if (dmatag) {
        u_int w;
        std::memcpy(&w, dmatag, 4);
        // The tag itself is not counted: with the tag at 0x100 and cur at 0x140 the count is 4 - 1
        // = 3.
        u_int n = static_cast<u_int>((addr_of(cur) - addr_of(dmatag)) / 16 - 1);
        // QWC is the low half of the tag's first word; the upper half with the tag ID is kept.
        w = (w & 0xffff0000u) | ((w + n) & 0xffff);
        std::memcpy(dmatag, &w, 4);
    }
    dmatag = nullptr;
    return cur;
}

// Writes complete DMA tags of its own, so the caller must have closed any open tag and aligned cur
// to 16 bytes. The image data is referenced, not copied, and must stay in place until the transfer
// has run.
u_int* ref_load_image(u_int* cur, u_long bitbltbuf, u_long trxreg, const void* data, u_int qwc) {
    // Five quadwords follow: the GIF tag and four register writes.
    put_qw(cur, DMA_CNT | 5, 0, 0, VifCodeDirectHL(5));
    // NLOOP is 4 without EOP, so the GIF packet continues into the image data.
    put_qw(cur, 4, 0x10000000u, GIF_AD, 0);
    put_ad(cur, bitbltbuf, GS_BITBLTBUF);
    put_ad(cur, 0, GS_TRXPOS);
    put_ad(cur, trxreg, GS_TRXREG);
    // Last of the four, because writing TRXDIR starts the transfer with the settings above.
    put_ad(cur, 0, GS_TRXDIR);
    const u_char* p = static_cast<const u_char*>(data);
    while (qwc > 0) {
        u_int n = qwc < TEX_LOAD_CHUNK_QWC ? qwc : TEX_LOAD_CHUNK_QWC;
        qwc -= n;
        // Only the last chunk ends the GIF packet. For 40000 quadwords the chunks are 32760
        // without EOP and 7240 with it.
        u_int eop = qwc == 0 ? 0x8000u : 0;
        put_qw(cur, DMA_CNT | 1, 0, 0, VifCodeDirectHL(1));
        put_qw(cur, n | eop, 0x08000000u, 0, 0);
        // The data address advances by whole quadwords, so a 16-byte aligned source stays aligned
        // for later chunks.
        put_qw(cur, DMA_REF | n, EeAddr(p), 0, VifCodeDirectHL(n));
        p += static_cast<size_t>(n) * 16;
    }
    return cur;
}

u_long bitbltbuf_of(u_int dbp, u_int dbw, u_int dpsm) {
    return (static_cast<u_long>(dbp & 0x3fff) << 32) | (static_cast<u_long>(dbw & 0x3f) << 48) |
           (static_cast<u_long>(dpsm & 0x3f) << 56);
}

u_long trxreg_of(u_int w, u_int h) { return (w & 0xfffu) | (static_cast<u_long>(h & 0xfffu) << 32); }

u_long image_tex0(u_int tbp, const TexHeader* hp) {
    return (tbp & 0x3fffu) | (static_cast<u_long>(hp->tbw & 0x3f) << 14) | (static_cast<u_long>(hp->tpsm & 0x3f) << 20) |
           (static_cast<u_long>(hp->tw & 0xf) << 26) | (static_cast<u_long>(hp->th & 0xf) << 30) | (1ul << 34);
}

u_long clut_tex0(u_int cbp, u_int cpsm) {
    return (static_cast<u_long>(cbp & 0x3fff) << 37) | (static_cast<u_long>(cpsm & 0xf) << 51) | (1ul << 61);
}

// Quadwords an image upload of qwc quadwords adds to a packet.
int upload_qwc(u_int qwc) { return 6 + 3 * static_cast<int>((qwc + TEX_LOAD_CHUNK_QWC - 1) / TEX_LOAD_CHUNK_QWC); }

// Keeps room for the closing tags, so close_request_packet can still finish a full packet. A
// one-chunk upload takes 6 + 3 = 9 quadwords, plus 4 in reserve, so it fits while the packet holds
// at most 1011 of its 1024.
bool rtex_room(RWork& w, u_int qwc) {
    return sceGifPkSize(&w.packet) + upload_qwc(qwc) + RTEX_CLOSE_QWC <= RTEX_PACKET_QWC;
}

RNode* SearchRNode(RWork& w, u_int no) {
    for (RNode* n = w.used_node; n; n = n->next)
        if (n->no == no) return n;
    return nullptr;
}

RNode* take_rnode(RWork& w, u_int no) {
    RNode* n = w.free_node;
    if (!n) return nullptr;
    w.free_node = n->next;
    n->no = no;
    // Zero in both halves tells RTexReserve that neither has been placed.
    n->tex0t = n->tex0c = 0;
    n->next = w.used_node;
    w.used_node = n;
    return n;
}

// Image part of TEX0 at the next free pages; false when the pages or the
// request packet would run out (nothing reserved then).
bool RMakeLoadPacketT(RWork& w, const TexHeader* hp, u_long* tex0) {
    int pages = hp->n_pages & TEX_NPAGES_MASK;
    // A header without image data still gets a TEX0 value, but neither pages nor packet space are
    // used.
    if (hp->tqwc != 0) {
        if (pages == 0 || w.tba + pages * TEX_PAGE_WORDS > RTEX_TBA_END || !rtex_room(w, hp->tqwc)) return false;
        sceGifPacket* pk = &w.packet;
        TexPkRefLoadImage(pk, bitbltbuf_of(w.tba / TEX_BLOCK_WORDS, hp->dbw, hp->dpsm), trxreg_of(hp->dw, hp->dh),
                          reinterpret_cast<const u_char*>(hp) + hp->tex_offset, hp->tqwc, 2);
    }
    *tex0 = image_tex0(w.tba / TEX_BLOCK_WORDS, hp);
    // Advanced only after TEX0 was built, which needs the start of the run.
    if (hp->tqwc != 0) w.tba += pages * TEX_PAGE_WORDS;
    return true;
}

bool RMakeLoadPacketC(RWork& w, const TexHeader* hp, u_long* tex0) {
    if (hp->cqwc != 0) {
        // A CLUT takes 256 words whatever its size, so 0xB5000 to 0xBA000 holds 80 of them, and
        // the CLUT area must not grow into the image pages.
        if (w.cba + 256 > RTEX_TBA0 || !rtex_room(w, hp->cqwc)) return false;
        TexPkRefLoadImage(&w.packet, bitbltbuf_of(w.cba / TEX_BLOCK_WORDS, hp->cbw, hp->cpsm), trxreg_of(hp->cw, hp->ch),
                          reinterpret_cast<const u_char*>(hp) + hp->col_offset, hp->cqwc, 2);
    }
    *tex0 = clut_tex0(w.cba / TEX_BLOCK_WORDS, hp->cpsm);
    if (hp->cqwc != 0) w.cba += 256;
    return true;
}

// Empties a record: node pool chained again, packet restarted at the buffer, both addresses back
// at the start of their areas. TEX0 values handed out earlier lose their reservation.
void reset_record(RWork& w, u_long128* buffer) {
    std::memset(&w, 0, sizeof(w));
    for (int i = 0; i < RTEX_NODE_MAX - 1; i++) w.node[i].next = &w.node[i + 1];
    w.free_node = &w.node[0];
    w.used_node = nullptr;
    sceGifPkInit(&w.packet, EeUncached(buffer));
    w.cba = RTEX_CBA0;
    w.tba = RTEX_TBA0;
}

// The image and CLUT numbers (`t`, `c`) and headers texture `no` draws with,
// after substitution; false when it has neither, and the texture draws from
// the default window.
bool ResolveHeaders(u_int no, u_int* t, u_int* c, const TexHeader** ht, const TexHeader** hc) {
    TexFakeApply(no, t, c);
    *ht = *t ? TexAddress(*t) : nullptr;
    *hc = *c ? TexAddress(*c) : nullptr;
    return *ht || *hc;
}

void* close_request_packet() {
    RWork& w = current();
    sceGifPacket* pk = &w.packet;
    sceGifPkEnd(pk, 0, 0, 0);
    // NLOOP 1 with EOP and one A+D register, matching the single TEXFLUSH below.
    sceGifPkOpenGifTag(pk, PkGifTag(0x8000ul | (1ul << 60), GIF_AD));
    // Placed after the uploads so that the GS drops texels it had cached from the overwritten
    // memory.
    sceGifPkAddGsAD(pk, GS_TEXFLUSH, 0);
    sceGifPkCloseGifTag(pk);
    sceGifPkTerminate(pk);
    return pk->pBase;
}

// The request upload uses the same GS memory as the on-demand CLUT slots, which also begin at
// 0xB5000, so what the caches remember no longer holds. Locked image runs are kept by
// TexTBufReset.
void after_load() {
    RTexReport();
    RTexReset();
    TexCBufReset();
    TexTBufReset();
    TexTmpReset();
}

}  // namespace

void TexPkRefLoadImage(sceGifPacket* pk, u_long bitbltbuf, u_long trxreg, const void* data, u_int qwc, int) {
    // The caller's open tag must be closed first, or its count would not cover what was already
    // written. No tag is open afterwards.
    u_int* cur = pad_close(pk->pCurrent, pk->pDmaTag);
    pk->pCurrent = reinterpret_cast<u_long*>(ref_load_image(cur, bitbltbuf, trxreg, data, qwc));
}

void TexPkRefLoadImage(sceVif1Packet* pk, u_long bitbltbuf, u_long trxreg, const void* data, u_int qwc, int) {
    u_int* cur = pad_close(pk->pCurrent, pk->pDmaTag);
    pk->pCurrent = ref_load_image(cur, bitbltbuf, trxreg, data, qwc);
}

u_long TexMakeLoadPacketVif1(sceVif1Packet* pk, u_int no) {
    // Set before the early return, so TexReg_TEX0 agrees with the returned value there too.
    load_work.tex_tex0 = TEX_DEFAULT_TEX0;
    u_int t, c;
    const TexHeader *ht, *hc;
    if (!ResolveHeaders(no, &t, &c, &ht, &hc)) return TEX_DEFAULT_TEX0;
    sceVif1PkCnt(pk, 0);
    // Remembers the second of the two NOPs. Whether a flush is needed is known only after both
    // caches have answered, so the code is patched in place.
    u_int* flush_code = pk->pCurrent + 1;
    sceVif1PkAddCode(pk, VIF_CODE_NOP);
    sceVif1PkAddCode(pk, VIF_CODE_NOP);
    int made_t = 0, made_c = 0;
    u_long tex0 = TexTBufMakeLoadPacketVif1(pk, ht, &made_t);
    // A missing CLUT header adds 0, which leaves the image half unchanged.
    tex0 |= TexCBufMakeLoadPacketVif1(pk, hc, &made_c);
    if (made_t || made_c) {
        // Needed only after an upload; a hit in both caches adds no flush of either kind.
        sceVif1PkRef(pk, texflush_packet, 2, 0);
        sceVif1PkAddCode(pk, VIF_CODE_NOP);
        sceVif1PkAddCode(pk, VifCodeDirect(2));
        // Drawing already sent must finish before the upload overwrites it.
        *flush_code = VIF_CODE_FLUSHA;
    }
    load_work.tex_tex0 = tex0;
    return tex0;
}

u_long TexMakeLoadPacketGif(sceGifPacket* pk, u_int no) {
    load_work.tex_tex0 = TEX_DEFAULT_TEX0;
    u_int t, c;
    const TexHeader *ht, *hc;
    if (!ResolveHeaders(no, &t, &c, &ht, &hc)) return TEX_DEFAULT_TEX0;
    int made_t = 0, made_c = 0;
    u_long tex0 = TexTBufMakeLoadPacketGif(pk, ht, &made_t);
    tex0 |= TexCBufMakeLoadPacketGif(pk, hc, &made_c);
    // The two referenced quadwords hold the GIF tag and TEXFLUSH, shared by both packet kinds.
    if (made_t || made_c) sceGifPkRef(pk, texflush_packet, 2, 0, 0, 0);
    load_work.tex_tex0 = tex0;
    return tex0;
}

u_long TexReg_TEX0() { return load_work.tex_tex0; }

void RTexInit() {
    for (int i = 0; i < RTEX_WORK_MAX; i++) {
        // RTexReset works on the current record, so the selection steps through them and then
        // returns to 0.
        load_work.rw_current = i;
        RTexReset();
    }
    load_work.rw_current = 0;
}

void RTexReset() { reset_record(current(), rtex_buffer[load_work.rw_current]); }
void RTexQuit() {}
void RTexReport() {}

void RTexSelect(int num) {
    // A refused number leaves the selection alone: RTexSelectNext on record 3 reports 4 and stays
    // on 3.
    if (num < 0 || num >= RTEX_WORK_MAX) {
        zulibc::printf("RTexSelect: %d\n", num);
        return;
    }
    load_work.rw_current = num;
}

void RTexSelectNext() { RTexSelect(load_work.rw_current + 1); }

// Reserves a texture in the current record and returns its TEX0, queuing an upload on first use
// only. Image and CLUT are looked up under their own numbers, so textures that share a CLUT share
// one copy. When nodes, memory or packet space run out, the default TEX0 is returned.
u_long RTexReserve(u_int no) {
    u_int t, c;
    const TexHeader *ht, *hc;
    // Nothing to reserve: draw from the default window like the on-demand path.
    if (!ResolveHeaders(no, &t, &c, &ht, &hc)) return TEX_DEFAULT_TEX0;
    RWork& w = current();
    u_long tex0t = 0, tex0c = 0;
    if (ht) {
        RNode* n = SearchRNode(w, t);
        if (!n && !(n = take_rnode(w, t))) return TEX_DEFAULT_TEX0;
        // A node whose half failed to fit keeps 0 there, so a later request tries again.
        if (n->tex0t == 0 && !RMakeLoadPacketT(w, ht, &n->tex0t)) return TEX_DEFAULT_TEX0;
        tex0t = n->tex0t;
    }
    if (hc) {
        RNode* n = SearchRNode(w, c);
        if (!n && !(n = take_rnode(w, c))) return TEX_DEFAULT_TEX0;
        if (n->tex0c == 0 && !RMakeLoadPacketC(w, hc, &n->tex0c)) return TEX_DEFAULT_TEX0;
        tex0c = n->tex0c;
    }
    return tex0t | tex0c;
}

// Enters memory that is already filled, at word address tba. With tex0t set, RTexReserve finds the
// image placed and queues no upload. An existing entry is left as it is.
void RTexAddExtra(u_int no, u_int tba) {
    RWork& w = current();
    if (SearchRNode(w, no)) return;
    const TexHeader* hp = TexAddress(no);
    if (!hp) return;
    RNode* n = take_rnode(w, no);
    if (n) n->tex0t = image_tex0(tba / TEX_BLOCK_WORDS, hp);
}

void RTexLoadByTask() {
    // The packet must be closed before after_load, which resets the record and its packet state.
    TaskAddDmaSend(TASK_CHANNEL_GIF, 0, close_request_packet(), 0);
    after_load();
}

void RTexLoad() {
    zuGifSend(close_request_packet());
    after_load();
}

int RTexCurrent() { return load_work.rw_current; }
const sceGifPacket* RTexPacket() { return &current().packet; }
