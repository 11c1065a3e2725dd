#include "platform/ipu/libmpeg.h"

#include <cstdint>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"

namespace {
using u8 = uint8_t;
using u32 = uint32_t;
using u64 = uint64_t;
using s64 = int64_t;
constexpr int SLICE = 4096;   // most input bytes parsed at a time
}  // namespace

struct MpegDecoder {
    AVCodecContext* ctx;
    AVCodecParserContext* parser;
    AVPacket* pkt;
    AVFrame* frame;     // the next picture once `pending` is set
    bool pending;
    bool eos_fed;       // the end of the input has reached the parser
    bool flushed;       // the parser's last picture and the decoder's drain were asked for
    bool ended;         // the decoder has given its last picture
    bool has_ref;       // a reference picture is held (decoded but not yet shown)
    // In-memory input (sceMpegAddBs); null: the to-IPU channel.
    const u8* bs;
    int bs_size, bs_pos;
    // Channel input: bytes pulled but not yet parsed, and the end-code search.
    u8 chunk[2048];
    int chunk_len, chunk_pos;
    u32 code;           // the last four bytes seen, for the sequence end code
    s64 chunk_pts, chunk_dts;
    // The slice handed to the parser, followed by the zeroed padding
    // libavcodec reads past the end of every input buffer.
    u8 in[SLICE + AV_INPUT_BUFFER_PADDING_SIZE];
    // Input taken but not yet parsed.
    const u8* cur;
    int cur_len;
    s64 cur_pts, cur_dts;
    sceMpegCallback cb[SCE_MPEG_CB_MAX];
    void* cb_data[SCE_MPEG_CB_MAX];
    sceMpegCallback str_cb[SCE_MPEG_STR_MAX][32];
    void* str_data[SCE_MPEG_STR_MAX][32];
    // Every live decoder, so that the engine's quit can free those whose
    // owners were in the engine heap it frees whole.
    MpegDecoder* next;
    MpegDecoder** prev;
};

static_assert(sizeof(MpegDecoder::chunk) <= SLICE);

namespace {

int live_decoders;
MpegDecoder* decoders;

constexpr u32 SEQUENCE_END = 0x000001B7;

bool open_codec(MpegDecoder* d) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec) return false;
    d->ctx = avcodec_alloc_context3(codec);
    d->parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
    if (!d->ctx || !d->parser) return false;
    d->ctx->thread_count = 1;
    d->ctx->flags |= AV_CODEC_FLAG_BITEXACT;
    return avcodec_open2(d->ctx, codec, nullptr) == 0;
}

void close_codec(MpegDecoder* d) {
    if (d->parser) av_parser_close(d->parser);
    avcodec_free_context(&d->ctx);
    d->parser = nullptr;
}

void clear_input(MpegDecoder* d) {
    d->pending = d->eos_fed = d->flushed = d->ended = d->has_ref = false;
    d->bs_pos = 0;
    d->chunk_len = d->chunk_pos = 0;
    d->code = 0xFFFFFFFFu;
    d->chunk_pts = d->chunk_dts = AV_NOPTS_VALUE;
    d->cur = nullptr;
    d->cur_len = 0;
}

int call(sceMpeg* mp, int type, sceMpegCbData* data) {
    MpegDecoder* d = mp->sys;
    if (!d->cb[type]) return 0;
    data->type = type;
    return d->cb[type](mp, data, d->cb_data[type]);
}

// Pulls up to one block of input from the to-IPU channel's chain; false when
// the chain has nothing to send.
bool pull_channel(MpegDecoder* d) {
    sceDmaChan* c = sceDmaGetChan(4);
    for (int tags = 0; c->qwc == 0; tags++) {
        const u32 chcr = IpuChcrRead(4);
        const u32 id = (chcr >> 28) & 7;
        if (!(chcr & IPU_D_CHCR_STR) || (id == IPU_TAG_REFE && tags == 0) || !c->tadr || tags > 1024) {
            IpuChcrWrite(4, chcr & ~IPU_D_CHCR_STR);
            return false;
        }
        const u64 tag = *static_cast<const u64*>(EePtr(c->tadr));
        const u32 tag_id = static_cast<u32>(tag >> 28) & 7;
        const u32 addr = static_cast<u32>(tag >> 32);
        IpuChcrWrite(4, (chcr & 0x0000FFFFu) | (static_cast<u32>(tag) & 0xFFFF0000u));
        if (tag_id == IPU_TAG_NEXT) {
            c->tadr = addr;
            continue;
        }
        if (tag_id != IPU_TAG_REF && tag_id != IPU_TAG_REFE) {
            IpuChcrWrite(4, IpuChcrRead(4) & ~IPU_D_CHCR_STR);
            return false;
        }
        c->madr = addr;
        c->qwc = static_cast<u32>(tag & 0xFFFF);
        c->tadr += 16;
    }
    int n = static_cast<int>(c->qwc) * 16;
    if (n > static_cast<int>(sizeof d->chunk)) n = sizeof d->chunk;
    std::memcpy(d->chunk, EePtr(c->madr), static_cast<size_t>(n));
    c->madr += static_cast<u32>(n);
    c->qwc -= static_cast<u32>(n / 16);
    d->chunk_len = n;
    d->chunk_pos = 0;
    return true;
}

