// Set-up and decode: the registers decoded into a state and its loops
// chosen, and each primitive's set-up (points, lines, sprites, triangles)
// down to its spans or whole-triangle loop.
#include "platform/gs/gs_draw_internal.h"
#include "platform/gs/gs_draw_lanes.h"

#include <array>

namespace gsdraw {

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

// Whether tri_pairs takes the triangle: its colours fit 32 bits and its
// rows do not reach past the end of memory.
bool pairs_fit(const State& st, const Tri& t) {
    const uint64_t end = st.fb.bp * 256 + uint64_t{st.fb.across * 8192u} * (static_cast<uint32_t>(t.yb - 1) >> 5) +
                         uint64_t{(static_cast<uint32_t>(t.xb - 1) >> 6) + 1} * 8192;
    return end <= GS_MEM_SIZE && (colours_small(t) || colours_fit(t));
}

namespace {

PageList write_list;

template <int TK, int FK, bool FST, bool BIL>
const FastFns& pick_z(int zk, bool abe, bool iip, int fga) {
    if (zk < 0) return fast_fns<TK, FK, FST, BIL, -1>(abe, iip, fga);
    if (zk == SZ24) return fast_fns<TK, FK, FST, BIL, SZ24>(abe, iip, fga);
    if (zk == SZ16) return fast_fns<TK, FK, FST, BIL, SZ16>(abe, iip, fga);
    return fast_fns<TK, FK, FST, BIL, SZ32>(abe, iip, fga);
}

template <int TK, int FK>
const FastFns& pick_tex(bool fst, bool bil, int zk, bool abe, bool iip, int fga) {
    if (fst) return bil ? pick_z<TK, FK, true, true>(zk, abe, iip, fga) : pick_z<TK, FK, true, false>(zk, abe, iip, fga);
    return bil ? pick_z<TK, FK, false, true>(zk, abe, iip, fga) : pick_z<TK, FK, false, false>(zk, abe, iip, fga);
}

// Every texture the fast loops sample is 32-bit (see FastTex).
template <int FK>
const FastFns& pick_frame(const State& st, int zk, int fga, bool bil) {
    if (!st.tme) return pick_z<-1, FK, true, false>(zk, st.abe, st.iip, fga);
    return pick_tex<TK32, FK>(st.fst, bil, zk, st.abe, st.iip, fga);
}

SpriteFn pick_sprite(const State& st) { return sprite_fn<TK32>(st.tex.mag_bilinear, st.fst_kind == SZ16); }

// The pages a state's primitives may write: its frame and written Z buffer
// over the scissor, and which bytes of a 32-bit word (a 24-bit frame, or
// one whose FBMSK holds the top byte, keeps it; so does a Z24 buffer).
void write_pages(State& st) {
    Pages& w = st.wpages;
    w.clear();
    const bool fr16 = st.fst_kind == SZ16;
    st.wlow = fr16 || (st.fbmsk & 0xffffffu) != 0xffffffu;
    st.wtop = fr16 || (st.fst_kind != SZ24 && (st.fbmsk >> 24) != 0xff);
    if (st.zwrite) st.wlow = true, st.wtop = st.wtop || st.zs_kind != SZ24;
    PageList& l = write_list;
    l.n = 0;
    bool ok = st.sx0 <= st.sx1 && st.sy0 <= st.sy1;
    if (ok) ok = buffer_pages(st.fb, st.sx0, st.sx1 + 1, st.sy0, st.sy1 + 1, l);
    if (ok && st.zwrite) ok = buffer_pages(st.zb, st.sx0, st.sx1 + 1, st.sy0, st.sy1 + 1, l);
    if (!ok) {
        // Rows that alias or wrap: any page.
        std::memset(w.w, 0xff, sizeof w.w);
        return;
    }
    for (int i = 0; i < l.n; i++) w.set(l.page[i]);
}

// Whether a decoded texture's pages meet those its own state writes, in
// the bytes it reads.
bool feedback(const State& st) {
    Pages tp;
    texture_pages(st, tp);
    const int k = st.tex.kind;
    const bool top = k == TK8H || k == TK4HL || k == TK4HH;
    return (top ? st.wtop : st.wlow || st.wtop) && tp.meets(st.wpages);
}

// Whether a state's frame, Z buffer (when tested) and level-0 texture (when
// textured) lie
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
    if (!st.tme || st.ftex.linear) return true;   // a decoded texture is no part of local memory
    const FastTex& x = st.ftex;
    const Level& l = x.l;
    // 4-bit textures are addressed in nibbles: their extent is compared in
    // bytes, rounded outwards.
    const uint64_t units = l.amask + uint64_t{1};
    if (units != GS_MEM_SIZE && units != 2 * GS_MEM_SIZE) return false;
    const int nib = units != GS_MEM_SIZE;
    auto top = [](bool clamp, int a, int b) { return static_cast<uint64_t>(clamp ? std::max(a, b) : a | b); };
    const uint64_t n1 =
        l.base + (top(x.vclamp, x.va, x.vb) >> l.hs) * l.rowpages + ((top(x.uclamp, x.ua, x.ub) >> l.ws) + 1) * l.page;
    const uint64_t t0 = uint64_t{l.base} >> nib, t1 = (n1 + nib) >> nib;
    return n1 <= units && !meet(t0, t1, f0, f1) && (zk < 0 || !meet(t0, t1, z0, z1));
}

// The fog and alpha-test kind of the fast loops for a state (see pick): the
// alpha test without fog has loops without the fog arithmetic.
int fast_fga(const State& st) { return st.fge ? FGA_FOG : st.fast_ate ? FGA_ATEST : FGA_NONE; }

// The depth storage the fast loops test, or -1: no test and no Z write.
int fast_zk(const State& st) {
    return st.zte && !(st.ztst == ZTST_ALWAYS && !st.fast_zwrite) ? st.zs_kind : -1;
}

const FastFns& fast_of(const State& st, int zk, int fga, bool bil) {
    return st.fst_kind == SZ16 ? pick_frame<SZ16>(st, zk, fga, bil) : pick_frame<SZ32>(st, zk, fga, bil);
}

// The span loop for a state: a fast loop made for its frame, depth, texture
// and blend when there is one, else the general loop. The alpha test is
// first reduced to what it does: ALWAYS, and GEQUAL 0 which every alpha
// passes, are no test, and NEVER keeping the frame only is no test and no Z
// write.
SpanFn pick(State& st) {
    st.tri = tri_general;
    st.fast_ate = st.ate && st.atst != ATST_ALWAYS && !(st.atst == ATST_GEQUAL && st.aref == 0);
    st.fast_zwrite = st.zwrite;
    if (st.fast_ate && st.atst == ATST_NEVER && st.afail == AFAIL_FB_ONLY) st.fast_ate = false, st.fast_zwrite = false;
    write_pages(st);
    if (work.general_only) return span_general;
    // A 24-bit frame is a 32-bit one whose top byte is never written and
    // whose alpha reads 0x80: the 32-bit loops draw it through FBMSK's top
    // byte, with C = Ad taken as FIX 0x80 (the general path gives the same
    // pixels with either reading).
    if (st.fst_kind == SZ24) {
        st.fbmsk |= 0xff000000u;
        if (st.bc == BLEND_AD) st.bc = BLEND_FIX, st.fix = 0x80;
    }
    // RGB_ONLY keeps the frame's alpha on a 32-bit frame; on the others it
    // is FB_ONLY.
    st.fast_afail = st.afail == AFAIL_RGB_ONLY && st.fst_kind != SZ32 ? AFAIL_FB_ONLY : st.afail;
    const int fga = fast_fga(st), zk = fast_zk(st);
    if (st.tme) {
        const Texture& x = st.tex;
        if (x.need_lod || x.tfx > TFX_DECAL) return span_general;
        if (tex_decoded(x)) {
            st.tex_feedback = feedback(st);
            if (!tex_bind(st)) return span_general;
        }
    }
    if (st.tme && st.fst && zk < 0 && !fga) st.sprite = pick_sprite(st);
    st.apart = buffers_apart(st, zk);
    if (st.apart) st.stq = stq_const(st);
    // The destination alpha test and RGB_ONLY read or keep each pixel's
    // frame alpha: only the per-pixel loops take them, not the row copies
    // or the steps.
    if (st.date || (st.fast_ate && st.fast_afail == AFAIL_RGB_ONLY)) st.sprite = nullptr, st.apart = false;
    // Where a UV sprite's rows go to the steps (span_fast), its rectangle
    // can, as one (tri_fast takes the same steps for these states).
    if (st.tme && st.fst && st.apart && st.fst_kind != SZ16) st.sprite_steps = true;
    const FastFns& f = fast_of(st, zk, fga, st.tme && st.tex.mag_bilinear);
    st.tri = f.tri;
    // Untextured Gouraud triangles into a 32-bit frame with no depth test,
    // blend, fog or alpha test take row pairs where they can.
    // A frame mask reads each stored word back and keeps its bits.
    const bool plain = !st.tme && zk < 0 && !st.abe && st.iip && !fga && st.fst_kind == SZ32 && !st.date;
    if (plain && simd.avx2 && simd.wide && simd.avx512 && simd.widest && st.fb.l->pairs) {
        st.tri_rest = f.tri, st.holds = true;
        if (st.fbmsk)
            st.tri = st.fba ? tri_pairs_avx512<true, true> : tri_pairs_avx512<false, true>;
        else
            st.tri = st.fba ? tri_pairs_avx512<true, false> : tri_pairs_avx512<false, false>;
    }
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
    st.atst = static_cast<Atst>((test >> 1) & 7);
    st.aref = static_cast<int>((test >> 4) & 0xff);
    st.afail = static_cast<Afail>((test >> 12) & 3);
    st.date = (test >> 14) & 1;
    st.datm = (test >> 15) & 1;
    // A 24-bit frame has no alpha to test: the console then draws nothing.
    if (st.date && st.fst_kind == SZ24) return false;
    st.zte = (test >> 16) & 1;
    st.ztst = static_cast<Ztst>((test >> 17) & 3);
    st.zwrite = st.zte && !((zbuf >> 32) & 1);
    // The reserved selector 3 reads as 0.
    auto colour_sel = [](uint64_t v) { return v == 3 ? BLEND_ZERO : static_cast<BlendColour>(v); };
    st.ba = colour_sel(alpha & 3);
    st.bb = colour_sel((alpha >> 2) & 3);
    st.bd = colour_sel((alpha >> 6) & 3);
    st.bc = static_cast<BlendAlpha>((alpha >> 4) & 3);
    if (st.bc == 3) st.bc = BLEND_FIX, alpha &= ~(uint64_t{0xff} << 32);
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
    x.tfx = static_cast<Tfx>((tex0 >> 35) & 3);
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

// Every pixel of a rectangle of a 32-bit buffer through one (addr) and
// every whole 8 x 8 block, 256 contiguous bytes, through block (its first
// byte and the bytes of the blocks that follow it): the blocks' pixels in
// any order. The page rows the rectangle covers over whole pages are runs
// of whole pages, each taken as one run, in memory order.
template <class One, class Block>
void rect_pixels(const Buffer& buf, int x0, int y0, int x1, int y1, One one, Block block) {
    auto pixels = [&](int xa, int xb, int ya, int yb) {
        for (int y = ya; y < yb; y++) {
            Row r = buf.row(static_cast<uint32_t>(y));
            for (int x = xa; x < xb; x++) one(r.at(static_cast<uint32_t>(x)));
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
    uint8_t* m = mem();
    // Whole pages (64 x 32 pixels, 32 blocks): [gx0, gx1) x [gy0, gy1) in
    // pages, unless a page row would run past the end of memory.
    int gx0 = (bx0 + 7) >> 3, gx1 = bx1 >> 3, gy0 = (by0 + 3) >> 2, gy1 = by1 >> 2;
    const uint64_t across = uint64_t{buf.across} * 8192;
    if (gx0 >= gx1 || gy0 >= gy1 || uint64_t{buf.bp} * 256 + (gy1 - 1) * across + gx1 * uint64_t{8192} > GS_MEM_SIZE)
        gx0 = gx1 = gy0 = gy1 = 0;
    for (int gy = gy0; gy < gy1; gy++)
        block(m + buf.bp * 256 + static_cast<uint64_t>(gy) * across + static_cast<uint32_t>(gx0) * 8192,
              static_cast<size_t>(gx1 - gx0) * 8192);
    for (int by = by0; by < by1; by++) {
        Row r = buf.row(static_cast<uint32_t>(by * 8));
        const bool paged = by >= gy0 * 4 && by < gy1 * 4;
        for (int bx = bx0; bx < bx1; bx++) {
            if (paged && bx == gx0 * 8) bx = gx1 * 8;
            if (bx < bx1) block(m + (r.at(static_cast<uint32_t>(bx * 8)) & ~255u), size_t{256});
        }
    }
}

// A rectangle of a 32-bit buffer set to v, keeping the bits of keep (the top
// byte of a 24-bit buffer, FBMSK).
void fill_rect(const Buffer& buf, int x0, int y0, int x1, int y1, uint32_t v, uint32_t keep) {
    uint8_t* m = mem();
    const bool wide = simd.avx512 && simd.wide && simd.widest;
    const uint64_t v2 = v | uint64_t{v} << 32;
    rect_pixels(
        buf, x0, y0, x1, y1, [&](uint32_t addr) { wr32(m, addr, keep ? (rd32(m, addr) & keep) | (v & ~keep) : v); },
        [&](uint8_t* p, size_t bytes) {
            if (keep && wide) {
                merge_avx512(p, bytes, v & ~keep, keep);
            } else if (keep) {
                const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
                const __m128i vk = _mm_set1_epi32(static_cast<int>(v & ~keep));
                for (size_t i = 0; i < bytes; i += 16) {
                    __m128i* q = reinterpret_cast<__m128i*>(p + i);
                    _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), k), vk));
                }
            } else {
                for (size_t i = 0; i < bytes; i += 8) std::memcpy(p + i, &v2, 8);
            }
        });
}

