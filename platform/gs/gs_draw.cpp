#include "platform/gs/gs_draw.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "platform/gs/gs_mem.h"

namespace {

// The memory the rasteriser draws into: no wait for queued drawing.
inline uint8_t* mem() { return GsMemRaw(); }

// ---- Addresses ----
//
// Each layout keeps the page offset of every pixel of a page (bytes, or
// nibbles for PSMT4), read once from gs_mem so both modules agree by
// construction. A row of a span then costs one look-up and an add per pixel.

struct Layout {
    const uint16_t* table;
    uint8_t ws, hs;   // log2 of the page size
    bool wide;        // 128-pixel pages: BW / 2 across
    bool nibble;
    bool quads;       // every aligned group of four pixels of a row lies at +0, 4, 16, 20 bytes
    bool halves;      // 16-bit: pixel x + 8 of an aligned group of sixteen sits 2 bytes after pixel x
    bool pairs;       // 32-bit: rows 2k and 2k + 1 of an aligned group of eight fill 64 bytes (PAIR_AT),
                      // rows 4k + 2 and 4k + 3 the next 64
};

enum { L32, L16, L16S, L8, L4, LZ32, LZ16, LZ16S, L_COUNT };

// The pages of the 32-bit and 16-bit layouts (frame and Z alike), as log2
// of their width and height in pixels: the textured steps build them in.
constexpr uint8_t WS32 = 6, HS32 = 5, WS16 = 6, HS16 = 6;

struct Tables {
    uint16_t t32[64 * 32], t16[64 * 64], t16s[64 * 64], t8[128 * 64], t4[128 * 128];
    uint16_t z32[64 * 32], z16[64 * 64], z16s[64 * 64];
    Layout l[L_COUNT];
};

void fill_table(uint16_t* t, int psm, uint32_t w, uint32_t h) {
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) t[y * w + x] = static_cast<uint16_t>(GsMemAddress(psm, 0, w / 64, x, y));
}

// Whether the row loops may take a layout's rows four pixels at a time
// (one look-up, then fixed offsets): checked on the table itself.
bool quads_of(const uint16_t* t, uint32_t w, uint32_t h) {
    for (uint32_t i = 0; i < w * h; i += 4)
        if (t[i + 1] != t[i] + 4 || t[i + 2] != t[i] + 16 || t[i + 3] != t[i] + 20) return false;
    return true;
}

bool halves_of(const uint16_t* t, uint32_t w, uint32_t h) {
    for (uint32_t i = 0; i < w * h; i += 16)
        for (uint32_t j = 0; j < 8; j++)
            if (t[i + j + 8] != t[i + j] + 2) return false;
    return true;
}

// Byte offsets of the pixels of an aligned group of eight in rows 2k and
// 2k + 1 of a 32-bit layout, from the group's first byte: pairs of pixels,
// the two rows alternating.
constexpr uint16_t PAIR_AT[2][8] = {{0, 4, 16, 20, 32, 36, 48, 52}, {8, 12, 24, 28, 40, 44, 56, 60}};

bool pairs_of(const uint16_t* t, uint32_t w, uint32_t h) {
    for (uint32_t y = 0; y < h; y += 2)
        for (uint32_t x = 0; x < w; x += 8) {
            uint32_t b = t[y * w + x];
            if (b % 64 || (y % 4 == 2 && b != t[(y - 2) * w + x] + 64u)) return false;
            for (uint32_t r = 0; r < 2; r++)
                for (uint32_t k = 0; k < 8; k++)
                    if (t[(y + r) * w + x + k] != b + PAIR_AT[r][k]) return false;
        }
    return true;
}

const Tables& tables() {
    static const Tables* t = [] {
        static Tables s;
        fill_table(s.t32, GS_PSMCT32, 64, 32);
        fill_table(s.t16, GS_PSMCT16, 64, 64);
        fill_table(s.t16s, GS_PSMCT16S, 64, 64);
        fill_table(s.t8, GS_PSMT8, 128, 64);
        fill_table(s.t4, GS_PSMT4, 128, 128);
        fill_table(s.z32, GS_PSMZ32, 64, 32);
        fill_table(s.z16, GS_PSMZ16, 64, 64);
        fill_table(s.z16s, GS_PSMZ16S, 64, 64);
        s.l[L32] = {s.t32, WS32, HS32, false, false, quads_of(s.t32, 64, 32), false, pairs_of(s.t32, 64, 32)};
        s.l[L16] = {s.t16, WS16, HS16, false, false, quads_of(s.t16, 64, 64), halves_of(s.t16, 64, 64), false};
        s.l[L16S] = {s.t16s, WS16, HS16, false, false, quads_of(s.t16s, 64, 64), halves_of(s.t16s, 64, 64), false};
        s.l[L8] = {s.t8, 7, 6, true, false, quads_of(s.t8, 128, 64), false, false};
        s.l[L4] = {s.t4, 7, 7, true, true, false, false, false};
        s.l[LZ32] = {s.z32, WS32, HS32, false, false, quads_of(s.z32, 64, 32), false, pairs_of(s.z32, 64, 32)};
        s.l[LZ16] = {s.z16, WS16, HS16, false, false, quads_of(s.z16, 64, 64), halves_of(s.z16, 64, 64), false};
        s.l[LZ16S] = {s.z16s, WS16, HS16, false, false, quads_of(s.z16s, 64, 64), halves_of(s.z16s, 64, 64), false};
        return &s;
    }();
    return *t;
}

int layout_of(int psm) {
    switch (psm) {
    case GS_PSMCT32:
    case GS_PSMCT24:
    case GS_PSMT8H:
    case GS_PSMT4HL:
    case GS_PSMT4HH: return L32;
    case GS_PSMCT16: return L16;
    case GS_PSMCT16S: return L16S;
    case GS_PSMT8: return L8;
    case GS_PSMT4: return L4;
    case GS_PSMZ32:
    case GS_PSMZ24: return LZ32;
    case GS_PSMZ16: return LZ16;
    case GS_PSMZ16S: return LZ16S;
    default: return -1;
    }
}

// One row of a buffer: the address of x is base + (x >> ws) * page + row[x & wmask].
struct Row {
    const uint16_t* row;
    uint32_t base, page, wmask, amask;
    uint8_t ws;
    bool quads, halves;
    uint32_t at(uint32_t x) const { return (base + (x >> ws) * page + row[x & wmask]) & amask; }
};

struct Buffer {
    const Layout* l;
    uint32_t bp, across;
    Row row(uint32_t y) const {
        uint32_t page = l->nibble ? 16384 : 8192;
        uint32_t unit = l->nibble ? 512 : 256;
        Row r;
        r.row = l->table + ((y & ((1u << l->hs) - 1)) << l->ws);
        r.base = bp * unit + (y >> l->hs) * across * page;
        r.page = page;
        r.wmask = (1u << l->ws) - 1;
        r.amask = l->nibble ? 2 * GS_MEM_SIZE - 1 : GS_MEM_SIZE - 1;
        r.ws = l->ws;
        r.quads = l->quads;
        r.halves = l->halves;
        return r;
    }
};

Buffer buffer(int psm, uint32_t bp, uint32_t bw) {
    const Layout* l = &tables().l[layout_of(psm)];
    return Buffer{l, bp, l->wide ? bw >> 1 : bw};
}

inline uint32_t rd32(const uint8_t* m, uint32_t a) {
    uint32_t v;
    std::memcpy(&v, m + a, 4);
    return v;
}
inline uint16_t rd16(const uint8_t* m, uint32_t a) {
    uint16_t v;
    std::memcpy(&v, m + a, 2);
    return v;
}
inline void wr32(uint8_t* m, uint32_t a, uint32_t v) { std::memcpy(m + a, &v, 4); }
inline void wr16(uint8_t* m, uint32_t a, uint16_t v) { std::memcpy(m + a, &v, 2); }

// ---- Decoded state ----

enum { SZ32, SZ24, SZ16 };   // how a frame or Z pixel is stored

int storage_of(int psm) {
    switch (psm) {
    case GS_PSMCT24:
    case GS_PSMZ24: return SZ24;
    case GS_PSMCT16:
    case GS_PSMCT16S:
    case GS_PSMZ16:
    case GS_PSMZ16S: return SZ16;
    default: return SZ32;
    }
}

// The greatest depth a Z buffer of a storage kind holds.
constexpr uint32_t zmax_of(int kind) { return kind == SZ16 ? 0xffff : kind == SZ24 ? 0xffffff : 0xffffffffu; }

bool frame_psm(int psm) {
    switch (psm) {
    case GS_PSMCT32:
    case GS_PSMCT24:
    case GS_PSMCT16:
    case GS_PSMCT16S:
    case GS_PSMZ32:
    case GS_PSMZ24:
    case GS_PSMZ16:
    case GS_PSMZ16S: return true;
    default: return false;
    }
}

enum { TK32, TK24, TK16, TK8, TK4, TK8H, TK4HL, TK4HH };

// A mip level with its addressing resolved, so a texel costs a look-up.
struct Level {
    const uint16_t* table;
    uint32_t base, rowpages, page, amask, wm, hm;
    uint8_t ws, hs;
    bool quads;
    int tw, th;   // log2 size
    uint32_t at(uint32_t u, uint32_t v) const {
        return (base + (v >> hs) * rowpages + (u >> ws) * page + table[((v & hm) << ws) | (u & wm)]) & amask;
    }
};

Level level(const Buffer& b, int tw, int th) {
    Level l;
    l.table = b.l->table;
    l.page = b.l->nibble ? 16384 : 8192;
    l.base = b.bp * (b.l->nibble ? 512 : 256);
    l.rowpages = b.across * l.page;
    l.amask = b.l->nibble ? 2 * GS_MEM_SIZE - 1 : GS_MEM_SIZE - 1;
    l.ws = b.l->ws;
    l.hs = b.l->hs;
    l.quads = b.l->quads;
    l.wm = (1u << l.ws) - 1;
    l.hm = (1u << l.hs) - 1;
    l.tw = tw;
    l.th = th;
    return l;
}

struct Texture {
    int kind;
    Level lv[7];
    int mxl;
    int wms, wmt;
    int minu, maxu, minv, maxv;
    bool tcc;
    int tfx;
    uint32_t ta0, ta1;
    bool aem;
    bool lcm;
    int l;
    double k;
    bool mag_bilinear, min_bilinear;
    int mmin;
    bool mip;        // levels above 0 are used
    bool need_lod;   // the filter or the level depends on the LOD
    const uint32_t* pal;
};

struct FastTex {
    Level l;
    const uint32_t* pal;
    const uint8_t* m;
    bool uclamp, vclamp;   // else AND / OR
    int ua, ub, va, vb;    // clamp bounds, or AND mask and OR value
    float tws, ths;
};

FastTex fast_tex(const Texture& x) {
    FastTex f;
    f.l = x.lv[0];
    f.pal = x.pal;
    f.m = mem();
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

struct Span;
struct Grad;
struct Tri;

// The frame's part of a pixel, shared by the fast loops: blending (unless
// the span showed it leaves the source colour as it is), dithering, clamp or
// wrap, FBA and the store in the frame's format.
struct PixelOut {
    int ba, bb, bc, bd, fix;
    bool pabe, colclamp, blend;
    uint32_t fba;
    int dm[4];
};

// The state as the fast loops read it, copied out once: stores into local
// memory may alias any byte, which would make the compiler reload the state
// at every pixel.
struct FastConst {
    int tfx;
    bool tcc, zwrite, fge, ate;
    int ztst, atst, aref, afail;
    uint32_t zmax;
    int fog_r, fog_g, fog_b;
};

// The texture as sample4 reads it, in lanes (see tex_lanes).
struct TexLanes {
    __m128i ua, ub, va, vb;   // clamp bounds, or AND mask and OR value
    __m128i wm, hm, across, base;
    __m128i ws, hs, ps;       // shift counts
    bool uclamp, vclamp;
};

// A frame or Z buffer's rows as the textured steps address them (see row_base).
struct RowBase {
    const uint16_t* table;
    uint32_t base, stride;
};

// What the textured steps (tri_stq) read of a state, made once when it is
// decoded rather than per triangle: the fast loops' constants, the frame's
// part for Gouraud triangles (whose alpha is not fixed, so it depends on the
// state alone; flat ones make their own), the texture in lanes, and the
// frame and Z rows.
struct StqConst {
    FastConst c;
    PixelOut o;
    TexLanes lanes;
    __m128 tws, ths;
    __m128i tmask, fogc, fix;   // lanes the colour keeps; FOGCOL and FIX in 16-bit lanes
    int64_t zadd;               // the depth test as z + zadd > zold (see tri_stq)
    RowBase fr, zr;
};

struct State {
    // Coverage
    int32_t ofx, ofy;
    int sx0, sx1, sy0, sy1;
    int scanmsk;
    // Shading and texture
    bool iip, tme, fge, fst;
    Texture tex;
    uint32_t fogcol;
    // Tests
    bool ate;
    int atst, aref, afail;
    bool date, datm;
    bool zte;
    int ztst;
    // Buffers
    Buffer fb, zb;
    int fst_kind, zs_kind;
    uint32_t fbmsk;
    bool zwrite;
    uint32_t zmax;
    // Blending and output
    bool abe;
    int ba, bb, bc, bd;
    int fix;
    bool pabe, fba, colclamp, dither;
    int dm[4][4];
    // The span loop chosen for this state, and its texture resolved once.
    void (*fill)(const State&, Span&);
    void (*tri)(const State&, const Tri&);   // a whole triangle
    bool holds;                              // tri may hold triangles back (see Held)
    FastTex ftex;
    // The alpha test and Z write as the fast loops see them (see pick).
    bool fast_ate, fast_zwrite;
    int fast_afail;
    // Frame, Z buffer and texture lie apart (see buffers_apart).
    bool apart;
    // Textured sprites that may copy texels row by row, else null.
    bool (*sprite)(const State&, int, int, int, int, double*, const double*, const Grad&);
    StqConst stq;   // made when apart
};

// ---- Work ----

constexpr int KEY_COUNT = 20;

struct GsDrawWork {
    bool disabled;
    uint64_t prims, pixels;
    // The palette of indexed textures, expanded once per CLUT state.
    uint32_t pal[256];
    uint16_t pal_clut[512];   // the CLUT buffer it was expanded from
    uint64_t pal_key;
    bool pal_valid;
    bool general_only;
    // The last decoded state and the register values it came from.
    State state;
    uint64_t key[KEY_COUNT];
    bool state_valid, state_ok;
    // The state was decoded (or checked) from the GS's own registers, and
    // none that it depends on has been written since.
    bool live_clean;
    // Counts decodes and palette expansions: a queued primitive keeps a copy
    // of the state when this has moved since the last copy.
    uint64_t gen;
};

GsDrawWork work;

// ---- Bands ----
//
// With worker threads the rows are dealt out in bands of eight (whole 8 x 8
// blocks, so no two threads share a cache line): band b belongs to tile
// b mod T. A worker takes the next tile not yet taken and draws every
// queued primitive that reaches it, in order, only on the tile's rows, so a
// pixel sees the same operations in the same order as when one thread draws
// everything. There are more tiles than workers, so a worker the host
// leaves waiting holds up little.

constexpr int BAND_SHIFT = 3;

struct Band {
    int k = 0, n = 1;   // tile k of n
};
thread_local Band t_band;
// Pixels written by this thread, added to the count by whoever drew.
thread_local uint64_t t_pixels;

inline bool in_band(int y) {
    return t_band.n == 1 || (static_cast<unsigned>(y) >> BAND_SHIFT) % static_cast<unsigned>(t_band.n) ==
                                static_cast<unsigned>(t_band.k);
}

// ---- Texels ----

inline uint32_t expand16(uint32_t t, const Texture& x) {
    uint32_t r = (t & 0x1f) << 3, g = ((t >> 5) & 0x1f) << 3, b = ((t >> 10) & 0x1f) << 3;
    uint32_t a = (t & 0x8000) ? x.ta1 : (x.aem && !(t & 0x7fff)) ? 0 : x.ta0;
    return r | g << 8 | b << 16 | a << 24;
}

inline uint32_t expand24(uint32_t t, const Texture& x) {
    t &= 0xffffff;
    return t | ((x.aem && !t) ? 0 : x.ta0) << 24;
}

const uint32_t* palette(int cpsm, uint32_t csa, const Texture& x) {
    bool c16 = cpsm == GS_PSMCT16 || cpsm == GS_PSMCT16S;
    uint64_t key = uint64_t{csa} | uint64_t{c16} << 5 | uint64_t{x.ta0} << 8 | uint64_t{x.ta1} << 16 |
                   uint64_t{x.aem} << 24;
    if (work.pal_valid && work.pal_key == key && !std::memcmp(work.pal_clut, GsClut(), sizeof work.pal_clut))
        return work.pal;
    work.gen++;
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t k = csa * 16 + i;
        work.pal[i] = c16 ? expand16(GsClutEntry16(k), x) : GsClutEntry32(k);
    }
    work.pal_key = key;
    std::memcpy(work.pal_clut, GsClut(), sizeof work.pal_clut);
    work.pal_valid = true;
    return work.pal;
}

