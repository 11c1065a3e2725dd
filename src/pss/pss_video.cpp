// The stream movie player's video path: the demultiplexed video copied into
// an input ring that the to-IPU channel reads, the decoding thread filling two
// frame slots, and the vertical-blank handler showing them.
#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_sync.h"
#include "platform/pkt/libpkt.h"
#include "src/pss/pss_work.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr int TS_CLEARED_LEN = 0;

// What the display keeps between vertical blanks.
struct PssDisplay {
    int oddeven;
    int isCountVblank;
    int vblankCount;
    int fieldCount, fieldCountTarget;
    int isFrameEnd;
    int ntscTenThousandths;
    int handler_error;
    int width, height;   // of the first picture: the display packets' size
};
PssDisplay disp;

u_long128* tag_at(ViBuf* f, int i) { return f->tag + i; }

void scTag2(u_long128* q, void* addr, u32 id, u32 qwc) {
    const u64 lo = (u64{addr ? EeAddr(addr) : 0u} << 32) | (u64{id} << 28) | (qwc & 0xFFFF);
    std::memcpy(q, &lo, 8);
    std::memset(reinterpret_cast<u8*>(q) + 8, 0, 8);
}

void setD4_CHCR(u32 val) {
    const int was = DIntr();
    IpuChcrWrite(4, val);
    if (was) EI();
}

// The from-IPU channel: the host's IPU writes its pictures itself, so the
// channel only keeps what is written to it.
void setD3_CHCR(u32 val) {
    const int was = DIntr();
    IpuChcrWrite(3, val);
    if (was) EI();
}

// Block index of a ring address; the ring's end counts as block 0.
int getFIFOindex(ViBuf* f, u32 addr) {
    const u32 base = EeAddr(f->data);
    if (addr < base || addr >= base + static_cast<u32>(f->buffSize)) return 0;
    return static_cast<int>((addr - base) / PSS_VI_BLOCK);
}

// Whether ring position p lies in [start, start + len) of the ring.
int ring_offset(const ViBuf* f, int p, int start) { return ((p - start) % f->buffSize + f->buffSize) % f->buffSize; }

}  // namespace

int CopyToArea(u8* pd0, int d0, u8* pd1, int d1, const u8* ps0, int s0, const u8* ps1, int s1) {
    if (s0 < 0 || s1 < 0 || d0 < 0 || d1 < 0 || s0 + s1 > d0 + d1) return 0;
    int out = 0;
    const u8* src[2] = {ps0, ps1};
    const int slen[2] = {s0, s1};
    for (int i = 0; i < 2; i++) {
        for (int at = 0; at < slen[i];) {
            u8* dst = out < d0 ? pd0 + out : pd1 + (out - d0);
            const int room = out < d0 ? d0 - out : d1 - (out - d0);
            const int n = slen[i] - at < room ? slen[i] - at : room;
            std::memcpy(dst, src[i] + at, static_cast<size_t>(n));
            at += n;
            out += n;
        }
    }
    return out;
}

// ---- Input ring --------------------------------------------------------------------

int viBufCreate(ViBuf* f, u_long128* data, u_long128* tag, int size, TimeStamp* ts, int n_ts) {
    f->data = data;
    f->tag = tag;
    f->n = size;
    f->buffSize = size * PSS_VI_BLOCK;
    f->ts = ts;
    f->n_ts = n_ts;
    SemaParam sp{};
    sp.initCount = 1;
    sp.maxCount = 1;
    f->sema = CreateSema(&sp);
    viBufReset(f);
    f->totalBytes = 0;
    return 1;
}

int viBufReset(ViBuf* f) {
    f->isActive = 1;
    f->dmaStart = f->dmaN = f->readBytes = 0;
    f->count_ts = f->wt_ts = 0;
    for (int i = 0; i < f->n_ts; i++) f->ts[i] = TimeStamp{-1, -1, 0, 0};
    for (int i = 0; i < f->n; i++) scTag2(tag_at(f, i), f->data + i * (PSS_VI_BLOCK / 16), IPU_TAG_REF, 0x80);
    scTag2(tag_at(f, f->n), f->tag, IPU_TAG_NEXT, 0);
    sceDmaChan* c = sceDmaGetChan(4);
    c->tadr = EeAddr(f->tag);
    c->madr = EeAddr(f->data);
    c->qwc = 0;
    setD4_CHCR(5);
    return 1;
}