// A rectangle of a 32-bit frame blended with one colour, keeping the bits
// of keep (FBMSK).
void blend_rect(const Buffer& buf, int x0, int y0, int x1, int y1, const FlatBlend& fb, uint32_t keep) {
    uint8_t* m = mem();
    const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
    auto four = [&](__m128i cd) { return or_(andnot(k, flat_blend4(fb, cd)), and_(k, cd)); };
    auto one = [&](uint32_t addr) {
        const __m128i cd = _mm_cvtsi32_si128(static_cast<int>(rd32(m, addr)));
        wr32(m, addr, static_cast<uint32_t>(_mm_cvtsi128_si32(four(cd))));
    };
    rect_pixels(
        buf, x0, y0, x1, y1, one,
        [&](uint8_t* p, size_t bytes) {
            for (size_t i = 0; i < bytes; i += 16) {
                __m128i* q = reinterpret_cast<__m128i*>(p + i);
                _mm_storeu_si128(q, four(_mm_loadu_si128(q)));
            }
        });
}

// A rectangle of a 32-bit frame drawn only where a pixel's alpha bit is
// datm (the destination alpha test): one value v, or one blend (fb), through
// the bits of keep (FBMSK). Returns the pixels drawn.
uint64_t date_rect(const Buffer& buf, int x0, int y0, int x1, int y1, bool datm, const FlatBlend* fb, uint32_t v,
                   uint32_t keep) {
    uint8_t* m = mem();
    const __m128i k = _mm_set1_epi32(static_cast<int>(keep)), vk = _mm_set1_epi32(static_cast<int>(v & ~keep));
    const __m128i want = _mm_set1_epi32(datm ? -1 : 0);
    uint64_t drawn = 0;
    auto on = [&](__m128i cd) { return _mm_cmpeq_epi32(_mm_srai_epi32(cd, 31), want); };
    auto four = [&](__m128i cd) {
        const __m128i nv = or_(fb ? andnot(k, flat_blend4(*fb, cd)) : vk, and_(k, cd));
        return or_(and_(on(cd), nv), andnot(on(cd), cd));
    };
    rect_pixels(
        buf, x0, y0, x1, y1,
        [&](uint32_t addr) {
            const uint32_t cd = rd32(m, addr);
            if ((cd >> 31) != datm) return;
            wr32(m, addr, static_cast<uint32_t>(_mm_cvtsi128_si32(four(_mm_cvtsi32_si128(static_cast<int>(cd))))));
            drawn++;
        },
        [&](uint8_t* p, size_t bytes) {
            for (size_t i = 0; i < bytes; i += 16) {
                __m128i* q = reinterpret_cast<__m128i*>(p + i);
                const __m128i cd = _mm_loadu_si128(q);
                drawn += static_cast<uint64_t>(count4(_mm_movemask_ps(_mm_castsi128_ps(on(cd)))));
                _mm_storeu_si128(q, four(cd));
            }
        });
    return drawn;
}