inline uint32_t texel(const Texture& x, const Level& lv, uint32_t u, uint32_t v) {
    const uint8_t* m = mem();
    uint32_t a = lv.at(u, v);
    switch (x.kind) {
    case TK32: return rd32(m, a);
    case TK24: return expand24(rd32(m, a), x);
    case TK16: return expand16(rd16(m, a), x);
    case TK8: return x.pal[m[a]];
    case TK4: return x.pal[(m[a >> 1] >> ((a & 1) * 4)) & 15];
    case TK8H: return x.pal[m[a + 3]];
    case TK4HL: return x.pal[m[a + 3] & 15];
    default: return x.pal[m[a + 3] >> 4];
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

// A texture coordinate in sixteenths, kept inside int range (Q = 0 and wild
// coordinates give huge or NaN values).
inline int fixed16(float u) {
    float f = u * 16.0f;
    if (!(f > -1048576.0f)) return -1048576;
    if (f > 1048576.0f) return 1048576;
    int i = static_cast<int>(f);
    return i > f ? i - 1 : i;
}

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

// ---- Pixels ----

enum { AR, AG, AB, AA, AZ, AF, AS, AT, AQ, AU, AV, ATTRS };

inline int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
inline int colour(double v) { return clamp255(static_cast<int>(std::floor(v + 1.0 / 1024))); }

inline bool alpha_test(int atst, int a, int ref) {
    switch (atst) {
    case 0: return false;
    case 1: return true;
    case 2: return a < ref;
    case 3: return a <= ref;
    case 4: return a == ref;
    case 5: return a >= ref;
    case 6: return a > ref;
    default: return a != ref;
    }
}

// A stored frame pixel as 32-bit RGBA.
inline uint32_t frame_rgba(int kind, uint32_t p) {
    if (kind == SZ16)
        return (p & 0x1f) << 3 | ((p >> 5) & 0x1f) << 11 | ((p >> 10) & 0x1f) << 19 | ((p & 0x8000) ? 0x80000000u : 0);
    return p;
}

// Interpolated values in 16.16 fixed point: colour, fog, Z and UV step as
// integers; S, T and Q as floats.
enum { FR, FG, FB, FA, FF, FZ, FU, FV, FIXED };

// Clamped so that a span of 2048 steps cannot overflow: only degenerate
// slivers have larger gradients.
inline int64_t fixed_of(double f, double limit) {
    if (!(f > -limit)) return static_cast<int64_t>(-limit);
    if (f > limit) return static_cast<int64_t>(limit);
    return static_cast<int64_t>(f + (f < 0 ? -0.5 : 0.5));
}
inline int64_t to_fixed(double v, double limit) { return fixed_of(v * 65536.0, limit); }

inline int channel(int64_t v) { return v < 0 ? 0 : v >= (int64_t{256} << 16) ? 255 : static_cast<int>(v >> 16); }

// The texture function under a flat colour: MODULATE by 0x80 (1.0) in every
// channel leaves the texel as it is, so it draws as DECAL.
inline int flat_tfx(int tfx, int r, int g, int b, int a) {
    return tfx == 0 && r == 0x80 && g == 0x80 && b == 0x80 && a == 0x80 ? 1 : tfx;
}

// One clipped span: pixels xa .. xb-1 of row y with the attributes at xa and
// their step per pixel.
struct Span {
    int y, xa, xb;
    int64_t fv[FIXED], fd[FIXED];
    float s, ds, t, dt, q, dq;
};

// The general loop: every format and state.
void span_general(const State& st, Span& sp) {
    int y = sp.y, xa = sp.xa, xb = sp.xb;
    int64_t* fv = sp.fv;
    const int64_t* fd = sp.fd;
    float s = sp.s, ds = sp.ds, t = sp.t, dt = sp.dt, q = sp.q, dq = sp.dq;
    uint8_t* m = mem();
    Row frow = st.fb.row(static_cast<uint32_t>(y));
    Row zrow = st.zb.row(static_cast<uint32_t>(y));
    const int* dm = st.dm[y & 3];
    uint64_t written = 0;
    for (int x = xa; x < xb; x++) {
        if (x != xa) {
            for (int k = 0; k < FIXED; k++) fv[k] += fd[k];
            s += ds, t += dt, q += dq;
        }
        int r = channel(fv[FR]), g = channel(fv[FG]), b = channel(fv[FB]), a = channel(fv[FA]);
        if (st.tme) {
            uint32_t tx = texture(st, s, t, q, static_cast<int>(fv[FU] >> 16), static_cast<int>(fv[FV] >> 16));
            int tr = tx & 255, tg = (tx >> 8) & 255, tb = (tx >> 16) & 255, ta = tx >> 24;
            int av = a;
            switch (st.tex.tfx) {
            case 0:
                r = clamp255((r * tr) >> 7), g = clamp255((g * tg) >> 7), b = clamp255((b * tb) >> 7);
                if (st.tex.tcc) a = clamp255((a * ta) >> 7);
                break;
            case 1:
                r = tr, g = tg, b = tb;
                if (st.tex.tcc) a = ta;
                break;
            default:
                r = clamp255(((r * tr) >> 7) + av), g = clamp255(((g * tg) >> 7) + av),
                b = clamp255(((b * tb) >> 7) + av);
                if (st.tex.tcc) a = st.tex.tfx == 2 ? clamp255(ta + av) : ta;
                break;
            }
        }
        if (st.fge) {
            int f = channel(fv[FF]);
            r = (f * r + (255 - f) * static_cast<int>(st.fogcol & 255)) >> 8;
            g = (f * g + (255 - f) * static_cast<int>((st.fogcol >> 8) & 255)) >> 8;
            b = (f * b + (255 - f) * static_cast<int>((st.fogcol >> 16) & 255)) >> 8;
        }
        bool fbw = true, zbw = st.zwrite;
        uint32_t msk = st.fbmsk;
        if (st.ate && !alpha_test(st.atst, a, st.aref)) {
            switch (st.afail) {
            case 0: continue;
            case 1: zbw = false; break;
            case 2: fbw = false; break;
            default:
                zbw = false;
                if (st.fst_kind == SZ32) msk |= 0xff000000u;
                break;
            }
        }
        uint32_t fa = frow.at(static_cast<uint32_t>(x));
        uint32_t old = st.fst_kind == SZ16 ? rd16(m, fa) : rd32(m, fa);
        if (st.date && st.fst_kind != SZ24) {
            bool msb = st.fst_kind == SZ16 ? (old & 0x8000) != 0 : (old >> 31) != 0;
            if (msb != st.datm) continue;
        }
        if (st.zte) {
            uint32_t za = zrow.at(static_cast<uint32_t>(x));
            int64_t zf = fv[FZ] >> 16;
            uint32_t z = zf < 0 ? 0 : zf > st.zmax ? st.zmax : static_cast<uint32_t>(zf);
            uint32_t zold = st.zs_kind == SZ16 ? rd16(m, za) : st.zs_kind == SZ24 ? rd32(m, za) & 0xffffff : rd32(m, za);
            bool pass;
            switch (st.ztst) {
            case 0: pass = false; break;
            case 1: pass = true; break;
            case 2: pass = z >= zold; break;
            default: pass = z > zold; break;
            }
            if (!pass) continue;
            if (zbw) {
                if (st.zs_kind == SZ16)
                    wr16(m, za, static_cast<uint16_t>(z));
                else if (st.zs_kind == SZ24)
                    wr32(m, za, (rd32(m, za) & 0xff000000u) | z);
                else
                    wr32(m, za, z);
            }
        }
        if (!fbw) continue;
        uint32_t cd = frame_rgba(st.fst_kind, old);
        if (st.abe && !(st.pabe && a < 0x80)) {
            int cs[3] = {r, g, b};
            int cdv[3] = {static_cast<int>(cd & 255), static_cast<int>((cd >> 8) & 255), static_cast<int>((cd >> 16) & 255)};
            int ad = st.fst_kind == SZ24 ? 0x80 : static_cast<int>(cd >> 24);
            int c = st.bc == 0 ? a : st.bc == 1 ? ad : st.fix;
            int out[3];
            for (int i = 0; i < 3; i++) {
                int va = st.ba == 0 ? cs[i] : st.ba == 1 ? cdv[i] : 0;
                int vb = st.bb == 0 ? cs[i] : st.bb == 1 ? cdv[i] : 0;
                int vd = st.bd == 0 ? cs[i] : st.bd == 1 ? cdv[i] : 0;
                out[i] = (((va - vb) * c) >> 7) + vd;
            }
            r = out[0], g = out[1], b = out[2];
        }
        if (st.dither) {
            int d = dm[x & 3];
            r += d, g += d, b += d;
        }
        if (st.colclamp) {
            r = clamp255(r), g = clamp255(g), b = clamp255(b);
        } else {
            r &= 255, g &= 255, b &= 255;
        }
        if (st.fba) a |= 0x80;
        uint32_t px = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
                      static_cast<uint32_t>(a) << 24;
        px = (px & ~msk) | (cd & msk);
        if (st.fst_kind == SZ16) {
            uint32_t h = ((px >> 3) & 0x1f) | ((px >> 11) & 0x1f) << 5 | ((px >> 19) & 0x1f) << 10 | (px >> 31) << 15;
            wr16(m, fa, static_cast<uint16_t>(h));
        } else if (st.fst_kind == SZ24) {
            wr32(m, fa, (old & 0xff000000u) | (px & 0xffffff));
        } else {
            wr32(m, fa, px);
        }
        written++;
    }
    t_pixels += written;
}

// The common cases: a PSMCT32 frame without masks, tests other than depth,
// fog or dithering; an 8-bit or 32-bit texture sampled at level 0. Everything
// the loop reads is copied into locals first: stores into local memory may
// alias any byte, which would make the compiler reload the state each pixel.
inline uint32_t fast_wrap(int i, bool clamp, int a, int b) {
    if (clamp) return static_cast<uint32_t>(i < a ? a : i > b ? b : i);
    return static_cast<uint32_t>((i & a) | b);
}

// The filter's second tap on an axis, after the first (i0 = tap i): none of
// weight 0 is read, so a copy's taps stay inside the rows and columns it
// covers and a copy into the buffer that follows its texture can be drawn
// in bands (see sprite_texture_pages). Its product was 0: no value changes.
inline uint32_t fast_tap1(uint32_t i0, int i, uint32_t frac, bool clamp, int a, int b) {
    return frac ? fast_wrap(i + 1, clamp, a, b) : i0;
}

// The texel at byte address a: a CLUT entry for 8-bit textures.
template <int TK>
[[gnu::always_inline]] inline uint32_t texel_at(const FastTex& f, uint32_t a) {
    if constexpr (TK == TK8)
        return f.pal[f.m[a]];
    else
        return rd32(f.m, a);
}

template <int TK>
inline uint32_t fast_texel(const FastTex& f, uint32_t u, uint32_t v) {
    return texel_at<TK>(f, f.l.at(u, v));
}

template <int TK, bool BIL>
[[gnu::always_inline]] inline uint32_t fast_sample(const FastTex& f, int u, int v) {
    if constexpr (!BIL) {
        return fast_texel<TK>(f, fast_wrap(u >> 4, f.uclamp, f.ua, f.ub), fast_wrap(v >> 4, f.vclamp, f.va, f.vb));
    } else {
        int bu = u - 8, bv = v - 8;
        uint32_t fu = static_cast<uint32_t>(bu & 15), fv = static_cast<uint32_t>(bv & 15);
        int u0 = bu >> 4, v0 = bv >> 4;
        uint32_t iu0 = fast_wrap(u0, f.uclamp, f.ua, f.ub), iu1 = fast_tap1(iu0, u0, fu, f.uclamp, f.ua, f.ub);
        uint32_t iv0 = fast_wrap(v0, f.vclamp, f.va, f.vb), iv1 = fast_tap1(iv0, v0, fv, f.vclamp, f.va, f.vb);
        // The two rows and two columns are resolved once each.
        const Level& l = f.l;
        uint32_t r0 = l.base + (iv0 >> l.hs) * l.rowpages, r1 = l.base + (iv1 >> l.hs) * l.rowpages;
        uint32_t t0 = (iv0 & l.hm) << l.ws, t1 = (iv1 & l.hm) << l.ws;
        uint32_t p0 = (iu0 >> l.ws) * l.page, p1 = (iu1 >> l.ws) * l.page;
        uint32_t k0 = iu0 & l.wm, k1 = iu1 & l.wm;
        auto get = [&](uint32_t row, uint32_t trow, uint32_t col, uint32_t k) {
            return texel_at<TK>(f, (row + col + l.table[trow | k]) & l.amask);
        };
        uint32_t c00 = get(r0, t0, p0, k0), c10 = get(r0, t0, p1, k1);
        uint32_t c01 = get(r1, t1, p0, k0), c11 = get(r1, t1, p1, k1);
        uint32_t w00 = (16 - fu) * (16 - fv), w10 = fu * (16 - fv), w01 = (16 - fu) * fv, w11 = fu * fv;
        // Two channels at a time: red and blue, then green and alpha.
        uint32_t rb = ((c00 & 0xff00ff) * w00 + (c10 & 0xff00ff) * w10 + (c01 & 0xff00ff) * w01 +
                       (c11 & 0xff00ff) * w11) >> 8 & 0xff00ff;
        uint32_t ga = (((c00 >> 8) & 0xff00ff) * w00 + ((c10 >> 8) & 0xff00ff) * w10 + ((c01 >> 8) & 0xff00ff) * w01 +
                       ((c11 >> 8) & 0xff00ff) * w11) & 0xff00ff00;
        return rb | ga;
    }
}

// A textured sprite row with a constant V (FST, flat, no depth test, no fog
// or alpha test): the texture rows are resolved once for the span, and a
// bilinear filter whose horizontal weight stays 0 (U stepping whole texels
// from a texel centre, as a 1:1 copy does) reads two texels, not four.
// Same arithmetic as fast_sample, so the same pixels.
template <int TK, bool BIL, bool TWO>
[[gnu::always_inline]] inline uint32_t row_sample(const FastTex& f, uint32_t r0, uint32_t t0, uint32_t r1, uint32_t t1,
                                                  uint32_t fv, int u) {
    const Level& l = f.l;
    auto get = [&](uint32_t row, uint32_t trow, uint32_t iu) {
        return texel_at<TK>(f, (row + (iu >> l.ws) * l.page + l.table[trow | (iu & l.wm)]) & l.amask);
    };
    if constexpr (!BIL) {
        return get(r0, t0, fast_wrap(u >> 4, f.uclamp, f.ua, f.ub));
    } else {
        int bu = u - 8;
        int u0 = bu >> 4;
        uint32_t iu0 = fast_wrap(u0, f.uclamp, f.ua, f.ub);
        uint32_t c00 = get(r0, t0, iu0), c01 = get(r1, t1, iu0);
        if constexpr (TWO) {
            // The weights are 16 (16 - fv) and 16 fv: the common 16 comes out
            // of the shift and the mask, exactly.
            uint32_t rb = ((c00 & 0xff00ff) * (16 - fv) + (c01 & 0xff00ff) * fv) >> 4 & 0xff00ff;
            uint32_t ga = (((c00 >> 8) & 0xff00ff) * (16 - fv) + ((c01 >> 8) & 0xff00ff) * fv) << 4 & 0xff00ff00;
            return rb | ga;
        } else {
            uint32_t fu = static_cast<uint32_t>(bu & 15);
            uint32_t iu1 = fast_tap1(iu0, u0, fu, f.uclamp, f.ua, f.ub);
            uint32_t c10 = get(r0, t0, iu1), c11 = get(r1, t1, iu1);
            uint32_t w00 = (16 - fu) * (16 - fv), w10 = fu * (16 - fv), w01 = (16 - fu) * fv, w11 = fu * fv;
            uint32_t rb = ((c00 & 0xff00ff) * w00 + (c10 & 0xff00ff) * w10 + (c01 & 0xff00ff) * w01 +
                           (c11 & 0xff00ff) * w11) >> 8 & 0xff00ff;
            uint32_t ga = (((c00 >> 8) & 0xff00ff) * w00 + ((c10 >> 8) & 0xff00ff) * w10 +
                           ((c01 >> 8) & 0xff00ff) * w01 + ((c11 >> 8) & 0xff00ff) * w11) & 0xff00ff00;
            return rb | ga;
        }
    }
}

// The texture functions the fast loops take: MODULATE (tfx 0) or DECAL.
[[gnu::always_inline]] inline void modulate_or_decal(uint32_t tx, int tfx, bool tcc, int& r, int& g, int& b, int& a) {
    int tr = tx & 255, tg = (tx >> 8) & 255, tb = (tx >> 16) & 255, ta = tx >> 24;
    if (tfx == 0) {
        r = clamp255((r * tr) >> 7), g = clamp255((g * tg) >> 7), b = clamp255((b * tb) >> 7);
        if (tcc) a = clamp255((a * ta) >> 7);
    } else {
        r = tr, g = tg, b = tb;
        if (tcc) a = ta;
    }
}

template <int FK, bool ABE>
[[gnu::always_inline]] inline void put_pixel(uint8_t* m, uint32_t addr, const PixelOut& o, int x, int r, int g, int b,
                                             int a) {
    if constexpr (ABE) {
        if (o.blend && !(o.pabe && a < 0x80)) {
            uint32_t cd = FK == SZ16 ? frame_rgba(SZ16, rd16(m, addr)) : rd32(m, addr);
            int c = o.bc == 0 ? a : o.bc == 1 ? static_cast<int>(cd >> 24) : o.fix;
            // Per channel in registers: an array here would live on the stack.
            auto mix = [&](int cs, int cdv) {
                int va = o.ba == 0 ? cs : o.ba == 1 ? cdv : 0;
                int vb = o.bb == 0 ? cs : o.bb == 1 ? cdv : 0;
                int vd = o.bd == 0 ? cs : o.bd == 1 ? cdv : 0;
                return (((va - vb) * c) >> 7) + vd;
            };
            r = mix(r, static_cast<int>(cd & 255)), g = mix(g, static_cast<int>((cd >> 8) & 255)),
            b = mix(b, static_cast<int>((cd >> 16) & 255));
            if constexpr (FK != SZ16) {
                if (o.colclamp)
                    r = clamp255(r), g = clamp255(g), b = clamp255(b);
                else
                    r &= 255, g &= 255, b &= 255;
            }
        }
    }
    uint32_t a32 = static_cast<uint32_t>(a) << 24 | o.fba;
    if constexpr (FK == SZ16) {
        int d = o.dm[x & 3];
        r += d, g += d, b += d;
        if (o.colclamp)
            r = clamp255(r), g = clamp255(g), b = clamp255(b);
        else
            r &= 255, g &= 255, b &= 255;
        wr16(m, addr, static_cast<uint16_t>(r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 | (a32 >> 31) << 15));
    } else {
        wr32(m, addr, static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 | a32);
    }
}

// Whether blending leaves the source colour as it is for every pixel of a
// span whose alpha is a: A = Cs with B = D and a weight of exactly 1.0, or
// A = B with D = Cs. The result is then in 0..255, so clamp and wrap agree.
inline bool blend_is_source(const State& st, int a, bool a_fixed) {
    int c = st.bc == 0 ? (a_fixed ? a : -1) : st.bc == 2 ? st.fix : -1;
    return (st.ba == 0 && st.bb == st.bd && c == 128) || (st.ba == st.bb && st.bd == 0);
}

PixelOut pixel_out(const State& st, int y, int a, bool a_fixed) {
    PixelOut o;
    o.ba = st.ba, o.bb = st.bb, o.bc = st.bc, o.bd = st.bd, o.fix = st.fix;
    o.pabe = st.pabe, o.colclamp = st.colclamp;
    o.blend = st.abe && !blend_is_source(st, a, a_fixed);
    o.fba = st.fba ? 0x80u << 24 : 0;
    for (int i = 0; i < 4; i++) o.dm[i] = st.dither ? st.dm[y & 3][i] : 0;
    return o;
}

constexpr int FIXED_FROM[FIXED] = {AR, AG, AB, AA, AF, AZ, AU, AV};

// The step per pixel of a primitive's attributes, converted once.
struct Grad {
    const double* d;
    int64_t fd[FIXED];
};

Grad grad(const double* dval) {
    Grad g;
    g.d = dval;
    for (int k = 0; k < FIXED; k++) g.fd[k] = to_fixed(dval[FIXED_FROM[k]], 0x1p40);
    return g;
}

inline bool row_drawn(const State& st, int y) {
    if (st.scanmsk == 2 && !(y & 1)) return false;
    if (st.scanmsk == 3 && (y & 1)) return false;
    return in_band(y);
}

// No row masked or another thread's.
inline bool every_row(const State& st) { return st.scanmsk < 2 && t_band.n == 1; }

constexpr int MAX_COPY = 256;   // widest span the copy loops take
constexpr int NO_DITHER[4] = {};

// Visits pixels x0 .. x0 + n - 1 of a buffer row a page run at a time, the
// run's page resolved and wrapped once: one(i, p) for pixel x0 + i at p, or
// group(i, p, t) for the aligned group of G (4 or 16) from x0 + i, p its
// page and t the row table at its first pixel: the four pixels of a quad lie
// at p + t[0] + 0, 4, 16 and 20 (one look-up for four). A page that reaches
// past the end of memory goes pixel by pixel, each address wrapped.
template <int G = 4, class P, class One, class Group>
[[gnu::always_inline]] inline void row_walk(const Row& r, P* m, int x0, int n, One one, Group group) {
    for (int i = 0; i < n;) {
        uint32_t x = static_cast<uint32_t>(x0 + i);
        uint32_t pb = (r.base + (x >> r.ws) * r.page) & r.amask;
        int k = static_cast<int>(x & r.wmask), run = static_cast<int>(r.wmask) + 1 - k;
        if (run > n - i) run = n - i;
        const uint16_t* t = r.row + k;
        int j = 0;
        if (r.quads && pb + r.page <= GS_MEM_SIZE) {
            P* p = m + pb;
            for (; j < run && ((k + j) & (G - 1)); j++) one(i + j, p + t[j]);
            for (; j + G <= run; j += G) group(i + j, p, t + j);
            for (; j < run; j++) one(i + j, p + t[j]);
        } else {
            for (; j < run; j++) one(i + j, m + ((pb + t[j]) & r.amask));
        }
        i += run;
    }
}

// A texture row read in order: n texels from column iu0 on, no wrap.
template <int TK>
inline void fetch_row(const FastTex& f, uint32_t rbase, uint32_t trow, int iu0, int n, uint32_t* out) {
    const Level& l = f.l;
    const Row r{l.table + trow, rbase, l.page, l.wm, l.amask, l.ws, l.quads, false};
    const uint32_t* pal = f.pal;
    row_walk(
        r, f.m, iu0, n,
        [&](int i, const uint8_t* p) {
            if constexpr (TK == TK8)
                out[i] = pal[*p];
            else
                std::memcpy(out + i, p, 4);
        },
        [&](int i, const uint8_t* pg, const uint16_t* t) {
            const uint8_t* p = pg + *t;
            if constexpr (TK == TK8) {
                out[i] = pal[p[0]], out[i + 1] = pal[p[4]], out[i + 2] = pal[p[16]], out[i + 3] = pal[p[20]];
            } else {
                std::memcpy(out + i, p, 8);
                std::memcpy(out + i + 2, p + 16, 8);
            }
        });
}

// Whether columns lo..hi come through the wrap mode unchanged.
inline bool wrap_keeps(bool clamp, int a, int b, int lo, int hi) {
    if (clamp) return lo >= a && hi <= b;
    return b == 0 && lo >= 0 && hi <= a && (a & (a + 1)) == 0;
}

// Filters n texels of one or two texture rows read in order (ta, tb; V
// weight fv), dithers and packs them four at a time, and stores them at
// pixels x0 on of a frame row. Lane by lane the arithmetic of row_sample and
// put_pixel: the product 16 (16 - fv) c0 + 16 fv c1 shifted right 8 is
// (16 - fv) c0 + fv c1 shifted right 4, and packing with unsigned
// saturation is the 0..255 clamp.
struct CopyOut {
    __m128i keep, orv;   // texel alpha kept (TCC) or replaced, FBA
    bool colclamp;
};

// Eight pixels a step with AVX2, where the CPU has it (chosen at run time):
// the same lane arithmetic as the four-pixel loop below. AVX2 unpacks and
// packs within each 128-bit half, so pixels 4-7 sit where pixels 0-3 sit in
// the other half and take the same dither. Returns the pixels done (a
// multiple of eight); the four-pixel loop does the rest.
struct Simd {
    bool avx2 = __builtin_cpu_supports("avx2");
    bool bmi2 = __builtin_cpu_supports("bmi2");   // the textured steps' AVX2 build uses it too
    bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                  __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    bool planes = avx512 && __builtin_cpu_supports("avx512vbmi");   // planes512
    bool wide = true;     // use AVX2 (tests compare both)
    bool widest = true;   // and AVX-512 where the wide loops have it
};
Simd simd;

template <bool BIL, int FK>
[[gnu::target("avx2")]] int filter_wide(const CopyOut& co, __m128i dlo4, __m128i dhi4, const uint32_t* ta,
                                         const uint32_t* tb, uint32_t fv, int n, uint32_t* out) {
    const __m256i w0 = _mm256_set1_epi16(static_cast<short>(16 - fv)), w1 = _mm256_set1_epi16(static_cast<short>(fv));
    const __m256i zero = _mm256_setzero_si256(), lowbytes = _mm256_set1_epi16(255);
    const __m256i keep = _mm256_broadcastsi128_si256(co.keep), orv = _mm256_broadcastsi128_si256(co.orv);
    const __m256i dlo = _mm256_broadcastsi128_si256(dlo4), dhi = _mm256_broadcastsi128_si256(dhi4);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ta + i));
        __m256i lo, hi;
        if constexpr (BIL) {
            __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tb + i));
            lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), w0),
                                                    _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), w1)), 4);
            hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), w0),
                                                    _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), w1)), 4);
            p = _mm256_packus_epi16(lo, hi);
        }
        __m256i px = _mm256_or_si256(_mm256_and_si256(p, keep), orv);
        if constexpr (FK == SZ16) {
            lo = _mm256_add_epi16(_mm256_unpacklo_epi8(p, zero), dlo);
            hi = _mm256_add_epi16(_mm256_unpackhi_epi8(p, zero), dhi);
            if (!co.colclamp) lo = _mm256_and_si256(lo, lowbytes), hi = _mm256_and_si256(hi, lowbytes);
            __m256i cv = _mm256_packus_epi16(lo, hi);
            __m256i h = _mm256_or_si256(
                _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(cv, 3), _mm256_set1_epi32(0x1f)),
                                _mm256_and_si256(_mm256_srli_epi32(cv, 6), _mm256_set1_epi32(0x3e0))),
                _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(cv, 9), _mm256_set1_epi32(0x7c00)),
                                _mm256_and_si256(_mm256_srli_epi32(px, 16), _mm256_set1_epi32(0x8000))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), h);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), px);
        }
    }
    return i;
}

template <bool BIL, int FK>
void filter_store(uint8_t* m, const CopyOut& co, const int* dm, const uint32_t* ta, const uint32_t* tb, uint32_t fv,
                  const Row& frow, int x0, int n) {
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(16 - fv)), w1 = _mm_set1_epi16(static_cast<short>(fv));
    const __m128i zero = _mm_setzero_si128(), lowbytes = _mm_set1_epi16(255);
    // The dither of four pixels in a row repeats every four pixels.
    auto dither = [&](int k0) {
        short d0 = static_cast<short>(dm[(x0 + k0) & 3]), d1 = static_cast<short>(dm[(x0 + k0 + 1) & 3]);
        return _mm_setr_epi16(d0, d0, d0, 0, d1, d1, d1, 0);
    };
    const __m128i dlo = dither(0), dhi = dither(2);
    alignas(16) uint32_t out[MAX_COPY + 4];
    int i = simd.avx2 && simd.wide ? filter_wide<BIL, FK>(co, dlo, dhi, ta, tb, fv, n, out) : 0;
    for (; i < n; i += 4) {
        __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(ta + i));
        __m128i lo, hi;
        if constexpr (BIL) {
            __m128i q = _mm_load_si128(reinterpret_cast<const __m128i*>(tb + i));
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), w0),
                                              _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), w1)), 4);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), w0),
                                              _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), w1)), 4);
            p = _mm_packus_epi16(lo, hi);
        }
        __m128i px = _mm_or_si128(_mm_and_si128(p, co.keep), co.orv);
        if constexpr (FK == SZ16) {
            lo = _mm_add_epi16(_mm_unpacklo_epi8(p, zero), dlo);
            hi = _mm_add_epi16(_mm_unpackhi_epi8(p, zero), dhi);
            if (!co.colclamp) lo = _mm_and_si128(lo, lowbytes), hi = _mm_and_si128(hi, lowbytes);
            __m128i cv = _mm_packus_epi16(lo, hi);
            __m128i h = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(cv, 3), _mm_set1_epi32(0x1f)),
                                                  _mm_and_si128(_mm_srli_epi32(cv, 6), _mm_set1_epi32(0x3e0))),
                                     _mm_or_si128(_mm_and_si128(_mm_srli_epi32(cv, 9), _mm_set1_epi32(0x7c00)),
                                                  _mm_and_si128(_mm_srli_epi32(px, 16), _mm_set1_epi32(0x8000))));
            _mm_store_si128(reinterpret_cast<__m128i*>(out + i), h);
        } else {
            _mm_store_si128(reinterpret_cast<__m128i*>(out + i), px);
        }
    }
    // Stored a page-row run at a time: the run's page is resolved once.
    auto one = [&](int i, uint8_t* p) {
        if constexpr (FK == SZ16)
            wr16(p, 0, static_cast<uint16_t>(out[i]));
        else
            std::memcpy(p, out + i, 4);
    };
    if constexpr (FK == SZ16) {
        // Pixels x and x + 8 share a word: sixteen pixels are four 8-byte
        // stores.
        if (frow.halves) {
            row_walk<16>(frow, m, x0, n, one, [&](int i, uint8_t* pg, const uint16_t* t) {
                for (int h = 0; h < 8; h += 4) {
                    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i + h));
                    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i + h + 8));
                    __m128i w = _mm_or_si128(lo, _mm_slli_epi32(hi, 16));
                    uint8_t* p = pg + t[h];
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), w);
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(w, 8));
                }
            });
            return;
        }
    }
    row_walk(
        frow, m, x0, n, one,
        [&](int i, uint8_t* pg, const uint16_t* t) {
            uint8_t* p = pg + *t;
            if constexpr (FK == SZ16) {
                wr16(p, 0, static_cast<uint16_t>(out[i]));
                wr16(p, 4, static_cast<uint16_t>(out[i + 1]));
                wr16(p, 16, static_cast<uint16_t>(out[i + 2]));
                wr16(p, 20, static_cast<uint16_t>(out[i + 3]));
            } else {
                std::memcpy(p, out + i, 8);
                std::memcpy(p + 16, out + i + 2, 8);
            }
        });
}

CopyOut copy_out(const State& st, const PixelOut& o, int a) {
    bool tcc = st.tex.tcc;
    CopyOut c;
    c.keep = _mm_set1_epi32(static_cast<int>(0xffffffu | (tcc ? 0xff000000u : 0)));
    c.orv = _mm_set1_epi32(static_cast<int>((tcc ? 0 : static_cast<uint32_t>(a) << 24) | o.fba));
    c.colclamp = o.colclamp;
    return c;
}

// The texture row iv of a copy, read once for the rows that share it.
template <int TK>
struct RowCache {
    int iv[2] = {-1, -1};
    int next = 0;
    alignas(16) uint32_t data[2][MAX_COPY + 4];
    const uint32_t* get(const FastTex& f, int row, int iu0, int n) {
        // The other slot is the next to go, so the row just got stays
        // while the row below it is read.
        for (int i = 0; i < 2; i++)
            if (iv[i] == row) {
                next = i ^ 1;
                return data[i];
            }
        int slot = next;
        next ^= 1;
        iv[slot] = row;
        const Level& l = f.l;
        uint32_t r = static_cast<uint32_t>(row);
        fetch_row<TK>(f, l.base + (r >> l.hs) * l.rowpages, (r & l.hm) << l.ws, iu0, n, data[slot]);
        return data[slot];
    }
};

// A flat textured UV sprite that copies texels one to one (U stepping one
// texel a pixel from a texel centre, no wrap across it, the texel written as
// it is): rows are filtered from texture rows read once each. val, dy and g
// are draw_sprite's; the values each row starts from are the ones span()
// would give. False leaves the sprite to the spans.
template <int TK, bool BIL, int FK>
bool sprite_copy(const State& st, int px0, int px1, int py0, int py1, double* val, const double* dy, const Grad& g) {
    const int n = px1 - px0;
    if (n > MAX_COPY) return false;
    const double* dval = g.d;
    int64_t f[4];
    for (int k = FR; k <= FA; k++) f[k] = to_fixed(val[FIXED_FROM[k]] + dval[FIXED_FROM[k]] * 0, 0x1p50) + 64;
    const int r0 = channel(f[FR]), g0 = channel(f[FG]), b0 = channel(f[FB]), a0 = channel(f[FA]);
    const int tfx = flat_tfx(st.tex.tfx, r0, g0, b0, a0);
    if (tfx != 1 || g.fd[FU] != (int64_t{16} << 16)) return false;
    PixelOut o = pixel_out(st, py0, a0, !st.tex.tcc);
    if (o.blend) return false;
    const int u = static_cast<int>(to_fixed(val[AU] + dval[AU] * 0, 0x1p50) >> 16);
    if (BIL && ((u - 8) & 15) != 0) return false;
    const int iu0 = BIL ? (u - 8) >> 4 : u >> 4;
    FastTex tex = st.ftex;
    uint8_t* m = mem();
    tex.m = m;
    if (!wrap_keeps(tex.uclamp, tex.ua, tex.ub, iu0, iu0 + n - 1)) return false;
    const CopyOut co = copy_out(st, o, a0);
    RowCache<TK> cache;
    for (int y = py0; y < py1; y++, val[AT] += dy[AT], val[AV] += dy[AV]) {
        if (!row_drawn(st, y)) continue;
        int v = static_cast<int>(to_fixed(val[AV] + dval[AV] * 0, 0x1p50) >> 16);
        const uint32_t *ta, *tb = nullptr;
        uint32_t fv = 0;
        if constexpr (BIL) {
            int bv = v - 8;
            fv = static_cast<uint32_t>(bv & 15);
            const uint32_t r0 = fast_wrap(bv >> 4, tex.vclamp, tex.va, tex.vb);
            const uint32_t r1 = fast_tap1(r0, bv >> 4, fv, tex.vclamp, tex.va, tex.vb);
            ta = cache.get(tex, static_cast<int>(r0), iu0, n);
            tb = cache.get(tex, static_cast<int>(r1), iu0, n);
        } else {
            ta = cache.get(tex, static_cast<int>(fast_wrap(v >> 4, tex.vclamp, tex.va, tex.vb)), iu0, n);
        }
        const int* dm = st.dither ? st.dm[y & 3] : NO_DITHER;
        filter_store<BIL, FK>(m, co, dm, ta, tb, fv, st.fb.row(static_cast<uint32_t>(y)), px0, n);
        t_pixels += static_cast<uint64_t>(n);
    }
    return true;
}

using SpriteFn = bool (*)(const State&, int, int, int, int, double*, const double*, const Grad&);

// The same for one span of any primitive whose V does not change along it.
template <int TK, bool BIL, int FK>
bool copy_rows(const State& st, Span& sp, const PixelOut& o, const FastTex& tex, const Row& frow, uint32_t fv,
               const uint32_t* rows, int a) {
    const int n = sp.xb - sp.xa;
    if (n > MAX_COPY) return false;
    int u = static_cast<int>(sp.fv[FU] >> 16);
    int iu0 = BIL ? (u - 8) >> 4 : u >> 4;
    if (!wrap_keeps(tex.uclamp, tex.ua, tex.ub, iu0, iu0 + n - 1)) return false;
    alignas(16) uint32_t ta[MAX_COPY + 4], tb[MAX_COPY + 4];
    fetch_row<TK>(tex, rows[0], rows[1], iu0, n, ta);
    if constexpr (BIL) fetch_row<TK>(tex, rows[2], rows[3], iu0, n, tb);
    filter_store<BIL, FK>(mem(), copy_out(st, o, a), o.dm, ta, tb, fv, frow, sp.xa, n);
    t_pixels += static_cast<uint64_t>(n);
    return true;
}

// The two texture rows (one when not filtering) a constant V reads, with
// its weight: resolved once for a span whose V does not change.
struct TexRows {
    uint32_t r0, t0, r1, t1, fv;
};

template <bool BIL>
TexRows tex_rows(const FastTex& tex, int v) {
    const Level& l = tex.l;
    uint32_t fv = 0, iv0, iv1;
    if constexpr (BIL) {
        int bv = v - 8;
        fv = static_cast<uint32_t>(bv & 15);
        iv0 = fast_wrap(bv >> 4, tex.vclamp, tex.va, tex.vb);
        iv1 = fast_tap1(iv0, bv >> 4, fv, tex.vclamp, tex.va, tex.vb);
    } else {
        iv0 = iv1 = fast_wrap(v >> 4, tex.vclamp, tex.va, tex.vb);
    }
    return {l.base + (iv0 >> l.hs) * l.rowpages, (iv0 & l.hm) << l.ws, l.base + (iv1 >> l.hs) * l.rowpages,
            (iv1 & l.hm) << l.ws, fv};
}

template <int TK, bool BIL, bool ABE, int FK>
void span_sprite_row(const State& st, Span& sp, PixelOut& o, int r, int g, int b, int a, int tfx) {
    const int xa = sp.xa, xb = sp.xb;
    uint8_t* m = mem();
    const Row frow = st.fb.row(static_cast<uint32_t>(sp.y));
    FastTex tex = st.ftex;
    tex.m = m;
    const bool tcc = st.tex.tcc;
    int64_t fu = sp.fv[FU];
    const int64_t du = sp.fd[FU];
    const TexRows tr = tex_rows<BIL>(tex, static_cast<int>(sp.fv[FV] >> 16));
    const uint32_t r0 = tr.r0, t0 = tr.t0, r1 = tr.r1, t1 = tr.t1, fv = tr.fv;
    // U stepping whole texels from a texel centre keeps the horizontal
    // weight at 0 for the whole span.
    const bool two = BIL && du == (int64_t{16} << 16) && ((static_cast<int>(fu >> 16) - 8) & 15) == 0;
    if (tfx == 1 && !o.blend && du == (int64_t{16} << 16) && (two || !BIL) &&
        copy_rows<TK, BIL, FK>(st, sp, o, tex, frow, fv, std::array<uint32_t, 4>{r0, t0, r1, t1}.data(), a))
        return;
    auto run = [&](auto two_taps) {
        constexpr bool TWO = decltype(two_taps)::value;
        for (int px = xa; px < xb; px++, fu += du) {
            uint32_t tx = row_sample<TK, BIL, TWO>(tex, r0, t0, r1, t1, fv, static_cast<int>(fu >> 16));
            int pr = r, pg = g, pb = b, pa = a;
            modulate_or_decal(tx, tfx, tcc, pr, pg, pb, pa);
            put_pixel<FK, ABE>(m, frow.at(static_cast<uint32_t>(px)), o, px, pr, pg, pb, pa);
        }
    };
    if (two)
        run(std::true_type{});
    else
        run(std::false_type{});
    t_pixels += static_cast<uint64_t>(xb - xa);
}

// Two pixels in 16-bit lanes [R G B A R G B A], shared by the four-pixel
// loops. Each pixel's alpha in all four of its lanes:
[[gnu::always_inline]] inline __m128i all_alpha(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff);
}

// The texture function: MODULATE (tfx 0) or DECAL, the alpha lanes from c
// where amask is set (the vertex's alpha without TCC).
[[gnu::always_inline]] inline __m128i tex_fn2(__m128i c, __m128i tx, int tfx, __m128i amask) {
    __m128i v = tfx == 0 ? _mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(c, tx), 7), _mm_set1_epi16(255)) : tx;
    return _mm_or_si128(_mm_andnot_si128(amask, v), _mm_and_si128(amask, c));
}

// The blend ((A - B) C >> 7) + D with weight c, then the clamp or wrap.
// Lane by lane the per-pixel arithmetic: the 32-bit product shifted right 7
// fits 16 bits, so its low half is the product's bits 7 to 22; packing with
// unsigned saturation afterwards is the 0..255 clamp.
[[gnu::always_inline]] inline __m128i blend_lanes(const PixelOut& o, __m128i cs, __m128i cd, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    auto sel = [&](int s) { return s == 0 ? cs : s == 1 ? cd : zero; };
    __m128i d = _mm_sub_epi16(sel(o.ba), sel(o.bb));
    __m128i v = _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(d, c), 7), _mm_slli_epi16(_mm_mulhi_epi16(d, c), 9));
    v = _mm_add_epi16(v, sel(o.bd));
    return o.colclamp ? v : _mm_and_si128(v, _mm_set1_epi16(255));
}

// The blend with each pixel's weight its own As or Ad, or FIX.
[[gnu::always_inline]] inline __m128i blend2(const PixelOut& o, __m128i cs, __m128i cd, __m128i fix) {
    return blend_lanes(o, cs, cd, o.bc == 0 ? all_alpha(cs) : o.bc == 1 ? all_alpha(cd) : fix);
}

// A flat untextured span blended over a 32-bit frame (fades, tints,
// shadows): the frame row is read a page run at a time, blended four pixels
// at a time and stored back.
void flat_blend_row(const Row& frow, const PixelOut& o, int xa, int n, int r, int g, int b, int a) {
    uint8_t* m = mem();
    const __m128i zero = _mm_setzero_si128();
    const __m128i cs = _mm_setr_epi16(static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 0,
                                      static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 0);
    const int cfix = o.bc == 0 ? a : o.fix;
    const __m128i cconst = _mm_set1_epi16(static_cast<short>(cfix));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(a) << 24 | o.fba));
    const __m128i rgb = _mm_set1_epi32(0xffffff);
    // The source alpha is constant: a weight of As is a constant too.
    auto blend = [&](__m128i cd) { return blend_lanes(o, cs, cd, o.bc == 1 ? all_alpha(cd) : cconst); };
    alignas(16) uint32_t px[MAX_COPY + 4];
    uint32_t addr[MAX_COPY + 4];
    for (int c0 = 0; c0 < n; c0 += MAX_COPY) {
        int len = n - c0 < MAX_COPY ? n - c0 : MAX_COPY;
        for (int i = 0; i < len;) {
            uint32_t x = static_cast<uint32_t>(xa + c0 + i);
            uint32_t pb = frow.base + (x >> frow.ws) * frow.page;
            int k = static_cast<int>(x & frow.wmask), run = static_cast<int>(frow.wmask) + 1 - k;
            if (run > len - i) run = len - i;
            for (int j = 0; j < run; j++) {
                addr[i + j] = (pb + frow.row[k + j]) & frow.amask;
                px[i + j] = rd32(m, addr[i + j]);
            }
            i += run;
        }
        for (int i = 0; i < len; i += 4) {
            __m128i cd = _mm_load_si128(reinterpret_cast<const __m128i*>(px + i));
            __m128i out = _mm_packus_epi16(blend(_mm_unpacklo_epi8(cd, zero)), blend(_mm_unpackhi_epi8(cd, zero)));
            _mm_store_si128(reinterpret_cast<__m128i*>(px + i), _mm_or_si128(_mm_and_si128(out, rgb), alpha));
        }
        for (int i = 0; i < len; i++) wr32(m, addr[i], px[i]);
    }
    t_pixels += static_cast<uint64_t>(n);
}