// `n` bytes at `p` as the parser's input: copied into the slice buffer with
// its padding zeroed (the caller's buffer ends where its data does).
const u8* padded(MpegDecoder* d, const u8* p, int n) {
    std::memcpy(d->in, p, static_cast<size_t>(n));
    std::memset(d->in + n, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return d->in;
}

// The next input bytes for the parser (up to the sequence end code, which
// ends the stream); null when none are at hand yet.
const u8* next_input(sceMpeg* mp, int* len, s64* pts, s64* dts) {
    MpegDecoder* d = mp->sys;
    *pts = *dts = AV_NOPTS_VALUE;
    if (d->bs) {
        const int n = d->bs_size - d->bs_pos;
        if (n <= 0) {
            d->eos_fed = true;
            return nullptr;
        }
        *len = n < SLICE ? n : SLICE;
        const u8* p = d->bs + d->bs_pos;
        d->bs_pos += *len;
        return padded(d, p, *len);
    }
    bool give_up = false;
    while (d->chunk_pos >= d->chunk_len) {
        // The time stamp of the bytes about to be read, by their position.
        sceMpegCbDataTimeStamp ts{};
        ts.pts = ts.dts = -1;
        call(mp, sceMpegCbTimeStamp, reinterpret_cast<sceMpegCbData*>(&ts));
        if (pull_channel(d)) {
            d->chunk_pts = ts.pts >= 0 ? ts.pts : AV_NOPTS_VALUE;
            d->chunk_dts = ts.dts >= 0 ? ts.dts : AV_NOPTS_VALUE;
            break;
        }
        // Nothing to read: the Nodata callback finds more (it may wait for
        // it); once it answers 0, what it found is the last try.
        if (give_up || !d->cb[sceMpegCbNodata]) return nullptr;
        sceMpegCbData nd{};
        give_up = !call(mp, sceMpegCbNodata, &nd);
    }
    const u8* p = d->chunk + d->chunk_pos;
    int n = 0;
    while (d->chunk_pos + n < d->chunk_len) {
        d->code = (d->code << 8) | d->chunk[d->chunk_pos + n];
        n++;
        if (d->code == SEQUENCE_END) {
            d->eos_fed = true;
            break;
        }
    }
    d->chunk_pos += n;
    *len = n;
    *pts = d->chunk_pts;
    *dts = d->chunk_dts;
    d->chunk_pts = d->chunk_dts = AV_NOPTS_VALUE;
    return padded(d, p, n);
}

bool send(MpegDecoder* d, const u8* data, int size, s64 pts, s64 dts) {
    d->pkt->data = const_cast<u8*>(data);
    d->pkt->size = size;
    d->pkt->pts = pts;
    d->pkt->dts = dts;
    const int r = avcodec_send_packet(d->ctx, data ? d->pkt : nullptr);
    return r == 0 || r == AVERROR_INVALIDDATA;
}

// Makes the next picture pending; false at the end or on an error.
bool fetch(sceMpeg* mp) {
    MpegDecoder* d = mp->sys;
    if (d->pending) return true;
    while (!d->ended) {
        const int r = avcodec_receive_frame(d->ctx, d->frame);
        if (r == 0) {
            d->pending = true;
            return true;
        }
        if (r == AVERROR_EOF) break;
        if (r != AVERROR(EAGAIN)) {
            sceMpegCbData e{};
            call(mp, sceMpegCbError, &e);
            d->ended = true;
            break;
        }
        if (d->flushed) break;
        if (d->eos_fed) {
            u8* out = nullptr;
            int out_size = 0;
            av_parser_parse2(d->parser, d->ctx, &out, &out_size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (out_size > 0) send(d, out, out_size, d->parser->pts, d->parser->dts);
            send(d, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE);
            d->flushed = true;
            continue;
        }
        if (d->cur_len == 0) {
            d->cur = next_input(mp, &d->cur_len, &d->cur_pts, &d->cur_dts);
            if (!d->cur) {
                d->cur_len = 0;
                if (d->eos_fed) continue;
                return false;   // no input now: the caller may try again
            }
        }
        // Parse until one whole picture's data is out, and send it.
        while (d->cur_len > 0) {
            u8* out = nullptr;
            int out_size = 0;
            const int used =
                av_parser_parse2(d->parser, d->ctx, &out, &out_size, d->cur, d->cur_len, d->cur_pts, d->cur_dts, 0);
            if (used < 0) {
                d->cur_len = 0;
                break;
            }
            d->cur += used;
            d->cur_len -= used;
            d->cur_pts = d->cur_dts = AV_NOPTS_VALUE;
            if (out_size > 0) {
                send(d, out, out_size, d->parser->pts, d->parser->dts);
                break;
            }
        }
    }
    d->ended = true;
    return false;
}

// One row of a block: 16 luma samples and the 8 chroma pairs beside them.
#if defined(__SSE2__)
// Eight pixels a vector in 16-bit lanes: each term is a high-half product of
// a value scaled by 64 and its coefficient scaled by 4 (the term / 256, cut
// down); the + 1 centres the cuts' error, and the pack clamps to 0..255.
inline void convert_row(const u8* y, const u8* u, const u8* v, u32* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i yb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i ub = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u));
    const __m128i vb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v));
    const __m128i off16 = _mm_set1_epi16(16), off128 = _mm_set1_epi16(128), one = _mm_set1_epi16(1);
    const __m128i du8 = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(ub, zero), off128), 6);
    const __m128i dv8 = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(vb, zero), off128), 6);
    const __m128i ky = _mm_set1_epi16(298 * 4), kr = _mm_set1_epi16(409 * 4), kgu = _mm_set1_epi16(-100 * 4),
                  kgv = _mm_set1_epi16(-208 * 4), kb = _mm_set1_epi16(516 * 4);
    __m128i r16[2], g16[2], b16[2];
    for (int h = 0; h < 2; h++) {
        const __m128i ys = _mm_slli_epi16(
            _mm_sub_epi16(h ? _mm_unpackhi_epi8(yb, zero) : _mm_unpacklo_epi8(yb, zero), off16), 6);
        const __m128i du = h ? _mm_unpackhi_epi16(du8, du8) : _mm_unpacklo_epi16(du8, du8);
        const __m128i dv = h ? _mm_unpackhi_epi16(dv8, dv8) : _mm_unpacklo_epi16(dv8, dv8);
        const __m128i c = _mm_add_epi16(_mm_mulhi_epi16(ys, ky), one);
        r16[h] = _mm_add_epi16(c, _mm_mulhi_epi16(dv, kr));
        g16[h] = _mm_add_epi16(_mm_add_epi16(c, _mm_mulhi_epi16(du, kgu)), _mm_mulhi_epi16(dv, kgv));
        b16[h] = _mm_add_epi16(c, _mm_mulhi_epi16(du, kb));
    }
    const __m128i r = _mm_packus_epi16(r16[0], r16[1]);
    const __m128i g = _mm_packus_epi16(g16[0], g16[1]);
    const __m128i b = _mm_packus_epi16(b16[0], b16[1]);
    const __m128i a = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i rg[2] = {_mm_unpacklo_epi8(r, g), _mm_unpackhi_epi8(r, g)};
    const __m128i ba[2] = {_mm_unpacklo_epi8(b, a), _mm_unpackhi_epi8(b, a)};
    __m128i* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(rg[0], ba[0]));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(rg[0], ba[0]));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(rg[1], ba[1]));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(rg[1], ba[1]));
}
#else
inline u32 clamp8(int v) {
    v = v < 0 ? 0 : v;
    return static_cast<u32>(v > 255 ? 255 : v);
}

