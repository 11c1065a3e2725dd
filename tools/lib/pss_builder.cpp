// Bodies of the movie builder in tools/lib/pss_builder.h.
#include "tools/lib/pss_builder.h"

#include <algorithm>
#include <climits>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace mk {

namespace {

// Colours are 0xRRGGBB; the count must stay 8 because the index is masked with 7.
constexpr uint32_t PALETTE[8] = {0xC04020, 0x20A040, 0x3050C0, 0xB0B030, 0x30B0B0, 0xA030A0, 0x808080, 0xE08050};

// Integer conversion to limited-range YCbCr in 256ths, with 128 added for rounding. White gives
// (220 * 255 + 128 + 4096) >> 8 = 235 and black 16. Adding the chroma offset before the shift
// keeps the sum positive.
void rgb_to_yuv(uint32_t c, int& y, int& u, int& v) {
    const int r = static_cast<int>(c >> 16 & 255), g = static_cast<int>(c >> 8 & 255), b = static_cast<int>(c & 255);
    y = (66 * r + 129 * g + 25 * b + 128 + (16 << 8)) >> 8;
    u = (-38 * r - 74 * g + 112 * b + 128 + (128 << 8)) >> 8;
    v = (112 * r - 94 * g - 18 * b + 128 + (128 << 8)) >> 8;
}

// Takes out every packet that is ready. EAGAIN means the encoder wants another frame and EOF that
// it is fully drained, so both count as success.
bool receive(AVCodecContext* ctx, AVPacket* pkt, Bytes& out) {
    for (;;) {
        const int r = avcodec_receive_packet(ctx, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        out.insert(out.end(), pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt);
    }
}

// ADPCM prediction filters (the decoder's coefficients, in 64ths).
constexpr int F0[5] = {0, 60, 115, 98, 122};
constexpr int F1[5] = {0, 0, -52, -55, -60};

}  // namespace

// The top row of blocks shows the picture number in binary, lowest bit at the left: picture 5
// lights blocks 0 and 2. The rows below do not change with the picture.
uint32_t MovieBlockColour(int bx, int by, int picture) {
    if (by == 0) return (bx < 16 && (picture >> bx & 1)) ? 0xF0F0F0 : 0x101010;
    return PALETTE[(bx + by * 3) & 7];
}

Bytes MovieEncode(const MovieDesc& desc) {
    av_log_set_level(AV_LOG_QUIET);
    Bytes out;
    const AVCodec* codec = avcodec_find_encoder(desc.mpeg1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO);
    if (!codec || desc.w <= 0 || desc.h <= 0) return out;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* f = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    bool ok = ctx && f && pkt;
    if (ok) {
        ctx->width = desc.w;
        ctx->height = desc.h;
        // One tick is one picture, so the loop index can serve directly as the pts.
        ctx->time_base = AVRational{1001, 30000};
        ctx->framerate = AVRational{30000, 1001};
        ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        ctx->gop_size = 12;
        ctx->max_b_frames = desc.b_frames;
        // One thread and the bit-exact flag keep the output repeatable; the fixed quantiser scale
        // below replaces rate control.
        ctx->thread_count = 1;
        ctx->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * 2;
        ok = avcodec_open2(ctx, codec, nullptr) == 0;
    }
    f->format = AV_PIX_FMT_YUV420P;
    f->width = desc.w;
    f->height = desc.h;
    for (int i = 0; ok && i < desc.pictures; i++) {
        // Each picture gets a fresh buffer, because the encoder may still hold references to
        // earlier ones, for example while it reorders B-frames.
        ok = av_frame_get_buffer(f, 0) == 0 && av_frame_make_writable(f) == 0;
        if (!ok) break;
        for (int y = 0; y < desc.h; y++) {
            for (int x = 0; x < desc.w; x++) {
                int yy, u, v;
                rgb_to_yuv(desc.picture ? desc.picture(x, y, i) : MovieBlockColour(x / 16, y / 16, i), yy, u, v);
                f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(yy);
                // Chroma is stored at half size both ways, taken from the top left pixel of each
                // 2x2 group.
                if (!(x & 1) && !(y & 1)) {
                    f->data[1][(y / 2) * f->linesize[1] + x / 2] = static_cast<uint8_t>(u);
                    f->data[2][(y / 2) * f->linesize[2] + x / 2] = static_cast<uint8_t>(v);
                }
            }
        }
        f->pts = i;
        f->quality = ctx->global_quality;
        ok = avcodec_send_frame(ctx, f) == 0 && receive(ctx, pkt, out);
        av_frame_unref(f);
        // The unref has reset these fields, and av_frame_get_buffer needs them for the next
        // picture.
        f->format = AV_PIX_FMT_YUV420P;
        f->width = desc.w;
        f->height = desc.h;
    }
    // A null frame flushes the encoder; without it the pictures it still holds back would be lost.
    if (ok) ok = avcodec_send_frame(ctx, nullptr) == 0 && receive(ctx, pkt, out);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&ctx);
    if (!ok) return Bytes();
    const uint8_t end[4] = {0, 0, 1, 0xB7};
    // The sequence end code is added only if the encoder has not written one. PssStuffPictures
    // relies on it to close the last picture.
    if (out.size() < 4 || !std::equal(end, end + 4, out.end() - 4)) out.insert(out.end(), end, end + 4);
    return out;
}

