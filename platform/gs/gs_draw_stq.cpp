// What the textured steps read of a state, made when it is decoded, and the
// batch of kept pixels held from one triangle to the next.
#include "platform/gs/gs_draw_internal.h"

namespace gsdraw {

StqHeld stq_held;

namespace {

// The texture as the four- and eight-pixel samplers address it.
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

// A frame or Z buffer's rows as step one addresses them, from constants
// copied out once (not read through the state at every row): row y starts
// at base + (y >> hs) stride with the row table at ((y & hmask) << ws),
// the page's shape known where the steps are compiled (tri_stq_body).
// Frames and Z buffers are never 4-bit; the caller has checked that no
// address reaches the end of memory, so none is wrapped.
RowBase row_base(const Buffer& b) { return {b.l->table, b.bp * 256, b.across * 8192}; }

}  // namespace

StqConst stq_const(const State& st) {
    StqConst k;
    k.c = fast_const(st);
    k.o = pixel_out(st, 0, 0, false);
    const FastConst& c = k.c;
    if (st.tme) k.lanes = tex_lanes(st.ftex);
    k.tws = _mm_set1_ps(st.ftex.tws), k.ths = _mm_set1_ps(st.ftex.ths);
    k.tmask = c.tcc ? _mm_setzero_si128() : _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    k.fogc = _mm_setr_epi16(static_cast<short>(c.fog_r), static_cast<short>(c.fog_g), static_cast<short>(c.fog_b), 0,
                            static_cast<short>(c.fog_r), static_cast<short>(c.fog_g), static_cast<short>(c.fog_b), 0);
    k.fix = _mm_set1_epi16(static_cast<short>(k.o.fix));
    // The depth test as one comparison, z + zadd > zold over 64 bits: GEQUAL
    // adds 1, GREATER nothing; ALWAYS and NEVER move z past any 32-bit zold.
    k.zadd = c.ztst == ZTST_ALWAYS    ? int64_t{1} << 33
             : c.ztst == ZTST_GEQUAL  ? 1
             : c.ztst == ZTST_GREATER ? 0
                                      : -(int64_t{1} << 33);
    k.fr = row_base(st.fb), k.zr = row_base(st.zb);
    return k;
}

void stq_held_draw() {
    const int n = stq_held.n;
    if (!n) return;
    stq_held.n = 0;
    stq_next_mark();
    work.pixels += stq_held.run(mem(), stq_held.st->stq, stq_held.st->ftex, stq_held.px, n, _mm_setzero_si128());
}

}  // namespace gsdraw
