#include "platform/gs/gif.h"

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"

namespace {

// reg and nreg are not neighbours: a test of both right after a tag set them
// would be one wide load over two narrow stores, which cannot be forwarded.
struct Path {
    uint32_t nloop;   // loops left in the current primitive; 0 = the next quadword is a tag
    uint32_t flg;
    uint32_t nreg;
    uint32_t q;       // the current Q (float bits), reset to 1.0 by every tag
    uint64_t regs;    // the descriptors, four bits each
    uint32_t reg;     // next descriptor of the loop
};

struct GifWork {
    Path path[4];
};

GifWork work;

constexpr uint32_t ONE = 0x3f800000u;

void tag(Path& p, int path, uint64_t lo, uint64_t hi) {
    p.nloop = static_cast<uint32_t>(lo & 0x7fff);
    if (!p.nloop) return;   // nothing follows; only EOP would matter
    p.flg = static_cast<uint32_t>((lo >> 58) & 3);
    if (p.flg == 3) p.flg = GIF_IMAGE;
    p.nreg = static_cast<uint32_t>(lo >> 60);
    if (!p.nreg) p.nreg = 16;
    p.regs = hi;
    p.reg = 0;
    p.q = ONE;
    if (p.flg == GIF_PACKED && ((lo >> 46) & 1)) GsRegWrite(GS_PRIM, (lo >> 47) & 0x7ff, path);
}

void next_descriptor(Path& p) {
    if (++p.reg < p.nreg) return;
    p.reg = 0;
    p.nloop--;
}

void packed(Path& p, int path, uint64_t lo, uint64_t hi) {
    int desc = static_cast<int>((p.regs >> (4 * p.reg)) & 15);
    switch (desc) {
    case GIF_REG_PRIM:
        GsRegWrite(GS_PRIM, lo & 0x7ff, path);
        break;
    case GIF_REG_RGBAQ: {
        uint64_t rgba = (lo & 0xff) | (((lo >> 32) & 0xff) << 8) | ((hi & 0xff) << 16) | (((hi >> 32) & 0xff) << 24);
        GsRegWrite(GS_RGBAQ, rgba | (static_cast<uint64_t>(p.q) << 32), path);
        break;
    }
    case GIF_REG_ST:
        p.q = static_cast<uint32_t>(hi);
        GsRegWrite(GS_ST, lo, path);
        break;
    case GIF_REG_UV:
        GsRegWrite(GS_UV, (lo & 0x3fff) | (((lo >> 32) & 0x3fff) << 16), path);
        break;
    case GIF_REG_XYZF2: {
        uint64_t v = (lo & 0xffff) | (((lo >> 32) & 0xffff) << 16) | (((hi >> 4) & 0xffffff) << 32) |
                     (((hi >> 36) & 0xff) << 56);
        GsRegWrite((hi >> 47) & 1 ? GS_XYZF3 : GS_XYZF2, v, path);
        break;
    }
    case GIF_REG_XYZ2: {
        uint64_t v = (lo & 0xffff) | (((lo >> 32) & 0xffff) << 16) | ((hi & 0xffffffff) << 32);
        GsRegWrite((hi >> 47) & 1 ? GS_XYZ3 : GS_XYZ2, v, path);
        break;
    }
    case GIF_REG_TEX0_1:
    case GIF_REG_TEX0_2:
    case GIF_REG_CLAMP_1:
    case GIF_REG_CLAMP_2:
    case GIF_REG_XYZF3:
    case GIF_REG_XYZ3:
        GsRegWrite(desc, lo, path);
        break;
    case GIF_REG_FOG:
        GsRegWrite(GS_FOG, ((hi >> 36) & 0xff) << 56, path);
        break;
    case GIF_REG_AD:
        GsRegWrite(static_cast<int>(hi & 0xff), lo, path);
        break;
    default:   // 0xB reserved, 0xF NOP
        break;
    }
    next_descriptor(p);
}

void reglist(Path& p, int path, uint64_t lo, uint64_t hi) {
    for (uint64_t value : {lo, hi}) {
        int desc = static_cast<int>((p.regs >> (4 * p.reg)) & 15);
        if (desc == GIF_REG_AD) EeHalt("GIF PATH%d: A+D descriptor in a REGLIST primitive", path);
        if (desc != GIF_REG_NOP) GsRegWrite(desc, value, path);
        next_descriptor(p);
        if (!p.nloop) return;   // an odd count leaves the upper half as padding
    }
}

// The list almost every model vertex is sent with: ST, RGBAQ, XYZF2.
constexpr uint64_t VERTEX_LIST = GIF_REG_ST | (GIF_REG_RGBAQ << 4) | (GIF_REG_XYZF2 << 8);

// Decoded vertices not yet handed to the GS. Consecutive packets of that
// list continue one run, since their tags (without PRIM) write nothing; the
// run goes to the GS before any other write of the path and at the end of
// each delivery, so the GS sees the writes in their order.
struct Run {
    static constexpr size_t MAX = 32;
    GsVertexWrite v[MAX];
    size_t n;
};

void flush(Run& r, int path) {
    if (!r.n) return;
    GsRegWriteVertices(r.v, r.n, path);
    r.n = 0;
}

// One loop of that list, decoded without the per-descriptor dispatch; the
// writes are those packed() would make. The vertex is built as two 16-byte
// halves in registers (ST and RGBAQ; XYZ and its register); `st` keeps its
// ST quadword, whose Q is the path's from then on.
[[gnu::always_inline]] inline void vertex_of(Run& r, const uint8_t* in, __m128i& st) {
    static_assert(sizeof(GsVertexWrite) == 32 && offsetof(GsVertexWrite, rgbaq) == 8 &&
                  offsetof(GsVertexWrite, xyz) == 16 && offsetof(GsVertexWrite, xyz_reg) == 24);
    const __m128i byte = _mm_set1_epi32(0xff), z24 = _mm_setr_epi32(0, 0, 0xffffff, 0);
    st = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // The low byte of each RGBA word, packed in two steps (no word exceeds
    // 255 once masked, so neither pack saturates), then Q.
    __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), byte);
    c = _mm_packs_epi32(c, c);
    c = _mm_packus_epi16(c, c);
    __m128i rgbaq = _mm_unpacklo_epi32(c, _mm_shuffle_epi32(st, _MM_SHUFFLE(2, 2, 2, 2)));
    // X and Y: the low 16 bits of each; Z: bits 4-27; F: bits 4-11.
    __m128i xyzf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
    __m128i xy = _mm_shufflelo_epi16(xyzf, _MM_SHUFFLE(3, 1, 2, 0));
    __m128i sh = _mm_srli_epi32(xyzf, 4);
    __m128i zf = _mm_or_si128(_mm_and_si128(sh, z24), _mm_srli_si128(_mm_slli_epi32(sh, 24), 4));
    __m128i xyz = _mm_unpacklo_epi32(xy, _mm_shuffle_epi32(zf, _MM_SHUFFLE(2, 2, 2, 2)));
    uint32_t f;
    std::memcpy(&f, in + 44, 4);
    int reg = (f >> 15) & 1 ? GS_XYZF3 : GS_XYZF2;
    GsVertexWrite& v = r.v[r.n++];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v), _mm_unpacklo_epi64(st, rgbaq));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v) + 1, _mm_unpacklo_epi64(xyz, _mm_cvtsi32_si128(reg)));
}