template <int ZK>
[[gnu::always_inline]] inline void write_z(uint8_t* m, uint32_t za, uint32_t old, uint32_t z) {
    if constexpr (ZK == SZ16)
        wr16(m, za, static_cast<uint16_t>(z));
    else
        wr32(m, za, ZK == SZ24 ? (old & 0xff000000u) | z : z);
}

// The bits set in a four-bit mask, from a nibble table: x86-64's baseline
// has no popcnt, and __builtin_popcount is a library call.
inline int count4(int bits) { return static_cast<int>(0x4332322132212110ull >> (4 * bits) & 15); }

// The bytes [lo, hi) a row's pages take for columns x0 .. x0 + n - 1; false
// when they wrap around the end of memory.
inline bool row_span(const Row& r, int x0, int n, uint32_t& lo, uint32_t& hi) {
    lo = r.base + (static_cast<uint32_t>(x0) >> r.ws) * r.page;
    hi = r.base + (static_cast<uint32_t>(x0 + n - 1) >> r.ws) * r.page + r.page;
    return hi <= GS_MEM_SIZE;
}

inline bool apart(uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) { return a1 <= b0 || b1 <= a0; }

// A sprite row over a 32-bit frame with a constant V and Z, U stepping one
// texel a pixel with no wrap inside it (two taps when bilinear), depth-tested
// or blended: the depth test of the row first, then its texture rows read in
// order, filtered, modulated and blended four pixels at a time with SSE2, and
// the pixels that passed stored. Lane by lane the arithmetic of row_sample,
// modulate_or_decal and put_pixel (see flat_blend_row for the blend's
// product). Taking the row in steps changes the order of reads and writes,
// so rows whose frame, Z and texture pages meet are left to the pixel loop.
template <int TK, bool BIL, int ZK>
bool sprite_blend_row(const State& st, const Span& sp, const PixelOut& o, const FastTex& tex, const Row& frow,
                      const TexRows& tr, int r, int g, int b, int a, int tfx) {
    const int xa = sp.xa, n = sp.xb - sp.xa;
    if (n > MAX_COPY || sp.fd[FU] != (int64_t{16} << 16) || (ZK >= 0 && sp.fd[FZ] != 0)) return false;
    const int u = static_cast<int>(sp.fv[FU] >> 16);
    if (BIL && ((u - 8) & 15) != 0) return false;
    const int iu0 = BIL ? (u - 8) >> 4 : u >> 4;
    if (!wrap_keeps(tex.uclamp, tex.ua, tex.ub, iu0, iu0 + n - 1)) return false;
    const Level& l = tex.l;
    const Row zrow = st.zb.row(static_cast<uint32_t>(sp.y));
    uint32_t f0, f1, z0 = 0, z1 = 0, a0, a1, b0, b1;
    const Row ra{l.table + tr.t0, tr.r0, l.page, l.wm, l.amask, l.ws, l.quads, false};
    const Row rb{l.table + tr.t1, tr.r1, l.page, l.wm, l.amask, l.ws, l.quads, false};
    if (!row_span(frow, xa, n, f0, f1) || !row_span(ra, iu0, n, a0, a1) || !row_span(rb, iu0, n, b0, b1) ||
        !apart(f0, f1, a0, a1) || !apart(f0, f1, b0, b1))
        return false;
    if constexpr (ZK >= 0)
        if (!row_span(zrow, xa, n, z0, z1) || !apart(z0, z1, f0, f1) || !apart(z0, z1, a0, a1) ||
            !apart(z0, z1, b0, b1))
            return false;
    uint8_t* m = mem();
    // The depth test and Z write of the whole row.
    alignas(16) uint8_t pass[MAX_COPY + 4];
    int passed = n;
    if constexpr (ZK >= 0) {
        const int64_t zf = sp.fv[FZ] >> 16;
        const uint32_t z = zf < 0 ? 0 : zf > st.zmax ? st.zmax : static_cast<uint32_t>(zf);
        const int ztst = st.ztst;
        const bool zwrite = st.fast_zwrite;
        passed = 0;
        auto test = [&](int i, uint8_t* p) {
            uint32_t zw = ZK == SZ16 ? rd16(p, 0) : rd32(p, 0);
            uint32_t zold = ZK == SZ24 ? zw & 0xffffff : zw;
            bool ok = !(ztst == 0 || (ztst == 2 && z < zold) || (ztst == 3 && z <= zold));
            pass[i] = ok;
            passed += ok;
            if (ok && zwrite) write_z<ZK>(p, 0, zw, z);
        };
        // A group of four 32-bit Z values is two 8-byte halves: tested in
        // lanes (unsigned, by flipping the sign bits), and written back
        // whole, the failing lanes with the values they held.
        const __m128i sign = _mm_set1_epi32(ZK == SZ32 ? INT32_MIN : 0);
        const __m128i zs = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(z)), sign);
        const __m128i low24 = _mm_set1_epi32(ZK == SZ24 ? 0xffffff : -1);
        const __m128i znew = _mm_set1_epi32(static_cast<int>(z));
        row_walk(zrow, m, xa, n, test, [&](int i, uint8_t* pg, const uint16_t* t) {
            uint8_t* p = pg + *t;
            if constexpr (ZK == SZ16) {
                test(i, p), test(i + 1, p + 4), test(i + 2, p + 16), test(i + 3, p + 20);
            } else {
                const __m128i old = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16)));
                const __m128i zo = _mm_xor_si128(_mm_and_si128(old, low24), sign);
                const __m128i lt = _mm_cmplt_epi32(zs, zo);
                const __m128i ok = ztst == 1   ? _mm_cmpeq_epi32(zs, zs)
                                   : ztst == 2 ? _mm_andnot_si128(lt, _mm_cmpeq_epi32(zs, zs))
                                   : ztst == 3 ? _mm_cmpgt_epi32(zs, zo)
                                               : _mm_setzero_si128();
                const int bits = _mm_movemask_ps(_mm_castsi128_ps(ok));
                // Bit k of bits as byte k.
                const uint32_t bytes = static_cast<uint32_t>(((bits * 0x204081) & 0x01010101));
                std::memcpy(pass + i, &bytes, 4);
                passed += count4(bits);
                if (bits && zwrite) {
                    __m128i w = ZK == SZ24 ? _mm_or_si128(_mm_andnot_si128(low24, old), znew) : znew;
                    w = _mm_or_si128(_mm_and_si128(ok, w), _mm_andnot_si128(ok, old));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), w);
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi64(w, w));
                }
            }
        });
        if (!passed) return true;
    }
    alignas(16) uint32_t ta[MAX_COPY + 4], tb[MAX_COPY + 4], cd[MAX_COPY + 4], out[MAX_COPY + 4];
    // A V weight of 0 (V at texel centres, as in 1:1 sprites) gives the
    // first row's texels exactly: (16 c0 + 0 c1) >> 4.
    const bool two_rows = BIL && tr.fv != 0;
    fetch_row<TK>(tex, tr.r0, tr.t0, iu0, n, ta);
    if (two_rows) fetch_row<TK>(tex, tr.r1, tr.t1, iu0, n, tb);
    if (o.blend)
        row_walk(
            frow, static_cast<const uint8_t*>(m), xa, n, [&](int i, const uint8_t* p) { std::memcpy(cd + i, p, 4); },
            [&](int i, const uint8_t* pg, const uint16_t* t) {
                std::memcpy(cd + i, pg + *t, 8);
                std::memcpy(cd + i + 2, pg + *t + 16, 8);
            });
    const bool tcc = st.tex.tcc;
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(16 - tr.fv)), w1 = _mm_set1_epi16(static_cast<short>(tr.fv));
    const short sr = static_cast<short>(r), sg = static_cast<short>(g), sb = static_cast<short>(b),
                sa = static_cast<short>(a);
    const __m128i colour = _mm_setr_epi16(sr, sg, sb, sa, sr, sg, sb, sa);
    // Alpha lanes: the texel's (TCC) or the vertex's.
    const __m128i alpha_lane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i tmask = tcc ? zero : alpha_lane;
    const __m128i cfix = _mm_set1_epi16(static_cast<short>(o.fix)), half = _mm_set1_epi16(0x80);
    const __m128i fba = _mm_set1_epi32(static_cast<int>(o.fba));
    // Two pixels in 16-bit lanes: the texel modulated or as it is, then blended.
    auto pixel2 = [&](__m128i t, __m128i d) __attribute__((always_inline)) {
        const __m128i s = tex_fn2(colour, t, tfx, tmask);
        if (!o.blend) return s;
        __m128i v = blend2(o, s, d, cfix);
        if (o.pabe) {
            __m128i plain = _mm_cmplt_epi16(all_alpha(s), half);   // As < 0x80: not blended
            v = _mm_or_si128(_mm_and_si128(plain, s), _mm_andnot_si128(plain, v));
        }
        // The source alpha is written as it is.
        return _mm_or_si128(_mm_andnot_si128(alpha_lane, v), _mm_and_si128(alpha_lane, s));
    };
    for (int i = 0; i < n; i += 4) {
        __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(ta + i));
        __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
        if (two_rows) {
            __m128i q = _mm_load_si128(reinterpret_cast<const __m128i*>(tb + i));
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, w0), _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), w1)), 4);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, w0), _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), w1)), 4);
        }
        __m128i d = o.blend ? _mm_load_si128(reinterpret_cast<const __m128i*>(cd + i)) : zero;
        __m128i px = _mm_packus_epi16(pixel2(lo, _mm_unpacklo_epi8(d, zero)), pixel2(hi, _mm_unpackhi_epi8(d, zero)));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(px, fba));
    }
    auto one = [&](int i, uint8_t* p) {
        if (ZK < 0 || pass[i]) std::memcpy(p, out + i, 4);
    };
    row_walk(frow, m, xa, n, one, [&](int i, uint8_t* pg, const uint16_t* t) {
        uint8_t* p = pg + *t;
        uint32_t all = 1;
        if constexpr (ZK >= 0) std::memcpy(&all, pass + i, 4), all = all == 0x01010101u;
        if (all) {
            std::memcpy(p, out + i, 8);
            std::memcpy(p + 16, out + i + 2, 8);
        } else {
            one(i, p), one(i + 1, p + 4), one(i + 2, p + 16), one(i + 3, p + 20);
        }
    });
    t_pixels += static_cast<uint64_t>(passed);
    return true;
}

// ---- Triangle set-up ----

inline int64_t ceil_div(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }
// ceil(v / 16) as -floor(-v / 16), the shift rounding down.
inline int ceil16(int64_t v) { return static_cast<int>(-((-v) >> 4)); }

// An edge's first pixel centre at or right of it, row by row: ceil(n / d)
// kept as quotient and remainder, so stepping a row costs no division and
// gives exactly what dividing anew would.
struct EdgeStep {
    int64_t x, r, d, qs, rs;
    void step() {
        x += qs;
        r -= rs;
        if (r < 0) r += d, x++;
    }
};

// The edge from p to q (p above, so Y[q] > Y[p]) at row y.
[[gnu::always_inline]] inline EdgeStep edge_at(const int64_t* X, const int64_t* Y, int p, int q, int y) {
    int64_t ey = Y[q] - Y[p];
    EdgeStep e;
    e.d = 16 * ey;
    const int64_t dx = X[q] - X[p], s = 16 * dx;
    // n is the vertex's whole pixel times d plus n2, the vertex's fraction
    // and the rows down to y along the edge. An edge that moves less than a
    // pixel a row, met near its vertex (-d < n2 <= d and -d <= s < d, as
    // small triangles' edges often are), needs no division: the quotients
    // are the vertex's pixel or the next, and 0 or -1.
    const int64_t xi = X[p] >> 4, n2 = (X[p] & 15) * ey + (int64_t{y} * 16 - Y[p]) * dx;
    if (static_cast<uint64_t>(n2 + e.d - 1) < static_cast<uint64_t>(2 * e.d) &&
        static_cast<uint64_t>(s + e.d) < static_cast<uint64_t>(2 * e.d)) {
        const bool up = n2 > 0, back = s < 0;
        e.x = xi + up, e.r = (up ? e.d : 0) - n2;
        e.qs = -int64_t{back}, e.rs = back ? s + e.d : s;
        return e;
    }
    int64_t n = X[p] * ey + (int64_t{y} * 16 - Y[p]) * dx;
    e.x = ceil_div(n, e.d);
    e.r = e.x * e.d - n;
    e.qs = s >= 0 ? s / e.d : -ceil_div(-s, e.d);
    e.rs = s - e.qs * e.d;
    return e;
}

// A triangle set up once. Colour, F, Z, U and V are each a plane over
// window pixels with gradients rounded once to 16.16: the value of pixel
// (x, y) is base + gx x + gy y, exactly, in integers. Stepping by rows, by
// pixels, several pixels at a time or from any band therefore gives every
// pixel the same value as evaluating it directly. S, T and Q stay floats:
// the plane in doubles at each row's first pixel, stepped as floats.
struct Tri {
    int64_t X[3], Y[3];
    int top, mid, bot;   // vertices by Y
    int ya, yb, ym;      // rows drawn; the first row below the middle vertex
    int xa, xb;          // no pixel lies outside columns xa..xb-1
    int64_t ext;         // the vertices' width plus height in pixels, plus 2
    bool inside;         // its columns lie within the scissor's
    // Aligned for planes512's whole-register stores.
    alignas(64) int64_t base[FIXED];
    alignas(64) int64_t gx[FIXED];
    alignas(64) int64_t gy[FIXED];
    // The colour planes' greatest |gx| + |gy|, and the low 32 bits of their
    // base, gx and gy as [R G B A]: made with the planes, so that the
    // colour loops need not read back what the planes' wide stores wrote.
    int64_t gmax;
    alignas(16) int32_t c32[3][4];
    bool stq;
    double s0[3], sdx[3], sdy[3], fx0, fy0;
};

// Rows ya..yb-1 of the triangle, each clipped to the scissor and skipped
// when masked or in another band: row(y, xa, xb) for pixels xa..xb-1.
template <class RowFn>
[[gnu::always_inline]] inline void tri_rows(const State& st, const Tri& t, RowFn&& row) {
    EdgeStep el = edge_at(t.X, t.Y, t.top, t.bot, t.ya);
    EdgeStep er = t.ya < t.ym ? edge_at(t.X, t.Y, t.top, t.mid, t.ya) : edge_at(t.X, t.Y, t.mid, t.bot, t.ya);
    const int sx0 = st.sx0, sx1 = st.sx1;
    for (int y = t.ya; y < t.yb; y++, el.step(), er.step()) {
        // Rows above the middle vertex end on the top-middle edge, the rest
        // on the middle-bottom one; the long edge runs the whole height.
        if (y == t.ym && y != t.ya) er = edge_at(t.X, t.Y, t.mid, t.bot, y);
        if (!row_drawn(st, y)) continue;
        int xl = static_cast<int>(el.x), xr = static_cast<int>(er.x);
        if (xl > xr) std::swap(xl, xr);
        int xa = xl < sx0 ? sx0 : xl;
        int xb = xr > sx1 + 1 ? sx1 + 1 : xr;
        if (xa < xb) row(y, xa, xb);
    }
}

// tri_rows for a triangle inside the scissor's columns drawn on every row
// (every_row): no clipping or row checks, and the rows above and below the
// middle vertex as loops of their own.
template <class RowFn>
[[gnu::always_inline]] inline void tri_rows_inside(const Tri& t, RowFn&& row) {
    EdgeStep el = edge_at(t.X, t.Y, t.top, t.bot, t.ya);
    int y = t.ya;
    auto part = [&](EdgeStep er, int end) __attribute__((always_inline)) {
        for (; y < end; y++, el.step(), er.step()) {
            int xa = static_cast<int>(el.x), xb = static_cast<int>(er.x);
            if (xa > xb) std::swap(xa, xb);
            if (xa < xb) row(y, xa, xb);
        }
    };
    if (t.ya < t.ym) part(edge_at(t.X, t.Y, t.top, t.mid, t.ya), std::min(t.ym, t.yb));
    if (y < t.yb) part(edge_at(t.X, t.Y, t.mid, t.bot, y), t.yb);
}

// A row's values at its first pixel, as the span loops take them; values
// a loop does not read are left as they are.
template <bool Z = true, bool F = true, bool UV = true>
[[gnu::always_inline]] inline void tri_span(const Tri& t, int y, int xa, int xb, Span& sp) {
    sp.y = y, sp.xa = xa, sp.xb = xb;
    auto at = [&](int k) { sp.fv[k] = t.base[k] + t.gy[k] * y + t.gx[k] * xa; };
    at(FR), at(FG), at(FB), at(FA);
    if constexpr (Z) at(FZ);
    if constexpr (F) at(FF);
    if constexpr (UV) at(FU), at(FV);
    if (t.stq) {
        double ox = xa - t.fx0, oy = y - t.fy0;
        // The + dx * 0 keeps NaN planes as they always were.
        sp.s = static_cast<float>(t.s0[0] + t.sdx[0] * ox + t.sdy[0] * oy + t.sdx[0] * 0);
        sp.t = static_cast<float>(t.s0[1] + t.sdx[1] * ox + t.sdy[1] * oy + t.sdx[1] * 0);
        sp.q = static_cast<float>(t.s0[2] + t.sdx[2] * ox + t.sdy[2] * oy + t.sdx[2] * 0);
    }
}

inline void tri_steps(const Tri& t, Span& sp) {
    std::memcpy(sp.fd, t.gx, sizeof sp.fd);
    std::memset(sp.fv, 0, sizeof sp.fv);
    sp.s = sp.t = sp.q = 0;
    sp.ds = static_cast<float>(t.sdx[0]), sp.dt = static_cast<float>(t.sdx[1]), sp.dq = static_cast<float>(t.sdx[2]);
}

void tri_general(const State& st, const Tri& t) {
    Span sp;
    tri_steps(t, sp);
    tri_rows(st, t, [&](int y, int xa, int xb) {
        tri_span(t, y, xa, xb, sp);
        span_general(st, sp);
    });
}

// ---- Fast span loops ----

FastConst fast_const(const State& st) {
    FastConst c;
    c.tfx = st.tex.tfx;
    c.tcc = st.tex.tcc, c.zwrite = st.fast_zwrite, c.fge = st.fge, c.ate = st.fast_ate;
    c.ztst = st.ztst, c.atst = st.atst, c.aref = st.aref, c.afail = st.fast_afail;
    c.zmax = st.zmax;
    c.fog_r = static_cast<int>(st.fogcol & 255), c.fog_g = static_cast<int>((st.fogcol >> 8) & 255),
    c.fog_b = static_cast<int>((st.fogcol >> 16) & 255);
    return c;
}

constexpr int COLOUR_RUN = 64;   // pixels whose Gouraud colours are made at once

inline int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Gouraud colours as channel() gives them, packed as 32-bit RGBA, made four
// or eight pixels a step in 32-bit lanes [R G B A]. Integer arithmetic
// modulo 2^32 gives the low 32 bits of every value exactly, so a primitive
// whose drawn values all fit 32 bits (checked once) gets them exactly;
// packing with signed, then unsigned saturation is the 0..255 clamp.
struct Colours {
    __m128i off[4];   // the first four pixels from a start: 0, d, 2d, 3d
    __m128i d4;
    bool fits;
};

Colours colours_of(const int64_t* fd, bool fits) {
    Colours c;
    const __m128i d = _mm_setr_epi32(low32(fd[FR]), low32(fd[FG]), low32(fd[FB]), low32(fd[FA]));
    c.off[0] = _mm_setzero_si128();
    c.off[1] = d;
    c.off[2] = _mm_add_epi32(d, d);
    c.off[3] = _mm_add_epi32(c.off[2], d);
    c.d4 = _mm_slli_epi32(d, 2);
    c.fits = fits;
    return c;
}

// Eight pixels a step with AVX2 (where the CPU has it): lanes [p | p + 4d]
// of four registers, so that the packs, which work within each 128-bit
// half, leave pixels 0-3 in the low half and 4-7 in the high one.
[[gnu::target("avx2")]] void colours_wide(const Colours& c, __m128i p, int n, uint32_t* out) {
    const __m256i d8 = _mm256_broadcastsi128_si256(_mm_add_epi32(c.d4, c.d4));
    const __m128i p4 = _mm_add_epi32(p, c.d4);
    __m256i v0 = _mm256_set_m128i(p4, p), v1 = _mm256_set_m128i(_mm_add_epi32(p4, c.off[1]), _mm_add_epi32(p, c.off[1]));
    __m256i v2 = _mm256_set_m128i(_mm_add_epi32(p4, c.off[2]), _mm_add_epi32(p, c.off[2]));
    __m256i v3 = _mm256_set_m128i(_mm_add_epi32(p4, c.off[3]), _mm_add_epi32(p, c.off[3]));
    for (int i = 0; i < n; i += 8) {
        __m256i a = _mm256_packs_epi32(_mm256_srai_epi32(v0, 16), _mm256_srai_epi32(v1, 16));
        __m256i b = _mm256_packs_epi32(_mm256_srai_epi32(v2, 16), _mm256_srai_epi32(v3, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(a, b));
        v0 = _mm256_add_epi32(v0, d8), v1 = _mm256_add_epi32(v1, d8), v2 = _mm256_add_epi32(v2, d8),
        v3 = _mm256_add_epi32(v3, d8);
    }
}

// The colours of pixels i0 .. i0 + n - 1 of a span; out holds n rounded up
// to eight.
[[gnu::always_inline]] inline void colours(const Colours& c, const Span& sp, int i0, int n, uint32_t* out) {
    const int64_t* fv = sp.fv;
    const int64_t* fd = sp.fd;
    if (!c.fits) {
        for (int i = i0; i < i0 + n; i++)
            out[i - i0] = static_cast<uint32_t>(channel(fv[FR] + fd[FR] * i)) |
                          static_cast<uint32_t>(channel(fv[FG] + fd[FG] * i)) << 8 |
                          static_cast<uint32_t>(channel(fv[FB] + fd[FB] * i)) << 16 |
                          static_cast<uint32_t>(channel(fv[FA] + fd[FA] * i)) << 24;
        return;
    }
    __m128i p = _mm_setr_epi32(low32(fv[FR] + fd[FR] * i0), low32(fv[FG] + fd[FG] * i0),
                               low32(fv[FB] + fd[FB] * i0), low32(fv[FA] + fd[FA] * i0));
    if (n > 8 && simd.avx2 && simd.wide) return colours_wide(c, p, n, out);
    for (int i = 0; i < n; i += 4, p = _mm_add_epi32(p, c.d4)) {
        __m128i a = _mm_packs_epi32(_mm_srai_epi32(p, 16), _mm_srai_epi32(_mm_add_epi32(p, c.off[1]), 16));
        __m128i b = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(p, c.off[2]), 16),
                                    _mm_srai_epi32(_mm_add_epi32(p, c.off[3]), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
}

// n 32-bit pixels from x0 of a frame row, a page run at a time.
[[gnu::always_inline]] inline void store_row32(uint8_t* m, const Row& r, int x0, int n, const uint32_t* px,
                                               uint32_t orv) {
    const __m128i o4 = _mm_set1_epi32(static_cast<int>(orv));
    row_walk(
        r, m, x0, n, [&](int i, uint8_t* p) { wr32(p, 0, px[i] | orv); },
        [&](int i, uint8_t* pg, const uint16_t* t) {
            __m128i c = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i)), o4);
            uint8_t* p = pg + *t;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), c);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(c, 8));
        });
}

// The pixels of one span for the fast loops; returns the pixels written.
// TK: -1 untextured; ZK: -1 no depth test, else the Z storage; IIP: the
// colour changes along the span; FGA: fog and an alpha test that drops
// failing pixels (only with IIP, where the colour is read per pixel); FK: the
// frame's storage (32-bit, or 16-bit with dithering). gc makes the Gouraud
// colours.
template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, bool FGA, int FK>
[[gnu::always_inline]] inline uint64_t fast_pixels(uint8_t* m, const FastConst& c, const PixelOut& o,
                                                   const FastTex& tex, const TexRows& rows, bool fixed_v,
                                                   const Row& frow, const Row& zrow, const Span& sp,
                                                   const Colours& gc, int r0, int g0, int b0, int a0) {
    const int xa = sp.xa, xb = sp.xb;
    // Untextured Gouraud pixels into a 32-bit frame store the colour as made.
    constexpr bool PLAIN = IIP && TK < 0 && !ABE && !FGA && FK == SZ32;
    [[maybe_unused]] alignas(32) uint32_t col[IIP ? COLOUR_RUN + 8 : 1];
    if constexpr (PLAIN && ZK < 0) {
        for (int x0 = xa; x0 < xb; x0 += COLOUR_RUN) {
            const int n = xb - x0 < COLOUR_RUN ? xb - x0 : COLOUR_RUN;
            colours(gc, sp, x0 - xa, n, col);
            store_row32(m, frow, x0, n, col, o.fba);
        }
        return static_cast<uint64_t>(xb - xa);
    }
    int64_t fz = sp.fv[FZ], fu = sp.fv[FU], fvv = sp.fv[FV], ff = sp.fv[FF];
    const int64_t dz = sp.fd[FZ], du = sp.fd[FU], dv = sp.fd[FV], dff = sp.fd[FF];
    float s = sp.s, t = sp.t, q = sp.q;
    const float ds = sp.ds, dt = sp.dt, dq = sp.dq;
    const int tfx = c.tfx;
    const bool tcc = c.tcc, zwrite = c.zwrite;
    const int ztst = c.ztst;
    const uint32_t zmax = c.zmax;
    const bool fge = c.fge, ate = c.ate;
    const int atst = c.atst, aref = c.aref, afail = c.afail;
    const int fog_r = c.fog_r, fog_g = c.fog_g, fog_b = c.fog_b;
    const uint32_t fba = o.fba;
    uint64_t written = 0;
    for (int x0 = xa; x0 < xb; x0 += COLOUR_RUN) {
        const int n = xb - x0 < COLOUR_RUN ? xb - x0 : COLOUR_RUN;
        if constexpr (IIP) colours(gc, sp, x0 - xa, n, col);
        for (int i = 0; i < n; i++, fz += dz, fu += du, fvv += dv, ff += dff, s += ds, t += dt, q += dq) {
            const int px = x0 + i;
            // The depth test goes first: a hidden pixel costs no texel.
            // Nothing is written before the Z write below, so reading early
            // is the same.
            [[maybe_unused]] uint32_t za = 0, zw = 0, z = 0;
            if constexpr (ZK >= 0) {
                za = zrow.at(static_cast<uint32_t>(px));
                int64_t zf = fz >> 16;
                z = zf < 0 ? 0 : zf > zmax ? zmax : static_cast<uint32_t>(zf);
                zw = ZK == SZ16 ? rd16(m, za) : rd32(m, za);
                uint32_t zold = ZK == SZ24 ? zw & 0xffffff : zw;
                if (ztst == 0 || (ztst == 2 && z < zold) || (ztst == 3 && z <= zold)) continue;
            }
            if constexpr (PLAIN) {
                uint32_t addr = frow.at(static_cast<uint32_t>(px));
                if (zwrite) write_z<ZK>(m, za, zw, z);
                wr32(m, addr, col[i] | fba);
                written++;
                continue;
            }
            [[maybe_unused]] bool zok = true;
            int r = r0, g = g0, b = b0, a = a0;
            if constexpr (IIP) {
                uint32_t cv = col[i];
                r = static_cast<int>(cv & 255), g = static_cast<int>((cv >> 8) & 255),
                b = static_cast<int>((cv >> 16) & 255), a = static_cast<int>(cv >> 24);
            }
            if constexpr (TK >= 0) {
                uint32_t tx;
                if constexpr (FST) {
                    if (fixed_v)
                        tx = row_sample<TK, BIL, false>(tex, rows.r0, rows.t0, rows.r1, rows.t1, rows.fv,
                                                        static_cast<int>(fu >> 16));
                    else
                        tx = fast_sample<TK, BIL>(tex, static_cast<int>(fu >> 16), static_cast<int>(fvv >> 16));
                } else {
                    float iq = q != 0 ? 1.0f / q : 1e30f;
                    tx = fast_sample<TK, BIL>(tex, fixed16(s * iq * tex.tws), fixed16(t * iq * tex.ths));
                }
                modulate_or_decal(tx, tfx, tcc, r, g, b, a);
            }
            if constexpr (FGA) {
                if (fge) {
                    int f = channel(ff);
                    r = (f * r + (255 - f) * fog_r) >> 8;
                    g = (f * g + (255 - f) * fog_g) >> 8;
                    b = (f * b + (255 - f) * fog_b) >> 8;
                }
                if (ate && !alpha_test(atst, a, aref)) {
                    // AFAIL: KEEP drops the pixel, FB_ONLY keeps the frame
                    // only, ZB_ONLY the depth only.
                    if (afail == 0) continue;
                    if (afail == 2) {
                        if constexpr (ZK >= 0)
                            if (zwrite) write_z<ZK>(m, za, zw, z);
                        continue;
                    }
                    zok = false;
                }
            }
            uint32_t addr = frow.at(static_cast<uint32_t>(px));
            if constexpr (ZK >= 0) {
                if (zwrite && zok) write_z<ZK>(m, za, zw, z);
            }
            put_pixel<FK, ABE>(m, addr, o, px, r, g, b, a);
            written++;
        }
    }
    return written;
}

template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, bool FGA, int FK>
void span_fast(const State& st, Span& sp) {
    const int xa = sp.xa, xb = sp.xb;
    const int64_t dv = sp.fd[FV];
    uint8_t* m = mem();
    const Row frow = st.fb.row(static_cast<uint32_t>(sp.y));
    const Row zrow = st.zb.row(static_cast<uint32_t>(sp.y));
    FastConst c = fast_const(st);
    const int r0 = channel(sp.fv[FR]), g0 = channel(sp.fv[FG]), b0 = channel(sp.fv[FB]), a0 = channel(sp.fv[FA]);
    if (!IIP) c.tfx = flat_tfx(c.tfx, r0, g0, b0, a0);
    PixelOut o = pixel_out(st, sp.y, a0, !IIP && (TK < 0 || !c.tcc));
    if constexpr (TK >= 0 && FST && !IIP && !FGA && FK == SZ32) {
        // Sprite rows other than plain copies (those are span_sprite_row's).
        if (dv == 0 && (ZK >= 0 || o.blend || c.tfx == 0)) {
            FastTex t = st.ftex;
            t.m = m;
            if (sprite_blend_row<TK, BIL, ZK>(st, sp, o, t, frow, tex_rows<BIL>(t, static_cast<int>(sp.fv[FV] >> 16)),
                                              r0, g0, b0, a0, c.tfx))
                return;
        }
    }
    if constexpr (TK >= 0 && FST && ZK < 0 && !IIP && !FGA) {
        if (dv == 0) return span_sprite_row<TK, BIL, ABE, FK>(st, sp, o, r0, g0, b0, a0, c.tfx);
    }
    if constexpr (TK < 0 && ZK < 0 && !IIP && !FGA && ABE && FK == SZ32) {
        if (o.blend && !(o.pabe && a0 < 0x80)) return flat_blend_row(frow, o, xa, xb - xa, r0, g0, b0, a0);
    }
    FastTex tex;
    if constexpr (TK >= 0) tex = st.ftex, tex.m = m;
    // A V that does not change along the span (sprites) reads the same
    // texture rows at every pixel.
    TexRows rows{};
    const bool fixed_v = FST && TK >= 0 && dv == 0;
    if constexpr (FST && TK >= 0)
        if (fixed_v) rows = tex_rows<BIL>(tex, static_cast<int>(sp.fv[FV] >> 16));
    Colours gc{};
    if constexpr (IIP) gc = colours_of(sp.fd, false);   // lines and points: a pixel a span
    t_pixels += fast_pixels<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>(m, c, o, tex, rows, fixed_v, frow, zrow, sp, gc, r0,
                                                                 g0, b0, a0);
}