// A square wave as interleaved stereo, with the right channel inverted at half level: 6000 on the
// left goes with -3000 on the right. A tone of 0, or one above the sample rate, has period 0 and
// gives a constant level.
std::vector<int16_t> PssTone(int tone, int samples) {
    std::vector<int16_t> s(static_cast<size_t>(samples) * 2);
    const int period = tone > 0 ? PSS_AUDIO_RATE / tone : 0;
    for (int i = 0; i < samples; i++) {
        const int16_t v = period && (i % period) < period / 2 ? 6000 : -6000;
        s[2 * i] = v;
        s[2 * i + 1] = static_cast<int16_t>(-v / 2);
    }
    return s;
}

// Packs 28 samples into 16 bytes by trying all 65 pairs of filter and shift and keeping the one
// with the least squared error. hist holds the last two decoded samples, newest first, and must be
// carried from block to block of the same channel.
void PssAdpcmEncodeBlock(const int16_t* s, uint8_t* out, int hist[2]) {
    long best_err = LONG_MAX;
    int best_f = 0, best_sh = 0;
    uint8_t best[14] = {};
    int best_h[2] = {hist[0], hist[1]};
    for (int f = 0; f < 5; f++) {
        for (int sh = 0; sh <= 12; sh++) {
            int s1 = hist[0], s2 = hist[1];
            long err = 0;
            uint8_t nib[14] = {};
            for (int i = 0; i < 28; i++) {
                const int pred = (F0[f] * s1 + F1[f] * s2) >> 6;
                // The nibble n gives e = (n << 12) >> sh; choose the nearest.
                const long want = static_cast<long>(s[i]) - pred;
                // A wanted step of 1000 at shift 2 gives 1000 * 4 / 4096, rounded to 1, which
                // decodes as 4096 >> 2 = 1024. The clamp keeps n within a signed nibble.
                long n = std::lround(static_cast<double>(want) * (1 << sh) / 4096.0);
                n = std::clamp(n, -8L, 7L);
                const int e = static_cast<int>((n * 4096) >> sh);
                const int got = static_cast<int16_t>(e + pred);
                err += (got - s[i]) * static_cast<long>(got - s[i]);
                // The even sample goes in the low half of the byte, the odd one in the high half.
                nib[i / 2] |= static_cast<uint8_t>((n & 15) << ((i & 1) * 4));
                s2 = s1;
                // Prediction goes on from the decoded value, not the source sample, so the encoder
                // follows the same path as a decoder.
                s1 = got;
            }
            if (err < best_err) {
                best_err = err;
                best_f = f;
                best_sh = sh;
                std::copy(nib, nib + 14, best);
                best_h[0] = s1;
                best_h[1] = s2;
            }
        }
    }
    out[0] = static_cast<uint8_t>(best_f << 4 | best_sh);
    out[1] = 0;
    std::copy(best, best + 14, out + 2);
    hist[0] = best_h[0];
    hist[1] = best_h[1];
}

