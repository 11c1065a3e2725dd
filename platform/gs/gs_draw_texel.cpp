// Texels: the CLUT expanded to 32 bits, the general path's sampler (every
// format, wrap mode, filter and level), and a texture as the fast loops
// read it.
#include "platform/gs/gs_draw_internal.h"

namespace gsdraw {
namespace {

inline uint32_t expand16(uint32_t t, const Texture& x) { return expand16(t, x.ta0, x.ta1, x.aem); }
inline uint32_t expand24(uint32_t t, const Texture& x) { return expand24(t, x.ta0, x.aem); }

}  // namespace

// The CLUT expanded to 32 bits, indexed by the texel's byte: for the 4-bit
// indices in the top byte of a 32-bit texel (PSMT4HL, PSMT4HH) every byte
// value maps to the entry of its low or high nibble, so every kind that
// reads a byte reads the table alike.
const uint32_t* palette(int cpsm, uint32_t csa, const Texture& x) {
    bool c16 = cpsm == GS_PSMCT16 || cpsm == GS_PSMCT16S;
    const uint32_t nib = x.kind == TK4HL ? 1 : x.kind == TK4HH ? 2 : 0;
    uint64_t key = uint64_t{csa} | uint64_t{c16} << 5 | uint64_t{nib} << 6 | uint64_t{x.ta0} << 8 |
                   uint64_t{x.ta1} << 16 | uint64_t{x.aem} << 24;
    if (work.pal_valid && work.pal_key == key && !std::memcmp(work.pal_clut, GsClut(), sizeof work.pal_clut))
        return work.pal;
    work.gen++;
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t k = csa * 16 + (nib == 1 ? i & 15 : nib == 2 ? i >> 4 : i);
        work.pal[i] = c16 ? expand16(GsClutEntry16(k), x) : GsClutEntry32(k);
    }
    work.pal_key = key;
    std::memcpy(work.pal_clut, GsClut(), sizeof work.pal_clut);
    work.pal_valid = true;
    return work.pal;
}

namespace {

inline uint32_t texel(const Texture& x, const Level& lv, uint32_t u, uint32_t v) {
    const uint8_t* m = mem();
    uint32_t a = lv.at(u, v);
    switch (x.kind) {
    case TK32: return rd32(m, a);
    case TK24: return expand24(rd32(m, a), x);
    case TK16: return expand16(rd16(m, a), x);
    case TK8: return x.pal[m[a]];
    case TK4: return x.pal[(m[a >> 1] >> ((a & 1) * 4)) & 15];
    default: return x.pal[m[a + 3]];   // PSMT8H, PSMT4HL, PSMT4HH (see palette)
    }
}

inline int wrap(int i, int mode, int size_log2, int lo, int hi) {
    switch (mode) {
    case 0: return i & ((1 << size_log2) - 1);
    case 1: return i < 0 ? 0 : i >= (1 << size_log2) ? (1 << size_log2) - 1 : i;
    case 2: return i < lo ? lo : i > hi ? hi : i;
    default: return (i & lo) | hi;
    }
}

// u, v in sixteenths of a texel of the level.
uint32_t sample(const Texture& x, int level, int u, int v, bool bilinear) {
    const Level& lv = x.lv[level];
    int minu = x.minu >> level, maxu = x.maxu >> level, minv = x.minv >> level, maxv = x.maxv >> level;
    if (x.wms == 3) minu = x.minu, maxu = x.maxu;
    if (x.wmt == 3) minv = x.minv, maxv = x.maxv;
    if (!bilinear) {
        uint32_t iu = static_cast<uint32_t>(wrap(u >> 4, x.wms, lv.tw, minu, maxu));
        uint32_t iv = static_cast<uint32_t>(wrap(v >> 4, x.wmt, lv.th, minv, maxv));
        return texel(x, lv, iu, iv);
    }
    int bu = u - 8, bv = v - 8;
    int fu = bu & 15, fv = bv & 15;
    int u0 = bu >> 4, v0 = bv >> 4;
    // A neighbour of weight 0 is not read (see fast_tap1).
    uint32_t iu0 = static_cast<uint32_t>(wrap(u0, x.wms, lv.tw, minu, maxu));
    uint32_t iu1 = fu ? static_cast<uint32_t>(wrap(u0 + 1, x.wms, lv.tw, minu, maxu)) : iu0;
    uint32_t iv0 = static_cast<uint32_t>(wrap(v0, x.wmt, lv.th, minv, maxv));
    uint32_t iv1 = fv ? static_cast<uint32_t>(wrap(v0 + 1, x.wmt, lv.th, minv, maxv)) : iv0;
    uint32_t c00 = texel(x, lv, iu0, iv0), c10 = texel(x, lv, iu1, iv0);
    uint32_t c01 = texel(x, lv, iu0, iv1), c11 = texel(x, lv, iu1, iv1);
    uint32_t w00 = (16 - fu) * (16 - fv), w10 = fu * (16 - fv), w01 = (16 - fu) * fv, w11 = fu * fv;
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t c = ((c00 >> s) & 255) * w00 + ((c10 >> s) & 255) * w10 + ((c01 >> s) & 255) * w01 +
                     ((c11 >> s) & 255) * w11;
        out |= (c >> 8) << s;
    }
    return out;
}