void viBufBeginPut(ViBuf* f, u8** ptr0, int* len0, u8** ptr1, int* len1) {
    u8* base = reinterpret_cast<u8*>(f->data);
    const int pos = ((f->dmaStart + f->dmaN) * PSS_VI_BLOCK + f->readBytes) % f->buffSize;
    int free = (f->n - f->dmaN) * PSS_VI_BLOCK - 2 * PSS_VI_BLOCK - f->readBytes;
    if (free < 0) free = 0;
    *ptr0 = base + pos;
    if (pos + free > f->buffSize) {
        *len0 = f->buffSize - pos;
        *ptr1 = base;
        *len1 = free - *len0;
    } else {
        *len0 = free;
        *ptr1 = nullptr;
        *len1 = 0;
    }
}

void viBufEndPut(ViBuf* f, int size) {
    WaitSema(f->sema);
    f->readBytes += size;
    f->totalBytes += size;
    SignalSema(f->sema);
}

int viBufAddDMA(ViBuf* f) {
    WaitSema(f->sema);
    if (!f->isActive) {
        ErrMessage("DMA ADD not active\n");
        SignalSema(f->sema);
        return 0;
    }
    const u32 chcr = IpuChcrRead(4);
    setD4_CHCR((chcr & 0xFFFF0000u) | 5);
    sceDmaChan* c = sceDmaGetChan(4);
    if (f->dmaN > 0) {
        int consumed = (getFIFOindex(f, c->madr) - f->dmaStart + f->n) % f->n;
        if (c->qwc == 0 && ((chcr >> 28) & 7) == IPU_TAG_REFE && c->madr != EeAddr(f->data)) consumed = f->dmaN;
        if (consumed > f->dmaN) consumed = f->dmaN;
        f->dmaStart = (f->dmaStart + consumed) % f->n;
        f->dmaN -= consumed;
    }
    const int k = f->readBytes / PSS_VI_BLOCK;
    bool changed = false;
    if (k > 0) {
        const int end = (f->dmaStart + f->dmaN) % f->n;
        const int prev = (end - 1 + f->n) % f->n;
        scTag2(tag_at(f, prev), f->data + prev * (PSS_VI_BLOCK / 16), IPU_TAG_REF, 0x80);
        for (int i = 0; i < k; i++) {
            const int b = (end + i) % f->n;
            scTag2(tag_at(f, b), f->data + b * (PSS_VI_BLOCK / 16), i == k - 1 ? IPU_TAG_REFE : IPU_TAG_REF, 0x80);
        }
        f->dmaN += k;
        f->readBytes -= k * PSS_VI_BLOCK;
        changed = true;
        if (f->dmaN == k) {   // the chain had run out: it goes on at the new blocks
            c->tadr = EeAddr(tag_at(f, end));
            c->qwc = 0;
        }
    }
    if (f->dmaN != 0) {
        u32 v = (IpuChcrRead(4) | IPU_D_CHCR_STR);
        if (changed) v = (v & ~(7u << 28)) | (IPU_TAG_REF << 28);
        setD4_CHCR(v);
    }
    SignalSema(f->sema);
    return 1;
}

// The IPU holds nothing back on the host (its FIFO and bit pointer read
// empty), so lending it needs no rewind: the channel is only stopped and
// restarted where it was.
int viBufStopDMA(ViBuf* f) {
    f->isActive = 0;
    const u32 chcr = IpuChcrRead(4);
    setD4_CHCR(chcr & ~IPU_D_CHCR_STR);
    sceDmaChan* c = sceDmaGetChan(4);
    f->env.d4madr = c->madr;
    f->env.d4tadr = c->tadr;
    f->env.d4qwc = c->qwc;
    f->env.d4chcr = chcr;
    setD3_CHCR(IpuChcrRead(3) & ~IPU_D_CHCR_STR);
    return 1;
}

int viBufRestartDMA(ViBuf* f) {
    sceDmaChan* c = sceDmaGetChan(4);
    c->madr = f->env.d4madr;
    c->tadr = f->env.d4tadr;
    c->qwc = f->env.d4qwc;
    setD4_CHCR(f->dmaN != 0 ? f->env.d4chcr | IPU_D_CHCR_STR : f->env.d4chcr & ~IPU_D_CHCR_STR);
    f->isActive = 1;
    return 1;
}