// After the last loop of a packet of that list: whether the next quadword is
// the tag of another packet of that list (packed, with loops, no PRIM) and a
// loop after it. Such a tag writes nothing (see tag()), so the run goes on
// past it; it is taken here.
[[gnu::always_inline]] inline bool list_goes_on(Path& p, int path, const uint8_t*& in, size_t& qwc) {
    if (p.nloop || qwc < 4) return false;
    uint64_t lo, hi;
    std::memcpy(&lo, in, 8);
    std::memcpy(&hi, in + 8, 8);
    if (!(lo & 0x7fff) || ((lo >> 46) & 1) || ((lo >> 58) & 3) != GIF_PACKED || (lo >> 60) != 3 ||
        (hi & 0xfff) != VERTEX_LIST)
        return false;
    tag(p, path, lo, hi);
    in += 16, qwc--;
    return true;
}

// The loops of the current packet that the delivery holds, taken from it.
[[gnu::always_inline]] inline size_t take_loops(Path& p, size_t& qwc) {
    size_t n = qwc / 3 < p.nloop ? qwc / 3 : p.nloop;
    p.nloop -= static_cast<uint32_t>(n);
    qwc -= 3 * n;
    return n;
}

// The path's Q is the last ST's; returns the quadwords taken from `start`.
[[gnu::always_inline]] inline size_t list_done(Path& p, __m128i st, const uint8_t* start, const uint8_t* in) {
    p.q = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(st, _MM_SHUFFLE(2, 2, 2, 2))));
    return static_cast<size_t>(in - start) / 16;
}

// Whole loops of that list, as vertex_of makes them, over the tags of
// further packets of it. Returns the quadwords taken.
size_t vertices(Path& p, Run& r, int path, const uint8_t* in, size_t qwc) {
    const uint8_t* start = in;
    __m128i st = _mm_setzero_si128();
    do {
        size_t n = take_loops(p, qwc);
        for (size_t i = 0; i < n; i++, in += 48) {
            if (r.n == Run::MAX) flush(r, path);
            vertex_of(r, in, st);
        }
    } while (list_goes_on(p, path, in, qwc));
    return list_done(p, st, start, in);
}

// vertices two loops a step with AVX2, where the CPU has it (chosen at run
// time): each 128-bit half makes one vertex by vertex_of's steps, which
// all stay inside their half. The register word: bit 15 of the XYZF2
// quadword's last word makes XYZF2 (4) XYZF3 (12).
static_assert(GS_XYZF2 == 4 && GS_XYZF3 == 12);
// The quadword at `a` in the low half, the next loop's in the high half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i two(const uint8_t* a) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(a + 48), reinterpret_cast<const __m128i*>(a));
}