inline uint32_t lerp_texel(uint32_t a, uint32_t b, int f16) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t c = ((a >> s) & 255) * static_cast<uint32_t>(16 - f16) + ((b >> s) & 255) * static_cast<uint32_t>(f16);
        out |= (c >> 4) << s;
    }
    return out;
}

}  // namespace

// The texel colour for one pixel: S, T, Q for STQ texturing, else U and V in
// sixteenths.
uint32_t texture(const State& st, float s, float t, float q, int u16, int v16) {
    const Texture& x = st.tex;
    if (!x.need_lod) {
        if (st.fst) return sample(x, 0, u16, v16, x.mag_bilinear);
        float iq = q != 0 ? 1.0f / q : 1e30f;
        return sample(x, 0, fixed16(s * iq * static_cast<float>(1 << x.lv[0].tw)),
                      fixed16(t * iq * static_cast<float>(1 << x.lv[0].th)), x.mag_bilinear);
    }
    double lod;
    if (!x.lcm && !st.fst) {
        float aq = std::fabs(q);
        lod = (aq > 0 ? -std::log2(aq) : 64.0) * static_cast<double>(1 << x.l) + x.k;
    } else {
        lod = x.k;
    }
    bool bilinear = lod < 0 ? x.mag_bilinear : x.min_bilinear;
    auto at_level = [&](int level) {
        if (st.fst) return sample(x, level, u16 >> level, v16 >> level, bilinear);
        float iq = q != 0 ? 1.0f / q : 1e30f;
        return sample(x, level, fixed16(s * iq * static_cast<float>(1 << x.lv[level].tw)),
                      fixed16(t * iq * static_cast<float>(1 << x.lv[level].th)), bilinear);
    };
    if (!x.mip || lod < 0) return at_level(0);
    if (x.mmin == 2 || x.mmin == 4) {
        int level = static_cast<int>(std::floor(lod + 0.5));
        return at_level(level < 0 ? 0 : level > x.mxl ? x.mxl : level);
    }
    double fl = std::floor(lod);
    if (fl >= x.mxl) return at_level(x.mxl);
    int l0 = static_cast<int>(fl);
    int f16 = static_cast<int>((lod - fl) * 16.0);
    return lerp_texel(at_level(l0), at_level(l0 + 1), f16);
}

int fast_kind(int kind) {
    switch (kind) {
    case TK32:
    case TK24:
    case TK16:
    case TK8:
    case TK4: return kind;
    case TK8H:
    case TK4HL:
    case TK4HH: return TK8;
    default: return -1;
    }
}

FastTex fast_tex(const Texture& x) {
    FastTex f;
    f.l = x.lv[0];
    f.pal = x.pal;
    f.m = mem();
    f.ta0 = x.ta0, f.ta1 = x.ta1, f.aem = x.aem;
    // The index in a 32-bit texel's top byte read as an 8-bit texel: its
    // address is 4-aligned, so adding 3 never crosses the end of memory.
    if (fast_kind(x.kind) == TK8 && x.kind != TK8) f.l.base += 3;
    auto axis = [](int mode, int size_log2, int lo, int hi, bool& clamp, int& a, int& b) {
        int max = (1 << size_log2) - 1;
        switch (mode) {
        case 0: clamp = false, a = max, b = 0; break;
        case 1: clamp = true, a = 0, b = max; break;
        case 2: clamp = true, a = lo, b = hi; break;
        default: clamp = false, a = lo, b = hi; break;
        }
    };
    axis(x.wms, f.l.tw, x.minu, x.maxu, f.uclamp, f.ua, f.ub);
    axis(x.wmt, f.l.th, x.minv, x.maxv, f.vclamp, f.va, f.vb);
    f.tws = static_cast<float>(1 << f.l.tw);
    f.ths = static_cast<float>(1 << f.l.th);
    return f;
}

}  // namespace gsdraw
