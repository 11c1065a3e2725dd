#include "platform/gs/gif.h"

#include <emmintrin.h>

#include <bit>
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

// Whole loops of that list, decoded without the per-descriptor dispatch; the
// writes are those packed() would make, in the same order.
void vertices(Path& p, int path, const uint8_t* in, size_t n) {
    constexpr size_t RUN = 16;
    GsVertexWrite run[RUN];
    while (n) {
        size_t k = n < RUN ? n : RUN;
        for (size_t i = 0; i < k; i++, in += 48) {
            // Word by word: one copy of the whole vertex would go through
            // the stack.
            uint64_t q[6];
            for (int j = 0; j < 6; j++) std::memcpy(&q[j], in + 8 * j, 8);
            p.q = static_cast<uint32_t>(q[1]);
            // The low byte of each RGBA word, packed in four steps (no word
            // exceeds 255 once masked, so neither pack saturates).
            __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), _mm_set1_epi32(0xff));
            c = _mm_packs_epi32(c, c);
            uint64_t rgba = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
            uint64_t lo = q[4], hi = q[5];
            run[i].st = q[0];
            run[i].rgbaq = rgba | (static_cast<uint64_t>(p.q) << 32);
            run[i].xyz = (lo & 0xffff) | (((lo >> 32) & 0xffff) << 16) | (((hi >> 4) & 0xffffff) << 32) |
                         (((hi >> 36) & 0xff) << 56);
            run[i].xyz_reg = (hi >> 47) & 1 ? GS_XYZF3 : GS_XYZF2;
        }
        GsRegWriteVertices(run, k, path);
        n -= k;
    }
}

}  // namespace

void GifPathWrite(int path, const void* data, size_t qwc) {
    if (path < GIF_PATH1 || path > GIF_PATH3) EeHalt("GIF: no PATH%d", path);
    Path& p = work.path[path];
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (qwc) {
        if (p.nloop && p.flg == GIF_IMAGE) {
            size_t n = qwc < p.nloop ? qwc : p.nloop;
            GsImageWrite(path, in, n);
            p.nloop -= static_cast<uint32_t>(n);
            in += n * 16;
            qwc -= n;
            continue;
        }
        if (p.nloop && p.flg == GIF_PACKED && p.reg == 0 && p.nreg == 3 && (p.regs & 0xfff) == VERTEX_LIST &&
            qwc >= 3) {
            size_t n = qwc / 3 < p.nloop ? qwc / 3 : p.nloop;
            vertices(p, path, in, n);
            p.nloop -= static_cast<uint32_t>(n);
            in += n * 48;
            qwc -= n * 3;
            continue;
        }
        uint64_t lo, hi;
        std::memcpy(&lo, in, 8);
        std::memcpy(&hi, in + 8, 8);
        in += 16;
        qwc--;
        if (!p.nloop) tag(p, path, lo, hi);
        else if (p.flg == GIF_PACKED) packed(p, path, lo, hi);
        else reglist(p, path, lo, hi);
    }
}

void GifReset() { std::memset(&work, 0, sizeof work); }

uint32_t EeGifStatRead() { return 0; }
void EeGifStatWrite(uint32_t) {}