// colours_fit's cheap test: a value is the first vertex's (below 2^24,
// plus the bias) plus at most |gx| + |gy| per pixel of the vertices' extent
// (and one more for the rounding), which the extent plus one (t.ext) bounds.
inline bool colours_small(const Tri& t) { return t.gmax * t.ext < (int64_t{1} << 30); }

// Whether every colour value a triangle can draw fits 32 bits: the planes
// are linear, so their extremes over the rows and columns drawn lie at the
// corners.
bool colours_fit(const Tri& t) {
    if (colours_small(t)) return true;
    const int64_t x0 = t.xa, x1 = t.xb - 1, y0 = t.ya, y1 = t.yb - 1;
    for (int k = FR; k <= FA; k++) {
        int64_t v = t.base[k] + t.gx[k] * x0 + t.gy[k] * y0, wx = t.gx[k] * (x1 - x0), wy = t.gy[k] * (y1 - y0);
        int64_t lo = v + std::min<int64_t>(wx, 0) + std::min<int64_t>(wy, 0);
        int64_t hi = v + std::max<int64_t>(wx, 0) + std::max<int64_t>(wy, 0);
        if (lo < INT32_MIN || hi > INT32_MAX) return false;
    }
    return true;
}

// ---- Textured triangles in steps ----
//
// A textured STQ triangle over a 32-bit frame whose frame, Z buffer and
// texture lie apart in memory (State::apart) is drawn in steps over up to
// STQ_BATCH pixels at a time, across its rows: first the depth test of each
// pixel, keeping those that pass with their S, T, Q, colour and fog; then,
// four pixels at a time, the reciprocal of Q, the products and fixed16 in
// lanes, the taps, the texture function, fog, the alpha test and the blend;
// then the stores. Lane by lane each pixel's arithmetic is the pixel loop's
// (IEEE single precision in either form; the blend's product as in
// flat_blend_row), and no pixel of the triangle reads what another writes,
// so taking the pixels in steps changes nothing. Rows of one or two pixels
// (small triangles) no longer pay the four-pixel steps once per row.

constexpr int STQ_BATCH = 64;

// Three entries past the batch hold the lanes of a last step past n. A
// pixel's S, T and Q are one store [S T Q 0], which step two loads whole
// (a load is forwarded from one store that holds all of it) and turns into
// lanes; zv is the depth word as written, made beside the depth test.
struct StqPixels {
    alignas(16) float stq[STQ_BATCH + 3][4];
    alignas(16) int32_t col[STQ_BATCH + 3][4];
    alignas(16) int32_t f[STQ_BATCH + 3];
    alignas(16) uint32_t cd[STQ_BATCH + 3];
    uint32_t za[STQ_BATCH], zv[STQ_BATCH], fa[STQ_BATCH];
};

// fixed16 of four coordinates: the same clamps (NaN to the low one), then
// the float truncated and taken one lower when it rounded up.
[[gnu::always_inline]] inline __m128i fixed16_4(__m128 u) {
    const __m128 f = _mm_mul_ps(u, _mm_set1_ps(16.0f));
    const __m128 lim = _mm_set1_ps(1048576.0f);
    __m128i i = _mm_cvttps_epi32(f);
    i = _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), f)));
    const __m128i big = _mm_castps_si128(_mm_cmpgt_ps(f, lim));
    const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(f, _mm_sub_ps(_mm_setzero_ps(), lim)));
    i = _mm_or_si128(_mm_andnot_si128(big, i), _mm_and_si128(big, _mm_set1_epi32(1048576)));
    return _mm_or_si128(_mm_and_si128(above, i), _mm_andnot_si128(above, _mm_set1_epi32(-1048576)));
}

// Fog on two pixels: (F C + (255 - F) FOGCOL) >> 8 for R, G, B; every term
// and the sum fit 16 unsigned bits.
[[gnu::always_inline]] inline __m128i fog2(__m128i c, __m128i f, __m128i fogc, __m128i alpha) {
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(f, c), _mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), f), fogc));
    v = _mm_srli_epi16(v, 8);
    return _mm_or_si128(_mm_andnot_si128(alpha, v), _mm_and_si128(alpha, c));
}

// ---- Texels four pixels at a time ----
//
// The texel addressing of fast_sample in 32-bit lanes, for four pixels at
// once: the wrap, the page and the row table's index of each tap. Only the
// table, memory and CLUT reads stay scalar (SSE2 has no gather). A tap at
// (iu, iv) is read at base + ((iv >> hs) across + (iu >> ws)) << ps plus the
// table's entry ((iv & hm) << ws) | (iu & wm): the same sum as Level::at
// modulo 2^32, since rowpages is across << ps and page is 1 << ps. The wrapped coordinates are below 2^15 (the wrap's bounds and
// masks are), so (iv >> hs) across is one 16-bit product (pmaddwd).
TexLanes tex_lanes(const FastTex& f) {
    const Level& l = f.l;
    TexLanes t;
    t.ua = _mm_set1_epi32(f.ua), t.ub = _mm_set1_epi32(f.ub), t.va = _mm_set1_epi32(f.va), t.vb = _mm_set1_epi32(f.vb);
    t.wm = _mm_set1_epi32(static_cast<int>(l.wm)), t.hm = _mm_set1_epi32(static_cast<int>(l.hm));
    const int ps = __builtin_ctz(l.page);
    t.across = _mm_set1_epi32(static_cast<int>(l.rowpages >> ps)), t.base = _mm_set1_epi32(static_cast<int>(l.base));
    t.ws = _mm_cvtsi32_si128(l.ws), t.hs = _mm_cvtsi32_si128(l.hs), t.ps = _mm_cvtsi32_si128(ps);
    t.uclamp = f.uclamp, t.vclamp = f.vclamp;
    return t;
}

// fast_wrap in lanes: i < a ? a : i > b ? b : i, or (i & a) | b.
[[gnu::always_inline]] inline __m128i wrap4(__m128i i, bool clamp, __m128i a, __m128i b) {
    if (!clamp) return _mm_or_si128(_mm_and_si128(i, a), b);
    const __m128i above = _mm_cmpgt_epi32(i, b), below = _mm_cmplt_epi32(i, a);
    const __m128i r = _mm_or_si128(_mm_and_si128(above, b), _mm_andnot_si128(above, i));
    return _mm_or_si128(_mm_and_si128(below, a), _mm_andnot_si128(below, r));
}

// The taps of four pixels: page bases and table indices, tap-major (tap k of
// pixel p at 4k + p), then the texels read from them.
struct Taps4 {
    alignas(16) uint32_t base[16], index[16];
};

// The part of a tap's address that comes from a row (iv) and from a column
// (iu): page rows (iv >> hs) across and table rows (iv & hm) << ws; page
// columns iu >> ws and table columns iu & wm.
[[gnu::always_inline]] inline void tap_rows(const TexLanes& t, __m128i iv, __m128i& page, __m128i& trow) {
    page = _mm_madd_epi16(_mm_srl_epi32(iv, t.hs), t.across);
    trow = _mm_sll_epi32(_mm_and_si128(iv, t.hm), t.ws);
}

[[gnu::always_inline]] inline void put_tap(const TexLanes& t, Taps4& k, int i, __m128i page, __m128i trow, __m128i iu) {
    _mm_store_si128(reinterpret_cast<__m128i*>(k.base + 4 * i),
                    _mm_add_epi32(t.base, _mm_sll_epi32(_mm_add_epi32(page, _mm_srl_epi32(iu, t.ws)), t.ps)));
    _mm_store_si128(reinterpret_cast<__m128i*>(k.index + 4 * i), _mm_or_si128(trow, _mm_and_si128(iu, t.wm)));
}

// Four texels of tap i as one register. Made from registers, not stored and
// loaded back: a vector load of four scalar stores still in flight waits
// for them to retire. Only for states whose texture lies inside memory
// (State::apart, which the textured steps need): no address wraps, so
// none is masked.
// With L = 2 only the first two pixels' texels are read (the others are 0).
template <int TK, int L = 4>
[[gnu::always_inline]] inline __m128i read_tap(const FastTex& f, const Taps4& k, int i) {
    const uint16_t* table = f.l.table;
    auto texel = [&](int j) {
        return j < L ? static_cast<int>(texel_at<TK>(f, k.base[4 * i + j] + table[k.index[4 * i + j]])) : 0;
    };
    return _mm_setr_epi32(texel(0), texel(1), texel(2), texel(3));
}

// fast_sample of four pixels (u, v in sixteenths of a texel), as two
// registers of 16-bit lanes [R G B A R G B A]: pixels 0 and 1, then 2 and 3.
// The bilinear filter is the scalar one regrouped exactly: with h0 = 16 c00
// + fu (c10 - c00) and h1 likewise, sum w c = 16 h0 + fv (h1 - h0), every
// step an integer at most 255 x 256, so 16-bit lanes modulo 2^16 hold it.
template <int TK, bool BIL, int L = 4>
[[gnu::always_inline]] inline void sample4(const FastTex& f, const TexLanes& t, __m128i u, __m128i v, __m128i& lo,
                                           __m128i& hi) {
    const __m128i zero = _mm_setzero_si128();
    Taps4 k;
    if constexpr (!BIL) {
        const __m128i iu = wrap4(_mm_srai_epi32(u, 4), t.uclamp, t.ua, t.ub);
        const __m128i iv = wrap4(_mm_srai_epi32(v, 4), t.vclamp, t.va, t.vb);
        __m128i page, trow;
        tap_rows(t, iv, page, trow);
        put_tap(t, k, 0, page, trow, iu);
        const __m128i c = read_tap<TK, L>(f, k, 0);
        lo = _mm_unpacklo_epi8(c, zero), hi = _mm_unpackhi_epi8(c, zero);
    } else {
        const __m128i eight = _mm_set1_epi32(8), one = _mm_set1_epi32(1), fifteen = _mm_set1_epi32(15);
        const __m128i bu = _mm_sub_epi32(u, eight), bv = _mm_sub_epi32(v, eight);
        const __m128i u0 = _mm_srai_epi32(bu, 4), v0 = _mm_srai_epi32(bv, 4);
        const __m128i iu0 = wrap4(u0, t.uclamp, t.ua, t.ub), iu1 = wrap4(_mm_add_epi32(u0, one), t.uclamp, t.ua, t.ub);
        const __m128i iv0 = wrap4(v0, t.vclamp, t.va, t.vb), iv1 = wrap4(_mm_add_epi32(v0, one), t.vclamp, t.va, t.vb);
        __m128i page0, trow0, page1, trow1;
        tap_rows(t, iv0, page0, trow0);
        tap_rows(t, iv1, page1, trow1);
        put_tap(t, k, 0, page0, trow0, iu0);
        put_tap(t, k, 1, page0, trow0, iu1);
        put_tap(t, k, 2, page1, trow1, iu0);
        put_tap(t, k, 3, page1, trow1, iu1);
        const __m128i c00 = read_tap<TK, L>(f, k, 0), c10 = read_tap<TK, L>(f, k, 1);
        const __m128i c01 = read_tap<TK, L>(f, k, 2), c11 = read_tap<TK, L>(f, k, 3);
        // Each pixel's fractions in its four lanes.
        const __m128i fr = _mm_packs_epi32(_mm_and_si128(bu, fifteen), _mm_and_si128(bv, fifteen));
        const __m128i fu = _mm_unpacklo_epi16(fr, fr), fv = _mm_unpackhi_epi16(fr, fr);
        auto filter = [&](__m128i a, __m128i b, __m128i c, __m128i d, __m128i wu, __m128i wv) {
            const __m128i h0 = _mm_add_epi16(_mm_slli_epi16(a, 4), _mm_mullo_epi16(_mm_sub_epi16(b, a), wu));
            const __m128i h1 = _mm_add_epi16(_mm_slli_epi16(c, 4), _mm_mullo_epi16(_mm_sub_epi16(d, c), wu));
            return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(h0, 4), _mm_mullo_epi16(_mm_sub_epi16(h1, h0), wv)), 8);
        };
        lo = filter(_mm_unpacklo_epi8(c00, zero), _mm_unpacklo_epi8(c10, zero), _mm_unpacklo_epi8(c01, zero),
                    _mm_unpacklo_epi8(c11, zero), _mm_unpacklo_epi32(fu, fu), _mm_unpacklo_epi32(fv, fv));
        hi = filter(_mm_unpackhi_epi8(c00, zero), _mm_unpackhi_epi8(c10, zero), _mm_unpackhi_epi8(c01, zero),
                    _mm_unpackhi_epi8(c11, zero), _mm_unpackhi_epi32(fu, fu), _mm_unpackhi_epi32(fv, fv));
    }
}

// Four values step one stored one by one, as a register. A vector load of
// them would wait until those stores retire (a load is forwarded only from
// one store that holds all of it), and stq_run follows step one at once.
[[gnu::always_inline]] inline __m128 stored4(const void* at) {
    const float* p = static_cast<const float*>(at);
    __m128 a = _mm_load_ss(p), b = _mm_load_ss(p + 1), c = _mm_load_ss(p + 2), d = _mm_load_ss(p + 3);
    // Kept apart: merged, the four loads would be the vector load again.
    asm("" : "+x"(a), "+x"(b), "+x"(c), "+x"(d));
    return _mm_movelh_ps(_mm_unpacklo_ps(a, b), _mm_unpacklo_ps(c, d));
}

// Step three for pixels j to j + W - 1: the Z and frame stores of those whose
// bits are set in zw and fw (the first `left` may be).
template <int ZK, int W>
[[gnu::always_inline]] inline void stq_put(uint8_t* m, const StqPixels& px, int j, const uint32_t* src, int left,
                                           int fw, int zw) {
    auto put = [&](int k, bool z, bool f) __attribute__((always_inline)) {
        if constexpr (ZK == SZ16) {
            if (z) wr16(m, px.za[j + k], static_cast<uint16_t>(px.zv[j + k]));
        } else if constexpr (ZK >= 0) {
            if (z) wr32(m, px.za[j + k], px.zv[j + k]);
        }
        if (f) wr32(m, px.fa[j + k], src[k]);
    };
    constexpr int all = (1 << W) - 1;
    if (fw == all && (ZK < 0 || zw == 0 || zw == all)) {
        // The common case, without a branch per pixel.
        const bool z = zw != 0;
#pragma GCC unroll 8
        for (int k = 0; k < W; k++) put(k, z, true);
    } else {
        for (int k = 0; k < left; k++) put(k, (zw >> k) & 1, (fw >> k) & 1);
    }
}

// What steps two and three keep in registers over a run, copied out of
// StqConst once (stores into local memory may alias it).
struct StqRegs {
    __m128 tws, ths;
    __m128i tmask, fogc, fix;
    bool fge, ate, blend;
};

// The lanes past n are drawn too and dropped: give them harmless values.
// Up to the next multiple of four is enough for the eight-pixel steps too,
// which are taken only while more than four pixels remain.
template <bool IIP>
[[gnu::always_inline]] inline StqRegs stq_start(const StqConst& sc, StqPixels& px, int n) {
    for (int i = n; i < ((n + 3) & ~3); i++) {
        _mm_store_ps(px.stq[i], _mm_setr_ps(0, 0, 1, 0));
        if constexpr (IIP) std::memset(px.col[i], 0, sizeof px.col[i]);
        px.f[i] = 0, px.cd[i] = 0;
    }
    return {sc.tws, sc.ths, sc.tmask, sc.fogc, sc.fix, sc.c.fge, sc.c.ate, sc.o.blend};
}

// The alpha test on the lanes whose alpha is below (bits lt) or equal to
// (bits eq) AREF, and AFAIL applied to the frame and depth write bits fw and
// zw (KEEP drops the pixel, FB_ONLY keeps the frame only, ZB_ONLY the depth
// only). As bit masks, for steps of any width.
[[gnu::always_inline]] inline void stq_afail(const FastConst& c, int lt, int eq, int& fw, int& zw) {
    int pass;
    switch (c.atst) {
    case 0: pass = 0; break;
    case 1: pass = ~0; break;
    case 2: pass = lt; break;
    case 3: pass = lt | eq; break;
    case 4: pass = eq; break;
    case 5: pass = ~lt; break;
    case 6: pass = ~(lt | eq); break;
    default: pass = ~eq; break;
    }
    const int fail = ~pass & fw;
    if (c.afail == 0)
        fw &= ~fail, zw &= ~fail;
    else if (c.afail == 2)
        fw &= ~fail;
    else
        zw &= ~fail;
}

// Steps two and three for pixels j to j + 3 of the n kept, or j and j + 1
// when L is 2 (at most two remain): returns the pixels written. Fog, the
// alpha test and the blend are choices made on the constants, once per step:
// as template parameters they would multiply the loops.
template <int TK, bool BIL, int ZK, bool IIP, int L = 4>
[[gnu::always_inline]] inline uint64_t stq_step4(uint8_t* m, const StqConst& sc, const StqRegs& r, const FastTex& tex,
                                                 StqPixels& px, int j, int n, __m128i flat) {
    const FastConst& c = sc.c;
    const PixelOut& o = sc.o;
    const TexLanes& lanes = sc.lanes;
    const __m128i zero = _mm_setzero_si128();
    const __m128i amask = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    // The four pixels' [S T Q 0] turned into S, T and Q lanes.
    const __m128 p0 = _mm_load_ps(px.stq[j]), p1 = _mm_load_ps(px.stq[j + 1]);
    const __m128 p2 = _mm_load_ps(px.stq[j + 2]), p3 = _mm_load_ps(px.stq[j + 3]);
    const __m128 st01 = _mm_unpacklo_ps(p0, p1), st23 = _mm_unpacklo_ps(p2, p3);
    const __m128 q = _mm_movelh_ps(_mm_unpackhi_ps(p0, p1), _mm_unpackhi_ps(p2, p3));
    const __m128 iq = _mm_or_ps(_mm_and_ps(_mm_cmpneq_ps(q, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), q)),
                                _mm_andnot_ps(_mm_cmpneq_ps(q, _mm_setzero_ps()), _mm_set1_ps(1e30f)));
    const __m128i u = fixed16_4(_mm_mul_ps(_mm_mul_ps(_mm_movelh_ps(st01, st23), iq), r.tws));
    const __m128i v = fixed16_4(_mm_mul_ps(_mm_mul_ps(_mm_movehl_ps(st23, st01), iq), r.ths));
    __m128i tlo, thi;
    sample4<TK, BIL, L>(tex, lanes, u, v, tlo, thi);
    __m128i col = flat;
    if constexpr (IIP) {
        const __m128i* p = reinterpret_cast<const __m128i*>(px.col[j]);
        __m128i a = _mm_packs_epi32(_mm_srai_epi32(_mm_load_si128(p), 16), _mm_srai_epi32(_mm_load_si128(p + 1), 16));
        __m128i b = _mm_packs_epi32(_mm_srai_epi32(_mm_load_si128(p + 2), 16), _mm_srai_epi32(_mm_load_si128(p + 3), 16));
        col = _mm_packus_epi16(a, b);
    }
    __m128i lo = tex_fn2(_mm_unpacklo_epi8(col, zero), tlo, c.tfx, r.tmask);
    __m128i hi = tex_fn2(_mm_unpackhi_epi8(col, zero), thi, c.tfx, r.tmask);
    if (r.fge) {
        // F of each pixel in its R, G and B lanes.
        __m128i f = _mm_castps_si128(stored4(px.f + j));
        f = _mm_packs_epi32(f, f);                 // f0 f1 f2 f3 f0 f1 f2 f3
        __m128i f01 = _mm_unpacklo_epi16(f, f);    // f0 f0 f1 f1 f2 f2 f3 f3
        lo = fog2(lo, _mm_unpacklo_epi32(f01, f01), r.fogc, amask);
        hi = fog2(hi, _mm_unpackhi_epi32(f01, f01), r.fogc, amask);
    }
    __m128i out = _mm_packus_epi16(lo, hi);
    // Bit k: whether pixel j + k writes the frame, and the depth.
    const int left = n - j < L ? n - j : L;
    int fw = (1 << left) - 1, zw = c.zwrite ? fw : 0;
    if (r.ate) {
        const __m128i a = _mm_srli_epi32(out, 24), ref = _mm_set1_epi32(c.aref);
        stq_afail(c, _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(a, ref))),
                  _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, ref))), fw, zw);
    }
    if (r.blend) {
        const __m128i d4 = _mm_castps_si128(stored4(px.cd + j));
        __m128i b = _mm_packus_epi16(blend2(o, lo, _mm_unpacklo_epi8(d4, zero), r.fix),
                                     blend2(o, hi, _mm_unpackhi_epi8(d4, zero), r.fix));
        if (o.pabe) {
            // Pixels with As below 0x80 keep the source colour.
            __m128i low_a = _mm_cmplt_epi32(_mm_srli_epi32(out, 24), _mm_set1_epi32(0x80));
            b = _mm_or_si128(_mm_and_si128(low_a, out), _mm_andnot_si128(low_a, b));
        }
        const __m128i rgb = _mm_set1_epi32(0xffffff);
        out = _mm_or_si128(_mm_and_si128(b, rgb), _mm_andnot_si128(rgb, out));
    }
    alignas(16) uint32_t src[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(src), _mm_or_si128(out, _mm_set1_epi32(static_cast<int>(o.fba))));
    stq_put<ZK, L>(m, px, j, src, left, fw, zw);
    return static_cast<uint64_t>(count4(fw));
}

// ---- Eight kept pixels a step (AVX2) ----
//
// The four-pixel step's operations on two groups of four at once, each in
// one 128-bit half: the same IEEE single operations and integer lanes, so
// every pixel's value is the four-pixel step's. Pixels j to j + 3 sit in the
// low half, j + 4 to j + 7 in the high one; after the unpacks to 16-bit
// lanes a register holds pixels [0 1 | 4 5] or [2 3 | 6 7], and the packs put
// them back in order.
#define STQ_AVX2 gnu::target("avx2,bmi,bmi2"), gnu::always_inline
#define STQ_AVX2_LAMBDA __attribute__((target("avx2,bmi,bmi2"), always_inline))

[[STQ_AVX2]] inline __m256i fixed16_8(__m256 u) {
    const __m256 f = _mm256_mul_ps(u, _mm256_set1_ps(16.0f));
    const __m256 lim = _mm256_set1_ps(1048576.0f);
    __m256i i = _mm256_cvttps_epi32(f);
    i = _mm256_add_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(i), f, _CMP_GT_OS)));
    const __m256i big = _mm256_castps_si256(_mm256_cmp_ps(f, lim, _CMP_GT_OS));
    const __m256i above = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_sub_ps(_mm256_setzero_ps(), lim), _CMP_GT_OS));
    i = _mm256_or_si256(_mm256_andnot_si256(big, i), _mm256_and_si256(big, _mm256_set1_epi32(1048576)));
    return _mm256_or_si256(_mm256_and_si256(above, i), _mm256_andnot_si256(above, _mm256_set1_epi32(-1048576)));
}

[[STQ_AVX2]] inline __m256i wide(__m128i v) { return _mm256_broadcastsi128_si256(v); }

[[STQ_AVX2]] inline __m256i wrap8(__m256i i, bool clamp, __m128i a, __m128i b) {
    if (!clamp) return _mm256_or_si256(_mm256_and_si256(i, wide(a)), wide(b));
    const __m256i above = _mm256_cmpgt_epi32(i, wide(b)), below = _mm256_cmpgt_epi32(wide(a), i);
    const __m256i r = _mm256_or_si256(_mm256_and_si256(above, wide(b)), _mm256_andnot_si256(above, i));
    return _mm256_or_si256(_mm256_and_si256(below, wide(a)), _mm256_andnot_si256(below, r));
}

// The taps of eight pixels, tap-major (tap k of pixel p at 8k + p).
struct Taps8 {
    alignas(32) uint32_t base[32], index[32];
};

[[STQ_AVX2]] inline void put_tap8(const TexLanes& t, Taps8& k, int i, __m256i page, __m256i trow, __m256i iu) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(k.base + 8 * i),
                       _mm256_add_epi32(wide(t.base), _mm256_sll_epi32(_mm256_add_epi32(page, _mm256_srl_epi32(iu, t.ws)), t.ps)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(k.index + 8 * i), _mm256_or_si256(trow, _mm256_and_si256(iu, wide(t.wm))));
}

template <int TK>
[[STQ_AVX2]] inline __m256i read_tap8(const FastTex& f, const Taps8& k, int i) {
    const uint16_t* table = f.l.table;
    auto texel = [&](int j) { return static_cast<int>(texel_at<TK>(f, k.base[8 * i + j] + table[k.index[8 * i + j]])); };
    return _mm256_setr_epi32(texel(0), texel(1), texel(2), texel(3), texel(4), texel(5), texel(6), texel(7));
}

template <int TK, bool BIL>
[[STQ_AVX2]] inline void sample8(const FastTex& f, const TexLanes& t, __m256i u, __m256i v, __m256i& lo, __m256i& hi) {
    const __m256i zero = _mm256_setzero_si256();
    Taps8 k;
    auto rows = [&](__m256i iv, __m256i& page, __m256i& trow) STQ_AVX2_LAMBDA {
        page = _mm256_madd_epi16(_mm256_srl_epi32(iv, t.hs), wide(t.across));
        trow = _mm256_sll_epi32(_mm256_and_si256(iv, wide(t.hm)), t.ws);
    };
    if constexpr (!BIL) {
        const __m256i iu = wrap8(_mm256_srai_epi32(u, 4), t.uclamp, t.ua, t.ub);
        const __m256i iv = wrap8(_mm256_srai_epi32(v, 4), t.vclamp, t.va, t.vb);
        __m256i page, trow;
        rows(iv, page, trow);
        put_tap8(t, k, 0, page, trow, iu);
        const __m256i c = read_tap8<TK>(f, k, 0);
        lo = _mm256_unpacklo_epi8(c, zero), hi = _mm256_unpackhi_epi8(c, zero);
    } else {
        const __m256i eight = _mm256_set1_epi32(8), one = _mm256_set1_epi32(1), fifteen = _mm256_set1_epi32(15);
        const __m256i bu = _mm256_sub_epi32(u, eight), bv = _mm256_sub_epi32(v, eight);
        const __m256i u0 = _mm256_srai_epi32(bu, 4), v0 = _mm256_srai_epi32(bv, 4);
        const __m256i iu0 = wrap8(u0, t.uclamp, t.ua, t.ub), iu1 = wrap8(_mm256_add_epi32(u0, one), t.uclamp, t.ua, t.ub);
        const __m256i iv0 = wrap8(v0, t.vclamp, t.va, t.vb), iv1 = wrap8(_mm256_add_epi32(v0, one), t.vclamp, t.va, t.vb);
        __m256i page0, trow0, page1, trow1;
        rows(iv0, page0, trow0);
        rows(iv1, page1, trow1);
        put_tap8(t, k, 0, page0, trow0, iu0);
        put_tap8(t, k, 1, page0, trow0, iu1);
        put_tap8(t, k, 2, page1, trow1, iu0);
        put_tap8(t, k, 3, page1, trow1, iu1);
        const __m256i c00 = read_tap8<TK>(f, k, 0), c10 = read_tap8<TK>(f, k, 1);
        const __m256i c01 = read_tap8<TK>(f, k, 2), c11 = read_tap8<TK>(f, k, 3);
        const __m256i fr = _mm256_packs_epi32(_mm256_and_si256(bu, fifteen), _mm256_and_si256(bv, fifteen));
        const __m256i fu = _mm256_unpacklo_epi16(fr, fr), fv = _mm256_unpackhi_epi16(fr, fr);
        auto filter = [&](__m256i a, __m256i b, __m256i c, __m256i d, __m256i wu, __m256i wv) STQ_AVX2_LAMBDA {
            const __m256i h0 = _mm256_add_epi16(_mm256_slli_epi16(a, 4), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), wu));
            const __m256i h1 = _mm256_add_epi16(_mm256_slli_epi16(c, 4), _mm256_mullo_epi16(_mm256_sub_epi16(d, c), wu));
            return _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_slli_epi16(h0, 4), _mm256_mullo_epi16(_mm256_sub_epi16(h1, h0), wv)), 8);
        };
        lo = filter(_mm256_unpacklo_epi8(c00, zero), _mm256_unpacklo_epi8(c10, zero), _mm256_unpacklo_epi8(c01, zero),
                    _mm256_unpacklo_epi8(c11, zero), _mm256_unpacklo_epi32(fu, fu), _mm256_unpacklo_epi32(fv, fv));
        hi = filter(_mm256_unpackhi_epi8(c00, zero), _mm256_unpackhi_epi8(c10, zero), _mm256_unpackhi_epi8(c01, zero),
                    _mm256_unpackhi_epi8(c11, zero), _mm256_unpackhi_epi32(fu, fu), _mm256_unpackhi_epi32(fv, fv));
    }
}

[[STQ_AVX2]] inline __m256i tex_fn8(__m256i c, __m256i tx, int tfx, __m256i amask) {
    __m256i v = tfx == 0 ? _mm256_min_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(c, tx), 7), _mm256_set1_epi16(255)) : tx;
    return _mm256_or_si256(_mm256_andnot_si256(amask, v), _mm256_and_si256(amask, c));
}