// A rectangle of a 32-bit frame drawn only where the depth test (GEQUAL,
// GREATER or NEVER) passes against a 32- or 24-bit Z buffer it does not
// write: one value v, or one blend (fb), through the bits of keep (FBMSK).
// Four pixels a step, each Z group tested in lanes (unsigned, as
// depth_pass) before its frame group is read. Returns the pixels drawn.
uint64_t ztest_rect(const State& st, int x0, int y0, int x1, int y1, uint32_t z, const FlatBlend* fb, uint32_t v,
                    uint32_t keep) {
    uint8_t* m = mem();
    const bool z24 = st.zs_kind == SZ24, quads = st.fb.l->quads && st.zb.l->quads;
    const __m128i sign = _mm_set1_epi32(z24 ? 0 : INT32_MIN), low = _mm_set1_epi32(z24 ? 0xffffff : -1);
    const __m128i zs = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(z)), sign), ones = _mm_cmpeq_epi32(zs, zs);
    const __m128i k = _mm_set1_epi32(static_cast<int>(keep)), vk = _mm_set1_epi32(static_cast<int>(v & ~keep));
    const Ztst ztst = st.ztst;
    auto pass = [&](__m128i zw) {
        const __m128i zo = _mm_xor_si128(_mm_and_si128(zw, low), sign);
        return ztst == ZTST_GEQUAL    ? _mm_andnot_si128(_mm_cmplt_epi32(zs, zo), ones)
               : ztst == ZTST_GREATER ? _mm_cmpgt_epi32(zs, zo)
                                      : _mm_setzero_si128();
    };
    auto put = [&](__m128i ok, __m128i cd) {
        const __m128i nv = or_(fb ? andnot(k, flat_blend4(*fb, cd)) : vk, and_(k, cd));
        return or_(and_(ok, nv), andnot(ok, cd));
    };
    uint64_t drawn = 0;
    for (int y = y0; y < y1; y++) {
        const Row fr = st.fb.row(static_cast<uint32_t>(y)), zr = st.zb.row(static_cast<uint32_t>(y));
        auto one = [&](int x) {
            const __m128i ok = pass(_mm_cvtsi32_si128(static_cast<int>(rd32(m, zr.at(static_cast<uint32_t>(x))))));
            if (!(_mm_movemask_ps(_mm_castsi128_ps(ok)) & 1)) return;
            const uint32_t fa = fr.at(static_cast<uint32_t>(x));
            const __m128i cd = _mm_cvtsi32_si128(static_cast<int>(rd32(m, fa)));
            wr32(m, fa, static_cast<uint32_t>(_mm_cvtsi128_si32(put(ok, cd))));
            drawn++;
        };
        int x = x0;
        if (quads) {
            for (; x < x1 && (x & 3); x++) one(x);
            // An aligned group's four pixels lie at +0, 4, 16 and 20 bytes
            // inside one block of either buffer.
            for (; x + 4 <= x1; x += 4) {
                const uint32_t za = zr.at(static_cast<uint32_t>(x)), fa = fr.at(static_cast<uint32_t>(x));
                const __m128i ok = pass(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + za)),
                                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + za + 16))));
                const int bits = _mm_movemask_ps(_mm_castsi128_ps(ok));
                if (!bits) continue;
                __m128i* f0 = reinterpret_cast<__m128i*>(m + fa);
                __m128i* f1 = reinterpret_cast<__m128i*>(m + fa + 16);
                const __m128i out = put(ok, _mm_unpacklo_epi64(_mm_loadl_epi64(f0), _mm_loadl_epi64(f1)));
                _mm_storel_epi64(f0, out);
                _mm_storel_epi64(f1, _mm_unpackhi_epi64(out, out));
                drawn += static_cast<uint64_t>(count4(bits));
            }
        }
        for (; x < x1; x++) one(x);
    }
    return drawn;
}