void viBufFlush(ViBuf* f) {
    WaitSema(f->sema);
    f->readBytes = (f->readBytes + PSS_VI_BLOCK - 1) / PSS_VI_BLOCK * PSS_VI_BLOCK;
    SignalSema(f->sema);
}

int viBufCount(ViBuf* f) { return f->dmaN * PSS_VI_BLOCK + f->readBytes; }
int viBufIsActive(ViBuf* f) { return f->isActive; }

int viBufPutTs(ViBuf* f, const TimeStamp* ts) {
    WaitSema(f->sema);
    if (f->count_ts >= f->n_ts) {
        SignalSema(f->sema);
        return 0;
    }
    viBufModifyPts(f, ts);
    if (ts->pts >= 0 || ts->dts >= 0) {
        f->ts[f->wt_ts] = *ts;
        f->wt_ts = (f->wt_ts + 1) % f->n_ts;
        f->count_ts++;
    }
    SignalSema(f->sema);
    return 1;
}

// New data at `new_ts` wrote over the ring: the stored stamps it overlaps,
// oldest first, lose that part, and one left with nothing is cleared. Called
// under the ring's semaphore.
void viBufModifyPts(ViBuf* f, const TimeStamp* new_ts) {
    for (int i = 0; i < f->count_ts; i++) {
        TimeStamp& e = f->ts[(f->wt_ts - f->count_ts + i + f->n_ts) % f->n_ts];
        if (e.len <= 0) continue;
        const int off = ring_offset(f, e.pos, new_ts->pos);
        if (off >= new_ts->len) break;
        const int overlap = new_ts->len - off < e.len ? new_ts->len - off : e.len;
        e.pos = (e.pos + overlap) % f->buffSize;
        e.len -= overlap;
        if (e.len > 0) break;
        e = TimeStamp{-1, -1, 0, TS_CLEARED_LEN};
        if (f->count_ts > 0) {
            f->count_ts--;
            i--;
        }
    }
}

int viBufGetTs(ViBuf* f, TimeStamp* ts) {
    WaitSema(f->sema);
    ts->pts = ts->dts = -1;
    const int rd = static_cast<int>(sceDmaGetChan(4)->madr - EeAddr(f->data)) % f->buffSize;
    for (int i = 0; i < f->count_ts; i++) {
        TimeStamp& e = f->ts[(f->wt_ts - f->count_ts + i + f->n_ts) % f->n_ts];
        if (e.len <= 0 || ring_offset(f, rd, e.pos) >= e.len) continue;
        ts->pts = e.pts;
        ts->dts = e.dts;
        e = TimeStamp{-1, -1, 0, TS_CLEARED_LEN};
        f->count_ts--;
        break;
    }
    SignalSema(f->sema);
    return 1;
}

int viBufDelete(ViBuf* f) {
    setD4_CHCR(IpuChcrRead(4) & ~IPU_D_CHCR_STR);
    sceDmaChan* c = sceDmaGetChan(4);
    c->qwc = 0;
    c->madr = c->tadr = 0;
    DeleteSema(f->sema);
    return 1;
}

// ---- Decoder control -------------------------------------------------------------

namespace {

int mpegError(sceMpeg*, sceMpegCbData*, void*) { return 1; }
// Gives up once the movie is aborted, so that the decoding thread ends.
int mpegNodata(sceMpeg*, sceMpegCbData*, void* data) {
    VideoDec* vd = static_cast<VideoDec*>(data);
    switchThread();
    viBufAddDMA(&vd->vibuf);
    return vd->state != VD_STATE_ABORT;
}
int mpegStopDMA(sceMpeg*, sceMpegCbData*, void* data) { return viBufStopDMA(static_cast<ViBuf*>(data)); }
int mpegRestartDMA(sceMpeg*, sceMpegCbData*, void* data) { return viBufRestartDMA(static_cast<ViBuf*>(data)); }
int mpegTS(sceMpeg*, sceMpegCbData* cb, void* data) {
    TimeStamp ts{};
    viBufGetTs(static_cast<ViBuf*>(data), &ts);
    sceMpegCbDataTimeStamp* t = reinterpret_cast<sceMpegCbDataTimeStamp*>(cb);
    t->pts = ts.pts;
    t->dts = ts.dts;
    return 1;
}

}  // namespace