[[STQ_AVX2]] inline __m256i fog8(__m256i c, __m256i f, __m256i fogc, __m256i alpha) {
    __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(f, c),
                                 _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), f), fogc));
    v = _mm256_srli_epi16(v, 8);
    return _mm256_or_si256(_mm256_andnot_si256(alpha, v), _mm256_and_si256(alpha, c));
}

[[STQ_AVX2]] inline __m256i all_alpha8(__m256i v) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xff), 0xff);
}

[[STQ_AVX2]] inline __m256i blend8(const PixelOut& o, __m256i cs, __m256i cd, __m256i fix) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c = o.bc == 0 ? all_alpha8(cs) : o.bc == 1 ? all_alpha8(cd) : fix;
    auto sel = [&](int s) STQ_AVX2_LAMBDA { return s == 0 ? cs : s == 1 ? cd : zero; };
    __m256i d = _mm256_sub_epi16(sel(o.ba), sel(o.bb));
    __m256i v = _mm256_or_si256(_mm256_srli_epi16(_mm256_mullo_epi16(d, c), 7), _mm256_slli_epi16(_mm256_mulhi_epi16(d, c), 9));
    v = _mm256_add_epi16(v, sel(o.bd));
    return o.colclamp ? v : _mm256_and_si256(v, _mm256_set1_epi16(255));
}

// Two halves of four, [lo | hi].
[[STQ_AVX2]] inline __m256i halves(__m128i lo, __m128i hi) { return _mm256_set_m128i(hi, lo); }

// Steps two and three for pixels j to j + 7 of the n kept (more than four
// of them remain).
template <int TK, bool BIL, int ZK, bool IIP>
[[STQ_AVX2]] inline uint64_t stq_step8(uint8_t* m, const StqConst& sc, const StqRegs& r, const FastTex& tex,
                                       StqPixels& px, int j, int n, __m128i flat) {
    const FastConst& c = sc.c;
    const PixelOut& o = sc.o;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i amask = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    auto stq = [&](int k) STQ_AVX2_LAMBDA { return _mm256_set_m128(_mm_load_ps(px.stq[j + k + 4]), _mm_load_ps(px.stq[j + k])); };
    const __m256 p0 = stq(0), p1 = stq(1), p2 = stq(2), p3 = stq(3);
    const __m256 st01 = _mm256_unpacklo_ps(p0, p1), st23 = _mm256_unpacklo_ps(p2, p3);
    const __m256 q = _mm256_shuffle_ps(_mm256_unpackhi_ps(p0, p1), _mm256_unpackhi_ps(p2, p3), 0x44);
    const __m256 nz = _mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_NEQ_UQ);
    const __m256 iq = _mm256_or_ps(_mm256_and_ps(nz, _mm256_div_ps(_mm256_set1_ps(1.0f), q)),
                                   _mm256_andnot_ps(nz, _mm256_set1_ps(1e30f)));
    const __m256 tws = _mm256_set_m128(r.tws, r.tws), ths = _mm256_set_m128(r.ths, r.ths);
    const __m256i u = fixed16_8(_mm256_mul_ps(_mm256_mul_ps(_mm256_shuffle_ps(st01, st23, 0x44), iq), tws));
    const __m256i v = fixed16_8(_mm256_mul_ps(_mm256_mul_ps(_mm256_shuffle_ps(st01, st23, 0xee), iq), ths));
    __m256i tlo, thi;
    sample8<TK, BIL>(tex, sc.lanes, u, v, tlo, thi);
    __m256i col = wide(flat);
    if constexpr (IIP) {
        auto pair = [&](int k) STQ_AVX2_LAMBDA {
            return _mm256_srai_epi32(halves(_mm_load_si128(reinterpret_cast<const __m128i*>(px.col[j + k])),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(px.col[j + k + 4]))),
                                     16);
        };
        col = _mm256_packus_epi16(_mm256_packs_epi32(pair(0), pair(1)), _mm256_packs_epi32(pair(2), pair(3)));
    }
    const __m256i tmask = wide(r.tmask);
    __m256i lo = tex_fn8(_mm256_unpacklo_epi8(col, zero), tlo, c.tfx, tmask);
    __m256i hi = tex_fn8(_mm256_unpackhi_epi8(col, zero), thi, c.tfx, tmask);
    if (r.fge) {
        __m256i f = halves(_mm_castps_si128(stored4(px.f + j)), _mm_castps_si128(stored4(px.f + j + 4)));
        f = _mm256_packs_epi32(f, f);
        const __m256i f01 = _mm256_unpacklo_epi16(f, f);
        const __m256i fogc = wide(r.fogc);
        lo = fog8(lo, _mm256_unpacklo_epi32(f01, f01), fogc, amask);
        hi = fog8(hi, _mm256_unpackhi_epi32(f01, f01), fogc, amask);
    }
    __m256i out = _mm256_packus_epi16(lo, hi);
    const int left = n - j < 8 ? n - j : 8;
    int fw = (1 << left) - 1, zw = c.zwrite ? fw : 0;
    if (r.ate) {
        const __m256i a = _mm256_srli_epi32(out, 24), ref = _mm256_set1_epi32(c.aref);
        stq_afail(c, _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(ref, a))),
                  _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, ref))), fw, zw);
    }
    if (r.blend) {
        const __m256i d8 = halves(_mm_castps_si128(stored4(px.cd + j)), _mm_castps_si128(stored4(px.cd + j + 4)));
        const __m256i fix = wide(r.fix);
        __m256i b = _mm256_packus_epi16(blend8(o, lo, _mm256_unpacklo_epi8(d8, zero), fix),
                                        blend8(o, hi, _mm256_unpackhi_epi8(d8, zero), fix));
        if (o.pabe) {
            const __m256i low_a = _mm256_cmpgt_epi32(_mm256_set1_epi32(0x80), _mm256_srli_epi32(out, 24));
            b = _mm256_or_si256(_mm256_and_si256(low_a, out), _mm256_andnot_si256(low_a, b));
        }
        const __m256i rgb = _mm256_set1_epi32(0xffffff);
        out = _mm256_or_si256(_mm256_and_si256(b, rgb), _mm256_andnot_si256(rgb, out));
    }
    alignas(32) uint32_t src[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(src), _mm256_or_si256(out, _mm256_set1_epi32(static_cast<int>(o.fba))));
    stq_put<ZK, 8>(m, px, j, src, left, fw, zw);
    return static_cast<uint64_t>(count4(fw & 15) + count4(fw >> 4));
}
#undef STQ_AVX2
#undef STQ_AVX2_LAMBDA

// Four 32-bit lanes times k, modulo 2^32: a generic vector product, so that
// the AVX2 build takes one pmulld and SSE2 two pmuludq.
[[gnu::always_inline]] inline __m128i mul32(__m128i v, int k) {
    return reinterpret_cast<__m128i>(reinterpret_cast<__v4su>(v) * static_cast<unsigned>(k));
}

// A frame or Z buffer's rows as step one addresses them, from constants
// copied out once (not read through the state at every row): row y starts
// at base + (y >> hs) stride with the row table at ((y & hmask) << ws),
// the page's shape known where the steps are compiled (tri_stq_body).
// Frames and Z buffers are never 4-bit; the caller has checked that no
// address reaches the end of memory, so none is wrapped.
RowBase row_base(const Buffer& b) { return {b.l->table, b.bp * 256, b.across * 8192}; }

StqConst stq_const(const State& st) {
    StqConst k;
    k.c = fast_const(st);
    k.o = pixel_out(st, 0, 0, false);
    const FastConst& c = k.c;
    k.lanes = tex_lanes(st.ftex);
    k.tws = _mm_set1_ps(st.ftex.tws), k.ths = _mm_set1_ps(st.ftex.ths);
    k.tmask = c.tcc ? _mm_setzero_si128() : _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    k.fogc = _mm_setr_epi16(static_cast<short>(c.fog_r), static_cast<short>(c.fog_g), static_cast<short>(c.fog_b), 0,
                            static_cast<short>(c.fog_r), static_cast<short>(c.fog_g), static_cast<short>(c.fog_b), 0);
    k.fix = _mm_set1_epi16(static_cast<short>(k.o.fix));
    // The depth test as one comparison, z + zadd > zold over 64 bits: GEQUAL
    // adds 1, GREATER nothing; ALWAYS and NEVER move z past any 32-bit zold.
    k.zadd = c.ztst == 1 ? int64_t{1} << 33 : c.ztst == 2 ? 1 : c.ztst == 3 ? 0 : -(int64_t{1} << 33);
    k.fr = row_base(st.fb), k.zr = row_base(st.zb);
    return k;
}

// Step one over a triangle's rows, and the rest every STQ_BATCH pixels kept.
// The steps as SSE2 and as compiled for AVX2 (where the CPU has it): the
// same lane operations, VEX-encoded, with BMI2's shifts for the addresses,
// and eight pixels a step while more than four remain.
template <int TK, bool BIL, int ZK, bool IIP>
uint64_t stq_run(uint8_t* m, const StqConst& sc, const FastTex& tex, StqPixels& px, int n, __m128i flat) {
    const StqRegs r = stq_start<IIP>(sc, px, n);
    uint64_t written = 0;
    for (int j = 0; j < n; j += 4) written += stq_step4<TK, BIL, ZK, IIP>(m, sc, r, tex, px, j, n, flat);
    return written;
}

template <int TK, bool BIL, int ZK, bool IIP>
[[gnu::target("avx2,bmi,bmi2")]] uint64_t stq_run_avx2(uint8_t* m, const StqConst& sc, const FastTex& tex,
                                                         StqPixels& px, int n, __m128i flat) {
    const StqRegs r = stq_start<IIP>(sc, px, n);
    uint64_t written = 0;
    for (int j = 0; j < n;) {
        if (n - j > 4) {
            written += stq_step8<TK, BIL, ZK, IIP>(m, sc, r, tex, px, j, n, flat);
            j += 8;
        } else if (n - j > 2) {
            written += stq_step4<TK, BIL, ZK, IIP>(m, sc, r, tex, px, j, n, flat);
            j += 4;
        } else {
            written += stq_step4<TK, BIL, ZK, IIP, 2>(m, sc, r, tex, px, j, n, flat);
            j += 4;
        }
    }
    return written;
}

// A batch of kept pixels held from one triangle to the next: a model's
// triangles are a few pixels each, and each would otherwise pay steps two
// and three with most lanes empty. Gouraud triangles of one state share
// it: their pixels differ only in what the batch keeps per pixel (colour,
// S, T, Q and fog; a flat triangle's colour and blend are made per
// triangle). Within a triangle no
// pixel reads what another writes; across triangles one may, so a pixel
// whose slot (a hash of its frame address) a kept pixel already took draws
// the batch first: its depth and frame are then read as they would be had
// each triangle been drawn alone. A frame and Z buffer that lie apart map
// one pixel to one address each, so the frame address stands for both.
// The texture lies apart from both (State::apart), so sampling later reads
// the same texels. Only the thread that draws every row holds a batch (see
// Held), and whatever draws anything else, decodes a state or reaches
// local memory (a transfer, a CLUT load) draws it first.
using StqRunFn = uint64_t (*)(uint8_t*, const StqConst&, const FastTex&, StqPixels&, int, __m128i);
constexpr int STQ_SLOTS = 2048;
struct StqHeld {
    StqPixels px;
    int n;   // pixels held
    const State* st;
    StqRunFn run;
    // A slot is taken while it holds the batch's mark.
    uint16_t slot[STQ_SLOTS];
    uint16_t mark = 1;
};
StqHeld stq_held;

// The pixels of one page take distinct slots.
inline uint32_t stq_slot(uint32_t fa) { return ((fa >> 2) + (fa >> 13) * 97) & (STQ_SLOTS - 1); }

// Frees every slot.
inline void stq_next_mark() {
    if (++stq_held.mark == 0) {
        std::memset(stq_held.slot, 0, sizeof stq_held.slot);
        stq_held.mark = 1;
    }
}

void stq_held_draw() {
    const int n = stq_held.n;
    if (!n) return;
    stq_held.n = 0;
    stq_next_mark();
    work.pixels += stq_held.run(mem(), stq_held.st->stq, stq_held.st->ftex, stq_held.px, n, _mm_setzero_si128());
}

// Rows at least this long are drawn in runs inside a page (see tri_stq_body):
// shorter ones, most of a model's, pay more for the runs than they save.
constexpr int STQ_LONG_ROW = 8;

template <int TK, bool BIL, int ZK, bool IIP, bool AVX2>
[[gnu::always_inline]] inline uint64_t tri_stq_body(const State& st, const Tri& t, const StqConst& sc,
                                                    const FastTex& tex, __m128i flat) {
    constexpr StqRunFn run_fn = AVX2 ? stq_run_avx2<TK, BIL, ZK, IIP> : stq_run<TK, BIL, ZK, IIP>;
    auto run = [&](StqPixels& px, int n) __attribute__((always_inline)) { return run_fn(mem(), sc, tex, px, n, flat); };
    const FastConst& c = sc.c;
    uint8_t* m = mem();
    // A triangle that may fill a batch alone is drawn as it comes, without
    // the slots.
    const bool held = IIP && t_band.n == 1 && (t.xb - t.xa) * (t.yb - t.ya) < STQ_BATCH;
    StqPixels own;
    if (stq_held.n && (!held || stq_held.st != &st)) stq_held_draw();
    StqPixels& px = held ? stq_held.px : own;
    int n = held ? stq_held.n : 0;
    uint64_t written = 0;
    constexpr uint32_t zmax = zmax_of(ZK);
    const int64_t zadd = sc.zadd;
    const __m128 dstq = _mm_setr_ps(static_cast<float>(t.sdx[0]), static_cast<float>(t.sdx[1]),
                                    static_cast<float>(t.sdx[2]), 0.0f);
    // The colour planes modulo 2^32, which is all the lanes keep: a row's
    // first colour is their sum in 32-bit lanes.
    const __m128i bcol = _mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[0]));
    const __m128i dcol = _mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[1]));
    const __m128i gycol = _mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[2]));
    const bool fge = c.fge, blend = sc.o.blend;
    const RowBase fr = sc.fr;
    RowBase zr{};
    if constexpr (ZK >= 0) zr = sc.zr;
    // The frames and Z buffers taken here (32-bit frames; 32-, 24- and 16-bit
    // Z) have the pages of the 32-bit and 16-bit layouts: known when
    // compiled, so that the rows and pixels hold no shifts or masks.
    static_assert(WS32 == WS16);
    constexpr uint32_t WS = WS32, WMASK = (1u << WS) - 1, FHS = HS32, FHMASK = (1u << FHS) - 1;
    constexpr uint32_t ZHS = ZK == SZ16 ? HS16 : HS32, ZHMASK = (1u << ZHS) - 1;
    const int64_t bz = t.base[FZ], gxz = t.gx[FZ], gyz = t.gy[FZ];
    const int64_t bf = t.base[FF], gxf = fge ? t.gx[FF] : 0, gyf = t.gy[FF];
    // The + dx * 0 keeps NaN planes as they always were.
    const __m128d s0 = _mm_loadu_pd(t.s0), sdx = _mm_loadu_pd(t.sdx), sdy = _mm_loadu_pd(t.sdy);
    const __m128d sdx0 = _mm_mul_pd(sdx, _mm_setzero_pd());
    const __m128d q0 = _mm_load_sd(t.s0 + 2), qdx = _mm_load_sd(t.sdx + 2), qdy = _mm_load_sd(t.sdy + 2);
    const __m128d qdx0 = _mm_mul_sd(qdx, _mm_setzero_pd());
    // A row's tables, and the values of the pixel it is at.
    struct At {
        const uint16_t* ftab;
        uint32_t fbase;
        const uint16_t* ztab;
        uint32_t zbase;
        int64_t fz, ff;
        __m128i p;
        __m128 stq;
    };
    auto start = [&](int y, int xa) __attribute__((always_inline)) {
        const uint32_t uy = static_cast<uint32_t>(y);
        At a{};
        a.ftab = fr.table + ((uy & FHMASK) << WS);
        a.fbase = fr.base + (uy >> FHS) * fr.stride;
        if constexpr (ZK >= 0) {
            a.ztab = zr.table + ((uy & ZHMASK) << WS), a.zbase = zr.base + (uy >> ZHS) * zr.stride;
            a.fz = bz + gyz * y + gxz * xa;
        }
        if (fge) a.ff = bf + gyf * y + gxf * xa;
        if constexpr (IIP) a.p = _mm_add_epi32(_mm_add_epi32(bcol, mul32(gycol, y)), mul32(dcol, xa));
        // tri_span's S, T and Q, S and T in the lanes of one register.
        const __m128d ox = _mm_set1_pd(xa - t.fx0), oy = _mm_set1_pd(y - t.fy0);
        const __m128d st2 = _mm_add_pd(_mm_add_pd(_mm_add_pd(s0, _mm_mul_pd(sdx, ox)), _mm_mul_pd(sdy, oy)), sdx0);
        const __m128d q1 = _mm_add_sd(_mm_add_sd(_mm_add_sd(q0, _mm_mul_sd(qdx, ox)), _mm_mul_sd(qdy, oy)), qdx0);
        // [S T Q 0] in single precision, stepped lane by lane as the scalar
        // sums were (q1's upper lane is q0's, zero).
        a.stq = _mm_movelh_ps(_mm_cvtpd_ps(st2), _mm_cvtpd_ps(q1));
        return a;
    };
    // One pixel at frame address fa and Z address za; may_fill is false
    // where room for the whole triangle was made first.
    auto pixel = [&](At& a, uint32_t za, uint32_t fa, auto may_fill) __attribute__((always_inline)) {
        if (!decltype(may_fill)::value || held) {
            uint16_t& slot = stq_held.slot[stq_slot(fa)];
            if (slot == stq_held.mark || (decltype(may_fill)::value && n == STQ_BATCH))
                written += run(px, n), n = 0, stq_next_mark();
            slot = stq_held.mark;
        } else if (n == STQ_BATCH) {
            written += run(px, n), n = 0;
        }
        bool pass = true;
        if constexpr (ZK >= 0) {
            const int64_t zf = a.fz >> 16;
            const uint32_t z = zf < 0 ? 0 : zf > zmax ? zmax : static_cast<uint32_t>(zf);
            const uint32_t zw = ZK == SZ16 ? rd16(m, za) : rd32(m, za);
            const uint32_t zold = ZK == SZ24 ? zw & 0xffffff : zw;
            pass = static_cast<int64_t>(z) + zadd > static_cast<int64_t>(zold);
            px.za[n] = za, px.zv[n] = ZK == SZ24 ? (zw & 0xff000000u) | z : z;
        }
        px.fa[n] = fa;
        // The frame as the blend reads it, read here beside the depth: no
        // pixel of the triangle writes what another reads, and the two
        // misses overlap.
        if (blend) px.cd[n] = rd32(m, fa);
        _mm_store_ps(px.stq[n], a.stq);
        if constexpr (IIP) {
            _mm_store_si128(reinterpret_cast<__m128i*>(px.col[n]), a.p);
            a.p = _mm_add_epi32(a.p, dcol);
        }
        if (fge) px.f[n] = channel(a.ff);
        n += pass;
        a.stq = _mm_add_ps(a.stq, dstq), a.fz += gxz, a.ff += gxf;
    };
    // Pixels xa..xb-1 of the row started, each addressed on its own.
    auto pixels = [&](At& a, int xa, int xb, auto may_fill) __attribute__((always_inline)) {
        for (int x = xa; x < xb; x++) {
            const uint32_t ux = static_cast<uint32_t>(x);
            uint32_t za = 0;
            if constexpr (ZK >= 0) za = a.zbase + (ux >> WS) * 8192 + a.ztab[ux & WMASK];
            pixel(a, za, a.fbase + (ux >> WS) * 8192 + a.ftab[ux & WMASK], may_fill);
        }
    };
    // A held triangle on every row and inside the scissor's columns (a
    // model's, mostly) walks its rows unchecked and makes room for its whole
    // box first, so that a pixel asks only for its slot.
    bool walked = false;
    if constexpr (IIP) {
        if (held && every_row(st) && t.inside) {
            if (n > STQ_BATCH - (t.xb - t.xa) * (t.yb - t.ya)) written += run(px, n), n = 0, stq_next_mark();
            tri_rows_inside(t, [&](int y, int xa, int xb) __attribute__((always_inline)) {
                At a = start(y, xa);
                pixels(a, xa, xb, std::false_type{});
            });
            walked = true;
        }
    }
    if (!walked) tri_rows(st, t, [&](int y, int xa, int xb) {
        At a = start(y, xa);
        if (xb - xa < STQ_LONG_ROW) return pixels(a, xa, xb, std::true_type{});
        // A long row in runs inside one page of the frame and of the Z
        // buffer (their pages are equally wide): a pixel's address is its
        // run's page plus the next entry of the row table.
        for (int x = xa; x < xb;) {
            const uint32_t ux = static_cast<uint32_t>(x);
            const int end = std::min(xb, static_cast<int>(((ux >> WS) + 1) << WS));
            const uint32_t fpage = a.fbase + (ux >> WS) * 8192;
            const uint16_t* ft = a.ftab + (ux & WMASK);
            [[maybe_unused]] uint32_t zpage = 0;
            [[maybe_unused]] const uint16_t* zt = nullptr;
            if constexpr (ZK >= 0) zpage = a.zbase + (ux >> WS) * 8192, zt = a.ztab + (ux & WMASK);
            for (int i = 0; i < end - x; i++) {
                uint32_t za = 0;
                if constexpr (ZK >= 0) za = zpage + zt[i];
                pixel(a, za, fpage + ft[i], std::true_type{});
            }
            x = end;
        }
    });
    if (held) {
        stq_held.n = n, stq_held.st = &st, stq_held.run = run_fn;
    } else if (n) {
        written += run(px, n);
    }
    return written;
}

template <int TK, bool BIL, int ZK, bool IIP>
uint64_t tri_stq(const State& st, const Tri& t, const StqConst& sc, __m128i flat) {
    return tri_stq_body<TK, BIL, ZK, IIP, false>(st, t, sc, st.ftex, flat);
}

template <int TK, bool BIL, int ZK, bool IIP>
[[gnu::target("avx2,bmi,bmi2")]] uint64_t tri_stq_avx2(const State& st, const Tri& t, const StqConst& sc,
                                                         __m128i flat) {
    return tri_stq_body<TK, BIL, ZK, IIP, true>(st, t, sc, st.ftex, flat);
}

// Untextured Gouraud triangles into a 32-bit frame with no depth test,
// blend, fog or alpha test, with AVX2: rows 2k and 2k + 1 of an aligned
// group of eight pixels fill 64 bytes (pairs, checked on the layout's
// table), so a step makes the sixteen colours of both rows in storage order
// as two 32-byte words and stores them whole, reading back first only a
// word the rows cover in part. The coverage of each row is tri_rows' own;
// a colour is the plane's value modulo 2^32, exact when every drawn value
// fits (colours_fit), with channel()'s clamp from the two saturating packs.
// Takes only triangles that pairs_fit.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pair_colours(__m256i c, const __m256i* off) {
    __m256i a = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(c, off[0]), 16),
                                   _mm256_srai_epi32(_mm256_add_epi32(c, off[1]), 16));
    __m256i b = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(c, off[2]), 16),
                                   _mm256_srai_epi32(_mm256_add_epi32(c, off[3]), 16));
    return _mm256_packus_epi16(a, b);
}

// The pixels of px whose lanes lie in [lo, hi) (lane x: lx), stored at p.
[[gnu::target("avx2"), gnu::always_inline]] inline void pair_store(uint8_t* p, __m256i px, __m256i lx, __m256i lo,
                                                                   __m256i hi) {
    const __m256i in = _mm256_andnot_si256(_mm256_cmpgt_epi32(lo, lx), _mm256_cmpgt_epi32(hi, lx));
    const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(in));
    if (bits == 0xff)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), px);
    else if (bits)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                            _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), px, in));
}

// Whether tri_pairs takes the triangle: its colours fit 32 bits and its
// rows do not reach past the end of memory.
bool pairs_fit(const State& st, const Tri& t) {
    const uint64_t end = st.fb.bp * 256 + uint64_t{st.fb.across * 8192u} * (static_cast<uint32_t>(t.yb - 1) >> 5) +
                         uint64_t{(static_cast<uint32_t>(t.xb - 1) >> 6) + 1} * 8192;
    return end <= GS_MEM_SIZE && (colours_small(t) || colours_fit(t));
}

#define GS_AVX512 "avx512f,avx512bw,avx512vl,avx512dq"
// GCC 12's AVX-512 intrinsics pass _mm512_undefined_epi32() as the unused
// merge source, which its own uninitialised-use warnings flag.
#define GS_AVX512_WARNINGS_OFF                                                                                         \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")                              \
        _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")

// Each row's columns [lo, hi) of a triangle as tri_rows covers them, from
// row ya & ~1 to yb rounded up to even (sp[0] is row ya & ~1); a row not
// drawn is empty, lo > hi, so that the lower bound of two rows is their
// least lo and the upper their greatest hi. Returns the pixels covered.
struct RowSpan {
    int lo, hi;
};
constexpr int MAX_ROWS = 2050;   // rows of a scissor, rounded out to pairs
constexpr int SPAN_CHUNK = 16;   // rows row_spans512 writes at a time
constexpr RowSpan NO_SPAN = {1 << 30, -(1 << 30)};

// What both row-pair loops share: the rows' spans, the colour planes' low
// 32 bits, and the row pairs, pair i being rows y0 + 2i and y0 + 2i + 1
// (y0 = ya & ~1): its groups of eight from gl[i] up to gh[i] (none where
// gl[i] >= gh[i]), its rows' first columns from gl[i] and lengths (none for
// a row not drawn) as [lo0 n0 lo1 n1], and the colour planes' low 32 bits at
// (gl[i], y0 + 2i) less their base.
constexpr int PAIRS = (MAX_ROWS + SPAN_CHUNK) / 2;
struct RowPairs {
    RowSpan sp[MAX_ROWS + SPAN_CHUNK];
    alignas(64) int gl[PAIRS];
    alignas(64) int gh[PAIRS];
    alignas(64) int32_t span[PAIRS][4];
    alignas(64) int32_t at[PAIRS][4];
    int64_t written;
    int y0, pairs;
    __m128i gx, gy, c0;
    uint8_t* m;
    const uint16_t* tab;
    uint32_t base, rowpages;

    RowPairs() = default;
    // The spans and pairs are the caller's to fill, and written with them.
    // Rows from ya & ~1, or from ya & ~3 for pairs taken two at a time.
    RowPairs(const State& st, const Tri& t, int align = 1)
        : written(0), y0(t.ya & ~align), pairs((t.yb - (t.ya & ~align) + 1) >> 1),
          gx(_mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[1]))),
          gy(_mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[2]))),
          c0(_mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[0]))),
          m(mem()), tab(st.fb.l->table), base(st.fb.bp * 256), rowpages(st.fb.across * 8192) {}
};

// The pairs from the spans.
[[gnu::target("avx2")]] void pair_list(RowPairs& rp) {
    for (int i = 0; i < rp.pairs; i++) {
        const RowSpan s0 = rp.sp[2 * i], s1 = rp.sp[2 * i + 1];
        const int gl = std::min(s0.lo, s1.lo) & ~7;
        rp.gl[i] = gl, rp.gh[i] = std::max(s0.hi, s1.hi);
        const __m128i g = _mm_set1_epi32(gl), v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rp.sp + 2 * i));
        const __m128i n = _mm_max_epi32(_mm_sub_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 0, 0))), _mm_setzero_si128());
        _mm_store_si128(reinterpret_cast<__m128i*>(rp.span[i]), _mm_blend_epi32(_mm_sub_epi32(v, g), n, 0b1010));
        _mm_store_si128(reinterpret_cast<__m128i*>(rp.at[i]),
                        _mm_add_epi32(_mm_mullo_epi32(rp.gy, _mm_set1_epi32(rp.y0 + 2 * i)), _mm_mullo_epi32(rp.gx, g)));
    }
}

// row_spans with AVX-512 where every row is drawn: sixteen rows at a time,
// each edge's x = ceil(n / d) (see edge_at) in doubles, with no division
// per row: n times 1 / d, less 2^-30, rounded once (a fused multiply-add),
// then rounded up. n and d are integers far inside 53 bits, so both are
// exact, and d < 2^21; where rows use an edge, |n / d| < 2^12, so n (1 / d)
// and its rounding each miss n / d by at most 2^-41. An integer n / d = k
// thus gives a value within 2^-40 of k - 2^-30, which rounds up to k; one
// that is not an integer lies at least 1 / d > 2^-21 above the integer
// below, more than the 2^-30 taken off: either way exactly the ceiling.
// The pairs come straight from the spans' lanes, eight at a time, so the
// spans are not stored; rows of the last chunk past yb are empty (its pairs
// may reach pair (yb - y0) / 2 + 7).
GS_AVX512_WARNINGS_OFF
// n(y) = c + s y over d, as 1 / d (r), for the edge from p to q.
struct Edge512 {
    __m512d c, s, r;
};

[[gnu::target(GS_AVX512), gnu::always_inline]] inline Edge512 edge512(const Tri& t, int p, int q) {
    const int64_t ey = t.Y[q] - t.Y[p], dx = t.X[q] - t.X[p];
    // A flat edge (ey = 0) bounds no row drawn: any value will do.
    return Edge512{_mm512_set1_pd(static_cast<double>(t.X[p] * ey - t.Y[p] * dx)),
                   _mm512_set1_pd(static_cast<double>(16 * dx)),
                   _mm512_set1_pd(ey ? 1.0 / static_cast<double>(16 * ey) : 0.0)};
}

// The left and right edges' x at eight rows y: the long edge el, and ea
// above the middle vertex (rows before ym), eb below.
[[gnu::target(GS_AVX512), gnu::always_inline]] inline void edges512(const Edge512& el, const Edge512& ea,
                                                                   const Edge512& eb, __m512d ym, __m256i y,
                                                                   __m256i& xl, __m256i& xr) {
    const __m512d yd = _mm512_cvtepi32_pd(y);
    const __mmask8 above = _mm512_cmp_pd_mask(yd, ym, _CMP_LT_OQ);
    const __m512d c = _mm512_mask_blend_pd(above, eb.c, ea.c), s = _mm512_mask_blend_pd(above, eb.s, ea.s),
                  r = _mm512_mask_blend_pd(above, eb.r, ea.r);
    constexpr int NEAR = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC, UP = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
    const __m512d less = _mm512_set1_pd(-0x1p-30);
    xl = _mm512_cvt_roundpd_epi32(_mm512_fmadd_round_pd(_mm512_fmadd_pd(yd, el.s, el.c), el.r, less, NEAR), UP);
    xr = _mm512_cvt_roundpd_epi32(_mm512_fmadd_round_pd(_mm512_fmadd_pd(yd, s, c), r, less, NEAR), UP);
}