// A flat untextured sprite on a 32-bit or 24-bit frame under an ALWAYS
// depth test (or none): every pixel takes the same path, so the alpha test,
// AFAIL and fog are decided once, and the frame (and the Z buffer) take one
// value each, or the frame one blend, through FBMSK (a 24-bit frame keeps
// its top byte too). Under the destination alpha test each pixel's alpha
// bit decides whether it is drawn, so the Z buffer must not be written.
// A depth test other than ALWAYS on a 32- or 24-bit Z buffer not written
// is tested four pixels at a time (ztest_rect), with no destination alpha
// test.
bool fill_fast(const State& st, const double* a, int x0, int y0, int x1, int y1) {
    const bool ztest = st.zte && st.ztst != ZTST_ALWAYS;
    if (work.general_only || st.tme || (st.date && st.zwrite) || st.fst_kind == SZ16 || st.scanmsk >= 2 ||
        (st.zte && st.zwrite && (ztest || st.zs_kind == SZ16)) ||
        (ztest && (st.date || st.zs_kind == SZ16 || !buffers_apart(st, st.zs_kind))))
        return false;
    if (st.fb.l->hs != 5 || st.fb.l->ws != 6) return false;
    int r = colour(a[AR]), g = colour(a[AG]), b = colour(a[AB]);
    const int al = colour(a[AA]);
    if (st.fge) {
        const int f = colour(a[AF]);
        auto fog = [&](int c, int k) {
            return (f * c + (255 - f) * static_cast<int>((st.fogcol >> (8 * k)) & 255)) >> 8;
        };
        r = fog(r, 0), g = fog(g, 1), b = fog(b, 2);
    }
    bool fbw = true, zbw = st.zwrite;
    uint32_t msk = st.fbmsk;
    if (st.ate && !alpha_test(st.atst, al, st.aref) && !alpha_fail_writes(st, fbw, zbw, msk)) return true;
    // Blending that gives the source colour (a fade at its full weight) is
    // no blending; PABE leaves a source alpha below 0x80 unblended.
    const PixelOut o = pixel_out(st, 0, al, true);
    const bool blends = fbw && o.blend && !(st.pabe && al < 0x80);
    // The blend reads the frame: only a 32-bit one, away from the Z buffer
    // written first.
    if (blends && (st.fst_kind != SZ32 || (zbw && !buffers_apart(st, st.zs_kind)))) return false;
    const uint32_t v = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
                       static_cast<uint32_t>(al | (st.fba ? 0x80 : 0)) << 24;
    const uint32_t z = a[AZ] > st.zmax ? st.zmax : static_cast<uint32_t>(a[AZ]);
    const FlatBlend fb = flat_blend(o, r, g, b, al);
    auto fill = [&](int ya, int yb) {
        if (zbw) fill_rect(st.zb, x0, ya, x1, yb, z, st.zs_kind == SZ24 ? 0xff000000u : 0);
        if (!fbw) return;
        if (ztest)
            return void(t_pixels += ztest_rect(st, x0, ya, x1, yb, z, blends ? &fb : nullptr, v,
                                               msk | (st.fst_kind == SZ24 ? 0xff000000u : 0)));
        if (st.date) return void(t_pixels += date_rect(st.fb, x0, ya, x1, yb, st.datm, blends ? &fb : nullptr, v, msk));
        if (blends)
            blend_rect(st.fb, x0, ya, x1, yb, fb, msk);
        else
            fill_rect(st.fb, x0, ya, x1, yb, v, msk | (st.fst_kind == SZ24 ? 0xff000000u : 0));
        t_pixels += static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(yb - ya);
    };
    if (t_band.n == 1) {
        fill(y0, y1);
        return true;
    }
    for (int band = y0 >> BAND_SHIFT; band <= (y1 - 1) >> BAND_SHIFT; band++)
        if (band % t_band.n == t_band.k) fill(std::max(y0, band << BAND_SHIFT), std::min(y1, (band + 1) << BAND_SHIFT));
    return true;
}

}  // namespace