int videoDecCreate(VideoDec* vd, u8* mpegWork, int mpegWorkSize, u_long128* data, u_long128* tag, int tagSize,
                   TimeStamp* pts, int n_pts) {
    sceMpegCreate(&pss_mpeg, mpegWork, mpegWorkSize);
    sceMpegAddCallback(&pss_mpeg, sceMpegCbError, mpegError, nullptr);
    sceMpegAddCallback(&pss_mpeg, sceMpegCbNodata, mpegNodata, vd);
    sceMpegAddCallback(&pss_mpeg, sceMpegCbStopDMA, mpegStopDMA, &vd->vibuf);
    sceMpegAddCallback(&pss_mpeg, sceMpegCbRestartDMA, mpegRestartDMA, &vd->vibuf);
    sceMpegAddCallback(&pss_mpeg, sceMpegCbTimeStamp, mpegTS, &vd->vibuf);
    vd->state = VD_STATE_NORMAL;
    vd->isDecoded = 0;
    viBufCreate(&vd->vibuf, data, tag, tagSize, pts, n_pts);
    return 1;
}

int videoDecSetStream(VideoDec*, int strType, int ch, sceMpegCallback cb, void* data) {
    sceMpegAddStrCallback(&pss_mpeg, static_cast<sceMpegStrType>(strType), ch, cb, data);
    return 1;
}

int videoDecBeginPut(VideoDec* vd, u8** ptr0, int* len0, u8** ptr1, int* len1) {
    viBufBeginPut(&vd->vibuf, ptr0, len0, ptr1, len1);
    return 1;
}
int videoDecEndPut(VideoDec* vd, int size) {
    viBufEndPut(&vd->vibuf, size);
    return 1;
}
int videoDecPutTs(VideoDec* vd, s64 pts_val, s64 dts_val, u8* start, int len) {
    const TimeStamp ts{pts_val, dts_val, static_cast<int>(start - reinterpret_cast<u8*>(vd->vibuf.data)), len};
    return viBufPutTs(&vd->vibuf, &ts);
}

int videoDecFlush(VideoDec* vd) {
    u8 *p0, *p1;
    int l0, l1;
    videoDecBeginPut(vd, &p0, &l0, &p1, &l1);
    if (l0 + l1 < 4) return 0;
    static const u8 seq_end[4] = {0, 0, 1, 0xB7};
    const int n = CopyToArea(p0, l0, p1, l1, seq_end, 4, nullptr, 0);
    videoDecEndPut(vd, n);
    viBufFlush(&vd->vibuf);
    if (vd->state == VD_STATE_NORMAL) vd->state = VD_STATE_FLUSH;
    return 1;
}

void videoDecAbort(VideoDec* vd) { vd->state = VD_STATE_ABORT; }
void videoDecReset(VideoDec* vd) { vd->state = VD_STATE_NORMAL; }
u32 videoDecGetState(VideoDec* vd) { return vd->state; }
u32 videoDecSetState(VideoDec* vd, u32 state) {
    const u32 old = vd->state;
    vd->state = state;
    return old;
}
int videoDecInputCount(VideoDec* vd) { return viBufCount(&vd->vibuf); }
int videoDecInputSpaceCount(VideoDec* vd) {
    u8 *p0, *p1;
    int l0, l1;
    videoDecBeginPut(vd, &p0, &l0, &p1, &l1);
    return l0 + l1;
}
int videoDecIsFlushed(VideoDec* vd) {
    return videoDecInputCount(vd) == 0 && sceMpegIsRefBuffEmpty(&pss_mpeg);
}
void videoDecSetDecodeMode(VideoDec*, int ni, int np, int nb) { sceMpegSetDecodeMode(&pss_mpeg, ni, np, nb); }

int videoDecDelete(VideoDec* vd) {
    viBufDelete(&vd->vibuf);
    sceMpegDelete(&pss_mpeg);
    return 1;
}