[[gnu::target(GS_AVX512), gnu::always_inline]] inline int64_t row_spans512(const State& st, const Tri& t,
                                                                          RowPairs& rp) {
    const int y0 = rp.y0;
    const Edge512 el = edge512(t, t.top, t.bot), ea = edge512(t, t.top, t.mid), eb = edge512(t, t.mid, t.bot);
    const __m512d ym = _mm512_set1_pd(t.ym);
    const __m512i sx0 = _mm512_set1_epi32(st.sx0), sx1 = _mm512_set1_epi32(st.sx1 + 1);
    const __m512i ya = _mm512_set1_epi32(t.ya), yb = _mm512_set1_epi32(t.yb);
    const __m512i no_lo = _mm512_set1_epi32(NO_SPAN.lo), no_hi = _mm512_set1_epi32(NO_SPAN.hi);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i pick0 = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i pick1 = _mm512_add_epi32(pick0, _mm512_set1_epi32(8));
    const __m512i not7 = _mm512_set1_epi32(~7);
    // Each pair's gl (the first lane of its two) across the 128-bit lanes:
    // pairs 0 to 3 of the chunk, then 4 to 7.
    const __m512i quad0 = _mm512_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6);
    const __m512i quad1 = _mm512_add_epi32(quad0, _mm512_set1_epi32(8));
    const __m512i vgx = _mm512_broadcast_i32x4(rp.gx), vgy = _mm512_broadcast_i32x4(rp.gy);
    // gy times the rows of pairs 0 to 3 of the chunk (quad0 is 2i in pair
    // i's lane), then of 4 to 7.
    __m512i at0 = _mm512_mullo_epi32(vgy, _mm512_add_epi32(_mm512_set1_epi32(y0), quad0));
    __m512i at1 = _mm512_add_epi32(at0, _mm512_slli_epi32(vgy, 3));
    const __m512i gy16 = _mm512_slli_epi32(vgy, 4);
    __m512i written = _mm512_setzero_si512();
    for (int k = 0; k < t.yb - y0; k += SPAN_CHUNK) {
        const __m512i y = _mm512_add_epi32(_mm512_set1_epi32(y0 + k), lane);
        __m256i l0, r0, l1, r1;
        edges512(el, ea, eb, ym, _mm512_castsi512_si256(y), l0, r0);
        edges512(el, ea, eb, ym, _mm512_extracti64x4_epi64(y, 1), l1, r1);
        const __m512i e0 = _mm512_inserti64x4(_mm512_castsi256_si512(l0), l1, 1);
        const __m512i e1 = _mm512_inserti64x4(_mm512_castsi256_si512(r0), r1, 1);
        const __m512i lo = _mm512_max_epi32(_mm512_min_epi32(e0, e1), sx0);
        const __m512i hi = _mm512_min_epi32(_mm512_max_epi32(e0, e1), sx1);
        const __mmask16 drawn = _mm512_cmplt_epi32_mask(lo, hi) & _mm512_cmpge_epi32_mask(y, ya) &
                                _mm512_cmplt_epi32_mask(y, yb);
        written = _mm512_add_epi32(written, _mm512_maskz_sub_epi32(drawn, hi, lo));
        const __m512i l = _mm512_mask_mov_epi32(no_lo, drawn, lo), h = _mm512_mask_mov_epi32(no_hi, drawn, hi);
        // Both lanes of a pair and those of the next (y0 is a multiple of
        // four: each 128-bit lane is four rows): their least lo, rounded
        // down to a group, and their greatest hi.
        __m512i ml = _mm512_min_epi32(l, _mm512_shuffle_epi32(l, _MM_PERM_CDAB));
        __m512i gh = _mm512_max_epi32(h, _mm512_shuffle_epi32(h, _MM_PERM_CDAB));
        ml = _mm512_min_epi32(ml, _mm512_shuffle_epi32(ml, _MM_PERM_BADC));
        gh = _mm512_max_epi32(gh, _mm512_shuffle_epi32(gh, _MM_PERM_BADC));
        const __m512i gl = _mm512_and_si512(ml, not7);
        const int i = k / 2;
        _mm256_store_si256(reinterpret_cast<__m256i*>(rp.gl + i), _mm512_cvtepi64_epi32(gl));
        _mm256_store_si256(reinterpret_cast<__m256i*>(rp.gh + i), _mm512_cvtepi64_epi32(gh));
        const __m512i lr = _mm512_sub_epi32(l, gl), n = _mm512_max_epi32(_mm512_sub_epi32(h, l), _mm512_setzero_si512());
        _mm512_store_si512(rp.span[i], _mm512_permutex2var_epi32(lr, pick0, n));
        _mm512_store_si512(rp.span[i + 4], _mm512_permutex2var_epi32(lr, pick1, n));
        _mm512_store_si512(rp.at[i], _mm512_add_epi32(at0, _mm512_mullo_epi32(vgx, _mm512_permutexvar_epi32(quad0, gl))));
        _mm512_store_si512(rp.at[i + 4], _mm512_add_epi32(at1, _mm512_mullo_epi32(vgx, _mm512_permutexvar_epi32(quad1, gl))));
        at0 = _mm512_add_epi32(at0, gy16), at1 = _mm512_add_epi32(at1, gy16);
    }
    return _mm512_reduce_add_epi32(written);
}
#pragma GCC diagnostic pop

int64_t row_spans(const State& st, const Tri& t, RowSpan* sp) {
    const int sx0 = st.sx0, sx1 = st.sx1, y0 = t.ya & ~1;
    const bool every = every_row(st);
    sp[0] = NO_SPAN, sp[t.yb - y0] = NO_SPAN;
    EdgeStep el = edge_at(t.X, t.Y, t.top, t.bot, t.ya);
    int64_t written = 0;
    // Rows above the middle vertex end on the top-middle edge, the rest on
    // the middle-bottom one; the long edge runs the whole height.
    auto rows = [&](EdgeStep er, int from, int to) {
        for (int y = from; y < to; y++, el.step(), er.step()) {
            const int e0 = static_cast<int>(el.x), e1 = static_cast<int>(er.x);
            const int xa = std::max(std::min(e0, e1), sx0), xb = std::min(std::max(e0, e1), sx1 + 1);
            const bool drawn = xa < xb && (every || row_drawn(st, y));
            sp[y - y0] = drawn ? RowSpan{xa, xb} : NO_SPAN;
            written += drawn ? xb - xa : 0;
        }
    };
    const int ym = std::min(t.ym, t.yb);
    if (t.ya < ym) rows(edge_at(t.X, t.Y, t.top, t.mid, t.ya), t.ya, ym);
    if (ym < t.yb) rows(edge_at(t.X, t.Y, t.mid, t.bot, ym), ym, t.yb);
    return written;
}

[[gnu::target("avx2")]] int64_t tri_pairs(const State& st, const Tri& t, uint32_t fba) {
    RowPairs rp(st, t);
    rp.written = row_spans(st, t, rp.sp);
    pair_list(rp);
    const __m128i gx = rp.gx, gy = rp.gy;
    const __m128i gx2 = _mm_add_epi32(gx, gx), gx3 = _mm_add_epi32(gx2, gx);
    // Lanes [pixel | pixel + 2] of four registers: row 2k pixels 0 and 1,
    // then row 2k + 1's, so that the packs leave them in storage order.
    const __m256i off[4] = {_mm256_set_m128i(gx2, _mm_setzero_si128()), _mm256_set_m128i(gx3, gx),
                            _mm256_set_m128i(_mm_add_epi32(gx2, gy), gy),
                            _mm256_set_m128i(_mm_add_epi32(gx3, gy), _mm_add_epi32(gx, gy))};
    const __m256i d4 = _mm256_broadcastsi128_si256(_mm_slli_epi32(gx, 2));
    const __m256i d8 = _mm256_broadcastsi128_si256(_mm_slli_epi32(gx, 3));
    const __m256i orv = _mm256_set1_epi32(static_cast<int>(fba));
    // Each stored dword's column in the group, and its row of the two.
    const __m256i lx0 = _mm256_setr_epi32(0, 1, 0, 1, 2, 3, 2, 3), lx1 = _mm256_setr_epi32(4, 5, 4, 5, 6, 7, 6, 7);
    const __m256i eight = _mm256_set1_epi32(8);
    // Lanes of [lo0 hi0 lo1 hi1] spread over the stored dwords' rows.
    const __m256i pick_lo = _mm256_setr_epi32(0, 0, 2, 2, 0, 0, 2, 2), pick_hi = _mm256_setr_epi32(1, 1, 3, 3, 1, 1, 3, 3);
    // In locals: a store through p may alias anything in rp.
    uint8_t* const m = rp.m + rp.base;
    const uint16_t* const tab = rp.tab;
    const uint32_t rowpages = rp.rowpages;
    const __m128i c0 = rp.c0;
    for (int i = 0, n = rp.pairs; i < n; i++) {
        const int y0 = rp.y0 + 2 * i, gl = rp.gl[i], gh = rp.gh[i];
        if (gl >= gh) continue;
        const __m128i span = _mm_load_si128(reinterpret_cast<const __m128i*>(rp.span[i]));
        const __m128i at = _mm_load_si128(reinterpret_cast<const __m128i*>(rp.at[i]));
        __m256i c = _mm256_broadcastsi128_si256(_mm_add_epi32(c0, at));
        const __m256i bounds = _mm256_castsi128_si256(span);
        __m256i lov = _mm256_permutevar8x32_epi32(bounds, pick_lo);
        __m256i hiv = _mm256_add_epi32(lov, _mm256_permutevar8x32_epi32(bounds, pick_hi));
        uint8_t* const row = m + (static_cast<uint32_t>(y0) >> 5) * rowpages;
        const uint16_t* const trow = tab + ((y0 & 31) << 6);
        for (int g = gl; g < gh; g += 8) {
            uint8_t* p = row + (static_cast<uint32_t>(g) >> 6) * 8192 + trow[g & 63];
            pair_store(p, _mm256_or_si256(pair_colours(c, off), orv), lx0, lov, hiv);
            pair_store(p + 32, _mm256_or_si256(pair_colours(_mm256_add_epi32(c, d4), off), orv), lx1, lov, hiv);
            c = _mm256_add_epi32(c, d8), lov = _mm256_sub_epi32(lov, eight), hiv = _mm256_sub_epi32(hiv, eight);
        }
    }
    return rp.written;
}

// The same with AVX-512, where the CPU has it: the 64 bytes of a group's
// two rows are one register, stored under the coverage mask, so a word the
// rows cover in part is not read back.
GS_AVX512_WARNINGS_OFF
struct Pair512 {
    __m512i off0, off1, off2, off3, d8, lx, high;
};

[[gnu::target(GS_AVX512), gnu::always_inline]] inline Pair512 pair512(const RowPairs& rp) {
    const __m128i gx = rp.gx, gy = rp.gy;
    const __m128i gx2 = _mm_add_epi32(gx, gx), gx4 = _mm_add_epi32(gx2, gx2);
    // 128-bit lanes [pixel | pixel + 2 | pixel + 4 | pixel + 6] of four
    // registers: row 2k pixels 0 and 1, then row 2k + 1's, so that the packs
    // leave all sixteen in storage order.
    const __m512i even = _mm512_inserti32x4(
        _mm512_inserti32x4(_mm512_inserti32x4(_mm512_setzero_si512(), gx2, 1), gx4, 2), _mm_add_epi32(gx4, gx2), 3);
    const __m512i vgx = _mm512_broadcast_i32x4(gx), vgy = _mm512_broadcast_i32x4(gy);
    Pair512 c;
    // With the plane's base folded in.
    c.off0 = _mm512_add_epi32(even, _mm512_broadcast_i32x4(rp.c0)), c.off1 = _mm512_add_epi32(c.off0, vgx),
    c.off2 = _mm512_add_epi32(c.off0, vgy), c.off3 = _mm512_add_epi32(c.off1, vgy);
    c.d8 = _mm512_broadcast_i32x4(_mm_slli_epi32(gx, 3));
    // Each stored dword's column in the group; lanes of [lo0 n0 lo1 n1] are
    // spread over the stored dwords' rows by shuffles (lo0 lo0 lo1 lo1).
    c.lx = _mm512_setr_epi32(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7);
    // A 32-bit lane's value >> 16 always fits 16 bits, so the signed pack of
    // the shifted lanes never saturates: it is their high words, which one
    // two-register word permute picks (each 128-bit lane: four from the
    // first register, then four from the second).
    alignas(64) static constexpr uint16_t HIGH_WORDS[32] = {1,  3,  5,  7,  33, 35, 37, 39, 9,  11, 13,
                                                            15, 41, 43, 45, 47, 17, 19, 21, 23, 49, 51,
                                                            53, 55, 25, 27, 29, 31, 57, 59, 61, 63};
    c.high = _mm512_load_si512(HIGH_WORDS);
    return c;
}

// One row pair's walk: its colours at its first group and the compare's
// operands (a dword is drawn where its column less its row's first is
// below the row's length, unsigned: one compare).
struct PairWalk {
    __m512i v0, v1, v2, v3, lxg, len;
};

[[gnu::target(GS_AVX512), gnu::always_inline]] inline PairWalk pair_walk(const Pair512& c, const RowPairs& rp, int i) {
    const __m512i at = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(rp.at[i])));
    const __m512i bounds = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(rp.span[i])));
    return PairWalk{_mm512_add_epi32(at, c.off0), _mm512_add_epi32(at, c.off1), _mm512_add_epi32(at, c.off2),
                    _mm512_add_epi32(at, c.off3), _mm512_sub_epi32(c.lx, _mm512_shuffle_epi32(bounds, _MM_PERM_CCAA)),
                    _mm512_shuffle_epi32(bounds, _MM_PERM_DDBB)};
}

// The pair's group at p, then a step to the next group.
template <bool FBA>
[[gnu::target(GS_AVX512), gnu::always_inline]] inline void pair_group(const Pair512& c, PairWalk& w, uint8_t* p) {
    const __m512i a = _mm512_permutex2var_epi16(w.v0, c.high, w.v1), b = _mm512_permutex2var_epi16(w.v2, c.high, w.v3);
    const __mmask16 in = _mm512_cmplt_epu32_mask(w.lxg, w.len);
    __m512i px = _mm512_packus_epi16(a, b);
    if constexpr (FBA) px = _mm512_or_si512(px, _mm512_set1_epi32(static_cast<int>(0x80u << 24)));
    _mm512_mask_storeu_epi32(p, in, px);
    w.v0 = _mm512_add_epi32(w.v0, c.d8), w.v1 = _mm512_add_epi32(w.v1, c.d8), w.v2 = _mm512_add_epi32(w.v2, c.d8),
    w.v3 = _mm512_add_epi32(w.v3, c.d8), w.lxg = _mm512_add_epi32(w.lxg, _mm512_set1_epi32(8));
}

// Where every row is drawn: row pairs two at a time, four rows of a group
// being 128 bytes (pairs), over the columns of both; rp from row_spans512.
template <bool FBA>
[[gnu::target(GS_AVX512), gnu::always_inline]] inline void fours512(const RowPairs& rp) {
    const Pair512 c = pair512(rp);
    // In locals: a store through p may alias anything in rp.
    uint8_t* const m = rp.m + rp.base;
    const uint16_t* const tab = rp.tab;
    const uint32_t rowpages = rp.rowpages;
    for (int i = 0, n = rp.pairs; i < n; i += 2) {
        const int y0 = rp.y0 + 2 * i, gl = rp.gl[i], gh = rp.gh[i];
        if (gl >= gh) continue;
        PairWalk w0 = pair_walk(c, rp, i), w1 = pair_walk(c, rp, i + 1);
        uint8_t* const row = m + (static_cast<uint32_t>(y0) >> 5) * rowpages;
        const uint16_t* const trow = tab + ((y0 & 31) << 6);
        for (int g = gl; g < gh; g += 8) {
            uint8_t* p = row + (static_cast<uint32_t>(g) >> 6) * 8192 + trow[g & 63];
            pair_group<FBA>(c, w0, p);
            pair_group<FBA>(c, w1, p + 64);
        }
    }
}

// One triangle's row pairs held back (tri_pairs_avx512) and drawn during
// the next triangle's set-up, before its planes: the set-up is a chain of
// latencies (the division, the planes, the spans), which the held
// triangle's stores overlap.
// Only the thread that draws every row holds one (workers draw bands), and
// whatever draws anything else or reads memory draws it first (held_draw):
// the pixels land in primitive order as before. The pairs keep all the
// drawing reads (memory, layout, base), none of it from the state.
struct Held {
    RowPairs rp[2];
    int next;
    bool on, fba;
};
Held held;

[[gnu::target(GS_AVX512)]] void held_pairs_draw() {
    held.on = false;
    const RowPairs& rp = held.rp[held.next ^ 1];
    held.fba ? fours512<true>(rp) : fours512<false>(rp);
}

// At most one of the two is held: a triangle of another state draws it.
void held_draw_now() {
    stq_held_draw();
    if (held.on) held_pairs_draw();
}

// Draws what is held (row pairs, a batch of textured pixels).
inline void held_draw() {
    if (held.on || stq_held.n) held_draw_now();
}

// Row pairs one at a time, where rows are masked or drawn in bands (where
// every row is drawn, tri_pairs_avx512 holds the triangle instead).
template <bool FBA>
[[gnu::target(GS_AVX512)]] int64_t tri_pairs512(const State& st, const Tri& t) {
    RowPairs rp(st, t);
    rp.written = row_spans(st, t, rp.sp);
    pair_list(rp);
    const Pair512 c = pair512(rp);
    // In locals: a store through p may alias anything in rp.
    uint8_t* const m = rp.m + rp.base;
    const uint16_t* const tab = rp.tab;
    const uint32_t rowpages = rp.rowpages;
    for (int i = 0, n = rp.pairs; i < n; i++) {
        const int y0 = rp.y0 + 2 * i, gl = rp.gl[i], gh = rp.gh[i];
        if (gl >= gh) continue;
        PairWalk w = pair_walk(c, rp, i);
        uint8_t* const row = m + (static_cast<uint32_t>(y0) >> 5) * rowpages;
        const uint16_t* const trow = tab + ((y0 & 31) << 6);
        for (int g = gl; g < gh; g += 8) pair_group<FBA>(c, w, row + (static_cast<uint32_t>(g) >> 6) * 8192 + trow[g & 63]);
    }
    return rp.written;
}

// The bytes of a vertex that make the eight fixed planes' lanes (R, G, B,
// A, F as 8 bits, Z as 32, U and V as 16), for one byte permute.
static_assert(sizeof(GsVertex) == 32);
constexpr std::array<uint8_t, 64> PLANE_BYTES = [] {
    std::array<uint8_t, 64> a{};
    auto put = [&a](int lane, size_t at, int n) {
        for (int i = 0; i < n; i++) a[static_cast<size_t>(lane * 8 + i)] = static_cast<uint8_t>(at + static_cast<size_t>(i));
    };
    put(FR, offsetof(GsVertex, r), 1), put(FG, offsetof(GsVertex, g), 1), put(FB, offsetof(GsVertex, b), 1);
    put(FA, offsetof(GsVertex, a), 1), put(FF, offsetof(GsVertex, f), 1), put(FZ, offsetof(GsVertex, z), 4);
    put(FU, offsetof(GsVertex, u), 2), put(FV, offsetof(GsVertex, v), 2);
    return a;
}();
constexpr uint64_t PLANE_BYTE_MASK = 0x0101010101ull | 0xfull << (FZ * 8) | 0x3ull << (FU * 8) | 0x3ull << (FV * 8);

// tri_setup's planes, all eight at once with AVX-512 (where the CPU has
// it): the same integer products and the same IEEE double operations lane
// by lane (no fused multiply-add: the product is rounded before the half
// is added, as in fixed_of), so the same integers. Lanes of planes the
// state does not use are zero, as the scalar set-up leaves them.
[[gnu::target(GS_AVX512 ",avx512vbmi")]] void planes512(const State& st, const GsVertex& v0, const GsVertex& v1,
                                                       const GsVertex& v2, Tri& t, double inv, int64_t ex1,
                                                       int64_t ey1, int64_t ex2, int64_t ey2) {
    const __m512i idx = _mm512_loadu_si512(PLANE_BYTES.data());
    const __m512i p0 = _mm512_maskz_permutexvar_epi8(
        PLANE_BYTE_MASK, idx, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&v0))));
    const __m512i p1 = _mm512_maskz_permutexvar_epi8(
        PLANE_BYTE_MASK, idx, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&v1))));
    const __m512i a2 = _mm512_maskz_permutexvar_epi8(
        PLANE_BYTE_MASK, idx, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&v2))));
    // Flat primitives take colour and fog from the vertex that completed them.
    const __mmask8 flat = st.iip ? 0 : 0x1f;
    const __m512i a0 = _mm512_mask_blend_epi64(flat, p0, a2), a1 = _mm512_mask_blend_epi64(flat, p1, a2);
    const __mmask8 on = static_cast<__mmask8>(0x0f | (st.fge ? 1 << FF : 0) | (st.zte ? 1 << FZ : 0) |
                                              (st.tme && st.fst ? 1 << FU | 1 << FV : 0));
    const __m512i d1 = _mm512_sub_epi64(a1, a0), d2 = _mm512_sub_epi64(a2, a0);
    const __m512i nx = _mm512_sub_epi64(_mm512_mullo_epi64(d1, _mm512_set1_epi64(ey2)),
                                        _mm512_mullo_epi64(d2, _mm512_set1_epi64(ey1)));
    const __m512i ny = _mm512_sub_epi64(_mm512_mullo_epi64(d2, _mm512_set1_epi64(ex1)),
                                        _mm512_mullo_epi64(d1, _mm512_set1_epi64(ex2)));
    const __m512d vinv = _mm512_set1_pd(inv), lim = _mm512_set1_pd(0x1p40), nlim = _mm512_set1_pd(-0x1p40);
    const __m512i half = _mm512_castpd_si512(_mm512_set1_pd(0.5)), sign = _mm512_set1_epi64(INT64_MIN);
    __m512i g[2];
    for (int k = 0; k < 2; k++) {
        // fixed_of(n inv, 2^40): clamped first (max takes its second operand
        // for NaN: the low end), then rounded half away from zero, the half
        // taking the value's sign. The ends stay themselves: 2^40 +- 0.5 is
        // exact and truncates back.
        const __m512d f = _mm512_mul_round_pd(_mm512_cvtepi64_pd(k ? ny : nx), vinv, _MM_FROUND_CUR_DIRECTION);
        const __m512d c = _mm512_min_pd(_mm512_max_pd(f, nlim), lim);
        const __m512d h = _mm512_castsi512_pd(_mm512_ternarylogic_epi64(sign, _mm512_castpd_si512(c), half, 0xea));
        g[k] = _mm512_cvttpd_epi64(_mm512_add_pd(c, h));
    }
    const __m512i bias = _mm512_maskz_set1_epi64(static_cast<__mmask8>(0x3f), 64);   // colour, F and Z
    const __m512i base = _mm512_add_epi64(
        _mm512_srai_epi64(_mm512_sub_epi64(_mm512_sub_epi64(_mm512_slli_epi64(a0, 20), _mm512_mullo_epi64(g[0], _mm512_set1_epi64(t.X[0]))),
                                           _mm512_mullo_epi64(g[1], _mm512_set1_epi64(t.Y[0]))),
                          4),
        bias);
    _mm512_storeu_si512(t.base, _mm512_maskz_mov_epi64(on, base));
    _mm512_storeu_si512(t.gx, _mm512_maskz_mov_epi64(on, g[0]));
    _mm512_storeu_si512(t.gy, _mm512_maskz_mov_epi64(on, g[1]));
    // The colour lanes are the low four.
    const __m256i sum = _mm256_add_epi64(_mm256_abs_epi64(_mm512_castsi512_si256(g[0])),
                                         _mm256_abs_epi64(_mm512_castsi512_si256(g[1])));
    const __m128i m2 = _mm_max_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    t.gmax = _mm_cvtsi128_si64(_mm_max_epi64(m2, _mm_unpackhi_epi64(m2, m2)));
    _mm_store_si128(reinterpret_cast<__m128i*>(t.c32[0]), _mm256_castsi256_si128(_mm512_cvtepi64_epi32(base)));
    _mm_store_si128(reinterpret_cast<__m128i*>(t.c32[1]), _mm256_castsi256_si128(_mm512_cvtepi64_epi32(g[0])));
    _mm_store_si128(reinterpret_cast<__m128i*>(t.c32[2]), _mm256_castsi256_si128(_mm512_cvtepi64_epi32(g[1])));
}
#pragma GCC diagnostic pop

// A whole triangle through the fast loops: what depends only on the state
// and the flat colour is made once, not per row. Apart from tri_entry's
// row pairs, whose triangles then skip this one's set-up of its frame.
template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, bool FGA, int FK>
[[gnu::noinline]] void tri_fast(const State& st, const Tri& t) {
    if constexpr (TK >= 0 && !FST && FK == SZ32) {
        if (st.apart && (!IIP || colours_fit(t))) {
            auto steps = [&](const StqConst& sc, __m128i flat) {
                t_pixels += simd.avx2 && simd.bmi2 && simd.wide ? tri_stq_avx2<TK, BIL, ZK, IIP>(st, t, sc, flat)
                                                               : tri_stq<TK, BIL, ZK, IIP>(st, t, sc, flat);
            };
            if constexpr (IIP) {
                return steps(st.stq, _mm_setzero_si128());
            } else {
                // The flat colour may make MODULATE a copy, and a fixed
                // alpha the blend one.
                StqConst sc = st.stq;
                const int r0 = channel(t.base[FR]), g0 = channel(t.base[FG]), b0 = channel(t.base[FB]),
                          a0 = channel(t.base[FA]);
                sc.c.tfx = flat_tfx(sc.c.tfx, r0, g0, b0, a0);
                sc.o = pixel_out(st, t.ya, a0, !sc.c.tcc);
                return steps(sc, _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(r0) | static_cast<uint32_t>(g0) << 8 |
                                                                 static_cast<uint32_t>(b0) << 16 |
                                                                 static_cast<uint32_t>(a0) << 24)));
            }
        }
        stq_held_draw();   // this state's batch, before its pixels
    }
    uint8_t* m = mem();
    FastConst c = fast_const(st);
    const int r0 = channel(t.base[FR]), g0 = channel(t.base[FG]), b0 = channel(t.base[FB]), a0 = channel(t.base[FA]);
    if (!IIP) c.tfx = flat_tfx(c.tfx, r0, g0, b0, a0);
    PixelOut o = pixel_out(st, t.ya, a0, !IIP && (TK < 0 || !c.tcc));
    FastTex tex;
    if constexpr (TK >= 0) tex = st.ftex, tex.m = m;
    const bool fixed_v = FST && TK >= 0 && t.gx[FV] == 0;
    Colours gc{};
    if constexpr (IIP) gc = colours_of(t.gx, colours_fit(t));
    Span sp;
    tri_steps(t, sp);
    uint64_t written = 0;
    tri_rows(st, t, [&](int y, int xa, int xb) {
        tri_span<(ZK >= 0), FGA, (FST && TK >= 0)>(t, y, xa, xb, sp);
        const Row frow = st.fb.row(static_cast<uint32_t>(y));
        if constexpr (FK == SZ16)
            if (st.dither) std::memcpy(o.dm, st.dm[y & 3], sizeof o.dm);
        if constexpr (TK < 0 && ZK < 0 && !IIP && !FGA && ABE && FK == SZ32) {
            if (o.blend && !(o.pabe && a0 < 0x80)) return flat_blend_row(frow, o, xa, xb - xa, r0, g0, b0, a0);
        }
        TexRows rows{};
        if constexpr (FST && TK >= 0)
            if (fixed_v) rows = tex_rows<BIL>(tex, static_cast<int>(sp.fv[FV] >> 16));
        Row zrow{};
        if constexpr (ZK >= 0) zrow = st.zb.row(static_cast<uint32_t>(y));
        written += fast_pixels<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>(m, c, o, tex, rows, fixed_v, frow, zrow, sp, gc,
                                                                    r0, g0, b0, a0);
    });
    t_pixels += written;
}

using SpanFn = void (*)(const State&, Span&);
using TriFn = void (*)(const State&, const Tri&);

// A state's loops: one span, and a whole triangle.
struct FastFns {
    SpanFn span;
    TriFn tri;
};

// Untextured Gouraud triangles into 32-bit frames as row pairs where they
// can be, the rest through tri_fast.
template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, bool FGA, int FK>
void tri_entry(const State& st, const Tri& t) {
    if constexpr (TK < 0 && ZK < 0 && !ABE && IIP && !FGA && FK == SZ32) {
        if (simd.avx2 && simd.wide && st.fb.l->pairs && pairs_fit(st, t)) {
            const uint32_t fba = st.fba ? 0x80u << 24 : 0;
            // With AVX-512 the state takes tri_pairs_avx512 instead (see pick).
            return void(t_pixels += static_cast<uint64_t>(tri_pairs(st, t, fba)));
        }
    }
    tri_fast<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>(st, t);
}

// tri_entry's row pairs with AVX-512, chosen when the state is decoded (the
// wide-SIMD switches drop the decoded state), so that a triangle pays no
// test of the CPU, the frame's layout or FBA.
template <bool FBA>
[[gnu::target(GS_AVX512)]] void tri_pairs_avx512(const State& st, const Tri& t) {
    const bool fit = pairs_fit(st, t);
    if (fit && every_row(st)) {
        RowPairs& rp = *new (&held.rp[held.next]) RowPairs(st, t, 3);
        held_draw();
        rp.written = row_spans512(st, t, rp);
        held.on = true, held.fba = FBA, held.next ^= 1;
        return void(t_pixels += static_cast<uint64_t>(rp.written));
    }
    held_draw();
    if (fit) return void(t_pixels += static_cast<uint64_t>(tri_pairs512<FBA>(st, t)));
    tri_fast<-1, true, false, -1, false, true, false, SZ32>(st, t);
}

template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, bool FGA, int FK>
constexpr FastFns FAST{span_fast<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>, tri_entry<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>};