bool sprite_rect(const State& st, const GsVertex& v0, const GsVertex& v1, SpriteRect& s) {
    int64_t x0 = v0.x - st.ofx, y0 = v0.y - st.ofy, x1 = v1.x - st.ofx, y1 = v1.y - st.ofy;
    if (x0 == x1 || y0 == y1) return false;
    s.px0 = std::max(ceil16(x0 < x1 ? x0 : x1), st.sx0), s.px1 = std::min(ceil16(x0 < x1 ? x1 : x0), st.sx1 + 1);
    s.py0 = std::max(ceil16(y0 < y1 ? y0 : y1), st.sy0), s.py1 = std::min(ceil16(y0 < y1 ? y1 : y0), st.sy1 + 1);
    s.fx0 = x0 / 16.0, s.fy0 = y0 / 16.0, s.w = (x1 - x0) / 16.0, s.h = (y1 - y0) / 16.0;
    return s.px0 < s.px1 && s.py0 < s.py1;
}

namespace {

// A UV sprite whose U does not step one texel a pixel (so no row copy or
// blended row takes it: every span would go to the steps, see span_fast)
// drawn as one rectangle through the state's triangle loop, which takes the
// same steps: the set-up is paid once, not per row, and a texture row is
// expanded once for all the rows that read it. Each row gets exactly the
// values span() would give it: U, colour, Z and F do not change from row to
// row, and V is taken per row from the sums draw_sprite's loop makes.
bool sprite_steps(const State& st, int px0, int px1, int py0, int py1, double* val, const double* dy,
                  const Grad& g) {
    constexpr int MAX_ROWS = 2048;   // the scissor's
    if (g.fd[FU] == int64_t{16} << 16 || py1 - py0 > MAX_ROWS) return false;
    Tri t;
    for (int k = 0; k < FIXED; k++) {
        const int64_t at = to_fixed(val[FIXED_FROM[k]] + g.d[FIXED_FROM[k]] * 0, 0x1p50) + (k < FU ? 64 : 0);
        t.base[k] = at - g.fd[k] * px0, t.gx[k] = g.fd[k], t.gy[k] = 0;
    }
    int64_t v[MAX_ROWS];
    // Only the rows this thread draws (tri_rows skips the others).
    sprite_rows(st, py0, py1, val, dy, [&](int y) { v[y - py0] = to_fixed(val[AV] + g.d[AV] * 0, 0x1p50); });
    t.gmax = 0;
    for (int k = FR; k <= FA; k++) {
        t.gmax = std::max(t.gmax, std::abs(t.gx[k]));
        t.c32[0][k] = low32(t.base[k]), t.c32[1][k] = low32(t.gx[k]), t.c32[2][k] = 0;
    }
    t.xa = px0, t.xb = px1, t.ya = py0, t.yb = py1;
    t.ext = px1 - px0 + 2;
    t.inside = false, t.stq = false;
    std::memset(t.sdx, 0, sizeof t.sdx);
    std::memset(t.sdy, 0, sizeof t.sdy);
    t.rows_v = v;
    st.tri(st, t);
    return true;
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
    if (st.sprite_steps && sprite_steps(st, px0, px1, py0, py1, val, dy, g)) return;
    sprite_rows(st, py0, py1, val, dy, [&](int y) { span(st, y, px0, px1, val, g); });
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

// The planes of a triangle whose rows and edges are set up (tri_front),
// inv being 2^20 / det.
void tri_planes(const State& st, const GsVertex& v0, const GsVertex& v1, const GsVertex& v2, Tri& t, double inv) {
    const int64_t* X = t.X;
    const int64_t* Y = t.Y;
    const int64_t ex1 = X[1] - X[0], ey1 = Y[1] - Y[0], ex2 = X[2] - X[0], ey2 = Y[2] - Y[0];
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
}

// The triangle's rows and edges, and 2^20 / det in inv; false when it
// covers no pixel centre (no area, outside the scissor, between two rows
// or two columns).
[[gnu::always_inline]] inline bool tri_front(const State& st, const int64_t* vx, const int64_t* vy, Tri& t,
                                             double& inv_out) {
    int64_t* X = t.X;
    int64_t* Y = t.Y;
    X[0] = vx[0] - st.ofx, X[1] = vx[1] - st.ofx, X[2] = vx[2] - st.ofx;
    Y[0] = vy[0] - st.ofy, Y[1] = vy[1] - st.ofy, Y[2] = vy[2] - st.ofy;
    const int64_t ex1 = X[1] - X[0], ey1 = Y[1] - Y[0], ex2 = X[2] - X[0], ey2 = Y[2] - Y[0];
    const int64_t det = ex1 * ey2 - ex2 * ey1;
    if (det == 0) return false;
    // Gradients in 16.16 per pixel, rounded once: 2^20 / det turns a
    // difference over the determinant (in sixteenths) into one per pixel.
    // The base is the plane at (0, 0) rounded down, so that the vertex the
    // plane is taken from keeps its value exactly where it lies on a pixel
    // centre; 1/1024 (64) more keeps exact values from falling to the
    // integer below elsewhere. Gradients are clamped so that no value can
    // overflow: only degenerate slivers reach the clamp.
    // The division starts before the checks below, which its latency then
    // overlaps (the empty asm keeps it from being moved past them).
    // A grid's cells repeat one |det|, and 2^20 / -det is -(2^20 / det)
    // exactly: the last quotient is taken again.
    static thread_local int64_t last_det = 0;
    static thread_local double last_inv = 0;
    const int64_t adet = det < 0 ? -det : det;
    if (adet != last_det) last_inv = 1048576.0 / static_cast<double>(adet), last_det = adet;
    double inv = det < 0 ? -last_inv : last_inv;
    asm volatile("" : "+x"(inv));
    inv_out = inv;
    // Nothing to set up for a triangle that reaches no row or column
    // inside the scissor: no pixel lies outside rows ya..yb-1 and columns
    // xa..xb-1.
    int64_t xmax = std::max({X[0], X[1], X[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    int64_t xmin = std::min({X[0], X[1], X[2]}), ymin = std::min({Y[0], Y[1], Y[2]});
    t.xa = std::max(ceil16(xmin), st.sx0);
    t.xb = std::min(ceil16(xmax), st.sx1 + 1);
    t.ya = std::max(ceil16(ymin), st.sy0);
    t.yb = std::min(ceil16(ymax), st.sy1 + 1);
    if (t.ya >= t.yb || t.xa >= t.xb) return false;
    int top = 0, mid = 1, bot = 2;
    if (Y[mid] < Y[top]) std::swap(mid, top);
    if (Y[bot] < Y[top]) std::swap(bot, top);
    if (Y[bot] < Y[mid]) std::swap(bot, mid);
    t.top = top, t.mid = mid, t.bot = bot;
    t.ym = std::max(ceil16(Y[mid]), t.ya);
    t.ext = (xmax - xmin + ymax - ymin) / 16 + 2;
    t.inside = ceil16(xmin) >= st.sx0 && ceil16(xmax) <= st.sx1 + 1;
    return true;
}

// The triangle's rows, edges and planes; false when it covers no pixel
// centre.
bool tri_setup(const State& st, const GsVertex& v0, const GsVertex& v1, const GsVertex& v2, Tri& t) {
    const int64_t vx[3] = {v0.x, v1.x, v2.x}, vy[3] = {v0.y, v1.y, v2.y};
    double inv;
    if (!tri_front(st, vx, vy, t, inv)) return false;
    tri_planes(st, v0, v1, v2, t, inv);
    return true;
}

// Whether every pixel of a UV triangle sits on a texel centre: U and V
// step whole texels (2^20 in 16.16 sixteenths) and are 8 sixteenths past a
// whole texel where the planes start.
bool on_texel_centres(const Tri& t) {
    constexpr int64_t TEXEL = (int64_t{1} << 20) - 1, HALF = int64_t{8} << 16;
    return ((t.gx[FU] | t.gy[FU] | t.gx[FV] | t.gy[FV] | (t.base[FU] - HALF) | (t.base[FV] - HALF)) & TEXEL) == 0;
}

// A triangle set up, drawn.
void tri_draw(const State& st, Tri& t) {
    // On texel centres a bilinear tap's right and lower neighbours weigh 0,
    // so it is the nearest texel (u - 8) >> 4: a 2D layer's 1:1 textures
    // take the nearest loops, half a texel back.
    if (st.tme && st.fst && st.tex.mag_bilinear && st.tri != tri_general && on_texel_centres(t)) {
        t.base[FU] -= int64_t{8} << 16, t.base[FV] -= int64_t{8} << 16;
        return fast_of(st, fast_zk(st), fast_fga(st), false).tri(st, t);
    }
    st.tri(st, t);
}

void draw_triangle(const State& st, const GsVertex& v0, const GsVertex& v1, const GsVertex& v2) {
    Tri t;
    if (tri_setup(st, v0, v1, v2, t)) tri_draw(st, t);
}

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

// Whether any register slot 1.. of the key differs from regs, each slot's
// register a constant offset: from ctx (regs, or regs + 1 for the second
// context) for the context's own registers (slots 1 to KEY_CTX_LAST).
template <size_t... I>
[[gnu::always_inline]] inline uint64_t keys_differ(const uint64_t* regs, const uint64_t* ctx,
                                                   std::index_sequence<I...>) {
    return (((I + 1 <= KEY_CTX_LAST ? ctx : regs)[KEY_LIST[I + 1]] ^ work.key[I + 1]) | ...);
}

[[gnu::noinline]] const State* state_decode(const uint64_t* regs, uint16_t prim, bool c2) {
    // Queued triangles and a held batch read the state they came from.
    if (setq.n) setq_draw();
    stq_held_draw();
    State& st = work.state;
    st = State{};
    work.gen++;
    st.id = work.gen;
    st.tex_entry = -1;
    work.state_ok = decode(regs, prim, st);
    work.key[0] = prim & 0x7ffu;
    for (int i = 1; i < KEY_REGS; i++) work.key[i] = regs[KEY_AT[c2][static_cast<size_t>(i)]];
    work.state_valid = true;
    return work.state_ok ? &st : nullptr;
}

}  // namespace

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
        // Expanded anew: the decoded copy of this CLUT state, found or made.
        if (st.tex_entry >= 0 && st.tex_pal_serial != work.pal_serial && !tex_bind(st)) return nullptr;
    }
    return &st;
}

void draw_prim(const State& st, uint16_t prim, int n, const GsVertex* v) {
    const int kind = prim & 7;
    const bool tri = kind == GS_PRIM_TRI || kind == GS_PRIM_TRISTRIP || kind == GS_PRIM_TRIFAN;
    // Queued triangles, then a held triangle or batch, are drawn before
    // anything else (see SetQ, Held and StqHeld), bar a triangle that may
    // join them or take the held one's place.
    if (setq.n && (!tri || setq.st != &st)) setq_draw();
    if (held.on || stq_held.n) {
        if ((held.on && !st.holds) || (stq_held.n && stq_held.st != &st) || !tri) held_draw_now();
    }
    // Triangles of the decoded state on the thread that draws every row
    // wait to be set up together; a state whose texture lies on the pages
    // it writes has its pages marked after each primitive, so is drawn at
    // once.
    if (tri && n >= 3 && &st == &work.state && setq.on && !st.tex_feedback) {
        const int i = setq.n;
        setq.st = &st;
        std::memcpy(setq.v[i], v, sizeof setq.v[i]);
        for (int k = 0; k < 3; k++) setq.vx[k][i] = v[k].x, setq.vy[k][i] = v[k].y;
        if (++setq.n == SETQ_MAX) setq_draw();
        return;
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

uint32_t setq_front(const State& st, SetQ& q, int n) {
    uint32_t keep = 0, inside = 0;
    for (int i = 0; i < n; i++) {
        Tri t;
        const int64_t vx[3] = {q.vx[0][i], q.vx[1][i], q.vx[2][i]}, vy[3] = {q.vy[0][i], q.vy[1][i], q.vy[2][i]};
        if (!tri_front(st, vx, vy, t, q.inv[i])) continue;
        keep |= 1u << i;
        inside |= uint32_t{t.inside} << i;
        for (int k = 0; k < 3; k++) q.X[k][i] = t.X[k], q.Y[k][i] = t.Y[k];
        q.ya[i] = t.ya, q.yb[i] = t.yb, q.ym[i] = t.ym, q.xa[i] = t.xa, q.xb[i] = t.xb;
        q.ext[i] = static_cast<int32_t>(t.ext);
        q.order[i] = t.top | t.mid << 2 | t.bot << 4;
    }
    q.inside = inside;
    return keep;
}

void setq_draw() {
    const int n = setq.n;
    setq.n = 0;   // what the triangles draw first may not draw the queue again
    const State& st = *setq.st;
    const uint32_t keep = simd.avx512 && simd.widest ? setq_front512(st, setq, n) : setq_front(st, setq, n);
    for (uint32_t m = keep; m; m &= m - 1) {
        const int i = __builtin_ctz(m);
        Tri t;
        for (int k = 0; k < 3; k++) t.X[k] = setq.X[k][i], t.Y[k] = setq.Y[k][i];
        const int o = setq.order[i];
        t.top = o & 3, t.mid = (o >> 2) & 3, t.bot = o >> 4;
        t.ya = setq.ya[i], t.yb = setq.yb[i], t.ym = setq.ym[i], t.xa = setq.xa[i], t.xb = setq.xb[i];
        t.ext = setq.ext[i];
        t.inside = (setq.inside >> i) & 1;
        const GsVertex* v = setq.v[i];
        tri_planes(st, v[0], v[1], v[2], t, setq.inv[i]);
        tri_draw(st, t);
    }
}

bool direct_fns(State& d) {
    const Texture& x = d.tex;
    const int k = x.kind;
    if (!(k == TK8 || k == TK8H || k == TK4HL || k == TK4HH) || !d.fst || x.mag_bilinear || d.fst_kind == SZ16 ||
        fast_zk(d) >= 0)
        return false;
    d.ftex = fast_tex(x);
    const FastFns& f = fast_fns<TK8, SZ32, true, false, -1>(d.abe, d.iip, fast_fga(d));
    d.fill = f.span;
    d.tri = d.tri_rest = f.tri;
    if (d.sprite) d.sprite = sprite_fn<TK8>(false, false);
    d.holds = d.apart = d.sprite_steps = false;
    d.tex_entry = -1;
    return true;
}

}  // namespace gsdraw