inline void convert_row(const u8* y, const u8* u, const u8* v, u32* out) {
    for (int i = 0; i < 16; i++) {
        const int c = (y[i] - 16) * 298 + 128;
        const int du = u[i >> 1] - 128, dv = v[i >> 1] - 128;
        out[i] = clamp8((c + 409 * dv) >> 8) | clamp8((c - 100 * du - 208 * dv) >> 8) << 8 |
                 clamp8((c + 516 * du) >> 8) << 16 | 0x80000000u;
    }
}
#endif

}  // namespace

void IpuYuvToRgb32Blocks(const u8* y, int ystride, const u8* u, const u8* v, int cstride, int w, int h, u8* out) {
    const int bw = (w + 15) / 16, bh = (h + 15) / 16;
    for (int bx = 0; bx < bw; bx++) {
        for (int by = 0; by < bh; by++) {
            for (int r = 0; r < 16; r++) {
                const int row = by * 16 + r;
                u32 px[16];
                convert_row(y + row * ystride + bx * 16, u + (row >> 1) * cstride + bx * 8,
                            v + (row >> 1) * cstride + bx * 8, px);
                std::memcpy(out, px, sizeof px);   // little-endian: R, G, B, A in memory
                out += 64;
            }
        }
    }
}

int IpuLiveDecoders() { return live_decoders; }