template <int TK, bool FST, bool BIL, int ZK, int FK>
const FastFns& pick_abe(bool abe, bool iip, bool fga) {
    if (fga)
        return abe ? FAST<TK, FST, BIL, ZK, true, true, true, FK> : FAST<TK, FST, BIL, ZK, false, true, true, FK>;
    if (abe)
        return iip ? FAST<TK, FST, BIL, ZK, true, true, false, FK> : FAST<TK, FST, BIL, ZK, true, false, false, FK>;
    return iip ? FAST<TK, FST, BIL, ZK, false, true, false, FK> : FAST<TK, FST, BIL, ZK, false, false, false, FK>;
}

template <int TK, bool FST, bool BIL, int FK>
const FastFns& pick_z(int zk, bool abe, bool iip, bool fga) {
    if (zk < 0) return pick_abe<TK, FST, BIL, -1, FK>(abe, iip, fga);
    if (zk == SZ24) return pick_abe<TK, FST, BIL, SZ24, FK>(abe, iip, fga);
    if (zk == SZ16) return pick_abe<TK, FST, BIL, SZ16, FK>(abe, iip, fga);
    return pick_abe<TK, FST, BIL, SZ32, FK>(abe, iip, fga);
}

template <int TK, int FK>
const FastFns& pick_tex(bool fst, bool bil, int zk, bool abe, bool iip, bool fga) {
    if (fst) return bil ? pick_z<TK, true, true, FK>(zk, abe, iip, fga) : pick_z<TK, true, false, FK>(zk, abe, iip, fga);
    return bil ? pick_z<TK, false, true, FK>(zk, abe, iip, fga) : pick_z<TK, false, false, FK>(zk, abe, iip, fga);
}

template <int FK>
const FastFns& pick_frame(const State& st, int zk, bool fga) {
    if (!st.tme) return pick_z<-1, true, false, FK>(zk, st.abe, st.iip, fga);
    const Texture& x = st.tex;
    if (x.kind == TK8) return pick_tex<TK8, FK>(st.fst, x.mag_bilinear, zk, st.abe, st.iip, fga);
    return pick_tex<TK32, FK>(st.fst, x.mag_bilinear, zk, st.abe, st.iip, fga);
}

template <int TK>
SpriteFn pick_sprite_tk(bool bil, bool fk16) {
    if (bil) return fk16 ? sprite_copy<TK, true, SZ16> : sprite_copy<TK, true, SZ32>;
    return fk16 ? sprite_copy<TK, false, SZ16> : sprite_copy<TK, false, SZ32>;
}

SpriteFn pick_sprite(const State& st) {
    bool fk16 = st.fst_kind == SZ16;
    if (st.tex.kind == TK8) return pick_sprite_tk<TK8>(st.tex.mag_bilinear, fk16);
    return pick_sprite_tk<TK32>(st.tex.mag_bilinear, fk16);
}

// Whether a state's frame, Z buffer (when tested) and level-0 texture lie
// apart in memory over the scissor, no buffer's rows reaching past its
// width or the end of memory: then no pixel of a primitive reads what
// another writes, in whatever order they are drawn.
bool buffers_apart(const State& st, int zk) {
    auto rows = [&](const Buffer& b, uint64_t& lo, uint64_t& hi) {
        const Layout& l = *b.l;
        if (l.nibble || st.sy0 > st.sy1 || static_cast<uint64_t>(st.sx1) + 1 > uint64_t{b.across} << l.ws) return false;
        lo = uint64_t{b.bp} * 256 + (static_cast<uint64_t>(st.sy0) >> l.hs) * b.across * 8192;
        hi = uint64_t{b.bp} * 256 + ((static_cast<uint64_t>(st.sy1) >> l.hs) + 1) * b.across * 8192;
        return hi <= GS_MEM_SIZE;
    };
    auto meet = [](uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) { return a0 < b1 && b0 < a1; };
    uint64_t f0, f1, z0 = 0, z1 = 0;
    if (!rows(st.fb, f0, f1)) return false;
    if (zk >= 0 && (!rows(st.zb, z0, z1) || meet(f0, f1, z0, z1))) return false;
    const FastTex& x = st.ftex;
    const Level& l = x.l;
    if (l.amask != GS_MEM_SIZE - 1) return false;
    auto top = [](bool clamp, int a, int b) { return static_cast<uint64_t>(clamp ? std::max(a, b) : a | b); };
    const uint64_t t0 = l.base;
    const uint64_t t1 = t0 + (top(x.vclamp, x.va, x.vb) >> l.hs) * l.rowpages + ((top(x.uclamp, x.ua, x.ub) >> l.ws) + 1) * l.page;
    return t1 <= GS_MEM_SIZE && !meet(t0, t1, f0, f1) && (zk < 0 || !meet(t0, t1, z0, z1));
}

// The span loop for a state: a fast loop made for its frame, depth, texture
// and blend when there is one, else the general loop. The alpha test is
// first reduced to what it does: ALWAYS is no test, and NEVER keeping the
// frame only is no test and no Z write.
SpanFn pick(State& st) {
    st.tri = tri_general;
    st.fast_ate = st.ate && st.atst != 1;
    st.fast_zwrite = st.zwrite;
    if (st.fast_ate && st.atst == 0 && st.afail == 1) st.fast_ate = false, st.fast_zwrite = false;
    if (work.general_only) return span_general;
    if (st.fst_kind == SZ24 || st.fbmsk || st.date) return span_general;
    // RGB_ONLY keeps the frame's alpha on a 32-bit frame; on the others it
    // is FB_ONLY.
    st.fast_afail = st.afail == 3 ? 1 : st.afail;
    if (st.fast_ate && st.afail == 3 && st.fst_kind == SZ32) return span_general;
    bool fga = st.fge || st.fast_ate;
    int zk = -1;
    if (st.zte && !(st.ztst == 1 && !st.fast_zwrite)) zk = st.zs_kind;
    if (st.tme) {
        const Texture& x = st.tex;
        if (x.need_lod || x.tfx > 1 || (x.kind != TK8 && x.kind != TK32)) return span_general;
    }
    if (st.tme && st.fst && zk < 0 && !fga) st.sprite = pick_sprite(st);
    st.apart = st.tme && !st.fst && buffers_apart(st, zk);
    if (st.apart) st.stq = stq_const(st);
    const FastFns& f = st.fst_kind == SZ16 ? pick_frame<SZ16>(st, zk, fga) : pick_frame<SZ32>(st, zk, fga);
    st.tri = f.tri;
    if (f.tri == FAST<-1, true, false, -1, false, true, false, SZ32>.tri && simd.avx2 && simd.wide && simd.avx512 &&
        simd.widest && st.fb.l->pairs)
        st.tri = st.fba ? tri_pairs_avx512<true> : tri_pairs_avx512<false>, st.holds = true;
    return f.span;
}

void span(const State& st, int y, int xa, int xb, const double* val0, const Grad& g) {
    int skip = xa < st.sx0 ? st.sx0 - xa : 0;
    xa += skip;
    if (xb > st.sx1 + 1) xb = st.sx1 + 1;
    if (xa >= xb) return;
    const double* dval = g.d;
    Span sp;
    sp.y = y, sp.xa = xa, sp.xb = xb;
    for (int k = 0; k < FIXED; k++) {
        double v = val0[FIXED_FROM[k]] + dval[FIXED_FROM[k]] * skip;
        // Exact vertex values must not fall to the integer below.
        sp.fv[k] = to_fixed(v, 0x1p50) + (k < FU ? 64 : 0);
        sp.fd[k] = g.fd[k];
    }
    sp.s = static_cast<float>(val0[AS] + dval[AS] * skip), sp.ds = static_cast<float>(dval[AS]);
    sp.t = static_cast<float>(val0[AT] + dval[AT] * skip), sp.dt = static_cast<float>(dval[AT]);
    sp.q = static_cast<float>(val0[AQ] + dval[AQ] * skip), sp.dq = static_cast<float>(dval[AQ]);
    st.fill(st, sp);
}

// ---- Set-up ----

int ctx(int reg, bool c2) { return c2 ? reg + 1 : reg; }

bool decode(const uint64_t* regs, uint16_t prim, State& st) {
    bool c2 = (prim & GS_PRIM_CTXT) != 0;
    uint64_t frame = regs[ctx(GS_FRAME_1, c2)], zbuf = regs[ctx(GS_ZBUF_1, c2)];
    uint64_t test = regs[ctx(GS_TEST_1, c2)], xyoff = regs[ctx(GS_XYOFFSET_1, c2)];
    uint64_t sc = regs[ctx(GS_SCISSOR_1, c2)], alpha = regs[ctx(GS_ALPHA_1, c2)];
    int fpsm = static_cast<int>((frame >> 24) & 0x3f);
    if (!frame_psm(fpsm)) return false;
    uint32_t fbw = (frame >> 16) & 0x3f;
    st.fb = buffer(fpsm, static_cast<uint32_t>(frame & 0x1ff) * 32, fbw);
    st.fst_kind = storage_of(fpsm);
    st.fbmsk = static_cast<uint32_t>(frame >> 32);
    int zpsm = 0x30 | static_cast<int>((zbuf >> 24) & 0xf);
    if (!frame_psm(zpsm)) zpsm = GS_PSMZ32;
    st.zb = buffer(zpsm, static_cast<uint32_t>(zbuf & 0x1ff) * 32, fbw);
    st.zs_kind = storage_of(zpsm);
    st.zmax = zmax_of(st.zs_kind);
    st.ofx = static_cast<int32_t>(xyoff & 0xffff);
    st.ofy = static_cast<int32_t>((xyoff >> 32) & 0xffff);
    st.sx0 = static_cast<int>(sc & 0x7ff);
    st.sx1 = static_cast<int>((sc >> 16) & 0x7ff);
    st.sy0 = static_cast<int>((sc >> 32) & 0x7ff);
    st.sy1 = static_cast<int>((sc >> 48) & 0x7ff);
    st.scanmsk = static_cast<int>(regs[GS_SCANMSK] & 3);
    st.iip = (prim >> 3) & 1 && (prim & 7) != GS_PRIM_SPRITE;   // sprites are always flat
    st.tme = (prim >> 4) & 1;
    st.fge = (prim >> 5) & 1;
    st.abe = (prim >> 6) & 1;
    st.fst = (prim >> 8) & 1;
    st.fogcol = static_cast<uint32_t>(regs[GS_FOGCOL] & 0xffffff);
    st.ate = test & 1;
    st.atst = static_cast<int>((test >> 1) & 7);
    st.aref = static_cast<int>((test >> 4) & 0xff);
    st.afail = static_cast<int>((test >> 12) & 3);
    st.date = (test >> 14) & 1;
    st.datm = (test >> 15) & 1;
    // A 24-bit frame has no alpha to test: the console then draws nothing.
    if (st.date && st.fst_kind == SZ24) return false;
    st.zte = (test >> 16) & 1;
    st.ztst = static_cast<int>((test >> 17) & 3);
    st.zwrite = st.zte && !((zbuf >> 32) & 1);
    st.ba = static_cast<int>(alpha & 3);
    st.bb = static_cast<int>((alpha >> 2) & 3);
    st.bc = static_cast<int>((alpha >> 4) & 3);
    st.bd = static_cast<int>((alpha >> 6) & 3);
    // The reserved selector 3 reads as 0.
    if (st.ba == 3) st.ba = 2;
    if (st.bb == 3) st.bb = 2;
    if (st.bd == 3) st.bd = 2;
    if (st.bc == 3) st.bc = 2, alpha &= ~(uint64_t{0xff} << 32);
    st.fix = static_cast<int>((alpha >> 32) & 0xff);
    st.pabe = regs[GS_PABE] & 1;
    st.fba = regs[ctx(GS_FBA_1, c2)] & 1;
    st.colclamp = regs[GS_COLCLAMP] & 1;
    st.dither = (regs[GS_DTHE] & 1) && st.fst_kind == SZ16;
    uint64_t dimx = regs[GS_DIMX];
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            int d = static_cast<int>((dimx >> (16 * y + 4 * x)) & 7);
            st.dm[y][x] = d & 4 ? d - 8 : d;
        }
    if (!st.tme) {
        st.fill = pick(st);
        return true;
    }

    Texture& x = st.tex;
    uint64_t tex0 = regs[ctx(GS_TEX0_1, c2)], tex1 = regs[ctx(GS_TEX1_1, c2)];
    uint64_t clamp = regs[ctx(GS_CLAMP_1, c2)], texa = regs[GS_TEXA];
    int tpsm = static_cast<int>((tex0 >> 20) & 0x3f);
    switch (tpsm) {
    case GS_PSMCT32:
    case GS_PSMZ32: x.kind = TK32; break;
    case GS_PSMCT24:
    case GS_PSMZ24: x.kind = TK24; break;
    case GS_PSMCT16:
    case GS_PSMCT16S:
    case GS_PSMZ16:
    case GS_PSMZ16S: x.kind = TK16; break;
    case GS_PSMT8: x.kind = TK8; break;
    case GS_PSMT4: x.kind = TK4; break;
    case GS_PSMT8H: x.kind = TK8H; break;
    case GS_PSMT4HL: x.kind = TK4HL; break;
    case GS_PSMT4HH: x.kind = TK4HH; break;
    default: return false;
    }
    x.ta0 = static_cast<uint32_t>(texa & 0xff);
    x.ta1 = static_cast<uint32_t>((texa >> 32) & 0xff);
    x.aem = (texa >> 15) & 1;
    x.tcc = (tex0 >> 34) & 1;
    x.tfx = static_cast<int>((tex0 >> 35) & 3);
    int tw = static_cast<int>((tex0 >> 26) & 0xf), th = static_cast<int>((tex0 >> 30) & 0xf);
    if (tw > 10) tw = 10;
    if (th > 10) th = 10;
    uint32_t tbp = static_cast<uint32_t>(tex0 & 0x3fff), tbw = static_cast<uint32_t>((tex0 >> 14) & 0x3f);
    x.lv[0] = level(buffer(tpsm, tbp, tbw), tw, th);
    x.mxl = static_cast<int>((tex1 >> 2) & 7);
    if (x.mxl > 6) x.mxl = 6;
    x.lcm = tex1 & 1;
    x.mag_bilinear = (tex1 >> 5) & 1;
    x.mmin = static_cast<int>((tex1 >> 6) & 7);
    x.min_bilinear = x.mmin == 1 || x.mmin >= 4;
    x.l = static_cast<int>((tex1 >> 19) & 3);
    x.k = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(tex1 >> 32) << 20) >> 20) / 16.0;
    x.mip = x.mxl > 0 && x.mmin >= 2;
    x.need_lod = x.mip || x.mag_bilinear != x.min_bilinear;
    if (x.mip) {
        bool mtba = (tex1 >> 9) & 1;
        uint64_t m1 = regs[ctx(GS_MIPTBP1_1, c2)], m2 = regs[ctx(GS_MIPTBP2_1, c2)];
        uint32_t bp = tbp, bw = tbw;
        for (int n = 1; n <= x.mxl; n++) {
            int ltw = tw - n < 0 ? 0 : tw - n, lth = th - n < 0 ? 0 : th - n;
            if (mtba && n <= 3) {
                // Each level follows the one before, at half the buffer width.
                uint32_t bytes = bw * 64 * (1u << (th - (n - 1) < 0 ? 0 : th - (n - 1))) *
                                 static_cast<uint32_t>(GsPsmBits(tpsm)) / 8;
                bp += bytes / 256;
                bw = bw > 1 ? bw / 2 : 1;
            } else {
                uint64_t r = n <= 3 ? m1 : m2;
                int i = (n - 1) % 3;
                bp = static_cast<uint32_t>((r >> (20 * i)) & 0x3fff);
                bw = static_cast<uint32_t>((r >> (20 * i + 14)) & 0x3f);
            }
            x.lv[n] = level(buffer(tpsm, bp, bw), ltw, lth);
        }
    }
    x.wms = static_cast<int>(clamp & 3);
    x.wmt = static_cast<int>((clamp >> 2) & 3);
    x.minu = static_cast<int>((clamp >> 4) & 0x3ff);
    x.maxu = static_cast<int>((clamp >> 14) & 0x3ff);
    x.minv = static_cast<int>((clamp >> 24) & 0x3ff);
    x.maxv = static_cast<int>((clamp >> 34) & 0x3ff);
    x.pal = nullptr;
    if (x.kind >= TK8)
        x.pal = palette(static_cast<int>((tex0 >> 51) & 0xf), static_cast<uint32_t>((tex0 >> 56) & 0x1f), x);
    st.ftex = fast_tex(x);
    st.fill = pick(st);
    return true;
}

// The attributes of a vertex; with UV texturing U and V are in sixteenths.
void attrs(const GsVertex& v, double* a) {
    a[AR] = v.r, a[AG] = v.g, a[AB] = v.b, a[AA] = v.a;
    a[AZ] = v.z, a[AF] = v.f;
    a[AS] = v.s, a[AT] = v.t, a[AQ] = v.q;
    a[AU] = v.u, a[AV] = v.v;
}

// Flat primitives take colour and fog from the vertex that completed them.
void flatten(const State& st, const GsVertex& last, double a[][ATTRS], int n) {
    if (st.iip) return;
    for (int i = 0; i < n; i++) {
        a[i][AR] = last.r, a[i][AG] = last.g, a[i][AB] = last.b, a[i][AA] = last.a;
        a[i][AF] = last.f;
    }
}


void draw_point(const State& st, const GsVertex& v) {
    int x = static_cast<int>(std::floor((v.x - st.ofx) / 16.0 + 0.5));
    int y = static_cast<int>(std::floor((v.y - st.ofy) / 16.0 + 0.5));
    if (y < st.sy0 || y > st.sy1 || !row_drawn(st, y)) return;
    double a[ATTRS], d[ATTRS] = {};
    attrs(v, a);
    span(st, y, x, x + 1, a, grad(d));
}

// Steps along the major axis from the first vertex's pixel up to, not
// including, the second's, so a strip draws each shared vertex once.
void draw_line(const State& st, const GsVertex& v0, const GsVertex& v1) {
    double a[2][ATTRS];
    attrs(v0, a[0]);
    attrs(v1, a[1]);
    flatten(st, v1, a, 2);
    int64_t x0 = v0.x - st.ofx, y0 = v0.y - st.ofy, x1 = v1.x - st.ofx, y1 = v1.y - st.ofy;
    int64_t dx = x1 - x0, dy = y1 - y0;
    bool xmajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    int64_t s0 = xmajor ? x0 : y0, s1 = xmajor ? x1 : y1;
    if (s0 == s1) return;
    int step = s1 > s0 ? 1 : -1;
    int p0 = step > 0 ? ceil16(s0) : static_cast<int>(std::floor(s0 / 16.0));
    int p1 = step > 0 ? ceil16(s1) : static_cast<int>(std::floor(s1 / 16.0));
    double zero[ATTRS] = {};
    Grad g = grad(zero);
    for (int p = p0; p != p1; p += step) {
        double t = (p * 16.0 - static_cast<double>(s0)) / static_cast<double>(s1 - s0);
        double minor = xmajor ? (y0 + t * static_cast<double>(dy)) / 16.0 : (x0 + t * static_cast<double>(dx)) / 16.0;
        int q = static_cast<int>(std::floor(minor + 0.5));
        int px = xmajor ? p : q, py = xmajor ? q : p;
        if (py < st.sy0 || py > st.sy1 || !row_drawn(st, py)) continue;
        double val[ATTRS];
        for (int k = 0; k < ATTRS; k++) val[k] = a[0][k] + t * (a[1][k] - a[0][k]);
        span(st, py, px, px + 1, val, g);
    }
}

// A rectangle of a 32-bit buffer set to v, keeping the bits of keep (the top
// byte of a 24-bit buffer). Whole 8 x 8 blocks are 256 contiguous bytes, so
// they are stored as runs.
void fill_rect(const Buffer& buf, int x0, int y0, int x1, int y1, uint32_t v, uint32_t keep) {
    uint8_t* m = mem();
    auto put = [&](uint32_t addr) { wr32(m, addr, keep ? (rd32(m, addr) & keep) | (v & ~keep) : v); };
    auto pixels = [&](int xa, int xb, int ya, int yb) {
        for (int y = ya; y < yb; y++) {
            Row r = buf.row(static_cast<uint32_t>(y));
            for (int x = xa; x < xb; x++) put(r.at(static_cast<uint32_t>(x)));
        }
    };
    int bx0 = (x0 + 7) >> 3, bx1 = x1 >> 3, by0 = (y0 + 7) >> 3, by1 = y1 >> 3;
    if (bx0 >= bx1 || by0 >= by1) {
        pixels(x0, x1, y0, y1);
        return;
    }
    pixels(x0, x1, y0, by0 * 8);
    pixels(x0, x1, by1 * 8, y1);
    pixels(x0, bx0 * 8, by0 * 8, by1 * 8);
    pixels(bx1 * 8, x1, by0 * 8, by1 * 8);
    uint64_t v2 = v | uint64_t{v} << 32;
    for (int by = by0; by < by1; by++) {
        Row r = buf.row(static_cast<uint32_t>(by * 8));
        for (int bx = bx0; bx < bx1; bx++) {
            uint8_t* p = m + (r.at(static_cast<uint32_t>(bx * 8)) & ~255u);
            if (keep) {
                for (int i = 0; i < 256; i += 4) wr32(p, static_cast<uint32_t>(i), (rd32(p, static_cast<uint32_t>(i)) & keep) | (v & ~keep));
            } else {
                for (int i = 0; i < 256; i += 8) std::memcpy(p + i, &v2, 8);
            }
        }
    }
}

// A flat sprite on a 32-bit frame with no test but an ALWAYS depth test, no
// blend and no mask: the frame (and the Z buffer) take one value each.
bool fill_fast(const State& st, const double* a, int x0, int y0, int x1, int y1) {
    // Blending that gives the source colour (a fade at its full weight) is
    // no blending.
    bool blends = st.abe && !blend_is_source(st, colour(a[AA]), true);
    if (work.general_only || st.tme || st.fge || (st.ate && st.atst != 1) || st.date || blends || st.fbmsk || st.fst_kind != SZ32 ||
        st.scanmsk >= 2 || (st.zte && (st.ztst != 1 || st.zs_kind == SZ16)))
        return false;
    if (st.fb.l->hs != 5 || st.fb.l->ws != 6) return false;
    uint32_t a8 = static_cast<uint32_t>(colour(a[AA]) | (st.fba ? 0x80 : 0));
    uint32_t v = static_cast<uint32_t>(colour(a[AR])) | static_cast<uint32_t>(colour(a[AG])) << 8 |
                 static_cast<uint32_t>(colour(a[AB])) << 16 | a8 << 24;
    uint32_t z = a[AZ] > st.zmax ? st.zmax : static_cast<uint32_t>(a[AZ]);
    auto fill = [&](int ya, int yb) {
        if (st.zwrite) fill_rect(st.zb, x0, ya, x1, yb, z, st.zs_kind == SZ24 ? 0xff000000u : 0);
        fill_rect(st.fb, x0, ya, x1, yb, v, 0);
        t_pixels += static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(yb - ya);
    };
    if (t_band.n == 1) {
        fill(y0, y1);
        return true;
    }
    for (int b = y0 >> BAND_SHIFT; b <= (y1 - 1) >> BAND_SHIFT; b++)
        if (b % t_band.n == t_band.k) fill(std::max(y0, b << BAND_SHIFT), std::min(y1, (b + 1) << BAND_SHIFT));
    return true;
}

// A sprite's pixels px0..px1-1 by py0..py1-1 inside the scissor, and the
// first vertex's place and the size in pixels its values are spread over.
struct SpriteRect {
    int px0, px1, py0, py1;
    double fx0, fy0, w, h;
};

bool sprite_rect(const State& st, const GsVertex& v0, const GsVertex& v1, SpriteRect& s) {
    int64_t x0 = v0.x - st.ofx, y0 = v0.y - st.ofy, x1 = v1.x - st.ofx, y1 = v1.y - st.ofy;
    if (x0 == x1 || y0 == y1) return false;
    s.px0 = std::max(ceil16(x0 < x1 ? x0 : x1), st.sx0), s.px1 = std::min(ceil16(x0 < x1 ? x1 : x0), st.sx1 + 1);
    s.py0 = std::max(ceil16(y0 < y1 ? y0 : y1), st.sy0), s.py1 = std::min(ceil16(y0 < y1 ? y1 : y0), st.sy1 + 1);
    s.fx0 = x0 / 16.0, s.fy0 = y0 / 16.0, s.w = (x1 - x0) / 16.0, s.h = (y1 - y0) / 16.0;
    return s.px0 < s.px1 && s.py0 < s.py1;
}

void draw_sprite(const State& st, const GsVertex& v0, const GsVertex& v1) {
    // Colour, Z, fog and Q all come from the second vertex.
    double a[2][ATTRS];
    attrs(v0, a[0]);
    attrs(v1, a[1]);
    SpriteRect s;
    if (!sprite_rect(st, v0, v1, s)) return;
    const int px0 = s.px0, px1 = s.px1, py0 = s.py0, py1 = s.py1;
    if (fill_fast(st, a[1], px0, py0, px1, py1)) return;
    double val[ATTRS], dx[ATTRS] = {}, dy[ATTRS] = {};
    std::memcpy(val, a[1], sizeof val);
    for (int k : {AS, AU}) {
        dx[k] = (a[1][k] - a[0][k]) / s.w;
        val[k] = a[0][k] + dx[k] * (px0 - s.fx0);
    }
    for (int k : {AT, AV}) {
        dy[k] = (a[1][k] - a[0][k]) / s.h;
        val[k] = a[0][k] + dy[k] * (py0 - s.fy0);
    }
    Grad g = grad(dx);
    if (st.sprite && st.sprite(st, px0, px1, py0, py1, val, dy, g)) return;
    for (int y = py0; y < py1; y++) {
        if (row_drawn(st, y)) span(st, y, px0, px1, val, g);
        for (int k : {AT, AV}) val[k] += dy[k];
    }
}

// The fixed planes of a triangle (see tri_setup), one at a time.
void planes(const State& st, const GsVertex& v0, const GsVertex& v1, const GsVertex& v2, Tri& t, double inv,
            int64_t ex1, int64_t ey1, int64_t ex2, int64_t ey2) {
    const int64_t* X = t.X;
    const int64_t* Y = t.Y;
    auto plane = [&](int k, int64_t a0, int64_t a1, int64_t a2, int64_t bias) {
        int64_t d1 = a1 - a0, d2 = a2 - a0;
        t.gx[k] = fixed_of(static_cast<double>(d1 * ey2 - d2 * ey1) * inv, 0x1p40);
        t.gy[k] = fixed_of(static_cast<double>(d2 * ex1 - d1 * ex2) * inv, 0x1p40);
        t.base[k] = (((a0 << 20) - t.gx[k] * X[0] - t.gy[k] * Y[0]) >> 4) + bias;
    };
    std::memset(t.base, 0, sizeof t.base);
    std::memset(t.gx, 0, sizeof t.gx);
    std::memset(t.gy, 0, sizeof t.gy);
    // Flat primitives take colour and fog from the vertex that completed them.
    const GsVertex& c1 = st.iip ? v1 : v2;
    const GsVertex& c0 = st.iip ? v0 : v2;
    plane(FR, c0.r, c1.r, v2.r, 64);
    plane(FG, c0.g, c1.g, v2.g, 64);
    plane(FB, c0.b, c1.b, v2.b, 64);
    plane(FA, c0.a, c1.a, v2.a, 64);
    if (st.fge) plane(FF, c0.f, c1.f, v2.f, 64);
    if (st.zte) plane(FZ, v0.z, v1.z, v2.z, 64);
    if (st.tme && st.fst) {
        plane(FU, v0.u, v1.u, v2.u, 0);
        plane(FV, v0.v, v1.v, v2.v, 0);
    }
    t.gmax = 0;
    for (int k = FR; k <= FA; k++) {
        t.gmax = std::max(t.gmax, std::abs(t.gx[k]) + std::abs(t.gy[k]));
        t.c32[0][k] = low32(t.base[k]), t.c32[1][k] = low32(t.gx[k]), t.c32[2][k] = low32(t.gy[k]);
    }
}