int videoCallback(sceMpeg*, sceMpegCbData* cb, void* data) {
    const sceMpegCbDataStr* s = reinterpret_cast<const sceMpegCbDataStr*>(cb);
    ReadBuf* rb = static_cast<ReadBuf*>(data);
    VideoDec* vd = &pss_work->videoDec;
    const u8* ring_end = rb->data + rb->size;
    if (s->len <= 0 || s->data < rb->data || s->data >= ring_end) return 1;
    const int s0 = s->len < ring_end - s->data ? s->len : static_cast<int>(ring_end - s->data);
    u8 *p0, *p1;
    int l0, l1;
    videoDecBeginPut(vd, &p0, &l0, &p1, &l1);
    const int n = CopyToArea(p0, l0, p1, l1, s->data, s0, rb->data, s->len - s0);
    if (n <= 0) return 0;
    if (!videoDecPutTs(vd, s->pts, s->dts, p0, n)) ErrMessage("pts buffer overflow\n");
    videoDecEndPut(vd, n);
    return 1;
}

// ---- Decoded frames --------------------------------------------------------------

void voBufCreate(VoBuf* f, VoData* data, VoTag* tag, int size) {
    f->data = data;
    f->tag = tag;
    f->size = size;
    for (int i = 0; i < size; i++) tag[i].status = VO_STATUS_FREE;
    f->write = f->count = 0;
}
void voBufReset(VoBuf* f) { f->write = f->count = 0; }
int voBufIsFull(VoBuf* f) { return f->count == f->size; }
int voBufIsEmpty(VoBuf* f) { return f->count == 0; }
VoData* voBufGetData(VoBuf* f) { return voBufIsFull(f) ? nullptr : f->data + f->write; }
void voBufIncCount(VoBuf* f) {
    const int was = DIntr();
    f->tag[f->write].status = VO_STATUS_READY;
    f->count++;
    f->write = (f->write + 1) % f->size;
    if (was) EI();
}
VoTag* voBufGetTag(VoBuf* f) {
    if (voBufIsEmpty(f)) return nullptr;
    return f->tag + (f->write - f->count + f->size) % f->size;
}
void voBufDecCount(VoBuf* f) {
    if (f->count > 0) f->count--;
}
void voBufDelete(VoBuf*) {}

// ---- Display -----------------------------------------------------------------------

namespace {

enum : u32 {
    GS_PRIM = 0x00, GS_RGBAQ = 0x01, GS_UV = 0x03, GS_XYZ2 = 0x05, GS_TEX0_2 = 0x07, GS_CLAMP_2 = 0x09, GS_TEX1_2 = 0x15,
    GS_XYOFFSET_1 = 0x18, GS_XYOFFSET_2 = 0x19, GS_TEXFLUSH = 0x3F, GS_SCISSOR_1 = 0x40, GS_SCISSOR_2 = 0x41, GS_DIMX = 0x44,
    GS_DTHE = 0x45, GS_TEST_1 = 0x47, GS_TEST_2 = 0x48, GS_FRAME_1 = 0x4C, GS_FRAME_2 = 0x4D, GS_ZBUF_1 = 0x4E,
};
constexpr u_long DIMX_VALUE = 0x6071243571603524ul;

int disp_w() { return zuGraphicDispBufferW(); }
int disp_h() { return zuGraphicDispBufferH(); }

void open_ad(sceVif1Packet* pk) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(u_long{1} << 60, 0xE));   // PACKED, NREG 1: A+D; NLOOP by the closing
}

void close_ad(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

}  // namespace

namespace {

u_long frame_reg(u32 base, int width, int psm) {
    return u_long{base / 2048} | (u_long(width / 64) << 16) | (u_long(psm) << 24);
}

// Uploads the frame's macroblocks to the texture area (block columns left to
// right, each from top to bottom, as the decoder stores them); then, with an
// overlay, points context 1 at the texture and calls the overlay's packet.
void LoadImage(sceVif1Packet* pk, const VoData* image, int w, int h) {
    PssCommonWork* wk = pss_work;
    const u_long128* block = reinterpret_cast<const u_long128*>(image->v);
    const u_short tbp = static_cast<u_short>(wk->texture_base_address / 64);
    for (int x = 0; x < w; x += 16) {
        for (int y = 0; y < h; y += 16) {
            sceVif1PkRefLoadImage(pk, tbp, 0, 10, block, 64, static_cast<u_short>(x), static_cast<u_short>(y), 16, 16);
            block += 64;
        }
    }
    if (!wk->overlay_func) return;
    open_ad(pk);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame_reg(wk->texture_base_address, disp_w(), 1));
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, u_long{0x9D00} << 17);
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, u_long((2048 - w / 2) * 16) | (u_long((2048 - h / 2) * 16) << 32));
    sceVif1PkAddGsAD(pk, GS_TEST_1, 0x30003);
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    close_ad(pk);
    sceVif1PkCall(pk, EeUncached(static_cast<u_long128*>(wk->overlay_packet)), 0);
}