Bytes PssAudioStream(const PssAudioDesc& a, int samples) {
    Bytes body;
    const std::vector<int16_t> s = PssTone(a.tone, samples);
    if (a.type == 1) {
        // Each round writes 256 left samples, then 256 right ones. A remainder shorter than a
        // round is dropped: 1000 samples give three rounds, or 768.
        for (int at = 0; at + 256 <= samples; at += 256) {
            for (int c = 0; c < 2; c++)
                for (int i = 0; i < 256; i++) AppendU16(body, static_cast<uint16_t>(s[2 * (at + i) + c]));
        }
    } else if (a.type == 2) {
        // One history per channel, kept over the whole stream; sharing it would mix the channels'
        // predictions.
        int hist[2][2] = {};
        int16_t ch[28];
        for (int at = 0; at + 56 <= samples; at += 56) {
            for (int c = 0; c < 2; c++) {
                for (int b = 0; b < 2; b++) {
                    for (int i = 0; i < 28; i++) ch[i] = s[2 * (at + b * 28 + i) + c];
                    uint8_t blk[16];
                    PssAdpcmEncodeBlock(ch, blk, hist[c]);
                    body.insert(body.end(), blk, blk + 16);
                }
            }
        }
    }
    Bytes out;
    AppendRaw(out, "SShd", 4);
    // The size of the six words that follow, up to the body's tag.
    AppendU32(out, 24);
    AppendU32(out, a.type == 2 ? 0 : 1);   // 0 ADPCM, 1 16-bit PCM
    AppendU32(out, PSS_AUDIO_RATE);
    AppendU32(out, 2);
    AppendU32(out, 512);
    AppendU32(out, 0);
    AppendU32(out, 0);
    AppendRaw(out, "SSbd", 4);
    AppendU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

namespace {

constexpr int PACK = 2048;

// Spreads a 33-bit time over five bytes as 3, 8, 7, 8 and 7 bits, with a 1 bit closing the first,
// third and fifth. A time of 9000 with marker 2 gives 21 00 01 46 51.
void put_ts(Bytes& b, int marker, int64_t ts) {
    b.push_back(static_cast<uint8_t>(marker << 4 | ((ts >> 29) & 0x0E) | 1));
    b.push_back(static_cast<uint8_t>(ts >> 22));
    b.push_back(static_cast<uint8_t>(((ts >> 14) & 0xFE) | 1));
    b.push_back(static_cast<uint8_t>(ts >> 7));
    b.push_back(static_cast<uint8_t>(((ts << 1) & 0xFE) | 1));
}

// One pack holding one packet: `sub` < 0 for video, else the private stream's
// sub-stream id; the payload is taken from `data` at `at`.
void put_pack(Bytes& out, int sub, const Bytes& data, size_t& at, int64_t pts, size_t most) {
    const size_t start = out.size();
    const uint8_t pack[14] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};
    out.insert(out.end(), pack, pack + 14);
    const int head = 9 + 5 + (sub >= 0 ? 4 : 0);
    // A full pack carries 2048 - 14 - 14 = 2020 bytes of video, or 2016 of a private stream, whose
    // packets have 4 more header bytes.
    const size_t room = PACK - 14 - head;
    size_t n = std::min({room, data.size() - at, most});
    // A short packet leaves room for a padding packet's header.
    if (n < room && room - n < 6) n = room - 6;
    // The length leaves out the 6 bytes of start code and length field: a full video packet has 14
    // - 6 + 2020 = 2028.
    const size_t len = head - 6 + n;
    out.insert(out.end(), {0, 0, 1, static_cast<uint8_t>(sub >= 0 ? 0xBD : 0xE0), static_cast<uint8_t>(len >> 8),
                           static_cast<uint8_t>(len), 0x81, 0x80, 5});
    put_ts(out, 2, pts);
    if (sub >= 0) out.insert(out.end(), {static_cast<uint8_t>(sub), 0, 0, 0});
    out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    at += n;
    // A short last packet is followed by padding up to the pack's end.
    const size_t used = out.size() - start;
    // The gap is at least 6 bytes here, thanks to the cut above, so pad cannot go below zero. With
    // 1000 bytes of video, 1028 are used and pad is 1014.
    if (used < PACK) {
        const size_t pad = PACK - used - 6;
        out.insert(out.end(), {0, 0, 1, 0xBE, static_cast<uint8_t>(pad >> 8), static_cast<uint8_t>(pad)});
        out.insert(out.end(), pad, 0xFF);
    }
}

}  // namespace