u32 IpuChcrRead(int channel) {
    u32 v = 0;
    std::memcpy(&v, &sceDmaGetChan(channel)->chcr, 4);
    return v;
}

void IpuChcrWrite(int channel, u32 value) { std::memcpy(&sceDmaGetChan(channel)->chcr, &value, 4); }

int sceMpegInit() {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

int sceMpegCreate(sceMpeg* mp, u_char*, int) {
    std::memset(mp, 0, sizeof *mp);
    mp->pts = mp->dts = -1;
    MpegDecoder* d = new MpegDecoder{};
    d->next = decoders;
    d->prev = &decoders;
    if (decoders) decoders->prev = &d->next;
    decoders = d;
    d->pkt = av_packet_alloc();
    d->frame = av_frame_alloc();
    mp->sys = d;
    live_decoders++;
    clear_input(d);
    if (!d->pkt || !d->frame || !open_codec(d)) {
        sceMpegDelete(mp);
        return -1;
    }
    return 0;
}

namespace {

void destroy(MpegDecoder* d) {
    close_codec(d);
    av_packet_free(&d->pkt);
    av_frame_free(&d->frame);
    *d->prev = d->next;
    if (d->next) d->next->prev = d->prev;
    delete d;
    live_decoders--;
}

}  // namespace

int sceMpegDelete(sceMpeg* mp) {
    MpegDecoder* d = mp->sys;
    if (!d) return 0;
    destroy(d);
    mp->sys = nullptr;
    return 0;
}

void IpuDeleteAllDecoders() {
    while (decoders) destroy(decoders);
}

int sceMpegReset(sceMpeg* mp) {
    MpegDecoder* d = mp->sys;
    if (!d) return -1;
    close_codec(d);
    av_frame_unref(d->frame);
    clear_input(d);
    d->bs = nullptr;
    d->bs_size = 0;
    mp->frameCount = 0;
    mp->pictures = 0;
    mp->pts = mp->dts = -1;
    return open_codec(d) ? 0 : -1;
}

int sceMpegAddBs(sceMpeg* mp, const u_long128* bs, int size) {
    MpegDecoder* d = mp->sys;
    if (!d || !bs || size < 0) return -1;
    d->bs = reinterpret_cast<const u8*>(bs);
    d->bs_size = size;
    d->bs_pos = 0;
    return 0;
}

int sceMpegIsEnd(sceMpeg* mp) {
    MpegDecoder* d = mp->sys;
    if (!d) return 1;
    if (d->pending) return 0;
    fetch(mp);
    return d->ended && !d->pending;
}

int sceMpegGetPicture(sceMpeg* mp, u_long128* rgb32, int mbcount) {
    MpegDecoder* d = mp->sys;
    if (!d || !fetch(mp)) return -1;
    AVFrame* f = d->frame;
    d->pending = false;
    const int w = f->width, h = f->height;
    const bool yuv420 = f->format == AV_PIX_FMT_YUV420P;
    const bool other_size = mp->width && mp->height && (w != mp->width || h != mp->height);
    if (!yuv420 || w <= 0 || h <= 0 || ((w + 15) / 16) * ((h + 15) / 16) > mbcount || other_size) {
        av_frame_unref(f);
        return -1;
    }
    sceMpegCbData cb{};
    call(mp, sceMpegCbStopDMA, &cb);
    // The decoder's planes cover the picture rounded up to whole macroblocks.
    IpuYuvToRgb32Blocks(f->data[0], f->linesize[0], f->data[1], f->data[2], f->linesize[1], w, h,
                        reinterpret_cast<u8*>(rgb32));
    call(mp, sceMpegCbRestartDMA, &cb);
    mp->width = w;
    mp->height = h;
    mp->pts = f->pts == AV_NOPTS_VALUE ? -1 : f->pts;
    mp->dts = f->pkt_dts == AV_NOPTS_VALUE ? -1 : f->pkt_dts;
    mp->frameCount = mp->pictures++ == 0 ? 0 : mp->frameCount + 1;
    d->has_ref = !d->ended;
    av_frame_unref(f);
    return 0;
}

int sceMpegAddCallback(sceMpeg* mp, sceMpegCbType type, sceMpegCallback func, void* anyData) {
    if (!mp->sys || type < 0 || type >= SCE_MPEG_CB_MAX) return -1;
    mp->sys->cb[type] = func;
    mp->sys->cb_data[type] = anyData;
    return 0;
}

int sceMpegAddStrCallback(sceMpeg* mp, sceMpegStrType type, int ch, sceMpegCallback func, void* anyData) {
    if (!mp->sys || type < 0 || type >= SCE_MPEG_STR_MAX || ch < 0 || ch >= 32) return -1;
    mp->sys->str_cb[type][ch] = func;
    mp->sys->str_data[type][ch] = anyData;
    return 0;
}

void sceMpegSetDecodeMode(sceMpeg*, int, int, int) {}

int sceMpegIsRefBuffEmpty(sceMpeg* mp) { return !mp->sys || !mp->sys->has_ref; }

// ---- Program-stream demultiplexer -------------------------------------------------

namespace {

// The ring as the demultiplexer reads it: `size` bytes from `start`.
struct RingView {
    u8* start;
    int size;
    u8* base;
    int ring;
    u8 at(int i) const {
        u8* p = start + i;
        if (p >= base + ring) p -= ring;
        return *p;
    }
    u8* ptr(int i) const {
        u8* p = start + i;
        if (p >= base + ring) p -= ring;
        return p;
    }
};

s64 read_ts(const RingView& r, int at) {
    return (s64{static_cast<u8>(r.at(at) >> 1) & 7} << 30) | (s64{r.at(at + 1)} << 22) |
           (s64{r.at(at + 2) >> 1} << 15) | (s64{r.at(at + 3)} << 7) | (r.at(at + 4) >> 1);
}

}  // namespace

// Sub-stream ids of the audio channels in private stream 1 (ours): PCM 0xA0 +
// channel, ADPCM 0x90 + channel, each followed by three bytes of padding.
int sceMpegDemuxPssRing(sceMpeg* mp, u_char* buff, int size, u_char* ringbuff, int ringsize) {
    MpegDecoder* d = mp->sys;
    if (!d || !buff || !ringbuff || size < 0 || ringsize <= 0 || size > ringsize || buff < ringbuff ||
        buff >= ringbuff + ringsize)
        return -1;
    const RingView r{buff, size, ringbuff, ringsize};
    int pos = 0;
    while (pos + 4 <= size) {
        if (r.at(pos) != 0 || r.at(pos + 1) != 0 || r.at(pos + 2) != 1) return -1;
        const u8 id = r.at(pos + 3);
        if (id == 0xB9) {   // program end
            pos += 4;
            continue;
        }
        if (id == 0xBA) {   // pack header
            if (pos + 14 > size) break;
            if ((r.at(pos + 4) & 0xC0) != 0x40) return -1;   // MPEG-2 packs only
            const int len = 14 + (r.at(pos + 13) & 7);
            if (pos + len > size) break;
            pos += len;
            continue;
        }
        if (id < 0xBB) return -1;
        if (pos + 6 > size) break;
        const int len = 6 + (r.at(pos + 4) << 8 | r.at(pos + 5));
        if (len > ringsize) return -1;
        if (pos + len > size) break;
        if (id != 0xE0 && id != 0xBD) {   // system header, padding, other streams
            pos += len;
            continue;
        }
        if (len < 9 || (r.at(pos + 6) & 0xC0) != 0x80) return -1;
        const int flags = r.at(pos + 7);
        const int hdr = 9 + r.at(pos + 8);
        if (hdr > len) return -1;
        sceMpegCbDataStr str{};
        str.pts = str.dts = -1;
        if ((flags & 0x80) && hdr >= 14) str.pts = read_ts(r, pos + 9);
        if ((flags & 0x40) && hdr >= 19) str.dts = read_ts(r, pos + 14);
        int at = hdr;
        int type = sceMpegStrM2V, ch = 0;
        if (id == 0xBD) {
            if (len - at < 4) return -1;
            const u8 sub = r.at(pos + at);
            if ((sub & 0xF0) == 0xA0) type = sceMpegStrPCM;
            else if ((sub & 0xF0) == 0x90) type = sceMpegStrADPCM;
            else type = -1;
            ch = sub & 0x0F;
            at += 4;
        }
        if (type >= 0 && ch < 32 && d->str_cb[type][ch]) {
            str.type = sceMpegCbStr;
            str.header = r.ptr(pos);
            str.data = r.ptr(pos + at);
            str.len = len - at;
            if (!d->str_cb[type][ch](mp, reinterpret_cast<sceMpegCbData*>(&str), d->str_data[type][ch])) break;
        }
        pos += len;
    }
    return pos;
}