// A sprite in context 2 scaling the frame's w x h texels over the display.
void DrawImage(sceVif1Packet* pk, int w, int h) {
    PssCommonWork* wk = pss_work;
    const int dw = disp_w(), dh = disp_h();
    const int height = wk->is_double ? dh / 2 : dh;
    const int top = wk->is_double ? 2048 - dh / 4 : 2048 - dh / 2;
    open_ad(pk);
    if (!wk->is_double) sceVif1PkAddGsAD(pk, GS_FRAME_2, frame_reg(wk->disp_page_address, dw, wk->disp_psm));
    if (wk->is_16bit) {
        sceVif1PkAddGsAD(pk, GS_DTHE, 1);
        sceVif1PkAddGsAD(pk, GS_DIMX, DIMX_VALUE);
    }
    sceVif1PkAddGsAD(pk, GS_SCISSOR_2, u_long(dw - 1) << 16 | u_long(dh - 1) << 48);
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_2, u_long((2048 - dw / 2) * 16) | (u_long((2048 - dh / 2) * 16) << 32));
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(pk, GS_TEX1_2, 0x60);
    sceVif1PkAddGsAD(pk, GS_TEX0_2, u_long(wk->texture_base_address / 64) | u_long{10} << 14 | u_long{1} << 20 |
                                        u_long{10} << 26 | u_long{10} << 30 | u_long{1} << 35);
    sceVif1PkAddGsAD(pk, GS_TEST_2, 0x31001);
    sceVif1PkAddGsAD(pk, GS_CLAMP_2, 5);
    sceVif1PkAddGsAD(pk, GS_PRIM, 0x316);
    sceVif1PkAddGsAD(pk, GS_UV, 8 | u_long{8} << 16);
    sceVif1PkAddGsAD(pk, GS_XYZ2, u_long((2048 - dw / 2) * 16) | u_long(top * 16) << 16);
    sceVif1PkAddGsAD(pk, GS_UV, u_long(w * 16 + 8) | u_long(h * 16 + 8) << 16);
    sceVif1PkAddGsAD(pk, GS_XYZ2, u_long((2048 + dw / 2) * 16) | u_long((top + height) * 16) << 16);
    close_ad(pk);
}

void finish(sceVif1Packet* pk) {
    sceVif1PkEnd(pk, 0);
    sceVif1PkTerminate(pk);
}

}  // namespace

void setImageTag(VoTag* tag, const VoData* image, int index, int w, int h) {
    sceVif1Packet pk;
    sceVif1PkInit(&pk, index == 0 ? tag->pk0 : tag->pk1);
    if (!pss_work->is_double) {
        // Single-buffered: draw the frame uploaded last time, then upload the
        // new one into the hidden texture area.
        if (index == 0) {
            DrawImage(&pk, w, h);
            LoadImage(&pk, image, w, h);
        }
    } else {
        if (index == 0) LoadImage(&pk, image, w, h);
        DrawImage(&pk, w, h);
    }
    finish(&pk);
}

void setPauseTag(int w, int h) {
    PssCommonWork* wk = pss_work;
    if (!wk->pause_overlay_packet) return;
    sceVif1Packet pk;
    sceVif1PkInit(&pk, wk->pause_overlay_buf);
    DrawImage(&pk, w, h);
    open_ad(&pk);
    if (!wk->is_double) sceVif1PkAddGsAD(&pk, GS_FRAME_1, frame_reg(wk->disp_page_address, disp_w(), wk->disp_psm));
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_1, u_long((2048 - w / 2) * 16) | (u_long((2048 - h / 2) * 16) << 32));
    close_ad(&pk);
    sceVif1PkCall(&pk, EeUncached(static_cast<u_long128*>(wk->pause_overlay_packet)), 0);
    finish(&pk);
}