Bytes PssMux(const Bytes& video, const PssAudioDesc audio[2], int pictures, double audio_lead) {
    const double seconds = std::max(pictures, 1) * 1001.0 / 30000.0;
    // The extra 4096 samples let the sound run on past the last picture.
    const int samples = static_cast<int>(seconds * PSS_AUDIO_RATE) + 4096;
    Bytes a[2];
    for (int c = 0; c < 2; c++)
        if (audio && audio[c].type) a[c] = PssAudioStream(audio[c], samples);
    size_t at_v = 0, at_a[2] = {0, 0};
    Bytes out;
    for (;;) {
        // The stream furthest behind in time goes next.
        double tv = video.empty() || at_v >= video.size() ? 1e9 : seconds * at_v / video.size();
        // -1 stands for video, 0 and 1 for a sound track, and -2 for nothing left to send.
        int pick = tv < 1e9 ? -1 : -2;
        double best = tv;
        for (int c = 0; c < 2; c++) {
            if (a[c].empty() || at_a[c] >= a[c].size()) continue;
            // The lead makes sound look further behind than it is, so it is sent earlier: with a
            // lead of 0.5, sound for 1.0 s competes with video for 0.5 s.
            const double ta = seconds * at_a[c] / a[c].size() - audio_lead;
            if (ta < best) {
                best = ta;
                pick = c;
            }
        }
        if (pick == -2) break;
        // In 90 kHz ticks, starting 0.1 s in: a time of 0.5 gives 45000 + 9000 = 54000. Negative
        // times, which the lead can cause, count as 0.
        const int64_t pts = static_cast<int64_t>(std::max(best, 0.0) * 90000) + 9000;
        // A video packet holds at most about one picture, so that small
        // pictures do not run far ahead of their sound.
        if (pick < 0) put_pack(out, -1, video, at_v, pts, std::max<size_t>(video.size() / std::max(pictures, 1), 64));
        else put_pack(out, (audio[pick].type == 1 ? 0xA0 : 0x90) + pick, a[pick], at_a[pick], pts, PACK);
    }
    out.insert(out.end(), {0, 0, 1, 0xB9});
    return out;
}

// Zero bytes (the stream's stuffing) before each picture's start code, so
// that every picture takes at least `least` bytes as a real movie's would:
// the player hands the decoder whole 2048-byte blocks, and a stream of tiny
// pictures would make it wait for many pictures' data at once.
Bytes PssStuffPictures(const Bytes& es, size_t least) {
    Bytes out;
    out.reserve(es.size() * 2);
    size_t picture = SIZE_MAX;   // where the current picture began in `out`
    for (size_t i = 0; i < es.size(); i++) {
        const bool code = i + 4 <= es.size() && es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1;
        // These codes end a picture: the next picture, a sequence header, the sequence end and a
        // group header. Slice codes lie inside a picture and must not trigger stuffing.
        if (code && (es[i + 3] == 0x00 || es[i + 3] == 0xB3 || es[i + 3] == 0xB7 || es[i + 3] == 0xB8)) {
            // A picture of 1000 bytes with a least of 4096 gets 3096 zeros.
            if (picture != SIZE_MAX && out.size() - picture < least) out.insert(out.end(), least - (out.size() - picture), 0);
            // Only a picture code starts a new count, so headers between pictures are not stuffed.
            picture = es[i + 3] == 0x00 ? out.size() : SIZE_MAX;
        }
        out.push_back(es[i]);
    }
    return out;
}

// The stuffing must come before the mux, which works out its times and packet limits from the
// video's final size. If encoding fails the video is empty, and only the sound, if there is some,
// and the end code are written.
Bytes PssBuild(const MovieDesc& desc, const PssAudioDesc audio[2], double audio_lead) {
    return PssMux(PssStuffPictures(MovieEncode(desc), 4096), audio, desc.pictures, audio_lead);
}

}  // namespace mk
