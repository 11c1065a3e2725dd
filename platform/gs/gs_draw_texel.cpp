// Texels: the CLUT expanded to 32 bits, the general path's sampler (every
// format, wrap mode, filter and level), and a texture as the fast loops
// read it: 32-bit texels in local memory, or a copy decoded once.
#include "platform/gs/gs_draw_internal.h"

#include <array>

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
    held_draw();   // queued triangles sample the palette they were queued with
    work.gen++;
    work.pal_serial++;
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

FastTex fast_tex(const Texture& x) {
    FastTex f;
    f.l = x.lv[0];
    f.m = mem();
    f.pal = x.pal;
    f.linear = false;
    // The index in a 32-bit texel's top byte read as an 8-bit texel: its
    // address is 4-aligned, so adding 3 never crosses the end of memory.
    if (x.kind == TK8H || x.kind == TK4HL || x.kind == TK4HH) f.l.base += 3;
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

// ---- Decoded textures ----

bool tex_decoded(const Texture& x) { return x.kind != TK32; }

namespace {

constexpr size_t TEX_ENTRIES = 64;                 // entries kept at most
constexpr size_t TEX_BYTES = size_t{48} << 20;     // and their texels' bytes
constexpr uint16_t NO_PAGE = 0xffff;

PageList pend_list;

// Row u of a decoded level's one-row pages: texel u at byte 4u.
const uint16_t* linear_table() {
    static const auto t = [] {
        std::array<uint16_t, 1024> a{};
        for (uint16_t u = 0; u < 1024; u++) a[u] = static_cast<uint16_t>(u * 4);
        return a;
    }();
    return t.data();
}

// The greatest texel index an axis's wrap mode gives (see fast_wrap).
int reach(int mode, int size_log2, int lo, int hi) {
    switch (mode) {
    case 0:
    case 1: return (1 << size_log2) - 1;
    case 2: return std::max(lo, hi);
    default: return lo | hi;
    }
}

uint8_t log2_above(int n) {
    uint8_t l = 0;
    while ((1 << l) < n) l++;
    return l;
}

bool top_kind(int kind) { return kind == TK8H || kind == TK4HL || kind == TK4HH; }

int pal_entries(int kind) { return kind == TK4 ? 16 : kind >= TK8 ? 256 : 0; }

bool same_level(const Level& a, const Level& b) {
    return a.table == b.table && a.base == b.base && a.rowpages == b.rowpages && a.page == b.page &&
           a.amask == b.amask && a.ws == b.ws && a.hs == b.hs;
}

bool matches(const TexEntry& e, const Texture& x, uint8_t wl, uint8_t hl) {
    if (e.kind != x.kind || e.wl != wl || e.hl != hl || !same_level(e.src, x.lv[0])) return false;
    if ((x.kind == TK16 || x.kind == TK24) && (e.ta0 != x.ta0 || e.ta1 != x.ta1 || e.aem != x.aem)) return false;
    return !e.npal || !std::memcmp(e.pal, x.pal, sizeof(uint32_t) * static_cast<size_t>(e.npal));
}

// An entry made anew for the texture: its tiles and their pages, none
// decoded yet.
void make_entry(TexEntry& e, const Texture& x, uint8_t wl, uint8_t hl) {
    const Level& l = x.lv[0];
    e.kind = x.kind;
    e.src = l;
    e.ta0 = x.ta0, e.ta1 = x.ta1, e.aem = x.aem;
    e.npal = pal_entries(x.kind);
    if (e.npal) std::memcpy(e.pal, x.pal, sizeof(uint32_t) * static_cast<size_t>(e.npal));
    e.wl = wl, e.hl = hl;
    e.top = top_kind(x.kind);
    e.tu = std::max(1, (1 << wl) >> l.ws);
    e.tv = std::max(1, (1 << hl) >> l.hs);
    e.stamp.assign(static_cast<size_t>(e.tu * e.tv), 0);
    e.page.assign(static_cast<size_t>(2 * e.tu * e.tv), NO_PAGE);
    e.pages.clear();
    // A tile's texels lie in the page at its corner's address and, from a
    // base between pages, the next (as level_pages takes them).
    const uint32_t shift = l.amask == 2 * GS_MEM_SIZE - 1 ? 14 : 13;
    for (int pv = 0; pv < e.tv; pv++)
        for (int pu = 0; pu < e.tu; pu++) {
            const uint32_t a = (l.base + static_cast<uint32_t>(pv) * l.rowpages + static_cast<uint32_t>(pu) * l.page) &
                               l.amask;
            const size_t i = static_cast<size_t>(2 * (pv * e.tu + pu));
            e.page[i] = static_cast<uint16_t>((a >> shift) % GS_MEM_PAGES);
            if (a & ((1u << shift) - 1)) e.page[i + 1] = static_cast<uint16_t>(((a >> shift) + 1) % GS_MEM_PAGES);
            e.pages.set(e.page[i]);
            if (e.page[i + 1] != NO_PAGE) e.pages.set(e.page[i + 1]);
        }
    e.checked = 0;
    e.pin = 0;
    e.data.assign(size_t{1} << (wl + hl), 0);
}

// The texel of kind K at address a, as the general path's texel() reads it.
template <int K>
[[gnu::always_inline]] inline uint32_t texel_of(const uint8_t* m, uint32_t a, const TexEntry& e) {
    if constexpr (K == TK32) return rd32(m, a);
    if constexpr (K == TK24) return expand24(rd32(m, a), e.ta0, e.aem);
    if constexpr (K == TK16) return expand16(rd16(m, a), e.ta0, e.ta1, e.aem);
    if constexpr (K == TK8) return e.pal[m[a]];
    if constexpr (K == TK4) return e.pal[(m[a >> 1] >> ((a & 1) * 4)) & 15];
    return e.pal[m[a + 3]];   // PSMT8H, PSMT4HL, PSMT4HH (see palette)
}

// Tile (pu, pv) lies in one page of the level: Level::at's sum with its
// page part taken once, each texel one table look-up.
template <int K>
void decode_tile_of(TexEntry& e, int pu, int pv) {
    const Level& l = e.src;
    const uint8_t* m = mem();
    const int w = 1 << e.wl, h = 1 << e.hl;
    const int u0 = pu << l.ws, u1 = std::min(w, (pu + 1) << l.ws);
    const int v0 = pv << l.hs, v1 = std::min(h, (pv + 1) << l.hs);
    const uint32_t tb = l.base + static_cast<uint32_t>(pv) * l.rowpages + static_cast<uint32_t>(pu) * l.page;
    for (int v = v0; v < v1; v++) {
        const uint16_t* t = l.table + ((static_cast<uint32_t>(v) & l.hm) << l.ws);
        uint32_t* out = e.data.data() + (static_cast<size_t>(v) << e.wl);
        for (int u = u0; u < u1; u++) out[u] = texel_of<K>(m, (tb + t[static_cast<uint32_t>(u) & l.wm]) & l.amask, e);
    }
}

// Decodes tile i as the general path reads its texels, so that the copy
// holds exactly the texels it would read.
void decode_tile(TexEntry& e, int i) {
    const int pu = i % e.tu, pv = i / e.tu;
    switch (e.kind) {
    case TK32: return decode_tile_of<TK32>(e, pu, pv);
    case TK24: return decode_tile_of<TK24>(e, pu, pv);
    case TK16: return decode_tile_of<TK16>(e, pu, pv);
    case TK8: return decode_tile_of<TK8>(e, pu, pv);
    case TK4: return decode_tile_of<TK4>(e, pu, pv);
    default: return decode_tile_of<TK8H>(e, pu, pv);
    }
}

bool page_stale(const TexEntry& e, const GsMemPageVersions& v, uint16_t p, uint64_t stamp) {
    return p != NO_PAGE && (v.top[p] > stamp || (!e.top && v.low[p] > stamp));
}

// The level the fast loops read a decoded copy through: one row a page.
Level linear_level(const TexEntry& e, const Level& src) {
    Level l{};
    l.table = linear_table();
    l.base = 0;
    l.page = l.rowpages = 4u << e.wl;
    l.amask = (4u << (e.wl + e.hl)) - 1;
    l.ws = e.wl, l.hs = 0;
    l.wm = (1u << e.wl) - 1, l.hm = 0;
    l.quads = false;
    l.tw = src.tw, l.th = src.th;
    return l;
}

size_t tex_bytes() {
    size_t n = 0;
    for (const TexEntry& e : work.tex) n += e.data.size() * 4;
    return n;
}

}  // namespace

bool tex_bind(State& st) {
    held_draw();   // a held batch samples the entry the state had
    const Texture& x = st.tex;
    const Level& src = x.lv[0];
    const int mu = reach(x.wms, src.tw, x.minu, x.maxu), mv = reach(x.wmt, src.th, x.minv, x.maxv);
    const uint8_t wl = log2_above(mu + 1), hl = log2_above(mv + 1);
    if (wl > 10 || hl > 10 || (x.kind >= TK8 && !x.pal)) return false;
    int idx = -1;
    for (size_t i = 0; i < work.tex.size() && idx < 0; i++)
        if (matches(work.tex[i], x, wl, hl)) idx = static_cast<int>(i);
    if (idx < 0) {
        if (work.tex.capacity() < TEX_ENTRIES) work.tex.reserve(TEX_ENTRIES);
        const size_t want = size_t{4} << (wl + hl);
        // The least recently bound go first; one a queued state samples is
        // drawn first.
        while (!work.tex.empty() && (work.tex.size() >= TEX_ENTRIES || tex_bytes() + want > TEX_BYTES)) {
            size_t v = 0;
            for (size_t i = 1; i < work.tex.size(); i++)
                if (work.tex[i].used < work.tex[v].used) v = i;
            if (work.tex[v].pin == queue_epoch()) queue_before_decode(work.tex[v].pages, true);
            if (v + 1 != work.tex.size()) std::swap(work.tex[v], work.tex.back());
            work.tex.pop_back();
            // The entry moved into v keeps its texels (a vector's buffer
            // moves with it); a state bound to it is bound again below or
            // at its next decode.
        }
        work.tex.emplace_back();
        idx = static_cast<int>(work.tex.size() - 1);
        make_entry(work.tex.back(), x, wl, hl);
    }
    TexEntry& e = work.tex[static_cast<size_t>(idx)];
    e.used = ++work.tex_clock;
    // Which states' writes are kept depends on the decoded pages: noted
    // again from the next primitive on.
    pend_flush();
    work.tex_pages.clear();
    for (const TexEntry& t : work.tex) work.tex_pages.add(t.pages);
    work.marked = 0;
    st.tex_entry = idx;
    st.tex_pal_serial = work.pal_serial;
    st.ftex.l = linear_level(e, src);
    st.ftex.m = reinterpret_cast<const uint8_t*>(e.data.data());
    st.ftex.linear = true;
    return true;
}

void tex_ready(const State& st) {
    TexEntry& e = work.tex[static_cast<size_t>(st.tex_entry)];
    pend_flush();
    const GsMemPageVersions& v = GsMemVersions();
    if (e.checked == v.version) return;
    Pages stale;
    stale.clear();
    bool any = false;
    const int n = e.tu * e.tv;
    for (int i = 0; i < n; i++) {
        const uint64_t s = e.stamp[static_cast<size_t>(i)];
        const uint16_t p0 = e.page[static_cast<size_t>(2 * i)], p1 = e.page[static_cast<size_t>(2 * i + 1)];
        if (s && !page_stale(e, v, p0, s) && !page_stale(e, v, p1, s)) continue;
        stale.set(p0);
        if (p1 != NO_PAGE) stale.set(p1);
        any = true;
    }
    if (any) {
        queue_before_decode(stale, e.pin == queue_epoch());
        for (int i = 0; i < n; i++) {
            const uint64_t s = e.stamp[static_cast<size_t>(i)];
            const uint16_t p0 = e.page[static_cast<size_t>(2 * i)], p1 = e.page[static_cast<size_t>(2 * i + 1)];
            if (s && !page_stale(e, v, p0, s) && !page_stale(e, v, p1, s)) continue;
            decode_tile(e, i);
            e.stamp[static_cast<size_t>(i)] = v.version;
        }
    }
    e.checked = v.version;
}

void tex_pin(const State& st, uint64_t epoch) {
    if (st.tex_entry >= 0) work.tex[static_cast<size_t>(st.tex_entry)].pin = epoch;
}

void pend_flush() {
    auto& p = work.pend;
    if (!p.on || p.x0 >= p.x1 || p.y0 >= p.y1) return;
    PageList& l = pend_list;
    l.n = 0;
    Pages w;
    if (buffer_pages(p.fb, p.x0, p.x1, p.y0, p.y1, l) && (!p.zw || buffer_pages(p.zb, p.x0, p.x1, p.y0, p.y1, l))) {
        w.clear();
        for (int i = 0; i < l.n; i++) w.set(l.page[i]);
    } else {
        std::memset(w.w, 0xff, sizeof w.w);
    }
    GsMemMarkPages(w.w, p.low, p.top);
    p.x0 = p.y0 = INT_MAX, p.x1 = p.y1 = INT_MIN;
}

}  // namespace gsdraw