void retimer_reset() { disp.ntscTenThousandths = 0; }

void PssDisplayClear() { disp = PssDisplay{}; }

// PAL shows 50 fields a second for 29.97 frames: a frame takes one field
// instead of two often enough to keep that pace.
void retimer_advance() {
    if (pss_work->omode == SCE_GS_PAL) disp.ntscTenThousandths += 1988;
}

int retimer_numFieldsInFrame() {
    if (disp.ntscTenThousandths > 10000) {
        disp.ntscTenThousandths -= 10000;
        return 1;
    }
    return 2;
}

void startDisplay(int waitEven) {
    if (!pss_work->is_progressive) {
        while (sceGsSyncV(0) == waitEven) {
        }
    }
    pss_work->frd = 0;
    disp.vblankCount = 0;
    disp.ntscTenThousandths = 0;
    disp.fieldCount = 0;
    disp.fieldCountTarget = 0;
    disp.isCountVblank = 1;
}

void endDisplay() {
    if (sceGsSyncPath(0, 0) != 0) {
        sceGsResetPath();
        sceGsResetGraph(1, 0, 0, 0);
    }
    disp.isCountVblank = 0;
    pss_work->frd = 0;
}

namespace {

// The packets carry their VIF codes in their tags: sent with tag transfer on.
void send_packet(const void* pk) {
    sceDmaChan* c = sceDmaGetChan(1);
    c->chcr.TTE = 1;
    sceDmaSend(c, const_cast<void*>(pk));
}

// Single-buffered, a picture is drawn straight into the shown buffer and the
// display never switches. Rewriting DISPFB1 with its own value changes
// nothing on the screen but makes the host take the picture just drawn, so
// frame files, the window and frame counts see the movie like any frame.
void mark_shown_picture() {
    if (!pss_work->is_double) GsPrivWrite(GS_DISPFB1, GsPrivRead(GS_DISPFB1));
}

}  // namespace

namespace {

// Fills `w` x `h` pixels of PSMCT32 at GS address `base` with black (alpha 0,
// as the display's own clear leaves the draw buffer) by one sprite in context
// 2, the player's own drawing context, writing colour only.
void clear_gs_area(u32 base, int w, int h) {
    alignas(16) static u_long128 buf[16];
    sceVif1Packet pk;
    sceVif1PkInit(&pk, buf);
    open_ad(&pk);
    sceVif1PkAddGsAD(&pk, GS_FRAME_2, frame_reg(base, w, 0));
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_2, u_long(w - 1) << 16 | u_long(h - 1) << 48);
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_2, 0);
    sceVif1PkAddGsAD(&pk, GS_TEST_2, 0x31001);
    sceVif1PkAddGsAD(&pk, GS_DTHE, 0);
    sceVif1PkAddGsAD(&pk, GS_PRIM, 0x206);   // sprite, context 2
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, 0);
    sceVif1PkAddGsAD(&pk, GS_XYZ2, 0);
    sceVif1PkAddGsAD(&pk, GS_XYZ2, u_long(w * 16) | u_long(h * 16) << 16);
    close_ad(&pk);
    finish(&pk);
    send_packet(buf);
    sceGsSyncPath(0, 0);
}

}  // namespace

// The whole of GS memory is a 1024 x 1024 PSMCT32 frame at address 0.
void clearGsMem() { clear_gs_area(0, 1024, 1024); }

// Single-buffered, the texture area is the game's draw buffer: cleared at the
// movie's start, the first frame (drawn before its upload) is black; cleared
// at its end, the game's next copy of its draw buffer shows no movie
// texture in the draw buffer's layout.
void PssTextureClear() { clear_gs_area(pss_work->texture_base_address, PSS_MAX_WIDTH, PSS_MAX_HEIGHT); }