// The triangle's rows, edges and planes; false when it draws no row.
bool tri_setup(const State& st, const GsVertex& v0, const GsVertex& v1, const GsVertex& v2, Tri& t) {
    int64_t* X = t.X;
    int64_t* Y = t.Y;
    X[0] = v0.x - st.ofx, X[1] = v1.x - st.ofx, X[2] = v2.x - st.ofx;
    Y[0] = v0.y - st.ofy, Y[1] = v1.y - st.ofy, Y[2] = v2.y - st.ofy;
    const int64_t ex1 = X[1] - X[0], ey1 = Y[1] - Y[0], ex2 = X[2] - X[0], ey2 = Y[2] - Y[0];
    const int64_t det = ex1 * ey2 - ex2 * ey1;
    if (det == 0) return false;
    // Nothing to set up for a triangle wholly outside the scissor.
    int64_t xmax = std::max({X[0], X[1], X[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    int64_t xmin = std::min({X[0], X[1], X[2]}), ymin = std::min({Y[0], Y[1], Y[2]});
    if (ceil16(xmax) <= st.sx0 || ceil16(xmin) > st.sx1 || ceil16(ymax) <= st.sy0 || ceil16(ymin) > st.sy1)
        return false;
    int top = 0, mid = 1, bot = 2;
    if (Y[mid] < Y[top]) std::swap(mid, top);
    if (Y[bot] < Y[top]) std::swap(bot, top);
    if (Y[bot] < Y[mid]) std::swap(bot, mid);
    t.top = top, t.mid = mid, t.bot = bot;
    t.ya = std::max(ceil16(Y[top]), st.sy0);
    t.yb = std::min(ceil16(Y[bot]), st.sy1 + 1);
    if (t.ya >= t.yb) return false;
    t.ym = std::max(ceil16(Y[mid]), t.ya);
    t.xa = std::max(ceil16(xmin), st.sx0);
    t.xb = std::min(ceil16(xmax), st.sx1 + 1);
    t.ext = (xmax - xmin + ymax - ymin) / 16 + 2;
    t.inside = ceil16(xmin) >= st.sx0 && ceil16(xmax) <= st.sx1 + 1;
    // Gradients in 16.16 per pixel, rounded once: 2^20 / det turns a
    // difference over the determinant (in sixteenths) into one per pixel.
    // The base is the plane at (0, 0) rounded down, so that the vertex the
    // plane is taken from keeps its value exactly where it lies on a pixel
    // centre; 1/1024 (64) more keeps exact values from falling to the
    // integer below elsewhere. Gradients are clamped so that no value can
    // overflow: only degenerate slivers reach the clamp.
    const double inv = 1048576.0 / static_cast<double>(det);
    static_assert(FIXED == 8 && FR == 0 && FG == 1 && FB == 2 && FA == 3 && FF == 4 && FZ == 5);
    if (st.holds) held_draw();   // overlaps the division and the planes (see Held)
    if (simd.planes && simd.widest)
        planes512(st, v0, v1, v2, t, inv, ex1, ey1, ex2, ey2);
    else
        planes(st, v0, v1, v2, t, inv, ex1, ey1, ex2, ey2);
    t.stq = st.tme && !st.fst;
    std::memset(t.sdx, 0, sizeof t.sdx);
    if (t.stq) {
        // As floats on the console: the plane in doubles.
        double fx1 = ex1 / 16.0, fy1 = ey1 / 16.0, fx2 = ex2 / 16.0, fy2 = ey2 / 16.0;
        // fx1 fy2 - fx2 fy1 is det / 256 exactly (products of integers in
        // sixteenths, far inside 53 bits), so its reciprocal is inv / 4096,
        // rounded alike: one division for both kinds of plane.
        double dinv = inv * (1.0 / 4096);
        // S and T in the lanes of one register, Q beside: the scalar
        // operations lane by lane (SSE2 has no fused multiply-add to
        // contract them into).
        auto st2 = [](const GsVertex& v) {
            return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.s))));
        };
        const __m128d a0 = st2(v0), d1 = _mm_sub_pd(st2(v1), a0), d2 = _mm_sub_pd(st2(v2), a0);
        const __m128d vdinv = _mm_set1_pd(dinv);
        _mm_storeu_pd(t.s0, a0);
        _mm_storeu_pd(t.sdx, _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d1, _mm_set1_pd(fy2)), _mm_mul_pd(d2, _mm_set1_pd(fy1))), vdinv));
        _mm_storeu_pd(t.sdy, _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d2, _mm_set1_pd(fx1)), _mm_mul_pd(d1, _mm_set1_pd(fx2))), vdinv));
        const double q0 = v0.q, q1 = v1.q - q0, q2 = v2.q - q0;
        t.s0[2] = q0;
        t.sdx[2] = (q1 * fy2 - q2 * fy1) * dinv;
        t.sdy[2] = (q2 * fx1 - q1 * fx2) * dinv;
        t.fx0 = X[0] / 16.0, t.fy0 = Y[0] / 16.0;
    }
    return true;
}

void draw_triangle(const State& st, const GsVertex& v0, const GsVertex& v1, const GsVertex& v2) {
    Tri t;
    if (tri_setup(st, v0, v1, v2, t)) st.tri(st, t);
}

const uint64_t TEX2_FIELDS = (uint64_t{0x3f} << 20) | (~uint64_t{0} << 37);

// The registers a decoded state depends on (slot 0 holds PRIM's attributes;
// slot 7 is TEX0).
constexpr int KEY_LIST[] = {GS_PRIM,     GS_FRAME_1,    GS_ZBUF_1,   GS_TEST_1,   GS_XYOFFSET_1, GS_SCISSOR_1,
                            GS_ALPHA_1,  GS_TEX0_1,     GS_TEX1_1,   GS_CLAMP_1,  GS_MIPTBP1_1,  GS_MIPTBP2_1,
                            GS_FBA_1,    GS_SCANMSK,    GS_FOGCOL,   GS_PABE,     GS_COLCLAMP,   GS_DTHE,
                            GS_DIMX,     GS_TEXA};
constexpr int KEY_REGS = static_cast<int>(sizeof KEY_LIST / sizeof KEY_LIST[0]);
static_assert(KEY_REGS == KEY_COUNT);

// Slots 1 to KEY_CTX_LAST hold the context's own registers, each the next
// register in the second context.
constexpr int KEY_CTX_LAST = 12;

constexpr int key_reg(int i, bool c2) {
    int r = KEY_LIST[i];
    return i >= 1 && i <= KEY_CTX_LAST && c2 ? r + 1 : r;
}

// key_reg of every slot, for each context.
constexpr auto KEY_AT = [] {
    std::array<std::array<int, KEY_REGS>, 2> k{};
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < KEY_REGS; i++) k[c][i] = key_reg(i, c != 0);
    return k;
}();

void flush();
void queue_reset();

}  // namespace

void GsDrawInit() {
    tables();
    flush();
    queue_reset();
    work = GsDrawWork{};
}

void GsDrawQuit() {
    flush();
    queue_reset();
    work = GsDrawWork{};
}

namespace {

// Whether any register slot 1.. of the key differs from regs, each slot's
// register a constant offset: from ctx (regs, or regs + 1 for the second
// context) for the context's own registers (slots 1 to KEY_CTX_LAST).
template <size_t... I>
[[gnu::always_inline]] inline uint64_t keys_differ(const uint64_t* regs, const uint64_t* ctx,
                                                   std::index_sequence<I...>) {
    return (((I + 1 <= KEY_CTX_LAST ? ctx : regs)[KEY_LIST[I + 1]] ^ work.key[I + 1]) | ...);
}

[[gnu::noinline]] const State* state_decode(const uint64_t* regs, uint16_t prim, bool c2) {
    stq_held_draw();   // a held batch reads the state it came from
    State& st = work.state;
    st = State{};
    work.gen++;
    work.state_ok = decode(regs, prim, st);
    work.key[0] = prim & 0x7ffu;
    for (int i = 1; i < KEY_REGS; i++) work.key[i] = regs[KEY_AT[c2][static_cast<size_t>(i)]];
    work.state_valid = true;
    return work.state_ok ? &st : nullptr;
}

// The decoded state for regs and prim. Unless the registers may differ from
// those of the last call, only PRIM's attributes are compared.
const State* state_for(const uint64_t* regs, uint16_t prim, bool may_differ) {
    bool c2 = (prim & GS_PRIM_CTXT) != 0;
    State& st = work.state;
    if (may_differ || !work.state_valid || (prim & 0x7ffu) != work.key[0]) {
        // Runs of primitives share their registers: the decoded state is
        // kept while the registers it came from are unchanged.
        constexpr auto slots = std::make_index_sequence<KEY_REGS - 1>();
        const uint64_t differ = ((prim & 0x7ffu) ^ work.key[0]) | keys_differ(regs, regs + c2, slots);
        if (!work.state_valid || differ) return state_decode(regs, prim, c2);
    }
    if (!work.state_ok) return nullptr;
    if (st.tme && st.tex.kind >= TK8) {
        // The CLUT buffer may have been loaded since.
        st.tex.pal = palette(static_cast<int>((regs[key_reg(7, c2)] >> 51) & 0xf),
                             static_cast<uint32_t>((regs[key_reg(7, c2)] >> 56) & 0x1f), st.tex);
        st.ftex.pal = st.tex.pal;
    }
    return &st;
}

void draw_prim(const State& st, uint16_t prim, int n, const GsVertex* v) {
    // A held triangle or batch is drawn before anything else (see Held and
    // StqHeld), bar a triangle that may take its place or join it.
    if (held.on || stq_held.n) {
        const int kind = prim & 7;
        if ((held.on && !st.holds) || (stq_held.n && stq_held.st != &st) ||
            (kind != GS_PRIM_TRI && kind != GS_PRIM_TRISTRIP && kind != GS_PRIM_TRIFAN))
            held_draw_now();
    }
    switch (prim & 7) {
    case GS_PRIM_POINT:
        if (n >= 1) draw_point(st, v[0]);
        break;
    case GS_PRIM_LINE:
    case GS_PRIM_LINESTRIP:
        if (n >= 2) draw_line(st, v[0], v[1]);
        break;
    case GS_PRIM_TRI:
    case GS_PRIM_TRISTRIP:
    case GS_PRIM_TRIFAN:
        if (n >= 3) draw_triangle(st, v[0], v[1], v[2]);
        break;
    case GS_PRIM_SPRITE:
        if (n >= 2) draw_sprite(st, v[0], v[1]);
        break;
    default:
        break;
    }
}


// ---- The queue and the workers ----
//
// With more than one worker a primitive is not drawn at its kick: it is
// queued with a copy of its state, and the queue is drawn by all workers at
// once, each on its own bands, when something must see the pixels (a read or
// transfer of local memory, a CLUT load from a page the queue writes, a
// texture on such a page) or the queue is full. Pages (8 KiB) keep the
// bands apart:
// - a primitive whose texture lies on a page the queue writes, or that
//   writes a page a queued primitive samples, waits for the queue;
// - a page written through two different buffers (another base, width or
//   arrangement, as a Z buffer over a frame) maps a row of one to another
//   row of the other, so the second writer waits for the queue;
// - a primitive that samples its own frame or Z pages, whose frame and Z
//   share a page, or whose rows reach past the buffer's width or around the
//   end of memory is drawn alone on the calling thread, after the queue.

constexpr int PAGES = static_cast<int>(GS_MEM_SIZE / 8192);
constexpr size_t QUEUE_MAX = 16384;   // primitives drawn at most per flush
constexpr uint64_t ALONE_PIXELS = 4096;   // a queue this small is drawn on the calling thread

struct Pages {
    uint64_t w[PAGES / 64];
    void clear() { std::memset(w, 0, sizeof w); }
    void set(uint32_t p) { w[(p >> 6) % (PAGES / 64)] |= uint64_t{1} << (p & 63); }
    bool meets(const Pages& o) const {
        uint64_t any = 0;
        for (int i = 0; i < PAGES / 64; i++) any |= w[i] & o.w[i];
        return any != 0;
    }
    void add(const Pages& o) {
        for (int i = 0; i < PAGES / 64; i++) w[i] |= o.w[i];
    }
};

// The pages of a level's texel rectangle: page columns c0..c1 and page rows
// r0..r1, a page and the next when the base is not on a page boundary.
void level_pages(const Level& l, uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1, Pages& out) {
    uint32_t shift = l.amask == 2 * GS_MEM_SIZE - 1 ? 14 : 13;   // nibbles or bytes per page
    for (uint32_t r = r0; r <= r1; r++)
        for (uint32_t c = c0; c <= c1; c++) {
            uint32_t a = (l.base + r * l.rowpages + c * l.page) & l.amask;
            out.set(a >> shift);
            if (a & ((1u << shift) - 1)) out.set((a >> shift) + 1);
        }
}

// The pages a state's texture may read: every level in use over its size
// (region modes up to 1024 texels).
void texture_pages(const State& st, Pages& out) {
    out.clear();
    if (!st.tme) return;
    const Texture& x = st.tex;
    int levels = x.mip ? x.mxl : 0;
    for (int n = 0; n <= levels; n++) {
        const Level& l = x.lv[n];
        uint32_t ue = x.wms >= 2 ? 1024 : 1u << l.tw, ve = x.wmt >= 2 ? 1024 : 1u << l.th;
        level_pages(l, 0, (ue - 1) >> l.ws, 0, (ve - 1) >> l.hs, out);
    }
}

// The texels lo..hi of one axis after its wrap mode, when they stay one
// range: clamps move both ends, a repeat that does not wrap keeps them.
bool wrapped_range(int& lo, int& hi, int mode, int size_log2, int minc, int maxc) {
    const int size = 1 << size_log2;
    switch (mode) {
    case 0: return lo >= 0 && hi < size;
    case 1: lo = std::clamp(lo, 0, size - 1), hi = std::clamp(hi, 0, size - 1); return true;
    case 2:
        if (minc > maxc) return false;
        lo = std::clamp(lo, minc, maxc), hi = std::clamp(hi, minc, maxc);
        return true;
    default: return false;
    }
}

// The pages a UV sprite reads: the texels of its first and last pixels on
// each axis and, when filtering, their neighbours of non-zero weight (no
// sampler reads a texel of weight 0), after the wrap modes. The margin
// covers the rounding of the interpolation. Only for one level and modes
// that keep a range; false leaves the sprite to its state's pages.
bool sprite_texture_pages(const State& st, const GsVertex& v0, const GsVertex& v1, Pages& out) {
    const Texture& x = st.tex;
    if (!st.tme || !st.fst || x.mip) return false;
    out.clear();
    SpriteRect s;
    if (!sprite_rect(st, v0, v1, s)) return true;
    const Level& l = x.lv[0];
    // Texels lo..hi for values a + d (p - p0) over pixels p = pa..pb.
    const bool filter = x.mag_bilinear || x.min_bilinear;
    auto texels = [filter](double a, double d, double p0, int pa, int pb, int& lo, int& hi) {
        double e0 = a + d * (pa - p0), e1 = a + d * (pb - p0);
        constexpr double MARGIN = 1.0 / 32;
        int f0 = static_cast<int>(std::floor(std::min(e0, e1) - MARGIN));
        int f1 = static_cast<int>(std::floor(std::max(e0, e1) + MARGIN));
        if (filter)
            lo = (f0 - 8) >> 4, hi = (f1 - 8 + 15) >> 4;
        else
            lo = f0 >> 4, hi = f1 >> 4;
    };
    int u0, u1, t0, t1;
    texels(v0.u, (v1.u - v0.u) / s.w, s.fx0, s.px0, s.px1 - 1, u0, u1);
    texels(v0.v, (v1.v - v0.v) / s.h, s.fy0, s.py0, s.py1 - 1, t0, t1);
    if (!wrapped_range(u0, u1, x.wms, l.tw, x.minu, x.maxu) || !wrapped_range(t0, t1, x.wmt, l.th, x.minv, x.maxv))
        return false;
    level_pages(l, static_cast<uint32_t>(u0) >> l.ws, static_cast<uint32_t>(u1) >> l.ws, static_cast<uint32_t>(t0) >> l.hs,
                static_cast<uint32_t>(t1) >> l.hs, out);
    return true;
}

// The pages a primitive writes in one buffer over columns x0..x1-1 and rows
// y0..y1-1, each with its writer (the buffer and the page's place in it).
// False when rows alias within the primitive (past the width, around memory).
struct PageList {
    int n = 0;
    uint16_t page[PAGES];
    uint64_t owner[PAGES];
};

bool buffer_pages(const Buffer& b, int x0, int x1, int y0, int y1, PageList& out) {
    const Layout& l = *b.l;
    if (b.across == 0 || static_cast<uint32_t>(x1) > b.across << l.ws) return false;
    uint32_t pr0 = static_cast<uint32_t>(y0) >> l.hs, pr1 = static_cast<uint32_t>(y1 - 1) >> l.hs;
    uint32_t pc0 = static_cast<uint32_t>(x0) >> l.ws, pc1 = static_cast<uint32_t>(x1 - 1) >> l.ws;
    if ((pr1 - pr0 + 1) * b.across > static_cast<uint32_t>(PAGES)) return false;
    uint64_t desc = static_cast<uint64_t>(l.table - tables().t32) << 40 | uint64_t{b.bp} << 20 | b.across;
    for (uint32_t r = pr0; r <= pr1; r++)
        for (uint32_t c = pc0; c <= pc1; c++) {
            uint32_t logical = r * b.across + c;
            if (out.n == PAGES) return false;
            out.page[out.n] = static_cast<uint16_t>(((b.bp >> 5) + logical) % PAGES);
            out.owner[out.n++] = desc << 12 ^ logical;
        }
    return true;
}

struct Cmd {
    uint32_t state;
    uint16_t prim;
    uint8_t n;
    int y0, y1;   // rows it may draw
    GsVertex v[3];
};

struct Queue {
    std::vector<State> states;
    std::vector<std::array<uint32_t, 256>> pals;
    std::vector<int> pal_of;   // per state: its palette, or -1
    std::vector<Cmd> cmds;
    Pages tex;                 // pages of the last state's texture
    uint64_t gen;
    bool have_state;
    Pages written, read;
    uint64_t owner[PAGES];
    uint64_t pixels;           // bounding-box area, to judge the work
    PageList list;
    std::vector<std::vector<uint32_t>> bins;   // per tile: the primitives that reach it
    // The last primitive queued, its rectangle widened to 64 x 32 pixels:
    // whole pages of every frame and Z format, so a primitive of the same
    // state inside it meets no page that has not been checked.
    bool last_valid;
    int lx0, lx1, ly0, ly1;
};

Queue queue;

struct Pool {
    std::vector<std::thread> threads;
    int n = 1;
    std::atomic<uint32_t> go{0};      // moves at every flush, wakes the workers
    // The flush's number (high half) and the next tile to take (low half):
    // a worker that wakes late finds every tile taken, or a later flush's
    // number, and takes nothing of a flush it did not see begin.
    std::atomic<uint64_t> ticket{0};
    std::atomic<int> done{0};         // tiles drawn
    int tiles = 1;
    std::atomic<uint64_t> pixels{0};
    std::atomic<bool> stop{false};
    ~Pool();
};

Pool pool;

// Tiles until none is left.
// The caller waits only for tiles taken, never for a worker to wake.
void draw_tiles() {
    uint64_t tk = pool.ticket.load(std::memory_order_acquire);
    for (;;) {
        int t = static_cast<int>(tk & 0xffffffffu);
        if (t >= pool.tiles) break;
        if (!pool.ticket.compare_exchange_weak(tk, tk + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        t_band = {t, pool.tiles};
        for (uint32_t i : queue.bins[static_cast<size_t>(t)]) {
            const Cmd& c = queue.cmds[i];
            draw_prim(queue.states[c.state], c.prim, c.n, c.v);
        }
        t_band = {};
        pool.pixels.fetch_add(t_pixels, std::memory_order_relaxed);
        t_pixels = 0;
        if (pool.done.fetch_add(1, std::memory_order_acq_rel) + 1 == pool.tiles) pool.done.notify_all();
        tk = pool.ticket.load(std::memory_order_acquire);
    }
}

template <class A, class T>
void wait_while(A& a, T v) {
    // A short spin: a queue is usually followed by another soon.
    for (int i = 0; i < 2000; i++) {
        if (a.load(std::memory_order_acquire) != v) return;
        _mm_pause();
    }
    while (a.load(std::memory_order_acquire) == v) a.wait(v, std::memory_order_acquire);
}

void worker(uint32_t seen) {
    for (;;) {
        wait_while(pool.go, seen);
        seen = pool.go.load(std::memory_order_acquire);
        if (pool.stop.load(std::memory_order_acquire)) return;
        draw_tiles();
    }
}

void stop_workers() {
    if (pool.threads.empty()) return;
    pool.stop.store(true, std::memory_order_release);
    pool.go.fetch_add(1, std::memory_order_release);
    pool.go.notify_all();
    for (std::thread& t : pool.threads) t.join();
    pool.threads.clear();
    pool.stop.store(false, std::memory_order_relaxed);
}

Pool::~Pool() { stop_workers(); }

void queue_reset() {
    queue.states.clear();
    queue.pals.clear();
    queue.pal_of.clear();
    queue.cmds.clear();
    queue.have_state = false;
    queue.last_valid = false;
    queue.written.clear();
    queue.read.clear();
    queue.pixels = 0;
}

void flush() {
    if (t_band.n != 1) return;
    held_draw();
    if (queue.cmds.empty()) return;
    for (size_t i = 0; i < queue.states.size(); i++)
        if (queue.pal_of[i] >= 0) {
            const uint32_t* p = queue.pals[static_cast<size_t>(queue.pal_of[i])].data();
            queue.states[i].tex.pal = queue.states[i].ftex.pal = p;
        }
    if (queue.pixels < ALONE_PIXELS || pool.threads.empty()) {
        for (const Cmd& c : queue.cmds) draw_prim(queue.states[c.state], c.prim, c.n, c.v);
        held_draw();
    } else {
        const int tiles = pool.tiles;
        queue.bins.resize(static_cast<size_t>(tiles));
        for (auto& b : queue.bins) b.clear();
        for (uint32_t i = 0; i < queue.cmds.size(); i++) {
            const Cmd& c = queue.cmds[i];
            int b0 = c.y0 >> BAND_SHIFT, b1 = (c.y1 - 1) >> BAND_SHIFT;
            if (b1 - b0 + 1 >= tiles) b0 = 0, b1 = tiles - 1;
            for (int b = b0; b <= b1; b++) queue.bins[static_cast<size_t>(b % tiles)].push_back(i);
        }
        pool.done.store(0, std::memory_order_relaxed);
        pool.ticket.store(((pool.ticket.load(std::memory_order_relaxed) >> 32) + 1) << 32, std::memory_order_release);
        pool.go.fetch_add(1, std::memory_order_release);
        pool.go.notify_all();
        draw_tiles();
        for (int d; (d = pool.done.load(std::memory_order_acquire)) != tiles;) wait_while(pool.done, d);
        work.pixels += pool.pixels.exchange(0, std::memory_order_relaxed);
    }
    work.pixels += t_pixels;
    t_pixels = 0;
    queue_reset();
}

void draw_now(const State& st, uint16_t prim, int n, const GsVertex* v) {
    draw_prim(st, prim, n, v);
    work.pixels += t_pixels;
    t_pixels = 0;
}

// Adds a primitive with the last state queued.
void push(uint16_t prim, int n, const GsVertex* v, int x0, int x1, int y0, int y1) {
    Cmd& c = queue.cmds.emplace_back();
    c.state = static_cast<uint32_t>(queue.states.size() - 1);
    c.prim = prim;
    c.n = static_cast<uint8_t>(n);
    c.y0 = y0, c.y1 = y1;
    std::memcpy(c.v, v, sizeof(GsVertex) * static_cast<size_t>(std::min(n, 3)));
    queue.pixels += static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
    if (queue.cmds.size() >= QUEUE_MAX) flush();
}

// Queues a primitive (see above), or draws it at once when there are no
// workers or it must be drawn alone.
void submit(const State& st, uint16_t prim, int n, const GsVertex* v) {
    work.prims++;
    if (pool.n == 1) return draw_now(st, prim, n, v);
    if (n <= 0) return;
    // Rows and columns it may touch, a pixel wider than any rule rounds.
    int64_t xmin = INT64_MAX, xmax = INT64_MIN, ymin = INT64_MAX, ymax = INT64_MIN;
    for (int i = 0; i < n && i < 3; i++) {
        int64_t x = v[i].x - st.ofx, y = v[i].y - st.ofy;
        xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    int x0 = static_cast<int>(std::max<int64_t>(st.sx0, (xmin >> 4) - 1));
    int x1 = static_cast<int>(std::min<int64_t>(st.sx1 + 1, -((-xmax) >> 4) + 2));
    int y0 = static_cast<int>(std::max<int64_t>(st.sy0, (ymin >> 4) - 1));
    int y1 = static_cast<int>(std::min<int64_t>(st.sy1 + 1, -((-ymax) >> 4) + 2));
    if (x0 >= x1 || y0 >= y1) return;
    bool fresh = !queue.have_state || queue.gen != work.gen;
    if (!fresh && queue.last_valid && x0 >= queue.lx0 && x1 <= queue.lx1 && y0 >= queue.ly0 && y1 <= queue.ly1)
        return push(prim, n, v, x0, x1, y0, y1);
    Pages tex;
    if (fresh)
        texture_pages(st, tex);
    else
        tex = queue.tex;
    PageList& wl = queue.list;
    wl.n = 0;
    bool alone = !buffer_pages(st.fb, x0, x1, y0, y1, wl);
    int frame_pages = wl.n;
    if (!alone && st.zte) alone = !buffer_pages(st.zb, x0, x1, y0, y1, wl);
    Pages wp;
    wp.clear();
    for (int i = 0; i < wl.n && !alone; i++) {
        uint32_t p = wl.page[i];
        if ((wp.w[p >> 6] >> (p & 63)) & 1) alone = i >= frame_pages;   // the Z buffer over the frame
        wp.set(p);
    }
    // A UV sprite whose state's texture meets pages written here or queued
    // (a copy from one buffer into the next, which the texture's whole size
    // overlaps) is judged on the texels it reads instead.
    Pages own;
    bool narrow = (prim & 7) == GS_PRIM_SPRITE && n >= 2 && (tex.meets(wp) || tex.meets(queue.written)) &&
                  sprite_texture_pages(st, v[0], v[1], own);
    const Pages& reads = narrow ? own : tex;
    alone = alone || reads.meets(wp);
    bool wait = alone || wp.meets(queue.read) || reads.meets(queue.written);
    for (int i = 0; i < wl.n && !wait; i++) {
        uint32_t p = wl.page[i];
        wait = ((queue.written.w[p >> 6] >> (p & 63)) & 1) && queue.owner[p] != wl.owner[i];
    }
    if (wait) flush();
    if (alone) return draw_now(st, prim, n, v);
    if (!queue.have_state || queue.gen != work.gen) {
        queue.states.push_back(st);
        int pal = -1;
        if (st.tme && st.tex.pal) {
            pal = static_cast<int>(queue.pals.size());
            queue.pals.emplace_back();
            std::memcpy(queue.pals.back().data(), st.tex.pal, sizeof(uint32_t) * 256);
        }
        queue.pal_of.push_back(pal);
        queue.tex = tex;
        queue.gen = work.gen;
        queue.have_state = true;
    }
    for (int i = 0; i < wl.n; i++) queue.owner[wl.page[i]] = wl.owner[i];
    queue.written.add(wp);
    queue.read.add(reads);
    // A later primitive of the state may read other texels: it is checked.
    queue.last_valid = !narrow;
    queue.lx0 = x0 & ~63, queue.lx1 = (x1 + 63) & ~63, queue.ly0 = y0 & ~31, queue.ly1 = (y1 + 31) & ~31;
    push(prim, n, v, x0, x1, y0, y1);
}

}  // namespace

void GsDrawPrim(const uint64_t regs[GS_REG_MAX], uint16_t prim, int n, const GsVertex* v) {
    if (work.disabled) return;
    work.live_clean = false;
    if (const State* st = state_for(regs, prim, true)) submit(*st, prim, n, v);
}

void GsDrawKick(const uint64_t regs[GS_REG_MAX], uint16_t prim, int n, const GsVertex* v) {
    if (work.disabled) return;
    bool may_differ = !work.live_clean;
    work.live_clean = true;
    if (const State* st = state_for(regs, prim, may_differ)) submit(*st, prim, n, v);
}

void GsDrawRegsChanged() { work.live_clean = false; }

void GsDrawReplay(const GsFrame& f) {
    uint64_t regs[GS_REG_MAX];
    std::memcpy(regs, f.start, sizeof regs);
    size_t w = 0;
    bool was = work.disabled;
    work.disabled = false;
    work.live_clean = false;
    bool changed = true;
    // Vertex data (and PRIM, passed with each primitive) is no part of the
    // decoded state and nothing here reads it back: only other writes are
    // kept, and they need a comparison.
    static_assert(GS_PRIM == 0 && GS_XYZ2 == 5);
    constexpr uint64_t VERTEX = 0x3full | 1ull << GS_FOG | 1ull << GS_XYZF3 | 1ull << GS_XYZ3;
    const GsWrite* writes = f.writes.begin();
    const GsPrim* prims = f.prims.begin();
    const size_t nprims = f.prims.size(), nwrites = f.writes.size();
    for (size_t i = 0; i < nprims; i++) {
        const GsPrim& p = prims[i];
        // A model frame's record is tens of megabytes, read once per replay,
        // and skipping a primitive's vertex writes waits on their loads: the
        // record is asked for a few primitives ahead (a prefetch never faults).
        __builtin_prefetch(prims + std::min(i + 8, nprims - 1));
        __builtin_prefetch(writes + std::min<size_t>(w + 24, nwrites));
        for (const size_t end = std::min<size_t>(p.write_index, nwrites); w < end; w++) {
            const GsWrite& wr = writes[w];
            if ((wr.reg < 64 && ((VERTEX >> wr.reg) & 1)) || wr.priv) continue;
            changed = true;
            regs[wr.reg] = wr.value;
            if (wr.reg == GS_TEX2_1 || wr.reg == GS_TEX2_2) {
                int tex0 = wr.reg == GS_TEX2_1 ? GS_TEX0_1 : GS_TEX0_2;
                regs[tex0] = (regs[tex0] & ~TEX2_FIELDS) | (wr.value & TEX2_FIELDS);
                GsClutTex0(regs[tex0], regs[GS_TEXCLUT]);
            } else if (wr.reg == GS_TEX0_1 || wr.reg == GS_TEX0_2) {
                GsClutTex0(wr.value, regs[GS_TEXCLUT]);
            }
        }
        // A run of primitives of one state on the calling thread alone
        // (a strip's triangles) goes straight to drawing: what state_for
        // and submit would do for it, without the two calls.
        if (!changed && pool.n == 1 && work.state_valid && work.state_ok && (p.prim & 0x7ffu) == work.key[0] &&
            !(work.state.tme && work.state.tex.kind >= TK8)) {
            work.prims++;
            draw_now(work.state, p.prim, p.n, p.v);
        } else if (const State* st = state_for(regs, p.prim, changed)) {
            submit(*st, p.prim, p.n, p.v);
        }
        changed = false;
    }
    work.disabled = was;
}

void GsDrawSetEnabled(bool on) {
    flush();
    work.disabled = !on;
}
void GsDrawSetFastPaths(bool on) {
    flush();
    work.general_only = !on;
    work.state_valid = false;
    work.live_clean = false;
}
bool GsDrawEnabled() { return !work.disabled; }
uint64_t GsDrawPrimCount() { return work.prims; }
uint64_t GsDrawPixelCount() {
    flush();
    return work.pixels;
}

void GsDrawSetThreads(int n) {
    flush();
    n = std::clamp(n, 1, GS_DRAW_THREADS_MAX);
    if (n == pool.n) return;
    stop_workers();
    pool.n = n;
    pool.tiles = 4 * n;
    uint32_t seen = pool.go.load();
    for (int k = 1; k < n; k++) pool.threads.emplace_back(worker, seen);
}

int GsDrawThreads() { return pool.n; }

bool GsDrawSetWideSimd(bool on) {
    flush();
    work.state_valid = false;
    simd.wide = on;
    return simd.avx2 && on;
}

bool GsDrawSetWidestSimd(bool on) {
    flush();
    work.state_valid = false;
    simd.widest = on;
    return simd.avx512 && on;
}

void GsDrawFlush() { flush(); }

void GsDrawFlushWritten(uint32_t addr, uint32_t bytes) {
    held_draw();
    if (queue.cmds.empty() || !bytes) return;
    for (uint32_t p = addr >> 13; p <= (addr + bytes - 1) >> 13; p++)
        if ((queue.written.w[(p >> 6) % (PAGES / 64)] >> (p & 63)) & 1) return flush();
}