[[gnu::target("avx2")]] size_t vertices_wide(Path& p, Run& r, int path, const uint8_t* in, size_t qwc) {
    const __m256i byte = _mm256_set1_epi32(0xff), z24 = _mm256_setr_epi32(0, 0, 0xffffff, 0, 0, 0, 0xffffff, 0);
    const __m256i bit3 = _mm256_setr_epi32(0, 0, 0, 8, 0, 0, 0, 8), xyzf2 = _mm256_setr_epi32(0, 0, 0, 4, 0, 0, 0, 4);
    const uint8_t* start = in;
    __m128i st = _mm_setzero_si128();
    do {
        size_t n = take_loops(p, qwc);
        for (; n >= 2; n -= 2, in += 96) {
            if (r.n + 2 > Run::MAX) flush(r, path);   // where a run ends does not matter to the GS
            const __m256i st2 = two(in);
            __m256i c = _mm256_and_si256(two(in + 16), byte);
            c = _mm256_packs_epi32(c, c);
            c = _mm256_packus_epi16(c, c);
            const __m256i rgbaq = _mm256_unpacklo_epi32(c, _mm256_shuffle_epi32(st2, _MM_SHUFFLE(2, 2, 2, 2)));
            const __m256i xyzf = two(in + 32);
            const __m256i xy = _mm256_shufflelo_epi16(xyzf, _MM_SHUFFLE(3, 1, 2, 0));
            const __m256i sh = _mm256_srli_epi32(xyzf, 4);
            const __m256i zf =
                _mm256_or_si256(_mm256_and_si256(sh, z24), _mm256_srli_si256(_mm256_slli_epi32(sh, 24), 4));
            const __m256i xyz = _mm256_unpacklo_epi32(xy, _mm256_shuffle_epi32(zf, _MM_SHUFFLE(2, 2, 2, 2)));
            const __m256i reg =
                _mm256_srli_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(xyzf, 12), bit3), xyzf2), 4);
            const __m256i h0 = _mm256_unpacklo_epi64(st2, rgbaq), h1 = _mm256_blend_epi32(xyz, reg, 0xcc);
            GsVertexWrite* v = r.v + r.n;
            r.n += 2;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(v), _mm256_permute2x128_si256(h0, h1, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + 1), _mm256_permute2x128_si256(h0, h1, 0x31));
            st = _mm256_extracti128_si256(st2, 1);
        }
        if (n) {   // an odd loop
            if (r.n == Run::MAX) flush(r, path);
            vertex_of(r, in, st);
            in += 48;
        }
    } while (list_goes_on(p, path, in, qwc));
    return list_done(p, st, start, in);
}

struct Simd {
    bool avx2 = __builtin_cpu_supports("avx2");
    bool wide = true;   // use it (tests compare both)
};
Simd simd;

}  // namespace

void GifPathWrite(int path, const void* data, size_t qwc) {
    if (path < GIF_PATH1 || path > GIF_PATH3) EeHalt("GIF: no PATH%d", path);
    Path& p = work.path[path];
    const uint8_t* in = static_cast<const uint8_t*>(data);
    Run run;
    run.n = 0;
    while (qwc) {
        // Image data, and A+D loops as packed() takes them, a quadword a
        // loop: the delivery's loops in one call.
        const bool image = p.flg == GIF_IMAGE;
        if (p.nloop && (image || (p.flg == GIF_PACKED && p.nreg == 1 && (p.regs & 15) == GIF_REG_AD))) {
            flush(run, path);
            size_t n = qwc < p.nloop ? qwc : p.nloop;
            if (image)
                GsImageWrite(path, in, n);
            else
                GsRegWriteAD(in, n, path);
            p.nloop -= static_cast<uint32_t>(n);
            in += n * 16;
            qwc -= n;
            continue;
        }
        if (p.nloop && p.flg == GIF_PACKED && p.reg == 0 && p.nreg == 3 && (p.regs & 0xfff) == VERTEX_LIST &&
            qwc >= 3) {
            size_t used =
                simd.avx2 && simd.wide ? vertices_wide(p, run, path, in, qwc) : vertices(p, run, path, in, qwc);
            in += used * 16;
            qwc -= used;
            continue;
        }
        uint64_t lo, hi;
        std::memcpy(&lo, in, 8);
        std::memcpy(&hi, in + 8, 8);
        in += 16;
        qwc--;
        if (!p.nloop) {
            if ((lo >> 46) & 1) flush(run, path);   // the tag writes PRIM
            tag(p, path, lo, hi);
            continue;
        }
        flush(run, path);
        if (p.flg == GIF_PACKED) packed(p, path, lo, hi);
        else reglist(p, path, lo, hi);
    }
    flush(run, path);
}

void GifReset() { std::memset(&work, 0, sizeof work); }

bool GifSetWideSimd(bool on) {
    simd.wide = on;
    return simd.avx2 && on;
}

uint32_t EeGifStatRead() { return 0; }
void EeGifStatWrite(uint32_t) {}