int vblankHandler(int) {
    PssCommonWork* wk = pss_work;
    if (!wk) return 0;
    disp.oddeven = static_cast<int>((GsPrivRead(GS_CSR) >> 13) & 1);
    wk->vsync = 1;
    if (wk->is_paused && wk->pause_overlay_func) {
        if (sceGsSyncPath(1, 0) == 0) {
            wk->pause_overlay_func(wk->pause_overlay_packet, wk->frame);
            send_packet(wk->pause_overlay_buf);
            mark_shown_picture();
        }
        return 0;
    }
    if (!disp.isCountVblank) return 0;
    disp.vblankCount++;
    disp.handler_error = sceGsSyncPath(1, 0);
    if (disp.handler_error) return 0;
    VoTag* tag = voBufGetTag(&wk->voBuf);
    if (!tag) {
        wk->frd++;
        pss_result().missed++;
        return 0;
    }
    if (wk->is_double) {
        sceGsDrawEnv1* env = disp.oddeven ? &wk->db.draw1 : &wk->db.draw0;
        sceGsSetHalfOffset(env, 2048, 2048, static_cast<short>(disp.oddeven ^ 1));
    }
    if (tag->status != VO_STATUS_READY) return 0;
    if (disp.fieldCount >= disp.fieldCountTarget) {
        disp.fieldCountTarget = retimer_numFieldsInFrame();
        disp.fieldCount = 0;
        tag->status = VO_STATUS_FREE;
        disp.isFrameEnd = 1;
    }
    if (disp.fieldCount == 0) {
        pss_result().frames_shown++;
        if (wk->overlay_func) {
            wk->frame = wk->frame < pss_mpeg.frameCount ? pss_mpeg.frameCount : wk->frame + 1;
            wk->overlay_func(wk->overlay_packet, wk->frame);
        }
    }
    if (wk->is_double) sceGsSwapDBuff(&wk->db, disp.oddeven);
    sceGsSyncPath(0, 0);
    send_packet(disp.fieldCount == 0 ? tag->pk0 : tag->pk1);
    if (disp.fieldCount == 0) mark_shown_picture();
    retimer_advance();
    disp.fieldCount++;
    return 0;
}

int handler_endimage(int) {
    if (disp.isFrameEnd) {
        voBufDecCount(&pss_work->voBuf);
        disp.isFrameEnd = 0;
    }
    return 0;
}

namespace {

// Decodes pictures until the stream's end: 1, or -1 when aborted or on an
// error. The first picture's size sets the display packets; a picture wider
// or taller than a frame slot (640 x 448) ends the decoding.
int decBs0(VideoDec* vd) {
    PssCommonWork* wk = pss_work;
    int result = 1;
    while (!sceMpegIsEnd(&pss_mpeg)) {
        if (vd->state == VD_STATE_ABORT) {
            result = -1;
            break;
        }
        VoData* frame;
        while (!(frame = voBufGetData(&wk->voBuf))) {
            if (vd->state == VD_STATE_ABORT) return -1;
            switchThread();
        }
        // The macroblock count alone lets a wide picture through (1280 x 224
        // is 1120 blocks), whose upload would run past the 640-pixel texture
        // area into other GS memory.
        if (sceMpegGetPicture(&pss_mpeg, reinterpret_cast<u_long128*>(frame->v), PSS_MAX_MBS) < 0 ||
            pss_mpeg.width > PSS_MAX_WIDTH || pss_mpeg.height > PSS_MAX_HEIGHT) {
            result = -1;
            break;
        }
        pss_result().pictures++;
        if (pss_mpeg.pictures == 1) {
            disp.width = pss_mpeg.width;
            disp.height = pss_mpeg.height;
            for (int i = 0; i < wk->voBuf.size; i++) {
                setImageTag(&wk->voBuf.tag[i], &wk->voBuf.data[i], 0, disp.width, disp.height);
                setImageTag(&wk->voBuf.tag[i], &wk->voBuf.data[i], 1, disp.width, disp.height);
            }
            setPauseTag(disp.width, disp.height);
        }
        voBufIncCount(&wk->voBuf);
        switchThread();
    }
    sceMpegReset(&pss_mpeg);
    return result;
}

}  // namespace

// The decoding thread. Its end waits, yielding, until the shown frames are
// released (the main thread starts the display once the decoding has ended,
// however few pictures it made, and keeps it through a pause); it also ends
// when the movie was aborted.
void videoDecMain(void* arg) {
    VideoDec* vd = static_cast<VideoDec*>(arg);
    viBufReset(&vd->vibuf);
    voBufReset(&pss_work->voBuf);
    decBs0(vd);
    vd->isDecoded = 1;
    while (pss_work->voBuf.count != 0 && vd->state != VD_STATE_ABORT) switchThread();
    vd->state = VD_STATE_END;
}
